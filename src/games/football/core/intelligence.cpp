#include "games/football/core/intelligence.h"

#include "games/football/core/game_library.h"
#include "platform/rnd.h"

#include <array>
#include <string>

namespace kv::football {
namespace {

// Red's flags as a set.
enum : std::uint8_t { U = 1, D = 2, L = 4, R = 8 };

// What a level does in one situation.
enum class Act : std::uint8_t {
    Flags,            // set exactly these flags (none: Red stands still)
    TowardsBall,      // MovePlayerTowardsBall
    ThirdOfWidth,     // up + right while Red is in the left third of the window, else up + left
    UpUnlessServe3,   // up, but nothing while the serve strategy is 3
    TowardsBallPast2500, // towards the ball while Red.Left > 2500, else nothing
};

struct Move {
    Act act = Act::Flags;
    std::uint8_t flags = 0;
};

constexpr Move F(std::uint8_t flags) { return {Act::Flags, flags}; }
constexpr Move kNothing = F(0);
constexpr Move kTowards{Act::TowardsBall, 0};
constexpr Move kThird{Act::ThirdOfWidth, 0};

// A row per compass code 0..16 of the ball seen from Red; codes without a row do nothing.
using CodeTable = std::array<Move, 17>;

constexpr CodeTable table(Move c2, Move c4, Move c6, Move c7, Move c8, Move c9, Move c10, Move c12,
                          Move c14, Move c15, Move c16)
{
    CodeTable t{};
    t[2] = c2, t[4] = c4, t[6] = c6, t[7] = c7, t[8] = c8, t[9] = c9, t[10] = c10, t[12] = c12;
    t[14] = c14, t[15] = c15, t[16] = c16;
    return t;
}

//                                 c=2          4     6        7        8        9        10                          12       14       15       16
constexpr CodeTable kLevel1 = table(F(U | R), F(D), F(L | D), F(L | R), F(U),    F(L),    F(L),                       F(U | L), F(R),    kNothing, kThird);
constexpr CodeTable kLevel2 = table(F(U),     F(R), F(R | D), F(L | R), F(D),    F(L),    F(L),                       F(U | L), F(D),    F(U | R), kThird);
constexpr CodeTable kLevel3 = table({Act::UpUnlessServe3, 0},
                                              F(R), F(R | D), kNothing, kNothing, F(L),    F(L),                       F(U | L), kNothing, kNothing, kThird);
constexpr CodeTable kLevel4 = table(F(U),     F(R), F(R | D), F(L | R), kNothing, F(L),    F(L),                       kNothing, F(D),    F(L | U), kThird);
constexpr CodeTable kLevel5 = table(F(U),     F(R), F(R | D), F(D | R), F(D),    kTowards, {Act::TowardsBallPast2500, 0}, F(U | L), kTowards, F(L | U), F(U | L));

// Compass code to direction number: the straight codes steer straight, a diagonal and the two
// open sectors beside it steer diagonally; the same spot (0) steers right.
constexpr std::array<std::int16_t, 17> kSector{3, 1, 2, 2, 2, 3, 4, 4, 4, 5, 6, 6, 6, 7, 8, 8, 8};

// Direction numbers 0..8 to flags (0: none).
constexpr std::array<std::uint8_t, 9> kDirectionFlags{0, U, U | R, R, D | R, D, D | L, L, L | U};

constexpr float kKickOffBallLeft = 5640;
constexpr float kServeTurn = 5400; // Red runs right up to here, then turns

void setFlags(MatchState& s, std::uint8_t f)
{
    s.RedFlags.Up = f & U;
    s.RedFlags.Down = f & D;
    s.RedFlags.Left = f & L;
    s.RedFlags.Right = f & R;
}

void apply(MatchState& s, Move m)
{
    switch (m.act) {
    case Act::Flags: setFlags(s, m.flags); return;
    case Act::TowardsBall: MovePlayerTowardsBall(s); return;
    case Act::ThirdOfWidth: setFlags(s, s.Red.Left < kWindowWidth / 3 ? (U | R) : (U | L)); return;
    case Act::UpUnlessServe3: setFlags(s, s.Strategy == 3 ? 0 : U); return;
    case Act::TowardsBallPast2500:
        if (s.Red.Left > 2500)
            MovePlayerTowardsBall(s);
        return;
    }
}

void byCode(MatchState& s, const CodeTable& t, std::int16_t c)
{
    if (c >= 0 && c < static_cast<std::int16_t>(t.size()))
        apply(s, t[static_cast<std::size_t>(c)]);
}

bool kickOff(const MatchState& s) { return s.Ball.Left == kKickOffBallLeft && s.BallDX == 0; }

// Right along Red's row up to the turn, then `after`.
Move serveRun(const MatchState& s, Move after) { return s.Red.Left < kServeTurn ? F(R) : after; }

// The ball moving up and down in a band away from the goal mouths' rows at Red's end line: into
// the ball's column at Left 600 when Red is in the same band, else towards the ball.
Move guardCorner(const MatchState& s, std::int16_t band)
{
    if (Section(s.Red) != band)
        return kTowards;
    return s.Red.Left < 600 ? F(R) : s.Red.Left > 600 ? F(L) : kNothing;
}

// Rules A to C of the two strongest levels; nothing when none applies (rule D then decides).
bool situations(MatchState& s, std::int16_t c, bool level5)
{
    // A: kick-off.
    if (kickOff(s)) {
        switch (s.Strategy) {
        case 1: apply(s, serveRun(s, F(D))); break;
        case 2: apply(s, serveRun(s, level5 ? F(D) : kNothing)); break;
        case 3: apply(s, level5 ? kTowards : serveRun(s, kNothing)); break;
        default: break;
        }
        return true;
    }
    // B: the ball going up and down at Red's own end line.
    if (s.Ball.Left <= 360 && s.BallDX == 0) {
        switch (Section(s.Ball)) {
        case 1: apply(s, guardCorner(s, 1)); break;
        case 2: setFlags(s, L | (s.Ball.Top < s.Red.Top ? U : D)); break;
        default: apply(s, guardCorner(s, 3)); break;
        }
        return true;
    }
    // C: the ball moving straight across.
    if (s.BallDY == 0 && s.BallDX != 0) {
        const float near = Distance(s.Red, s.Ball, kCentre, kCentre);
        Move m = kNothing;
        if (s.BallDX > 0) {
            switch (Section(s.Ball)) {
            case 1:
                if (level5 && c == 15)
                    m = kNothing;
                else if (s.Ball.Left >= 6480 && near < 480)
                    m = F(D);
                else
                    m = !level5 || s.Red.Left < 6400 ? F(R) : kNothing;
                break;
            case 2:
                m = c == 4 || c == 6 ? F(R) : c == 12 || c == 14 ? F(D) : F(L | U);
                break;
            default:
                m = s.Ball.Left < 6480 ? F(R) : level5 ? kTowards : F(U);
                break;
            }
        } else if (level5 && s.Ball.Left >= 6400) {
            m = s.Red.Left > 7200 ? F(L) : kNothing; // waits for the ball to come to its half
        } else {
            m = s.Red.Left < s.Ball.Left ? F(R) : F(L | (s.Red.Top + 120 < s.Ball.Top ? D : U));
        }
        apply(s, m);
        return true;
    }
    return false;
}

void strongLevel(MatchState& s, bool level5)
{
    const std::int16_t c = Direction(s.Red, s.Ball);
    // Changes only what later draws yield (the serve after the next goal, the games that follow).
    Randomize();
    if (!situations(s, c, level5))
        byCode(s, level5 ? kLevel5 : kLevel4, c);
}

} // namespace

std::int16_t Section(const Object& o)
{
    if (o.Top <= 2760)
        return 1;
    return o.Top <= 5040 ? 2 : 3;
}

void SetPlayerDirection2(MatchState& s, std::int16_t direction)
{
    if (direction >= 1 && direction <= 8)
        setFlags(s, kDirectionFlags[static_cast<std::size_t>(direction)]);
}

void MoveRedTowardsX(MatchState& s, const Object& x)
{
    const std::int16_t c = Direction(s.Red, x);
    SetPlayerDirection2(s, c >= 1 && c <= 16 ? kSector[static_cast<std::size_t>(c)] : 3);
}

void MovePlayerTowardsBall(MatchState& s) { MoveRedTowardsX(s, s.Ball); }

void Intelligence1(MatchState& s) { byCode(s, kLevel1, Direction(s.Red, s.Ball)); }

void Intelligence2(MatchState& s)
{
    // Stands still on about one decision in three.
    if (static_cast<int>(Rnd() * 3) == 1)
        return;
    byCode(s, kLevel2, Direction(s.Red, s.Ball));
}

void Intelligence3(MatchState& s)
{
    if (kickOff(s)) {
        if (s.Strategy == 1)
            apply(s, s.Blue.Left > 9600 ? kNothing : serveRun(s, F(D)));
        else
            apply(s, s.Blue.Left > 7600 ? kNothing : kTowards);
        return;
    }
    const Object& b = s.Ball;
    const bool corner = (b.Left <= 600 && b.Top <= 600) || (b.Left >= 11160 && b.Top <= 600) ||
                        (b.Left <= 600 && b.Top >= 7500) || (b.Left >= 11040 && b.Top >= 7500);
    if (corner) {
        MoveRedTowardsX(s, RedGoalLine); // back home
        return;
    }
    byCode(s, kLevel3, Direction(s.Red, s.Ball));
}

void Intelligence4(MatchState& s) { strongLevel(s, false); }
void Intelligence5(MatchState& s) { strongLevel(s, true); }

void ComputerBrain(MatchState& s)
{
    s.RedFlags = {};
    s.lblDirection = std::to_string(Direction(s.Red, s.Ball));
    switch (s.Opponent) {
    case 1: Intelligence1(s); break;
    case 2: Intelligence2(s); break;
    case 3: Intelligence3(s); break;
    case 4: Intelligence4(s); break;
    case 5: Intelligence5(s); break;
    default: break;
    }
}

} // namespace kv::football

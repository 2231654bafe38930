// The computer opponent: the rows of each level's tables, the situations tried first, the idle
// draw of level 2, and whole matches of every level against a child that chases the ball.
#include "games/football/core/intelligence.h"
#include "games/football/core/match.h"
#include "platform/clock.h"
#include "platform/rnd.h"

#include <gtest/gtest.h>
#include <iostream>
#include <string>

using namespace kv::football;

namespace {

struct Pos {
    float left;
    float top;
};

MatchState at(Pos red, Pos ball, int dx, int dy, int strategy = 1, Pos blue = {10920, 3960})
{
    MatchState s;
    s.Red.Left = red.left, s.Red.Top = red.top;
    s.Blue.Left = blue.left, s.Blue.Top = blue.top;
    s.Ball.Left = ball.left, s.Ball.Top = ball.top;
    s.BallDX = static_cast<std::int16_t>(dx);
    s.BallDY = static_cast<std::int16_t>(dy);
    s.Strategy = static_cast<std::int16_t>(strategy);
    // Something stale that the brain must clear first.
    s.RedFlags = {true, true, true, true};
    return s;
}

std::string flags(const Flags& f)
{
    std::string out;
    if (f.Up) out += "U";
    if (f.Down) out += "D";
    if (f.Left) out += "L";
    if (f.Right) out += "R";
    return out.empty() ? "-" : out;
}

struct Row {
    const char* what;
    int level;
    MatchState state;
    const char* expected; // Red's flags after the brain tick: U D L R, "-" for none
};

} // namespace

TEST(ComputerBrain, EachLevelInItsSituations)
{
    const Pos kickRed{360, 3960}, kickBall{5640, 3960};
    const Row rows[] = {
        // Right after a new match the ball is straight right of Red, a little higher (code 4).
        {"kick-off, level 1", 1, at(kickRed, kickBall, 0, 240), "D"},
        {"kick-off, level 3, serve 1, Blue not yet moved", 3, at(kickRed, kickBall, 0, 240, 1), "-"},
        {"kick-off, level 3, serve 1, Blue at 9600", 3, at(kickRed, kickBall, 0, 240, 1, {9600, 3960}), "R"},
        {"kick-off, level 3, serve 1, Red at the turn", 3, at({5400, 3960}, kickBall, 0, 240, 1, {9600, 3960}), "D"},
        {"kick-off, level 3, serve 2, Blue at 7840", 3, at(kickRed, kickBall, 0, 240, 2, {7840, 3960}), "-"},
        {"kick-off, level 3, serve 2, Blue at 7600", 3, at(kickRed, kickBall, 0, 240, 2, {7600, 3960}), "UR"},
        // Code 2 (ball up and a little right).
        {"code 2, level 3, serve 3", 3, at({5400, 3960}, {5640, 3000}, 240, 240, 3), "-"},
        {"code 2, level 3, serve 1", 3, at({5400, 3960}, {5640, 3000}, 240, 240, 1), "U"},
        // Code 16 (ball up and a little left): the third of the 12000-twip window is 4000.
        {"code 16 at 3960, level 1", 1, at({3960, 3960}, {3720, 2760}, 240, 240), "UR"},
        {"code 16 at 4200, level 1", 1, at({4200, 3960}, {3960, 2760}, 240, 240), "UL"},
        {"code 16 at 3960, level 4", 4, at({3960, 3960}, {3720, 2760}, 240, 240), "UR"},
        {"code 16 at 4200, level 4", 4, at({4200, 3960}, {3960, 2760}, 240, 240), "UL"},
        {"code 16 at 3960, level 5", 5, at({3960, 3960}, {3720, 2760}, 240, 240), "UL"},
        // Code 7 (the diagonal down-right) at the left limit: both side flags.
        {"code 7, level 1", 1, at({360, 3960}, {600, 4200}, 240, 240), "LR"},
        {"code 7, level 3", 3, at({360, 3960}, {600, 4200}, 240, 240), "-"},
        {"code 7, level 5", 5, at({360, 3960}, {600, 4200}, 240, 240), "DR"},
        // Level 3: the ball in a corner sends Red home, to the mark in front of its goal.
        {"corner, Red below the mark", 3, at({5400, 3960}, {11160, 7560}, 240, 240), "UL"},
        {"corner, Red above the mark", 3, at({5400, 3720}, {11160, 7560}, 240, 240), "DL"},
        // Levels 4 and 5, kick-off by serve strategy.
        {"kick-off, level 4, serve 2, at the turn", 4, at({5400, 3960}, kickBall, 0, 240, 2), "-"},
        {"kick-off, level 5, serve 2, at the turn", 5, at({5400, 3960}, kickBall, 0, 240, 2), "D"},
        {"kick-off, level 4, serve 3, on the way", 4, at(kickRed, kickBall, 0, 240, 3), "R"},
        {"kick-off, level 5, serve 3", 5, at(kickRed, kickBall, 0, 240, 3), "UR"},
        // The ball going up and down at Red's end line, in the goal mouth's band, below Red.
        {"end line band 2, level 4", 4, at({840, 3000}, {360, 3480}, 0, 240), "DL"},
        {"end line band 2, level 5", 5, at({840, 3000}, {360, 3480}, 0, 240), "DL"},
        {"end line band 1, Red in band 1 right of 600", 4, at({840, 1320}, {360, 600}, 0, -240), "L"},
        {"end line band 1, Red at 600", 4, at({600, 1320}, {360, 600}, 0, -240), "-"},
        {"end line band 3, Red elsewhere", 4, at({840, 3960}, {120, 6600}, 0, 240), "DL"},
        // The ball moving straight left.
        {"ball to the left, Red left of it", 4, at({2040, 3960}, {3000, 3960}, -240, 0), "R"},
        {"ball to the left, Red in its column, ball lower", 4, at({3000, 3000}, {3000, 3960}, -240, 0), "DL"},
        {"ball to the left, Red right of it, same row", 4, at({3960, 3960}, {3000, 3960}, -240, 0), "UL"},
        {"level 5 waits for a far ball", 5, at({7200, 3960}, {6600, 3960}, -240, 0), "-"},
        {"level 5 closes in on a far ball", 5, at({7440, 3960}, {6600, 3960}, -240, 0), "L"},
        // The ball moving straight right.
        {"band 1, two steps right of Red, level 4", 4, at({6360, 1320}, {6840, 1320}, 240, 0), "D"},
        {"band 1, two steps right of Red, level 5", 5, at({6360, 1320}, {6840, 1320}, 240, 0), "D"},
        {"band 1, code 15, level 5", 5, at({3960, 1320}, {3720, 1080}, 240, 0), "-"},
        {"band 1, code 15, level 4", 4, at({3960, 1320}, {3720, 1080}, 240, 0), "R"},
        {"band 2, code 8, level 4", 4, at({3960, 3000}, {4200, 3960}, 240, 0), "UL"},
        {"band 2, code 10, level 5", 5, at({3960, 3000}, {3720, 3960}, 240, 0), "UL"},
        {"band 2, code 4, level 5", 5, at({3000, 3960}, {3960, 3720}, 240, 0), "R"},
        {"band 3, far right, level 4", 4, at({3000, 3960}, {6600, 6600}, 240, 0), "U"},
        {"band 3, far right, level 5", 5, at({3000, 3960}, {6600, 6600}, 240, 0), "DR"},
        // The ball moving up or down: the code rows of the two strongest levels.
        {"code 9, level 4", 4, at({3000, 3000}, {3000, 3960}, 0, 240), "L"},
        {"code 9, level 5", 5, at({3000, 3000}, {3000, 3960}, 0, 240), "D"},
        {"code 10 near the goal, level 5", 5, at({2280, 3000}, {2040, 3960}, 0, 240), "-"},
        {"code 10 past 2500, level 5", 5, at({3000, 3000}, {2760, 3960}, 0, 240), "DL"},
        // No opponent chosen: the flags are cleared and Red stands.
        {"no opponent", 0, at({3000, 3000}, {2760, 3960}, 0, 240), "-"},
    };
    kv::ManualClock clock; // levels 4 and 5 reseed from it
    for (const Row& row : rows) {
        MatchState s = row.state;
        s.Opponent = static_cast<std::int16_t>(row.level);
        kv::ScriptedDraws acts({0.0f}); // level 2 acts on this tick
        ComputerBrain(s);
        EXPECT_EQ(flags(s.RedFlags), row.expected) << row.what;
    }
}

TEST(ComputerBrain, WritesTheViewOfTheBallAndBothSideFlagsMoveRedRightAtTheLimit)
{
    Match match(Mode::OnePlayer);
    match.load();
    MatchState& s = match.state();
    s = at({360, 3960}, {600, 4200}, 240, 240);
    s.Opponent = 1;
    ComputerBrain(s);
    EXPECT_EQ(s.lblDirection, "7");
    match.playerTick();
    EXPECT_EQ(s.Red.Left, 600);
}

TEST(ComputerBrain, LevelTwoStandsStillOnOneDrawInThree)
{
    struct Case {
        float draw;
        const char* expected;
    };
    for (const Case c : {Case{0.0f, "D"}, Case{0.34f, "-"}, Case{0.66f, "-"}, Case{0.67f, "D"}}) {
        MatchState s = at({360, 3960}, {600, 4440}, 240, 240); // code 8: level 2 steps down
        s.Opponent = 2;
        kv::ScriptedDraws draws({c.draw});
        ComputerBrain(s);
        EXPECT_EQ(flags(s.RedFlags), c.expected) << c.draw;
        EXPECT_TRUE(draws.usedUpExactly());
    }
}

namespace {

struct Result {
    int red = 0;   // the computer's goals
    int blue = 0;  // the child's goals
    int ends = 0;  // result boxes
    bool onLattice = true;
};

bool latticed(const Object& o) { return static_cast<long>(o.Left) % 240 == 120 && static_cast<long>(o.Top) % 240 == 120; }

// A whole match against a simple child: on one play instant in five (at random, from a generator
// of its own) it steps towards the spot behind the ball from which a kick sends the ball towards
// Red's goal; else it stands. Always stepping, it would dribble the ball into the goal at every
// level, as the ball is slower than a player.
Result playMatch(int level, std::uint32_t seed)
{
    std::uint32_t child = 12345;
    kv::ManualClock clock;
    clock.setTime(9, 30, static_cast<int>(seed % 60), 0.125 * (seed % 7));
    kv::SetRndState(seed);
    Match match(Mode::OnePlayer);
    Result r;
    match.setOnOver([&] { ++r.ends; });
    match.setBrain(ComputerBrain);
    match.load();
    match.state().Opponent = static_cast<std::int16_t>(level);
    match.newMatch();
    int lastRed = 0, lastBlue = 0;
    for (int ms = 0; ms < 95'000 && !match.over(); ms += 10) {
        MatchState& s = match.state();
        child = child * 1103515245u + 12345u;
        s.BlueFlags = {};
        if ((child >> 16) % 5 == 0) {
            const float targetLeft = s.Ball.Left + 240;
            const float targetTop = s.Ball.Top + (s.Ball.Top < 3000 ? -240 : s.Ball.Top >= 5160 ? 240 : 0);
            s.BlueFlags = {s.Blue.Top > targetTop, s.Blue.Top < targetTop, s.Blue.Left > targetLeft,
                           s.Blue.Left < targetLeft};
        }
        match.ticks().advance(10);
        for (const Object* o : {&s.Red, &s.Blue, &s.Ball})
            r.onLattice = r.onLattice && latticed(*o);
        r.onLattice = r.onLattice && s.Red.Left >= 360 && s.Red.Left <= 10920 && s.Red.Top >= 360 &&
                      s.Red.Top <= 7560;
        // Scores only ever grow by one.
        EXPECT_TRUE(s.RedGoals == lastRed || s.RedGoals == lastRed + 1);
        EXPECT_TRUE(s.BlueGoals == lastBlue || s.BlueGoals == lastBlue + 1);
        lastRed = s.RedGoals, lastBlue = s.BlueGoals;
    }
    r.red = match.state().RedGoals;
    r.blue = match.state().BlueGoals;
    EXPECT_TRUE(match.over());
    EXPECT_EQ(match.state().TimeLeft, 0);
    return r;
}

} // namespace

TEST(ComputerBrain, WholeMatchesOfEveryLevelKeepTheRulesAndReplay)
{
    constexpr int kMatches = 12;
    std::cout << "level  computer  child   (" << kMatches << " matches against a simple child)\n";
    for (int level = 1; level <= 5; ++level) {
        int red = 0, blue = 0;
        for (std::uint32_t seed = 1; seed <= kMatches; ++seed) {
            const Result r = playMatch(level, seed * 7919u);
            EXPECT_EQ(r.ends, 1) << "level " << level;
            EXPECT_TRUE(r.onLattice) << "level " << level;
            red += r.red;
            blue += r.blue;
        }
        std::cout << "  " << level << "      " << red << "        " << blue << "\n";
    }
    // The same seed and clock replay the same match, draw for draw.
    for (int level : {2, 4, 5}) {
        const Result a = playMatch(level, 4242), b = playMatch(level, 4242);
        EXPECT_EQ(a.red, b.red);
        EXPECT_EQ(a.blue, b.blue);
    }
}

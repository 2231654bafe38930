/*
 * Drives the football Match through its test hooks. Each case builds a Fixture and places players
 * and ball by writing MatchState directly. It then calls kickTest, ballTick or playerTick for a
 * single step, or advances the match's virtual ticks so the whole loop runs. Random draws come
 * from a kv::ScriptedDraws made just before the call that needs them, so the strategy picked at
 * newMatch or at a goal is fixed, and an empty script shows that no draw was made. Together the
 * cases pin down the order inside one instant (ball tick, then brain, then player tick) and the
 * countdown's phase: 90 at the start, the first second gone at 2000 ms, then one every 1000 ms,
 * stopping at 0 with one call to the over callback.
 */
#include "games/football/core/match.h"
#include "platform/clock.h"
#include "platform/rnd.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace kv::football;

// Compares coordinates exactly; this holds because every position here is built from whole steps,
// such as 360 + 4 * 240, which floats store without rounding.
bool at(const Object& o, float left, float top) { return o.Left == left && o.Top == top; }

// A loaded match, a new match begun and running; Strategy drawn from a scripted 0.
struct Fixture {
    // Per the newMatch cases a draw of 0.0 maps to Strategy 1, so one-player fixtures start with
    // Strategy 1, while a TwoPlayers fixture keeps 0.
    explicit Fixture(Mode mode = Mode::OnePlayer) : match(mode)
    {
        kv::ScriptedDraws draws({0.0f});
        match.load();
        match.newMatch();
    }
    // Declared before match, so it is constructed first and destroyed last.
    kv::ManualClock clock;
    Match match;
    // Bound only after match is built, since members initialise in declaration order; tests write
    // players, ball and flags through it.
    MatchState& s = match.state();
};

// Each case puts the player one step of 240 beside the ball in one of eight directions, and
// kickTest must set the ball's velocity to exactly ball minus player. For example, up-left puts
// the player at (5400, 3720) and expects (240, 240).
TEST(Kick, EachOfTheEightNeighboursKicksTheBallAwayFromHimself)
{
    struct Case {
        const char* where; // the player, seen from the ball
        float dx, dy;      // the ball's position minus the player's
    } cases[] = {
        {"up-left", 240, 240}, {"up", 0, 240},           {"up-right", -240, 240}, {"left", 240, 0},
        {"right", -240, 0},    {"down-left", 240, -240}, {"down", 0, -240},       {"down-right", -240, -240},
    };
    for (const auto& c : cases)
        for (bool redKicks : {true, false}) {
            Fixture f;
            f.s.Ball = {5640, 3960, 480, 480};
            f.s.BallDX = 0;
            // The starting velocity (0, 240) differs from every expectation except the up case, so
            // a kick that left it alone would fail.
            f.s.BallDY = 240;
            Object& p = redKicks ? f.s.Red : f.s.Blue;
            p.Left = 5640 - c.dx;
            p.Top = 3960 - c.dy;
            f.match.kickTest();
            EXPECT_EQ(f.s.BallDX, c.dx) << c.where << (redKicks ? " red" : " blue");
            EXPECT_EQ(f.s.BallDY, c.dy) << c.where << (redKicks ? " red" : " blue");
        }
}

// Red at (5400, 3960) would give (240, 0) and Blue at (5640, 4200) gives (0, -240); the
// expectation is Blue's, so when both touch the ball Blue's kick stands.
TEST(Kick, BothPlayersAtOnceBlueCounts)
{
    Fixture f;
    f.s.Ball = {5640, 3960, 480, 480};
    f.s.Red.Left = 5400; // left of the ball: would kick it right
    f.s.Red.Top = 3960;
    f.s.Blue.Left = 5640; // below the ball: kicks it up
    f.s.Blue.Top = 4200;
    f.match.kickTest();
    EXPECT_EQ(f.s.BallDX, 0);
    EXPECT_EQ(f.s.BallDY, -240);
}

// The player is on the ball, two steps left, one left and two down, or two right and two up. Two
// steps on either axis is out of reach, so the velocity (240, -240) set first must survive.
TEST(Kick, OnTheBallOrTwoStepsAwayNoKick)
{
    for (auto [left, top] :
         std::vector<std::pair<float, float>>{{5640, 3960}, {5160, 3960}, {5400, 4440}, {6120, 3480}}) {
        Fixture f;
        f.s.Ball = {5640, 3960, 480, 480};
        f.s.BallDX = 240;
        f.s.BallDY = -240;
        f.s.Blue.Left = left;
        f.s.Blue.Top = top;
        f.match.kickTest();
        EXPECT_EQ(f.s.BallDX, 240) << left << "," << top;
        EXPECT_EQ(f.s.BallDY, -240) << left << "," << top;
    }
}

// At each end the ball's Left is on the end line (120 or 11160) and its Top is swept across the
// goal mouth: 3000 and 4920 score, while 2760 and 5160, one step outside, do not.
TEST(Ball, GoalMouthLimitsAtBothEnds)
{
    struct Case {
        float left, top;
        bool goal;
    } cases[] = {
        {120, 2760, false},   {120, 3000, true},   {120, 4920, true},   {120, 5160, false},
        {11160, 2760, false}, {11160, 3000, true}, {11160, 4920, true}, {11160, 5160, false},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.s.Ball.Left = c.left;
        f.s.Ball.Top = c.top;
        // dx points into the end line, so the ball meets it this tick.
        const std::int16_t dx = c.left < 1000 ? -240 : 240;
        f.s.BallDX = dx;
        f.s.BallDY = 0;
        // Fixes the draw made at the goal's kick-off, so Strategy can be checked.
        kv::ScriptedDraws draws({0.99f});
        f.match.ballTick();
        // Blue scores at the left end, Red at the right.
        const bool leftEnd = c.left < 1000;
        if (c.goal) {
            EXPECT_EQ(f.s.BlueGoals, leftEnd ? 1 : 0) << c.left << "," << c.top;
            EXPECT_EQ(f.s.RedGoals, leftEnd ? 0 : 1) << c.left << "," << c.top;
            // Kick-off, and the rest of the tick still moves the ball one step down.
            EXPECT_TRUE(at(f.s.Ball, 5640, 4200)) << c.left << "," << c.top;
            EXPECT_TRUE(at(f.s.Red, 360, 3960));
            EXPECT_TRUE(at(f.s.Blue, 10920, 3960));
            EXPECT_EQ(f.s.BallDX, 0);
            EXPECT_EQ(f.s.BallDY, 240);
            EXPECT_EQ(f.s.Strategy, 2);
        } else {
            EXPECT_EQ(f.s.BlueGoals + f.s.RedGoals, 0) << c.left << "," << c.top;
            // A miss bounces off the end line: dx is reversed and the same tick moves the ball one
            // step back, 120 - (-240) = 360.
            EXPECT_EQ(f.s.BallDX, -dx) << c.left << "," << c.top;
            EXPECT_TRUE(at(f.s.Ball, c.left - dx, c.top)) << c.left << "," << c.top;
        }
    }
}

// A goal at the right end restarts with the ball at 5640 moving (0, 240). With no one near it, the
// next 100 ticks must keep Left at 5640 while Top bounces between the touch lines.
TEST(Ball, AfterAGoalItRunsUpAndDownTheHalfwayLine)
{
    Fixture f;
    f.s.Ball = {11160, 3960, 480, 480};
    f.s.BallDX = 240;
    f.s.BallDY = 0;
    f.match.ballTick();
    ASSERT_EQ(f.s.RedGoals, 1);
    // highest tracks the smallest Top and lowest the largest, since Top grows downwards; both
    // start beyond any reachable value.
    float highest = 1e9, lowest = -1e9;
    for (int i = 0; i < 100; ++i) {
        f.match.ballTick();
        EXPECT_EQ(f.s.Ball.Left, 5640);
        highest = std::min(highest, f.s.Ball.Top);
        lowest = std::max(lowest, f.s.Ball.Top);
    }
    // On the lattice the ball meets the top touch line at 120 (the test there is Top <= 240).
    EXPECT_EQ(highest, 120);
    EXPECT_EQ(lowest, 7560);
}

// In two-player mode no strategy is drawn: the empty script would record an overdraw if the goal
// asked for one, and Strategy stays 0.
TEST(Ball, TwoPlayerGoalsCountTheSameWithoutStrategy)
{
    Fixture f(Mode::TwoPlayers);
    EXPECT_EQ(f.s.Strategy, 0);
    // Top 3240 lies inside the left goal mouth, so this is a Blue goal.
    f.s.Ball = {120, 3240, 480, 480};
    f.s.BallDX = -240;
    kv::ScriptedDraws none({});
    f.match.ballTick();
    EXPECT_EQ(f.s.BlueGoals, 1);
    EXPECT_EQ(f.s.Strategy, 0);
    EXPECT_EQ(none.overdraws(), 0u);
}

// Flags are listed as Up, Down, Left, Right, as the case names show. The limits are 360 at top and
// left, 7560 at the bottom and 10920 at the right. At the top a blocked Up still lets Down move
// the player to 600, and at the left a blocked Left lets Right reach 600, while at the bottom and
// the right both flags leave him in place. Red and Blue must obey the same table.
TEST(Players, LimitsAndOppositeFlags)
{
    struct Case {
        const char* what;
        float left, top;
        Flags flags;
        float wantLeft, wantTop;
    } cases[] = {
        {"up at the top stays", 3000, 360, {true, false, false, false}, 3000, 360},
        {"left at the left stays", 360, 3000, {false, false, true, false}, 360, 3000},
        {"down at the bottom stays", 3000, 7560, {false, true, false, false}, 3000, 7560},
        {"right at the right stays", 10920, 3000, {false, false, false, true}, 10920, 3000},
        {"up and left: diagonal", 3000, 3000, {true, false, true, false}, 2760, 2760},
        {"up and down cancel", 3000, 3000, {true, true, false, false}, 3000, 3000},
        {"up and down at the top: down", 3000, 360, {true, true, false, false}, 3000, 600},
        {"up and down at the bottom: stays", 3000, 7560, {true, true, false, false}, 3000, 7560},
        {"left and right at the left: right", 360, 3000, {false, false, true, true}, 600, 3000},
        {"left and right at the right: stays", 10920, 3000, {false, false, true, true}, 10920, 3000},
    };
    for (const auto& c : cases)
        for (bool red : {true, false}) {
            Fixture f;
            Object& p = red ? f.s.Red : f.s.Blue;
            (red ? f.s.RedFlags : f.s.BlueFlags) = c.flags;
            p.Left = c.left;
            p.Top = c.top;
            f.match.playerTick();
            EXPECT_TRUE(at(p, c.wantLeft, c.wantTop))
                << c.what << (red ? " (red)" : " (blue)") << ": " << p.Left << "," << p.Top;
        }
}

// One-player Blue starts at (10920, 3960) and moves one step of 240 per 10 ms with the key held,
// so 10 ms gives 10680. The next 2000 ms is far more than the 43 steps left to the limit at 360.
TEST(Players, HeldKeysRunAcrossThePitchAndStopAtTheLimit)
{
    Fixture f;
    f.match.keyDown(vk::Left);
    f.match.ticks().advance(10);
    EXPECT_TRUE(at(f.s.Blue, 10680, 3960));
    f.match.ticks().advance(2000);
    EXPECT_TRUE(at(f.s.Blue, 360, 3960));
    f.match.keyUp(vk::Left);
    // 20 ms of Up gives two steps: 3960 - 480 = 3480.
    f.match.keyDown(vk::Up);
    f.match.ticks().advance(20);
    EXPECT_TRUE(at(f.s.Blue, 360, 3480));
    EXPECT_TRUE(at(f.s.Red, 360, 3960)) << "without a brain Red stands still";
}

// With two players W drives Red and the arrows drive Blue, one step per 10 ms each. After W is
// released, D and S together move Red diagonally, to 360 + 240 = 600 across and 3720 + 240 = 3960
// down. Ctrl has no use here, and Esc asks to exit.
TEST(Keys, TwoPlayersAtOneKeyboard)
{
    Fixture f(Mode::TwoPlayers);
    EXPECT_EQ(f.match.keyDown(vk::W), KeyAction::Used);
    EXPECT_EQ(f.match.keyDown(vk::Up), KeyAction::Used);
    f.match.ticks().advance(10);
    EXPECT_TRUE(at(f.s.Red, 360, 3720));
    EXPECT_TRUE(at(f.s.Blue, 10920, 3720));
    f.match.keyUp(vk::W);
    f.match.keyDown(vk::D);
    f.match.keyDown(vk::S);
    f.match.ticks().advance(10);
    EXPECT_TRUE(at(f.s.Red, 600, 3960));
    EXPECT_EQ(f.match.keyDown(vk::Ctrl), KeyAction::None);
    EXPECT_EQ(f.match.keyDown(vk::Esc), KeyAction::Exit);
}

// With one player the letters belong to no one, so Red, moved only by a brain, stays put; Ctrl
// shows the direction label only while it is held.
TEST(Keys, OnePlayerLettersDoNothingCtrlShowsTheView)
{
    Fixture f;
    EXPECT_EQ(f.match.keyDown(vk::W), KeyAction::None);
    f.match.ticks().advance(10);
    EXPECT_TRUE(at(f.s.Red, 360, 3960));
    EXPECT_EQ(f.match.keyDown(vk::Ctrl), KeyAction::Used);
    EXPECT_TRUE(f.s.lblDirectionVisible);
    f.match.keyUp(vk::Ctrl);
    EXPECT_FALSE(f.s.lblDirectionVisible);
}

// TimeLeft starts at 90; the first second goes at 2000 ms and each next one every further 1000 ms,
// so 0 is reached at 2000 + 89 * 1000 = 91000 ms. The over callback finds the match already paused
// with TimeLeft 0.
TEST(Countdown, NinetySecondsFromTwoThenOneSecondTicks)
{
    Fixture f;
    int overs = 0;
    f.match.setOnOver([&] {
        ++overs;
        EXPECT_TRUE(f.s.paused);
        EXPECT_EQ(f.s.TimeLeft, 0);
    });
    f.match.ticks().advance(1999);
    EXPECT_EQ(f.s.TimeLeft, 90);
    f.match.ticks().advance(1);
    EXPECT_EQ(f.s.TimeLeft, 89);
    f.match.ticks().advance(999);
    EXPECT_EQ(f.s.TimeLeft, 89);
    f.match.ticks().advance(1);
    EXPECT_EQ(f.s.TimeLeft, 88);
    // Brings the clock from 3000 to 90999, one millisecond before the last second.
    f.match.ticks().advance(91'000 - 3000 - 1);
    EXPECT_EQ(f.s.TimeLeft, 1);
    EXPECT_EQ(overs, 0);
    f.match.ticks().advance(1);
    EXPECT_EQ(f.s.TimeLeft, 0);
    EXPECT_EQ(overs, 1);
    EXPECT_TRUE(f.match.over());
    // The countdown stopped: it never runs below 0, however long the box stays open.
    f.match.ticks().advance(600'000);
    EXPECT_EQ(f.s.TimeLeft, 0);
    EXPECT_EQ(overs, 1);
}

// Each match keeps its own ticks. 30000 ms gives one second at 2000 and 28 more up to 30000, so 90
// - 29 = 61; 5000 ms gives four, so 86.
TEST(Countdown, TwoMatchesCountTheirOwnSeconds)
{
    Fixture one;
    Fixture two(Mode::TwoPlayers);
    one.match.ticks().advance(30'000);
    two.match.ticks().advance(5'000);
    EXPECT_EQ(one.s.TimeLeft, 61);
    EXPECT_EQ(two.s.TimeLeft, 86);
}

// Pausing at 500 ms flips the menu item so it no longer reads pause. The tick at 2000 falls in the
// pause and takes no second, and because it was skipped the next tick waits a full 2000 ms more.
TEST(Pause, ASecondInAPauseIsSkippedAndThePhaseRunsOn)
{
    Fixture f;
    f.match.ticks().advance(500);
    f.match.togglePause();
    EXPECT_TRUE(f.s.paused);
    EXPECT_FALSE(f.match.pauseItemReadsPause());
    f.match.ticks().advance(2000); // the first tick, at 2000, falls into the pause
    EXPECT_EQ(f.s.TimeLeft, 90);
    f.match.togglePause();
    EXPECT_FALSE(f.s.paused);
    f.match.ticks().advance(1499); // 3999: the interval is still 2000, next tick at 4000
    EXPECT_EQ(f.s.TimeLeft, 90);
    f.match.ticks().advance(1);
    EXPECT_EQ(f.s.TimeLeft, 89);
}

// Holding Left while paused moves no one over 400 ms, yet a kick still applies: Red placed one
// step left of the ball at 5640 gives the ball velocity (240, 0) within 10 ms.
TEST(Pause, NothingMovesButAKickStillTurnsTheBall)
{
    Fixture f;
    f.match.keyDown(vk::Left);
    f.match.togglePause();
    const MatchState before = f.s;
    f.match.ticks().advance(400);
    EXPECT_TRUE(at(f.s.Blue, before.Blue.Left, before.Blue.Top));
    EXPECT_TRUE(at(f.s.Ball, before.Ball.Left, before.Ball.Top));
    f.s.Red.Left = 5400; // beside the ball
    f.match.ticks().advance(10);
    EXPECT_EQ(f.s.BallDX, 240);
    EXPECT_EQ(f.s.BallDY, 0);
}

// The ball is on the top touch line moving up. While paused, five ball ticks neither bounce it nor
// move it; the first unpaused tick reverses DY and moves it one step, 120 + 240 = 360.
TEST(Pause, TheLineTestsWaitToo)
{
    Fixture f;
    f.s.Ball = {3000, 120, 480, 480};
    f.s.BallDX = 0;
    f.s.BallDY = -240;
    f.match.togglePause();
    for (int i = 0; i < 5; ++i)
        f.match.ballTick();
    EXPECT_EQ(f.s.BallDY, -240);
    EXPECT_TRUE(at(f.s.Ball, 3000, 120));
    f.match.togglePause();
    f.match.ballTick();
    EXPECT_EQ(f.s.BallDY, 240);
    EXPECT_TRUE(at(f.s.Ball, 3000, 360));
}

// newMatch resumes play but leaves the pause item as it was, so item and state disagree until the
// first toggle, which only turns the item back; the second toggle pauses again.
TEST(Pause, ANewMatchRunsButLeavesTheItem)
{
    Fixture f;
    f.match.togglePause();
    f.match.newMatch();
    EXPECT_FALSE(f.s.paused);
    EXPECT_FALSE(f.match.pauseItemReadsPause());
    f.match.togglePause(); // only turns the item back
    EXPECT_FALSE(f.s.paused);
    EXPECT_TRUE(f.match.pauseItemReadsPause());
    f.match.togglePause();
    EXPECT_TRUE(f.s.paused);
}

// The match is dirtied with scores, a moved ball, a held flag and 10.5 s of play. Each newMatch
// must take exactly one draw, with 0.0, 0.4 and 0.99 giving strategies 1, 2 and 3.
TEST(NewMatch, KickOffScoresTimeFlagsAndStrategy)
{
    Fixture f;
    f.s.RedGoals = 3;
    f.s.BlueGoals = 2;
    f.s.Ball = {3000, 3000, 480, 480};
    f.s.BallDX = -240;
    f.s.RedFlags.Up = true;
    f.match.ticks().advance(10'500);
    for (auto [draw, strategy] : std::vector<std::pair<float, int>>{{0.0f, 1}, {0.4f, 2}, {0.99f, 3}}) {
        kv::ScriptedDraws draws({draw});
        f.match.newMatch();
        EXPECT_EQ(f.s.Strategy, strategy);
        EXPECT_TRUE(draws.usedUpExactly());
    }
    EXPECT_TRUE(at(f.s.Red, 360, 3960));
    EXPECT_TRUE(at(f.s.Ball, 5640, 3960));
    EXPECT_EQ(f.s.BallDX, 0);
    EXPECT_EQ(f.s.BallDY, 240);
    EXPECT_EQ(f.s.RedGoals + f.s.BlueGoals, 0);
    EXPECT_EQ(f.s.TimeLeft, 90);
    EXPECT_FALSE(f.s.RedFlags.Up);
    // The countdown restarts from newMatch: the first second goes 2000 ms after it, regardless of
    // the 10500 ms already run.
    f.match.ticks().advance(1999);
    EXPECT_EQ(f.s.TimeLeft, 90);
    f.match.ticks().advance(1);
    EXPECT_EQ(f.s.TimeLeft, 89);
}

// The brain is called once per 10 ms instant, after that instant's ball tick, which first moved
// the ball by the fourth instant. The Right flag it writes moves Red one step in the same instant,
// four steps in all. While paused it is still called, twice in 20 ms, but its flags move no one.
TEST(Brain, RunsBeforeEachPlayerTickAfterTheBallTick)
{
    Fixture f;
    std::vector<float> ballTops;
    int calls = 0;
    f.match.setBrain([&](MatchState& s) {
        ++calls;
        ballTops.push_back(s.Ball.Top);
        s.RedFlags = {};
        s.RedFlags.Right = true;
    });
    f.match.ticks().advance(40);
    EXPECT_EQ(calls, 4);
    // The fourth instant's ball tick ran before the brain saw the ball.
    EXPECT_EQ(ballTops, (std::vector<float>{3960, 3960, 3960, 4200}));
    // The flags written moved Red at the same instant.
    EXPECT_TRUE(at(f.s.Red, 360 + 4 * 240, 3960));
    f.match.togglePause();
    f.match.ticks().advance(20);
    EXPECT_EQ(calls, 6) << "the brain runs during a pause";
    EXPECT_TRUE(at(f.s.Red, 360 + 4 * 240, 3960));
}

// 9100 steps of 10 ms cover the 91000 ms the countdown needs to reach 0, and the loop stops early
// once over() is true. Throughout, Blue must stay within the left limit and the ball between the
// touch lines.
TEST(Match, AWholeMatchPlaysInVirtualTime)
{
    // Blue runs left along the kick-off row into the ball again and again; the match ends at 0.
    Fixture f;
    int overs = 0;
    f.match.setOnOver([&] { ++overs; });
    f.match.keyDown(vk::Left);
    for (int i = 0; i < 9100 && !f.match.over(); ++i) {
        f.match.ticks().advance(10);
        EXPECT_GE(f.s.Blue.Left, 360);
        EXPECT_GE(f.s.Ball.Top, 120);
        EXPECT_LE(f.s.Ball.Top, 7560);
    }
    EXPECT_EQ(overs, 1);
    EXPECT_EQ(f.s.TimeLeft, 0);
    // The match ends on a whole second of its tick clock.
    EXPECT_EQ(f.match.ticks().now() % 1000, 0);
}

} // namespace

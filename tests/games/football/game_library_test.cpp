/*
 * Tests Direction and Distance on Objects given as left, top, width and height in twips. Direction
 * returns 0 for the same point and otherwise a clockwise code: 1 up, 3 up-right, 5 right, 7
 * down-right, 9 down, 11 down-left, 13 left, 15 up-left, with even codes for the directions in
 * between. Distance measures between chosen corners or rounded centres.
 */
#include "games/football/core/game_library.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using kv::football::Direction;
using kv::football::Distance;
using kv::football::Object;

// Red is 495 wide and the ball 480, so their centres never match exactly; box has the ball's size
// for the equal-size cases.
Object red(float left, float top) { return {left, top, 495, 495}; }
Object ball(float left, float top) { return {left, top, 480, 480}; }
Object box(float left, float top) { return {left, top, 480, 480}; }

struct DirectionCase {
    const char* what;
    Object from;
    Object to;
    int code;
};

TEST(Direction, RedAndBallAndEqualSizes)
{
    // At kick-off Red's centre is (607.5, 4207.5) and the ball's (5880, 4200), 7.5 twips higher,
    // so the code is 4, not straight right (5).
    const DirectionCase cases[] = {
        {"kick-off: the ball's centre lies 7.5 twips higher", red(360, 3960), ball(5640, 3960), 4},
        {"ball on Red's spot", red(3000, 3000), ball(3000, 3000), 15},
        {"ball straight above", red(3000, 3000), ball(3000, 2520), 16},
        {"ball straight below", red(3000, 3000), ball(3000, 3480), 9},
        {"one step up-right", red(3000, 3000), ball(3240, 2760), 2},
        {"one step down-right", red(3000, 3000), ball(3240, 3240), 7},
        {"one step down-left", red(3000, 3000), ball(2760, 3240), 12},
        {"one step up-left", red(3000, 3000), ball(2760, 2760), 15},
        {"equal sizes, same point", box(100, 100), box(100, 100), 0},
        {"equal sizes, straight up", box(100, 1000), box(100, 100), 1},
        {"equal sizes, up-right diagonal", box(1000, 1000), box(1240, 760), 3},
        {"equal sizes, straight right", box(100, 100), box(900, 100), 5},
        {"equal sizes, down-right diagonal", box(1000, 1000), box(1240, 1240), 7},
        {"equal sizes, straight down", box(100, 100), box(100, 900), 9},
        {"equal sizes, down-left diagonal", box(1000, 1000), box(760, 1240), 11},
        {"equal sizes, straight left", box(900, 100), box(100, 100), 13},
        {"equal sizes, up-left diagonal", box(1000, 1000), box(760, 760), 15},
        {"up, more right than up", box(1000, 1000), box(2000, 900), 4},
        {"up, more up than right", box(1000, 1000), box(1100, 0), 2},
        {"down, more right than down", box(1000, 1000), box(2000, 1100), 6},
        {"down, more down than right", box(1000, 1000), box(1100, 2000), 8},
        {"down, more down than left", box(1000, 1000), box(900, 2000), 10},
        {"down, more left than down", box(1000, 1000), box(0, 1100), 12},
        {"up, more left than up", box(1000, 1000), box(0, 900), 14},
        {"up, more up than left", box(1000, 1000), box(900, 0), 16},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Direction(c.from, c.to), c.code) << c.what;
}

TEST(Direction, BelowTheSourceTheLeftEdgesDecide)
{
    // Same Left but different widths: the centres differ, yet it is straight down.
    EXPECT_EQ(Direction(Object{1000, 1000, 495, 495}, Object{1000, 2000, 60, 60}), 9);
    // Above the source the centres decide: the same pair mirrored is not straight up.
    EXPECT_EQ(Direction(Object{1000, 2000, 495, 495}, Object{1000, 1000, 60, 60}), 16);
    // The Left of the target is smaller although its centre lies to the right: the left side.
    EXPECT_EQ(Direction(Object{1000, 1000, 60, 60}, Object{900, 1240, 495, 495}), 10);
}

// The ball runs over a 7×7 grid of 240-twip steps around Red, in both orders; because of the
// unequal sizes, codes 0, 1, 3, 5, 11 and 13 never arise.
TEST(Direction, BetweenRedAndTheBallOnlyElevenCodesArise)
{
    std::set<int> seen;
    for (int bx = -3; bx <= 3; ++bx)
        for (int by = -3; by <= 3; ++by) {
            const Object r = red(3000, 3000);
            const Object b = ball(3000 + 240.0f * bx, 3000 + 240.0f * by);
            seen.insert(Direction(r, b));
            seen.insert(Direction(b, r));
        }
    EXPECT_EQ(seen, (std::set<int>{2, 4, 6, 7, 8, 9, 10, 12, 14, 15, 16}));
}

// Red's centre (3247.5, 3247.5) rounds to even (3248, 3248); one step right gives dx 232 and dy
// −8, so √53888 ≈ 232.138.
TEST(Distance, CentresRoundHalfToEven)
{
    const Object r = red(3000, 3000);
    struct Case {
        const char* what;
        Object b;
        float expected;
    } cases[] = {
        {"one step right", ball(3240, 3000), 232.1379f}, {"two steps right", ball(3480, 3000), 472.0678f},
        {"two steps left", ball(2520, 3000), 488.0656f}, {"two steps below", ball(3000, 3480), 472.0678f},
        {"same spot", ball(3000, 3000), 11.313708f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(Distance(r, c.b, 0, 0), c.expected) << c.what;
}

// b has zero size, so all its points lie at (1000, 2000); selector 1 gives 0, 3 gives the opposite
// corner at 495·√2 ≈ 700.04, and 2 and 4 give the other two corners at 495.
TEST(Distance, SelectorsChooseCornersAnyOtherTheCentre)
{
    const Object a{1000, 2000, 495, 495};
    const Object b{1000, 2000, 0, 0}; // a point at a's top-left corner
    struct Case {
        std::int16_t selector;
        float expected;
    } cases[] = {
        {1, 0.0f},       {2, 495.0f},      {3, 700.03571f},
        {4, 495.0f},     {0, 350.72496f}, // the centre (1247.5, 2247.5) rounds to (1248, 2248)
        {5, 350.72496f}, {-1, 350.72496f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(Distance(a, b, c.selector, 1), c.expected) << "selector " << c.selector;
}

} // namespace

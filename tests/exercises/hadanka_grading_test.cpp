/*
 * Checks the riddles' grading helpers. hadankaPercent turns a right count and a total into a whole
 * percentage, rounded half to even, and gives no value until there is a right answer.
 * hadankaShowsReward decides from that rounded number whether the reward appears.
 */
#include "exercises/core/hadanka_grading.h"

#include <gtest/gtest.h>

using namespace kv::exercises;

TEST(HadankaGrading, WholePercentRoundsHalfToEven)
{
    struct Case {
        std::int64_t right, wrong;
        int percent;
        bool reward;
    };
    const Case cases[] = {
        {7, 1, 88, true},     // 87.5
        {1, 7, 12, false},    // 12.5
        {5, 3, 62, false},    // 62.5
        {3, 5, 38, false},    // 37.5
        {1, 4, 20, false},    {2, 3, 40, false}, {3, 2, 60, false}, {4, 1, 80, true},
        {39, 10, 80, true},   // 79.59: the rounded value already reaches the reward
        {31, 8, 79, false},   // 79.49
        {1, 0, 100, true},
        {30000, 10000, 75, false}, // counts carried over many visits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.right) + " right, " + std::to_string(c.wrong) + " wrong");
        // The second argument is the total, right plus wrong. For example, 7 right and 1 wrong
        // gives 7/8 = 87.5, which rounds to the even 88, while 1 of 8 gives 12.5 and rounds down
        // to 12.
        const auto p = hadankaPercent(c.right, c.right + c.wrong);
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(*p, c.percent);
        // The reward is judged on the rounded value. So 39 of 49 (79.59 becomes 80) earns it,
        // while 31 of 39 (79.49 becomes 79) does not.
        EXPECT_EQ(hadankaShowsReward(*p), c.reward);
    }
}

TEST(HadankaGrading, NoPercentBeforeTheFirstRightAnswer)
{
    EXPECT_FALSE(hadankaPercent(0, 0).has_value());
    EXPECT_FALSE(hadankaPercent(0, 9).has_value());
    // A right count above the total also yields no percentage.
    EXPECT_FALSE(hadankaPercent(5, 4).has_value());
}

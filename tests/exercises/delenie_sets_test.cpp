/*
 * Checks the three fixed division sets and the order in which rounds take them. OpakujCount is
 * shared across ExerciseRules instances, so the fixture zeroes it before and after each test;
 * setOf() names a round by comparing it row by row with each set.
 */
#include "exercises/core/delenie_sets.h"

#include <gtest/gtest.h>

using namespace kv::exercises;

namespace {

// Which fixed set a round is (0 when none).
int setOf(const Round& round)
{
    // Rows are compared by left, right and result only; the operator is not part of the match.
    for (int s = 1; s <= 3; ++s) {
        const Round set = delenieSet(s);
        bool same = true;
        for (int k = 0; k < kRows; ++k)
            same = same && set[k].left == round[k].left && set[k].right == round[k].right &&
                   set[k].result == round[k].result;
        if (same)
            return s;
    }
    return 0;
}

class DelenieSets : public ::testing::Test {
protected:
    void SetUp() override { OpakujCount = 0; }
    void TearDown() override { OpakujCount = 0; }
};

} // namespace

TEST_F(DelenieSets, RowsShowDividendColonDivisorWithWholeQuotients)
{
    const Round s1 = delenieSet(1);
    EXPECT_EQ(s1[0].left, "1");
    EXPECT_EQ(s1[0].op, " : ");
    EXPECT_EQ(s1[8].left, "5");
    EXPECT_EQ(s1[8].right, "1");
    EXPECT_EQ(s1[8].result, 5);
    const Round s3 = delenieSet(3);
    EXPECT_EQ(s3[0].left, "8");
    EXPECT_EQ(s3[0].right, "4");
    EXPECT_TRUE(isRightAnswer("2", s3[0].result));
    // Answers are compared as typed text, so "2.0" and " 2" are rejected although their value is
    // 2.
    EXPECT_FALSE(isRightAnswer("2.0", s3[0].result));
    EXPECT_FALSE(isRightAnswer(" 2", s3[0].result));
    EXPECT_EQ(s3[8].left, "10");
    EXPECT_EQ(s3[8].right, "10");
    for (int s = 1; s <= 3; ++s)
        for (const Problem& p : delenieSet(s)) {
            EXPECT_GE(p.result, 1);
            EXPECT_LE(p.result, 10);
            EXPECT_EQ(p.result, double(int(p.result)));
        }
}

TEST_F(DelenieSets, RoundsRunOneOneTwoThreeThreeOneAcrossVisits)
{
    ExerciseRules first({delenieProblems(), {}, {}});
    first.load();
    std::vector<int> sets{setOf(first.problems())};
    // load() gives the first round and eight newRound() calls give the rest: nine sets in all,
    // matching the expected list.
    for (int round = 0; round < 8; ++round) {
        first.newRound();
        sets.push_back(setOf(first.problems()));
    }
    EXPECT_EQ(sets, (std::vector<int>{1, 1, 2, 3, 3, 1, 2, 3, 3}));

    // Leave after two rounds (the counter stands at 1) and come back with a fresh instance: the
    // visit opens with set 1 and goes on with set 2.
    OpakujCount = 0;
    {
        ExerciseRules visit({delenieProblems(), {}, {}});
        visit.load();
        visit.newRound();
    }
    // One load() and one newRound() leave the shared counter at 1 after the instance is gone.
    EXPECT_EQ(OpakujCount, 1);
    ExerciseRules again({delenieProblems(), {}, {}});
    again.load();
    // Despite the counter at 1, a new instance opens with set 1, and its first newRound() gives
    // set 2, where the first run's second round gave set 1 again.
    EXPECT_EQ(setOf(again.problems()), 1);
    again.newRound();
    EXPECT_EQ(setOf(again.problems()), 2);
}

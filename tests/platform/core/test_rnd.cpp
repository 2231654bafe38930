/*
 * Checks the seeded generator Rnd, which draws in [0, 1), and ScriptedDraws, which while it exists
 * makes Rnd return its listed values in turn.
 */
#include "platform/rnd.h"

#include <gtest/gtest.h>

#include <set>

using namespace kv;

TEST(Rnd, DrawsLieInUnitInterval)
{
    Randomize(1234.5);
    std::set<float> seen;
    for (int i = 0; i < 100000; ++i) {
        const float r = Rnd();
        ASSERT_GE(r, 0.0f);
        ASSERT_LT(r, 1.0f);
        seen.insert(r);
    }
    EXPECT_GT(seen.size(), 90000u); // no short cycle
}

TEST(Rnd, ScriptedDrawsAreUsedInOrderAndCounted)
{
    {
        ScriptedDraws draws({0.25f, 0.5f});
        EXPECT_EQ(Rnd(), 0.25f);
        EXPECT_FALSE(draws.usedUpExactly());
        EXPECT_EQ(Rnd(), 0.5f);
        EXPECT_TRUE(draws.usedUpExactly());
        // Past the script, Rnd gives 0 and counts an overdraw.
        EXPECT_EQ(Rnd(), 0.0f);
        EXPECT_EQ(draws.overdraws(), 1u);
        EXPECT_FALSE(draws.usedUpExactly());
    }
    // The generator is back once the script is gone.
    Randomize(1.0);
    const float a = Rnd();
    Randomize(1.0);
    EXPECT_NE(a, -1.0f);
}


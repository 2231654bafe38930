/*
 * Checks that KalkulackaPair starts with the right page visible, and that each time the pointer
 * reaches the visible page, the other page becomes the visible one.
 */
#include "exercises/core/kalkulacka_pair.h"

#include <gtest/gtest.h>

using kv::exercises::KalkulackaPair;
using Page = KalkulackaPair::Page;

TEST(KalkulackaPair, TheVisibleButtonJumpsWhenThePointerReachesIt)
{
    KalkulackaPair pair;
    EXPECT_EQ(pair.visible(), Page::Right);
    const Page reached[] = {Page::Right, Page::Left, Page::Right, Page::Left};
    const Page after[] = {Page::Left, Page::Right, Page::Left, Page::Right};
    for (int i = 0; i < 4; ++i) {
        pair.pointerOver(reached[i]);
        EXPECT_EQ(pair.visible(), after[i]) << "move " << i + 1;
    }
}

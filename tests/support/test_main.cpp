#include <gtest/gtest.h>

// main() of the unit tests: no QApplication and no display, so the rules are tested on any machine.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Every test binary may touch widgets; CTest sets the offscreen platform.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

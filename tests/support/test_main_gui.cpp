#include <QApplication>
#include <gtest/gtest.h>

// main() of the widget tests: one QApplication for the whole run, on the offscreen platform that
// kvadrik_add_test sets.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

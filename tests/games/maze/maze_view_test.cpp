#include "games/maze/core/maze_view.h"

#include <gtest/gtest.h>

namespace {

using kv::maze::Cell;
using kv::maze::MazeView;
using kv::maze::PixelRect;

TEST(MazeGeometry, CellsAreTwentyPixelsAndTheFigureReachesSixBeyond)
{
    EXPECT_EQ(kv::maze::cellRect({1, 1}), (PixelRect{0, 0, 20, 20}));
    EXPECT_EQ(kv::maze::cellRect({3, 5}), (PixelRect{80, 40, 20, 20}));
    EXPECT_EQ(kv::maze::figureRect({3, 5}), (PixelRect{74, 34, 32, 32}));
}

struct ResetCase {
    const char* what;
    int rows;
    int cols;
    int maxWidth;
    int maxHeight;
    Cell figure;
    PixelRect shown;
    bool whole;
};

class Reset : public ::testing::TestWithParam<ResetCase> {};

TEST_P(Reset, ShowsTheWholeMazeOrTheScreenfulAroundTheFigure)
{
    const ResetCase& c = GetParam();
    MazeView v;
    v.reset(c.rows, c.cols, c.maxWidth, c.maxHeight, c.figure);
    EXPECT_EQ(v.shown(), c.shown);
    EXPECT_EQ(v.whole(), c.whole);
}

INSTANTIATE_TEST_SUITE_P(
    Maze, Reset,
    ::testing::Values(
        ResetCase{"fits", 5, 7, 1008, 720, {2, 2}, {0, 0, 140, 100}, true},
        ResetCase{"fits_exactly", 36, 50, 1000, 720, {2, 2}, {0, 0, 1000, 720}, true},
        // The figure's cell in the middle of the window.
        ResetCase{"largest_middle",
                  1638,
                  1638,
                  1008,
                  720,
                  {819, 819},
                  {16360 - 504 + 10, 16360 - 360 + 10, 1008, 720},
                  false},
        // Near a corner the part shown stops at the maze's edges.
        ResetCase{"top_left", 1638, 1638, 1008, 720, {2, 2}, {0, 0, 1008, 720}, false},
        ResetCase{"bottom_right", 1638, 1638, 1008, 720, {1637, 1637}, {32760 - 1008, 32760 - 720, 1008, 720}, false},
        // One side fits and is shown whole; the other scrolls.
        ResetCase{"wide", 30, 1638, 1008, 720, {15, 1000}, {19990 - 504, 0, 1008, 600}, false},
        ResetCase{"one_row_too_many", 37, 50, 1008, 720, {37, 2}, {0, 20, 1000, 720}, false}),
    [](const auto& param) { return std::string(param.param.what); });

TEST(MazeViewFollow, AMazeShownWholeNeverScrolls)
{
    MazeView v;
    v.reset(5, 7, 1008, 720, {2, 2});
    for (Cell c : {Cell{2, 6}, Cell{4, 2}, Cell{5, 7}})
        EXPECT_FALSE(v.follow(c));
    EXPECT_EQ(v.shown(), (PixelRect{0, 0, 140, 100}));
}

TEST(MazeViewFollow, TheFigureMovesFreelyInTheMiddleAndTakesThePartShownAlongNearTheEdges)
{
    MazeView v;
    v.reset(1638, 1638, 1000, 720, {819, 819});
    const PixelRect start = v.shown();
    const int margin = 1000 / 4;
    // Right: free until the figure's cell comes within a quarter of the width of the right edge.
    int col = 819;
    while (kv::maze::cellRect({819, col + 1}).x + 20 <= start.x + 1000 - margin)
        EXPECT_FALSE(v.follow({819, ++col})) << col;
    EXPECT_TRUE(v.follow({819, ++col}));
    EXPECT_EQ(v.shown().x, start.x + 20) << "one cell further, one cell scrolled";
    EXPECT_EQ(v.shown().y, start.y);
    const PixelRect cell = kv::maze::cellRect({819, col});
    EXPECT_EQ(cell.x + 20, v.shown().x + 1000 - margin);

    // Back left the figure walks freely across the middle again.
    EXPECT_FALSE(v.follow({819, col - 10}));
    // A jump (a new start) far off is brought into view with the same margin.
    EXPECT_TRUE(v.follow({10, 10}));
    EXPECT_EQ(v.shown().x, 0);
    EXPECT_EQ(v.shown().y, 0);
}

TEST(MazeViewFollow, StopsAtTheMazesEdges)
{
    MazeView v;
    v.reset(1638, 1638, 1008, 720, {1, 1});
    for (int col = 2; col <= 1638; ++col)
        v.follow({1, col});
    EXPECT_EQ(v.shown().x, 32760 - 1008);
    EXPECT_EQ(v.shown().y, 0);
    for (int row = 2; row <= 1638; ++row)
        v.follow({row, 1638});
    EXPECT_EQ(v.shown(), (PixelRect{32760 - 1008, 32760 - 720, 1008, 720}));
}

} // namespace

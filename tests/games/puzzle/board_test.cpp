#include "games/puzzle/core/board.h"

#include "platform/rnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using kv::puzzle::Board;

// Draws that pick a direction: 0 left, 1 right, 2 up, 3 down.
constexpr float kLeft = 0.1f, kRight = 0.3f, kUp = 0.6f, kDown = 0.9f;

std::vector<int> tiles(const Board& b)
{
    std::vector<int> out;
    for (int p = 0; p < b.places(); ++p)
        out.push_back(b.tile(p));
    return out;
}

// Whether a layout (place by place, 0 for the blank) can be brought back in order by sliding
// tiles: the inversions of the tiles, plus for an even size the blank's row counted from the
// bottom, must have the parity of the ordered board.
bool solvable(const std::vector<int>& layout, int n)
{
    std::vector<int> t;
    int blank = 0;
    for (std::size_t p = 0; p < layout.size(); ++p) {
        if (layout[p])
            t.push_back(layout[p]);
        else
            blank = static_cast<int>(p);
    }
    int inversions = 0;
    for (std::size_t i = 0; i < t.size(); ++i)
        for (std::size_t j = i + 1; j < t.size(); ++j)
            inversions += t[i] > t[j];
    if (n % 2 == 1)
        return inversions % 2 == 0;
    const int blankRowFromBottom = n - blank / n;
    return (inversions + blankRowFromBottom) % 2 == 1;
}

TEST(PuzzleLayout, TileSideAndPlacesFollowTheBoardSize)
{
    struct Case {
        int n, side, first, last;
    };
    for (const Case c : {Case{3, 70, 35, 245}, Case{4, 54, 27, 243}, Case{5, 46, 23, 253}, Case{6, 40, 20, 260},
                         Case{7, 34, 17, 255}}) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(kv::puzzle::tileSide(c.n), c.side);
        const auto first = kv::puzzle::tileRect(c.n, 0);
        EXPECT_EQ(first.left, c.first);
        EXPECT_EQ(first.top, c.first);
        const auto last = kv::puzzle::tileRect(c.n, c.n * c.n - 1);
        EXPECT_EQ(last.left + last.side, c.last);
        EXPECT_EQ(last.top + last.side, c.last);
        // Row by row: the place right of the first is one side further.
        EXPECT_EQ(kv::puzzle::tileRect(c.n, 1).left, c.first + c.side);
        EXPECT_EQ(kv::puzzle::tileRect(c.n, c.n).top, c.first + c.side);
        EXPECT_EQ(Board::shuffleSteps(c.n), c.n * c.n * c.n * c.n);
    }
}

TEST(PuzzleBoard, OrderedBoardHasTheBlankBottomRight)
{
    for (int n = 3; n <= 7; ++n) {
        Board b(n);
        EXPECT_TRUE(b.inOrder());
        EXPECT_EQ(b.blankIndex(), n * n - 1);
        EXPECT_EQ(b.tile(0), 1);
        EXPECT_EQ(b.tile(n * n - 2), n * n - 1);
        EXPECT_EQ(b.tile(n * n - 1), 0);
    }
}

TEST(PuzzleBoard, OnlyATileBesideTheBlankMoves)
{
    Board b(3); // blank at 8: (2, 2)
    struct Case {
        int place;
        bool moves;
    };
    for (const Case c : {Case{5, true}, Case{7, true}, Case{4, false} /* diagonal */, Case{6, false},
                         Case{2, false}, Case{8, false} /* the blank itself */, Case{-1, false}, Case{9, false}}) {
        SCOPED_TRACE(c.place);
        EXPECT_EQ(b.nextToBlank(c.place), c.moves);
    }
    // A tile at the end of one row is not next to the start of the following row.
    Board wrap(3);
    ASSERT_TRUE(wrap.moveTile(7));
    ASSERT_TRUE(wrap.moveTile(6)); // blank at 6: (2, 0)
    EXPECT_FALSE(wrap.nextToBlank(5)); // (1, 2)
    EXPECT_TRUE(wrap.nextToBlank(3));
}

TEST(PuzzleBoard, MovingATileSwapsItWithTheBlank)
{
    Board b(3);
    EXPECT_FALSE(b.moveTile(4));
    EXPECT_EQ(tiles(b), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 0}));
    EXPECT_TRUE(b.moveTile(5));
    EXPECT_EQ(tiles(b), (std::vector<int>{1, 2, 3, 4, 5, 0, 7, 8, 6}));
    EXPECT_EQ(b.blankIndex(), 5);
    EXPECT_FALSE(b.inOrder());
    EXPECT_TRUE(b.moveTile(8));
    EXPECT_TRUE(b.inOrder());
}

TEST(PuzzleShuffle, MakesExactlyNToTheFourthStepsAndRefusedDrawsDoNotCount)
{
    // From the corner, right and down leave the board: each is drawn and refused. Then 79 steps
    // left/right and up/down along the bottom row and back, 81 in all.
    std::vector<float> draws{kRight, kDown, kLeft, kRight};
    for (int i = 0; i < 79; ++i)
        draws.push_back(i % 2 ? kRight : kLeft);
    kv::ScriptedDraws scripted(draws);
    Board b(3);
    const auto report = b.shuffle();
    EXPECT_EQ(report.steps, 81);
    EXPECT_EQ(report.draws, 83);
    EXPECT_TRUE(scripted.usedUpExactly()) << scripted.remaining() << " left, " << scripted.overdraws() << " over";
    // 81 steps: an odd count of left/right moves leaves the blank one left of the corner.
    EXPECT_EQ(b.blankIndex(), 7);
    EXPECT_EQ(tiles(b), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 0, 8}));
}

TEST(PuzzleShuffle, EachDirectionMovesTheTileIntoTheOldBlank)
{
    // 4 x 4 from the corner: up, left, down, right would bring it back; here up, left, left, up.
    std::vector<float> draws{kUp, kLeft, kLeft, kUp};
    // Fill the rest of the 256 steps with up/down pairs in column 1, starting from (1, 1).
    for (int i = 0; i < 252; ++i)
        draws.push_back(i % 2 ? kUp : kDown);
    kv::ScriptedDraws scripted(draws);
    Board b(4);
    const auto report = b.shuffle();
    EXPECT_EQ(report.steps, 256);
    EXPECT_TRUE(scripted.usedUpExactly());
    EXPECT_EQ(b.blankIndex(), 5); // (1, 1) again after the even count of up/down pairs
    EXPECT_EQ(tiles(b), (std::vector<int>{1, 2, 3, 4, 5, 0, 7, 8, 9, 6, 10, 11, 13, 14, 15, 12}));
}

TEST(PuzzleShuffle, TheBlankMayEndInItsCorner)
{
    // Up then down, 128 times: the walk ends where it began, with the board in order.
    std::vector<float> draws;
    for (int i = 0; i < 256; ++i)
        draws.push_back(i % 2 ? kDown : kUp);
    kv::ScriptedDraws scripted(draws);
    Board b(4);
    EXPECT_EQ(b.shuffle().steps, 256);
    EXPECT_TRUE(b.inOrder());
}

TEST(PuzzleShuffle, TheHighestDrawPicksDown)
{
    // Just below 1: Int(r * 4) is 3 (down), refused from the bottom row, then up is taken.
    std::vector<float> draws{0.99999994f};
    for (int i = 0; i < 81; ++i)
        draws.push_back(i % 2 ? 0.99999994f : kUp);
    kv::ScriptedDraws scripted(draws);
    Board b(3);
    const auto report = b.shuffle();
    EXPECT_EQ(report.steps, 81);
    EXPECT_EQ(report.draws, 82);
    EXPECT_TRUE(scripted.usedUpExactly());
    EXPECT_EQ(b.blankIndex(), 5);
}

TEST(PuzzleShuffle, EveryShuffleOfEverySizeIsSolvableWithEveryTileOnce)
{
    for (int seed = 0; seed < 40; ++seed) {
        kv::Randomize(seed * 1234.5);
        for (int n = 3; n <= 7; ++n) {
            Board b(n);
            b.shuffle();
            std::vector<int> t = tiles(b);
            std::sort(t.begin(), t.end());
            for (int i = 0; i < n * n; ++i)
                ASSERT_EQ(t[static_cast<std::size_t>(i)], i) << "size " << n << " seed " << seed;
            ASSERT_EQ(b.tile(b.blankIndex()), 0);
            ASSERT_TRUE(solvable(tiles(b), n)) << "size " << n << " seed " << seed;
        }
    }
}

TEST(PuzzleShuffle, TheParityTestTellsAnUnsolvableBoard)
{
    // The check above must be able to fail: two tiles swapped cannot be slid back in order.
    Board moved(4);
    ASSERT_TRUE(moved.moveTile(11));
    EXPECT_TRUE(solvable(tiles(Board(4)), 4));
    EXPECT_TRUE(solvable(tiles(moved), 4));
    EXPECT_FALSE(solvable({2, 1, 3, 4, 5, 6, 7, 8, 0}, 3));
    EXPECT_FALSE(solvable({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 14, 0}, 4));
}

} // namespace

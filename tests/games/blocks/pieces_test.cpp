// The seven pieces, their placing and the four piece operations at the board's edges and on blocks.
#include "games/blocks/core/pieces.h"
#include "games/blocks/core/tumblix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace kv::blocks {
namespace {

using Cells = std::set<std::pair<int, int>>;

Cells cellsOf(const Board& b)
{
    Cells out;
    for (int c = 1; c <= kColumns; ++c)
        for (int r = 1; r <= kRows; ++r)
            if (b.at(c, r) != 0)
                out.insert({c, r});
    return out;
}

Cells shapeAt(int piece, int orientation, int x, int y)
{
    Cells out;
    for (const Offset& o : *shapeOf(piece, orientation))
        out.insert({x + o.dx, y + o.dy});
    return out;
}

bool fits(int piece, int orientation, int x, int y)
{
    for (auto [c, r] : shapeAt(piece, orientation, x, y))
        if (!Board::inside(c, r))
            return false;
    return true;
}

// Puts the falling piece on an otherwise empty board, as the loop leaves it.
void place(Tumblix& t, int piece, int orientation, int x, int y)
{
    t.Game.board.clear();
    t.Game.piece = piece;
    t.Game.orientation = orientation;
    t.Game.pieceX = x;
    t.Game.pieceY = y;
    for (auto [c, r] : shapeAt(piece, orientation, x, y))
        t.Game.board.set(c, r, static_cast<std::int16_t>(piece));
}

TEST(Pieces, SpawnWritesTheFirstOrientationAtTheTopMiddle)
{
    const std::vector<Cells> expected = {
        {{4, 1}, {5, 1}, {6, 1}, {7, 1}}, // I
        {{4, 1}, {4, 2}, {5, 2}, {6, 2}}, // J
        {{6, 1}, {4, 2}, {5, 2}, {6, 2}}, // L
        {{4, 1}, {5, 1}, {5, 2}, {6, 2}}, // Z
        {{5, 1}, {6, 1}, {4, 2}, {5, 2}}, // S
        {{5, 1}, {4, 2}, {5, 2}, {6, 2}}, // T
        {{5, 1}, {6, 1}, {5, 2}, {6, 2}}, // O
    };
    for (int piece = 1; piece <= kPieceTypes; ++piece) {
        Tumblix t;
        t.Game.piece = piece;
        t.Game.pieceX = 5;
        t.Game.pieceY = piece == PieceI ? 1 : 2;
        t.Game.orientation = 1;
        t.SpawnPiece();
        EXPECT_EQ(cellsOf(t.Game.board), expected[std::size_t(piece - 1)]) << "piece " << piece;
        EXPECT_FALSE(t.GameOver);
        for (auto [c, r] : expected[std::size_t(piece - 1)])
            EXPECT_EQ(t.Game.board.at(c, r), piece);
    }
}

TEST(Pieces, SpawnOverBlocksEndsTheGameAndOverwritesThem)
{
    Tumblix t;
    t.Game.board.set(5, 2, PieceO); // under the T's middle
    t.Game.board.set(1, 1, PieceO); // elsewhere: untouched
    t.Game.piece = PieceT;
    t.Game.pieceX = 5;
    t.Game.pieceY = 2;
    t.Game.orientation = 1;
    t.SpawnPiece();
    EXPECT_TRUE(t.GameOver);
    EXPECT_EQ(t.Game.board.at(5, 2), PieceT);
    EXPECT_EQ(t.Game.board.at(1, 1), PieceO);
    EXPECT_EQ(cellsOf(t.Game.board), (Cells{{1, 1}, {5, 1}, {4, 2}, {5, 2}, {6, 2}}));

    Tumblix none; // a piece type that does not exist writes nothing
    none.Game.piece = 8;
    none.Game.pieceX = 5;
    none.Game.pieceY = 2;
    none.SpawnPiece();
    EXPECT_TRUE(cellsOf(none.Game.board).empty());
    EXPECT_FALSE(none.GameOver);
}

TEST(Pieces, EachOrientationIsTheLastTurnedAQuarterClockwise)
{
    for (int piece = 1; piece <= kPieceTypes; ++piece) {
        const int n = orientationCount(piece);
        for (int o = 1; o <= n && n > 1; ++o) {
            const int next = nextOrientation(piece, o);
            ASSERT_EQ(next, o % n + 1);
            std::set<std::pair<int, int>> turned, target;
            for (const Offset& c : *shapeOf(piece, o))
                turned.insert({-c.dy, c.dx});
            for (const Offset& c : *shapeOf(piece, next))
                target.insert({c.dx, c.dy});
            // I, Z and S turn back from 2 to 1 instead of on to a third orientation.
            if (n == 2 && o == 2)
                continue;
            EXPECT_EQ(turned, target) << "piece " << piece << " orientation " << o;
        }
    }
    EXPECT_EQ(nextOrientation(PieceO, 1), 0);
    EXPECT_EQ(shapeOf(PieceO, 2), nullptr);
    EXPECT_EQ(shapeOf(PieceI, 3), nullptr);
    EXPECT_EQ(shapeOf(0, 1), nullptr);
}

// The limits each piece meets at the board's edges, one row per piece and orientation.
struct EdgeRow {
    const char* name;
    std::vector<int> pieces;
    int orientation;
    int downFrom;  // the step down is refused when pieceY >= this
    int leftUpTo;  // left refused when pieceX <= this
    int rightFrom; // right refused when pieceX >= this
    bool (*turnAllowed)(int x, int y);
};

const std::vector<EdgeRow> kEdges = {
    {"I 1", {PieceI}, 1, 18, 2, 8, [](int, int y) { return 2 <= y && y <= 16; }},
    {"I 2", {PieceI}, 2, 16, 1, 10, [](int x, int) { return 2 <= x && x <= 8; }},
    {"J/L/T 1", {PieceJ, PieceL, PieceT}, 1, 18, 2, 9, [](int, int y) { return y <= 17; }},
    {"J/L/T 2", {PieceJ, PieceL, PieceT}, 2, 17, 1, 9, [](int x, int) { return x >= 2; }},
    {"J/L/T 3", {PieceJ, PieceL, PieceT}, 3, 17, 2, 9, [](int, int y) { return y >= 2; }},
    {"J/L/T 4", {PieceJ, PieceL, PieceT}, 4, 17, 2, 10, [](int x, int) { return x <= 9; }},
    {"Z/S 1", {PieceZ, PieceS}, 1, 18, 2, 9, [](int, int y) { return y <= 17; }},
    {"Z/S 2", {PieceZ, PieceS}, 2, 17, 1, 9, [](int x, int) { return x >= 2; }},
    {"O", {PieceO}, 1, 18, 1, 9, [](int, int) { return false; }},
};

TEST(Pieces, MovesAndTurnsAreRefusedExactlyAtTheEdgesOfTheTable)
{
    for (const EdgeRow& row : kEdges)
        for (int piece : row.pieces)
            for (int x = 1; x <= kColumns; ++x)
                for (int y = 1; y <= kRows; ++y) {
                    if (!fits(piece, row.orientation, x, y))
                        continue;
                    SCOPED_TRACE(::testing::Message() << row.name << " piece " << piece << " at " << x << "," << y);
                    Tumblix t;
                    place(t, piece, row.orientation, x, y);
                    t.MovePieceDown();
                    EXPECT_EQ(t.Game.pieceY == y, y >= row.downFrom);
                    EXPECT_EQ(t.Landed, y >= row.downFrom);

                    place(t, piece, row.orientation, x, y);
                    t.MovePieceLeft();
                    EXPECT_EQ(t.Game.pieceX == x, x <= row.leftUpTo);

                    place(t, piece, row.orientation, x, y);
                    t.MovePieceRight();
                    EXPECT_EQ(t.Game.pieceX == x, x >= row.rightFrom);

                    place(t, piece, row.orientation, x, y);
                    t.RotatePiece();
                    const bool turned = t.Game.orientation != row.orientation;
                    EXPECT_EQ(turned, row.turnAllowed(x, y));
                    // Whatever happened, the piece is on the board exactly where it says it is.
                    EXPECT_EQ(cellsOf(t.Game.board), shapeAt(piece, t.Game.orientation, t.Game.pieceX, t.Game.pieceY));
                }
}

TEST(Pieces, ABlockInTheWayRefusesAndTheOwnCellsDoNot)
{
    Tumblix t;
    place(t, PieceT, 1, 5, 5);     // (5,4) (4,5) (5,5) (6,5)
    t.Game.board.set(3, 5, PieceO); // left of the T
    t.MovePieceLeft();
    EXPECT_EQ(t.Game.pieceX, 5);
    t.MovePieceRight(); // moves into cells the T holds itself
    EXPECT_EQ(t.Game.pieceX, 6);
    EXPECT_EQ(t.Game.board.at(4, 5), 0);
    EXPECT_EQ(t.Game.board.at(7, 5), PieceT);
    EXPECT_EQ(t.Game.board.at(3, 5), PieceO);

    t.Game.board.set(6, 7, PieceO); // below the T's middle, one row down
    t.MovePieceDown();
    EXPECT_EQ(t.Game.pieceY, 6);
    EXPECT_FALSE(t.Landed);
    t.MovePieceDown();
    EXPECT_EQ(t.Game.pieceY, 6);
    EXPECT_TRUE(t.Landed);

    Tumblix turn; // the standing I's turn needs (x-1 .. x+2, y): a block at x+2 refuses it
    place(turn, PieceI, 2, 5, 8);
    turn.Game.board.set(7, 8, PieceJ);
    turn.RotatePiece();
    EXPECT_EQ(turn.Game.orientation, 2);
    turn.Game.board.set(7, 8, 0);
    turn.RotatePiece();
    EXPECT_EQ(turn.Game.orientation, 1);
    turn.RotatePiece();
    EXPECT_EQ(turn.Game.orientation, 2);
    EXPECT_EQ(cellsOf(turn.Game.board), shapeAt(PieceI, 2, 5, 8));
}

TEST(Pieces, APieceThatDoesNotExistNeitherMovesNorLands)
{
    Tumblix t;
    t.Game.piece = PieceO;
    t.Game.orientation = 2;
    t.Game.pieceX = 5;
    t.Game.pieceY = 18;
    t.MovePieceDown();
    t.MovePieceLeft();
    t.RotatePiece();
    EXPECT_FALSE(t.Landed);
    EXPECT_EQ(t.Game.pieceX, 5);
    EXPECT_TRUE(cellsOf(t.Game.board).empty());
}

} // namespace
} // namespace kv::blocks

/*
 * Gives the puzzle board's pixel geometry from N and its moves: the ordered start, adjacency to
 * the blank, a slide, and the shuffle's random walk. Tiles sit in a 49-entry byte array, of which
 * only the first N² places are used. blank_ tracks the empty place, so moves and the walk never
 * search for it.
 */
#include "games/puzzle/core/board.h"

#include "platform/rnd.h"

#include <algorithm>
#include <cstdlib>

namespace kv::puzzle {

int tileSide(int n)
{
    n = std::clamp(n, kMinSize, kMaxSize);
    // Integer division comes first: for N = 4, 90 / 4 = 22, so the side is 2 * 22 + 10 = 54 px;
    // for N = 7 it is 2 * 12 + 10 = 34 px.
    return 2 * (90 / n) + 10;
}

TileRect tileRect(int n, int place)
{
    n = std::clamp(n, kMinSize, kMaxSize);
    const int side = tileSide(n);
    const int row = place / n;
    const int column = place % n;
    // Place 5 on a 4 x 4 board is row 1, column 1; with side 54 it stands at left = top = 54 + 27
    // = 81.
    return {column * side + side / 2, row * side + side / 2, side};
}

Board::Board(int n) : n_(std::clamp(n, kMinSize, kMaxSize))
{
    for (int p = 0; p < places() - 1; ++p)
        tiles_[static_cast<std::size_t>(p)] = static_cast<std::uint8_t>(p + 1);
    blank_ = places() - 1;
}

int Board::tile(int place) const
{
    if (place < 0 || place >= places())
        return 0;
    return tiles_[static_cast<std::size_t>(place)];
}

bool Board::inOrder() const
{
    for (int p = 0; p < places() - 1; ++p)
        if (tiles_[static_cast<std::size_t>(p)] != p + 1)
            return false;
    return true;
}

bool Board::nextToBlank(int place) const
{
    if (place < 0 || place >= places())
        return false;
    const int row = place / n_, column = place % n_;
    const int by = blank_ / n_, bx = blank_ % n_;
    return (row == by && std::abs(column - bx) == 1) || (column == bx && std::abs(row - by) == 1);
}

bool Board::moveTile(int place)
{
    if (!nextToBlank(place))
        return false;
    tiles_[static_cast<std::size_t>(blank_)] = tiles_[static_cast<std::size_t>(place)];
    tiles_[static_cast<std::size_t>(place)] = 0;
    blank_ = place;
    return true;
}

std::int64_t Board::shuffleSteps(int n)
{
    const std::int64_t m = std::clamp(n, kMinSize, kMaxSize);
    return m * m * m * m;
}

ShuffleReport Board::shuffle()
{
    ShuffleReport report;
    int bx = blank_ % n_, by = blank_ / n_;
    const std::int64_t target = shuffleSteps(n_);
    while (report.steps < target) {
        // d picks the direction: 0 left, 1 right, 2 up, 3 down, each checked against the board's
        // edge below.
        const int d = static_cast<int>(Rnd() * 4.0f);
        ++report.draws;
        int nx = bx, ny = by;
        if (d == 0 && bx > 0)
            nx = bx - 1;
        else if (d == 1 && bx < n_ - 1)
            nx = bx + 1;
        else if (d == 2 && by > 0)
            ny = by - 1;
        else if (d == 3 && by < n_ - 1)
            ny = by + 1;
        else
            continue; // off the board: no step
        const int next = ny * n_ + nx;
        // The walk swaps with the neighbour directly rather than through moveTile, since next is
        // adjacent by construction.
        tiles_[static_cast<std::size_t>(blank_)] = tiles_[static_cast<std::size_t>(next)];
        tiles_[static_cast<std::size_t>(next)] = 0;
        blank_ = next;
        bx = nx;
        by = ny;
        ++report.steps;
    }
    return report;
}

} // namespace kv::puzzle

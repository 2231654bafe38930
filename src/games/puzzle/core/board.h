#pragma once
// The sliding puzzle's board: N x N places (N from 3 to 7) holding the tiles 1 to N² - 1 and one
// blank, numbered row by row (place = row * N + column, row 0 at the top). Plain rules, no window.
#include <array>
#include <cstdint>

namespace kv::puzzle {

inline constexpr int kMinSize = 3;
inline constexpr int kMaxSize = 7;
inline constexpr int kDefaultSize = 4;
inline constexpr int kMaxPlaces = kMaxSize * kMaxSize;

// Side of one tile in pixels for a board of N x N: 2 * Int(90 / N) + 10.
int tileSide(int n);

// Where the tile at `place` stands, in pixels of the window's client area: the board starts half
// a tile in from the top left corner.
struct TileRect {
    int left = 0;
    int top = 0;
    int side = 0;
};
TileRect tileRect(int n, int place);

// Attempts of the shuffle's random walk that it needs before it has made n⁴ steps.
struct ShuffleReport {
    std::int64_t steps = 0;
    std::int64_t draws = 0;
};

class Board {
public:
    // The ordered board of n x n (n is clamped to 3..7).
    explicit Board(int n = kDefaultSize);

    int size() const { return n_; }
    int places() const { return n_ * n_; }
    int blankIndex() const { return blank_; }
    // The tile's number at `place`, 0 for the blank (and for a place off the board).
    int tile(int place) const;

    // Tiles 1 to N² - 1 in order, the blank in the bottom right corner.
    bool inOrder() const;

    // The tile at `place` stands in the blank's row one column to the left or right, or in its
    // column one row above or below (never diagonally).
    bool nextToBlank(int place) const;

    // Slides the tile at `place` into the blank, which moves to `place`. Nothing (false) unless the
    // tile is next to the blank.
    bool moveTile(int place);

    // A random walk of the blank from where it stands: one draw of kv::Rnd() per attempt picks
    // left, right, up or down (Int(Rnd * 4)); an attempt that would leave the board moves nothing
    // and does not count. Stops after exactly n⁴ steps, so the board is always solvable.
    ShuffleReport shuffle();

    // Number of steps the shuffle makes for a board of n x n.
    static std::int64_t shuffleSteps(int n);

private:
    int n_ = kDefaultSize;
    int blank_ = 0;
    std::array<std::uint8_t, kMaxPlaces> tiles_{};
};

} // namespace kv::puzzle

#pragma once
// The seven pieces of the falling-blocks game and their orientations, as cell offsets from the
// piece's reference cell (dy grows downwards). Every orientation contains the reference cell.
#include <array>

namespace kv::blocks {

enum PieceType : int { PieceI = 1, PieceJ = 2, PieceL = 3, PieceZ = 4, PieceS = 5, PieceT = 6, PieceO = 7 };
constexpr int kPieceTypes = 7;

struct Offset {
    int dx = 0;
    int dy = 0;
    bool operator==(const Offset&) const = default;
};
using Shape = std::array<Offset, 4>;

// How many orientations the piece has: I, Z, S two; J, L, T four; O one; anything else none.
int orientationCount(int piece);

// The cells of a piece in an orientation; nullptr for a piece or orientation that does not exist.
const Shape* shapeOf(int piece, int orientation);

// The orientation a quarter turn clockwise brings (J, L, T 1-2-3-4-1; I, Z, S 1-2-1; O stays);
// 0 when the piece cannot turn from there.
int nextOrientation(int piece, int orientation);

} // namespace kv::blocks

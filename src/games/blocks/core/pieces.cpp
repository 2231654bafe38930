#include "games/blocks/core/pieces.h"

namespace kv::blocks {
namespace {

// [piece - 1][orientation - 1]; unused orientations are left empty and never handed out.
constexpr std::array<std::array<Shape, 4>, kPieceTypes> kShapes{{
    // I: lying (reference second from the left), standing (reference second from the top)
    {{{{{-1, 0}, {0, 0}, {1, 0}, {2, 0}}}, {{{0, -1}, {0, 0}, {0, 1}, {0, 2}}}, {}, {}}},
    // J
    {{{{{-1, -1}, {-1, 0}, {0, 0}, {1, 0}}},
      {{{0, -1}, {1, -1}, {0, 0}, {0, 1}}},
      {{{-1, 0}, {0, 0}, {1, 0}, {1, 1}}},
      {{{0, -1}, {0, 0}, {0, 1}, {-1, 1}}}}},
    // L
    {{{{{1, -1}, {-1, 0}, {0, 0}, {1, 0}}},
      {{{0, -1}, {0, 0}, {0, 1}, {1, 1}}},
      {{{-1, 0}, {0, 0}, {1, 0}, {-1, 1}}},
      {{{-1, -1}, {0, -1}, {0, 0}, {0, 1}}}}},
    // Z
    {{{{{-1, -1}, {0, -1}, {0, 0}, {1, 0}}}, {{{1, -1}, {0, 0}, {1, 0}, {0, 1}}}, {}, {}}},
    // S
    {{{{{0, -1}, {1, -1}, {-1, 0}, {0, 0}}}, {{{0, -1}, {0, 0}, {1, 0}, {1, 1}}}, {}, {}}},
    // T
    {{{{{0, -1}, {-1, 0}, {0, 0}, {1, 0}}},
      {{{0, -1}, {0, 0}, {1, 0}, {0, 1}}},
      {{{-1, 0}, {0, 0}, {1, 0}, {0, 1}}},
      {{{0, -1}, {-1, 0}, {0, 0}, {0, 1}}}}},
    // O: the reference is the lower left cell
    {{{{{0, -1}, {1, -1}, {0, 0}, {1, 0}}}, {}, {}, {}}},
}};

} // namespace

int orientationCount(int piece)
{
    switch (piece) {
    case PieceI:
    case PieceZ:
    case PieceS: return 2;
    case PieceJ:
    case PieceL:
    case PieceT: return 4;
    case PieceO: return 1;
    default: return 0;
    }
}

const Shape* shapeOf(int piece, int orientation)
{
    if (orientation < 1 || orientation > orientationCount(piece))
        return nullptr;
    return &kShapes[static_cast<std::size_t>(piece - 1)][static_cast<std::size_t>(orientation - 1)];
}

int nextOrientation(int piece, int orientation)
{
    const int n = orientationCount(piece);
    if (n < 2 || orientation < 1 || orientation > n)
        return 0;
    return orientation % n + 1;
}

} // namespace kv::blocks

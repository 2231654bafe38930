#include "games/maze/core/maze_view.h"

#include <algorithm>

namespace kv::maze {
namespace {

// One axis: the start of the part shown (`at`, `size` long) of a maze `whole` long, moved so that
// the span from `from`, `length` long, keeps `margin` to both ends where the maze goes on.
int followAxis(int at, int size, int whole, int from, int length)
{
    const int margin = std::max(0, std::min(size / 4, (size - length) / 2));
    if (from < at + margin)
        at = from - margin;
    else if (from + length > at + size - margin)
        at = from + length - size + margin;
    return std::clamp(at, 0, std::max(0, whole - size));
}

} // namespace

PixelRect cellRect(Cell c) { return {(c.col - 1) * kCellPixels, (c.row - 1) * kCellPixels, kCellPixels, kCellPixels}; }

PixelRect figureRect(Cell c)
{
    const int offset = (kCellPixels - kFigurePixels) / 2;
    return {(c.col - 1) * kCellPixels + offset, (c.row - 1) * kCellPixels + offset, kFigurePixels, kFigurePixels};
}

void MazeView::reset(int rows, int cols, int maxWidth, int maxHeight, Cell figure)
{
    mazeWidth_ = std::max(1, cols * kCellPixels);
    mazeHeight_ = std::max(1, rows * kCellPixels);
    shown_.width = std::clamp(maxWidth, 1, mazeWidth_);
    shown_.height = std::clamp(maxHeight, 1, mazeHeight_);
    // The figure's cell in the middle, as far as the maze goes.
    const PixelRect c = cellRect(figure);
    shown_.x = std::clamp(c.x + c.width / 2 - shown_.width / 2, 0, mazeWidth_ - shown_.width);
    shown_.y = std::clamp(c.y + c.height / 2 - shown_.height / 2, 0, mazeHeight_ - shown_.height);
}

bool MazeView::follow(Cell figure)
{
    const PixelRect c = cellRect(figure);
    const PixelRect before = shown_;
    shown_.x = followAxis(shown_.x, shown_.width, mazeWidth_, c.x, c.width);
    shown_.y = followAxis(shown_.y, shown_.height, mazeHeight_, c.y, c.height);
    return !(shown_ == before);
}

} // namespace kv::maze

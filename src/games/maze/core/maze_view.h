#pragma once
// What the maze window shows, in pixels: the whole maze when it fits the room the screen gives a
// window, otherwise a window-sized part of it around the figure that scrolls along as the figure
// walks, so that no window is ever larger than the screen.
#include "games/maze/core/maze_file.h"

namespace kv::maze {

// Pixels of a cell's side and of the figure's picture (centred on its cell, it reaches into the
// neighbouring cells).
constexpr int kCellPixels = 20;
constexpr int kFigurePixels = 32;

struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The square of a cell and the figure's box on it, in pixels of the whole maze.
PixelRect cellRect(Cell c);
PixelRect figureRect(Cell c);

class MazeView {
public:
    // A maze of `rows` x `cols` seen through a window of at most maxWidth x maxHeight pixels,
    // placed around `figure`.
    void reset(int rows, int cols, int maxWidth, int maxHeight, Cell figure);

    // Scrolls, where the maze goes on, so that the figure on `figure` stays at least a quarter of
    // the window away from its edges; true when the part shown moved.
    bool follow(Cell figure);

    // The part of the maze shown: its top-left corner in the maze's pixels and the window's size.
    const PixelRect& shown() const { return shown_; }
    // True when the whole maze is shown: the window is the maze's own size.
    bool whole() const { return shown_.width == mazeWidth_ && shown_.height == mazeHeight_; }

private:
    int mazeWidth_ = 0;
    int mazeHeight_ = 0;
    PixelRect shown_;
};

} // namespace kv::maze

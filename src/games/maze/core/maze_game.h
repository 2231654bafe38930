#pragma once
// One walk through a maze: the figure's cell, moves against walls, the finish and the time taken.
// Time is the monotonic clock in milliseconds, handed in by the caller, so that a walk across
// midnight is timed right and tests set the time themselves.
#include "games/maze/core/maze_file.h"

#include <cstdint>

namespace kv::maze {

enum class Direction { Left, Right, Up, Down };

// The cell one step from `from` in direction d.
Cell neighbour(Cell from, Direction d);

struct Step {
    bool moved = false; // false: a wall or the edge of the maze, or the walk is already won
    Cell from;
    Cell to;
    bool won = false; // this step reached the finish
};

class Game {
public:
    // A new walk: the figure on the start, the time running from nowMs.
    void start(Maze maze, std::int64_t nowMs);

    // One step of the figure. A wall, and a step off the edge of an open border, leave it where
    // it is; after the finish nothing moves until the next start().
    Step move(Direction d);

    const Maze& maze() const { return maze_; }
    Cell player() const { return player_; }
    bool won() const { return won_; }
    bool started() const { return started_; }

    // Whole seconds from the start to nowMs, rounded down (12.7 s gives 12).
    std::int64_t wholeSeconds(std::int64_t nowMs) const;

private:
    Maze maze_;
    Cell player_;
    std::int64_t startMs_ = 0;
    bool started_ = false;
    bool won_ = false;
};

} // namespace kv::maze

/*
 * Keeps one walk's state: start() puts the figure on the maze's start and notes the clock, move()
 * steps it through neighbour() onto open cells only and marks the win on the finish, and
 * wholeSeconds() times the walk from that noted reading.
 */
#include "games/maze/core/maze_game.h"

#include <utility>

namespace kv::maze {

Cell neighbour(Cell from, Direction d)
{
    switch (d) {
    case Direction::Left: return {from.row, from.col - 1};
    case Direction::Right: return {from.row, from.col + 1};
    case Direction::Up: return {from.row - 1, from.col};
    case Direction::Down: return {from.row + 1, from.col};
    }
    return from;
}

void Game::start(Maze maze, std::int64_t nowMs)
{
    maze_ = std::move(maze);
    player_ = maze_.start;
    startMs_ = nowMs;
    started_ = true;
    won_ = false;
}

Step Game::move(Direction d)
{
    Step s;
    s.from = player_;
    s.to = player_;
    if (!started_ || won_)
        return s;
    const Cell target = neighbour(player_, d);
    if (!maze_.isOpen(target))
        return s;
    player_ = target;
    s.to = target;
    s.moved = true;
    s.won = won_ = target == maze_.finish;
    return s;
}

std::int64_t Game::wholeSeconds(std::int64_t nowMs) const
{
    const std::int64_t ms = nowMs - startMs_;
    // A reading earlier than the start gives 0; 12700 ms after it gives 12.
    return ms <= 0 ? 0 : ms / 1000;
}

} // namespace kv::maze

// Copies the program's maze into place after checking that a child can play it: the file reads
// without an error, the border is all wall, and the finish can be reached from the start.
//   kvadrik_maze_data <source bludisko.txt> <output bludisko.txt>
#include "games/maze/core/maze_file.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <queue>
#include <string>
#include <vector>

namespace {

using kv::maze::Cell;
using kv::maze::Maze;

// Checks only the outer ring, with rows and columns numbered from 1: columns 1 and cols() down
// every row, then rows 1 and rows() across every column. One open cell there fails the maze.
bool borderWalled(const Maze& m)
{
    for (int r = 1; r <= m.rows(); ++r)
        if (m.isOpen({r, 1}) || m.isOpen({r, m.cols()}))
            return false;
    for (int c = 1; c <= m.cols(); ++c)
        if (m.isOpen({1, c}) || m.isOpen({m.rows(), c}))
            return false;
    return true;
}

// Breadth-first search over open cells, from m.start through the four side neighbours. It stops as
// soon as m.finish comes off the queue, so a start equal to the finish passes at once.
bool finishReachable(const Maze& m)
{
    // One flag per cell, padded by one cell on each side. A 3 x 4 maze gets 5 x 6 = 30 flags, and
    // cell (2, 3) sits at 2 * 6 + 3 = 15.
    std::vector<char> seen(std::size_t(m.rows() + 2) * std::size_t(m.cols() + 2), 0);
    auto mark = [&](Cell c) -> char& { return seen[std::size_t(c.row) * std::size_t(m.cols() + 2) + std::size_t(c.col)]; };
    std::queue<Cell> todo;
    todo.push(m.start);
    mark(m.start) = 1;
    while (!todo.empty()) {
        const Cell c = todo.front();
        todo.pop();
        if (c == m.finish)
            return true;
        for (const Cell n : {Cell{c.row - 1, c.col}, Cell{c.row + 1, c.col}, Cell{c.row, c.col - 1}, Cell{c.row, c.col + 1}})
            if (m.isOpen(n) && !mark(n)) {
                mark(n) = 1;
                todo.push(n);
            }
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <source maze> <output file>\n", argv[0]);
        return 2;
    }
    const kv::maze::MazeResult r = kv::maze::readMazeFile(argv[1]);
    if (!r) {
        std::fprintf(stderr, "%s: not a maze the program can read (error %d)\n", argv[1], int(r.error));
        return 1;
    }
    if (!borderWalled(*r.maze)) {
        std::fprintf(stderr, "%s: the border of the maze must be walls\n", argv[1]);
        return 1;
    }
    if (!finishReachable(*r.maze)) {
        std::fprintf(stderr, "%s: the finish cannot be reached from the start\n", argv[1]);
        return 1;
    }
    // The checked file is copied byte for byte rather than written out again from the parsed maze.
    std::ifstream in(argv[1], std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << bytes;
    // Closing first flushes the stream, so a failed final write shows in the state tested next.
    out.close();
    if (!out) {
        std::fprintf(stderr, "%s: cannot be written\n", argv[2]);
        return 1;
    }
    return 0;
}

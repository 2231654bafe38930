#pragma once
// The maze file "bludisko.txt": its reading, without Qt.
//
// Line 1 holds the number of rows and then the number of columns, whole numbers from 1 to
// kMaxSide, separated by a comma or by blanks. Then one line per row, top row first; character c
// of a line is the cell in column c: "#" a wall, "s"/"S" the start, "f"/"F" the finish, anything
// else (and every cell past the end of a short line) open. The last start and the last finish in
// reading order count. Characters after the last column and lines after the last row are ignored.
//
// A cell is one UTF-8 character, not one byte: a maze drawn in a text editor with "·" or "░" for
// its paths plays as it looks there. A byte that does not begin a valid UTF-8 sequence is a
// character (a cell) of its own, so a file in a one-byte code page still has one cell per byte.
// A UTF-8 byte-order mark at the start and the CR of CR LF (or a lone CR) line ends read as
// nothing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::maze {

// Cells are 20 pixels and pixel positions 16-bit: 1638 * 20 still fits.
constexpr int kMaxSide = 1638;

// A cell, rows from 1 at the top, columns from 1 at the left.
struct Cell {
    int row = 0;
    int col = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
};

class Maze {
public:
    Maze() = default;
    Maze(int rows, int cols);

    int rows() const { return rows_; }
    int cols() const { return cols_; }
    bool contains(Cell c) const { return c.row >= 1 && c.row <= rows_ && c.col >= 1 && c.col <= cols_; }
    // Open cell (the start and the finish are open); a cell outside the maze is a wall.
    bool isOpen(Cell c) const { return contains(c) && open_[index(c)] != 0; }
    void setOpen(Cell c, bool open) { open_[index(c)] = open ? 1 : 0; }

    Cell start;  // {0, 0} when the file has none
    Cell finish; // {0, 0} when the file has none

private:
    std::size_t index(Cell c) const
    {
        return std::size_t(c.row - 1) * std::size_t(cols_) + std::size_t(c.col - 1);
    }
    int rows_ = 0;
    int cols_ = 0;
    std::vector<std::uint8_t> open_;
};

enum class MazeError {
    None,
    Missing,    // no file at the path
    Unreadable, // there is something, but not a regular file that can be read
    BadSize,    // line 1 is not two whole numbers from 1 to kMaxSide
    FewRows,    // fewer row lines than line 1 announces
    NoStart,
    NoFinish,
};

struct MazeResult {
    std::optional<Maze> maze; // set exactly when error is None
    MazeError error = MazeError::None;
    int rowsAnnounced = 0; // FewRows: the number of rows of line 1
    int rowsFound = 0;     // FewRows: the row lines the file has

    explicit operator bool() const { return maze.has_value(); }
};

// Reads a maze from the bytes of a file; every input gives a maze or an error.
MazeResult parseMaze(std::string_view bytes);

// Reads the maze file at `path` (only a regular file is read; a FIFO or device is refused).
MazeResult readMazeFile(const std::string& path);

} // namespace kv::maze

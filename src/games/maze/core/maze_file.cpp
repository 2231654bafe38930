#include "games/maze/core/maze_file.h"

namespace kv::maze {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// The next line from `pos`, without its end; false when nothing is left. A line ends at LF, CR LF
// or a lone CR; text after the last line end is a line only when it is not empty.
bool nextLine(std::string_view text, std::size_t& pos, std::string_view& line)
{
    if (pos >= text.size())
        return false;
    const std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) {
        line = text.substr(pos);
        pos = text.size();
        return true;
    }
    line = text.substr(pos, end - pos);
    pos = end + 1;
    if (text[end] == '\r' && pos < text.size() && text[pos] == '\n')
        ++pos;
    return true;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

void skipBlanks(std::string_view s, std::size_t& i)
{
    while (i < s.size() && isBlank(s[i]))
        ++i;
}

// Digits from i as a whole number; nothing without a digit. A long number stays above kMaxSide
// instead of overflowing.
std::optional<int> wholeNumber(std::string_view s, std::size_t& i)
{
    const std::size_t first = i;
    int value = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        if (value <= kMaxSide)
            value = value * 10 + (s[i] - '0');
        ++i;
    }
    if (i == first)
        return std::nullopt;
    return value;
}

// "12,20", "12, 20", "12 20": rows, then columns, and nothing else but blanks.
bool parseSize(std::string_view line, int& rows, int& cols)
{
    std::size_t i = 0;
    skipBlanks(line, i);
    const std::optional<int> a = wholeNumber(line, i);
    if (!a)
        return false;
    const std::size_t afterFirst = i;
    skipBlanks(line, i);
    if (i < line.size() && line[i] == ',') {
        ++i;
        skipBlanks(line, i);
    } else if (i == afterFirst) {
        return false; // "12x20": no separator
    }
    const std::optional<int> b = wholeNumber(line, i);
    if (!b)
        return false;
    skipBlanks(line, i);
    if (i != line.size())
        return false;
    if (*a < 1 || *a > kMaxSide || *b < 1 || *b > kMaxSide)
        return false;
    rows = *a;
    cols = *b;
    return true;
}

// Bytes of the UTF-8 character at s[i]; 1 for a byte that does not begin a whole, valid sequence.
std::size_t charLength(std::string_view s, std::size_t i)
{
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t len = 1;
    if (b >= 0xC2 && b <= 0xDF)
        len = 2;
    else if (b >= 0xE0 && b <= 0xEF)
        len = 3;
    else if (b >= 0xF0 && b <= 0xF4)
        len = 4;
    if (len == 1 || i + len > s.size())
        return 1;
    for (std::size_t k = 1; k < len; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
            return 1;
    return len;
}

MazeResult failure(MazeError e)
{
    MazeResult r;
    r.error = e;
    return r;
}

} // namespace

Maze::Maze(int rows, int cols)
    : rows_(rows), cols_(cols), open_(std::size_t(rows) * std::size_t(cols), 0)
{
}

MazeResult parseMaze(std::string_view bytes)
{
    if (bytes.substr(0, kBom.size()) == kBom)
        bytes.remove_prefix(kBom.size());

    std::size_t pos = 0;
    std::string_view line;
    int rows = 0;
    int cols = 0;
    if (!nextLine(bytes, pos, line) || !parseSize(line, rows, cols))
        return failure(MazeError::BadSize);

    Maze maze(rows, cols);
    for (int r = 1; r <= rows; ++r) {
        if (!nextLine(bytes, pos, line)) {
            MazeResult few = failure(MazeError::FewRows);
            few.rowsAnnounced = rows;
            few.rowsFound = r - 1;
            return few;
        }
        std::size_t i = 0;
        for (int c = 1; c <= cols; ++c) {
            if (i >= line.size()) {
                maze.setOpen({r, c}, true); // past the end of a short line
                continue;
            }
            const std::size_t len = charLength(line, i);
            const char ch = len == 1 ? line[i] : '\0';
            i += len;
            maze.setOpen({r, c}, ch != '#');
            if (ch == 's' || ch == 'S')
                maze.start = {r, c};
            else if (ch == 'f' || ch == 'F')
                maze.finish = {r, c};
        }
    }
    if (maze.start == Cell{})
        return failure(MazeError::NoStart);
    if (maze.finish == Cell{})
        return failure(MazeError::NoFinish);
    MazeResult ok;
    ok.maze = std::move(maze);
    return ok;
}

} // namespace kv::maze

// libFuzzer entry for the maze file reader: any bytes give a maze or an error, never a crash, and
// a maze keeps the promises the window relies on (a size within the limits, an open start and an
// open finish inside it, two different cells).
#include "games/maze/core/maze_file.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kv::maze;
    const MazeResult r = parseMaze(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!r) {
        if (r.error == MazeError::None)
            __builtin_trap();
        if (r.error == MazeError::FewRows && !(r.rowsFound >= 0 && r.rowsFound < r.rowsAnnounced))
            __builtin_trap();
        return 0;
    }
    const Maze& m = *r.maze;
    if (r.error != MazeError::None || m.rows() < 1 || m.cols() < 1 || m.rows() > kMaxSide || m.cols() > kMaxSide)
        __builtin_trap();
    if (!m.isOpen(m.start) || !m.isOpen(m.finish) || m.start == m.finish)
        __builtin_trap();
    // Every cell answers, and the ring just outside is wall.
    int open = 0;
    for (int row = 0; row <= m.rows() + 1; ++row)
        for (int col = 0; col <= m.cols() + 1; ++col) {
            const bool inside = row >= 1 && row <= m.rows() && col >= 1 && col <= m.cols();
            const bool isOpen = m.isOpen({row, col});
            if (!inside && isOpen)
                __builtin_trap();
            open += isOpen ? 1 : 0;
        }
    if (open < 2)
        __builtin_trap();
    return 0;
}

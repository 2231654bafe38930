#include "games/maze/core/maze_file.h"

#include "platform/files.h"

#include <filesystem>
#include <system_error>

namespace kv::maze {

MazeResult readMazeFile(const std::string& path)
{
    MazeResult r;
    std::error_code ec;
    // A dangling link is as good as no file; anything else that exists but cannot be read
    // (a folder, a FIFO, no permission) is unreadable.
    if (std::filesystem::status(path, ec).type() == std::filesystem::file_type::not_found) {
        r.error = MazeError::Missing;
        return r;
    }
    std::string bytes;
    if (!readRegularFile(path, bytes)) {
        r.error = MazeError::Unreadable;
        return r;
    }
    return parseMaze(bytes);
}

} // namespace kv::maze

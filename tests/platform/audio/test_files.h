#pragma once
// Where the tests find the generated files and put their own scratch files.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace kv::test {

// A file the build put beside the program.
inline std::filesystem::path binFile(const std::string& name)
{
    const char* dir = std::getenv("KVADRIK_BIN_DIR");
    return std::filesystem::path(dir ? dir : ".") / name;
}

// A scratch path of this test process (several test runs may share the temporary folder).
inline std::filesystem::path scratch(const std::string& name)
{
    return std::filesystem::temp_directory_path() / ("kvadrik-" + std::to_string(getpid()) + "-" + name);
}

} // namespace kv::test

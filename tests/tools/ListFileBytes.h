#ifndef DORVANE_TESTS_TOOLS_LISTFILEBYTES_H
#define DORVANE_TESTS_TOOLS_LISTFILEBYTES_H

// Files read and written byte for byte, as the list repair must keep them.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace dorvane::test {

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Writes bytes to path, making its directories first.
inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace dorvane::test

#endif

#ifndef DORVANE_TOOLS_INPUTLINES_H
#define DORVANE_TOOLS_INPUTLINES_H

#include <cstddef>
#include <cstdio>
#include <istream>
#include <string>
#include <vector>

namespace dorvane::tool {

// The longest line of input taken as a path, in bytes, without its line end: 128 KiB.
// The longest path Windows knows, 32,767 UTF-16 units, takes at most 98,301 bytes in any
// code page, and POSIX paths are far shorter in practice; a longer line is no path but
// a stray file or a runaway stream, and holding it would let one line take all memory.
inline constexpr std::size_t kLongestInputLine = 128 * 1024;

// The paths read from input, one a line.
struct InputPaths {
    std::vector<std::string> paths;
    bool anySkipped = false;  // some line was longer than kLongestInputLine
    bool readFailed = false;  // input could not be read to its end
};

// Reads input to its end in blocks, one path a line: a carriage return before the line
// end is dropped, blank lines are skipped, and the last line needs no line end. A line
// longer than kLongestInputLine is reported on err with its number, counted from 1, and
// skipped; the lines after it are read as usual. Memory beyond the paths kept stays
// within one block and one line of kLongestInputLine, however long the lines.
InputPaths ReadInputPaths(std::istream& input, std::FILE* err);

}  // namespace dorvane::tool

#endif

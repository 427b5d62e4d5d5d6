#ifndef DORVANE_TOOLS_LISTLINES_H
#define DORVANE_TOOLS_LISTLINES_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace dorvane::tool {

// One line of a list file, as byte positions in its content. The text excludes the line
// end (LF, CRLF or CR) and, on the first line, a UTF-8 byte-order mark; everything between
// two texts is kept as it is when the list is written again.
struct ListLine {
    std::size_t number;     // counted from 1
    std::size_t textStart;  // the line's text
    std::size_t textLength;
    std::size_t entryStart;   // the entry: the text without the spaces and tabs around it;
    std::size_t entryLength;  // 0 for a line that holds no entry
};

// Splits content into its lines. A line that is blank or whose first byte after spaces
// and tabs is "#" (a directive such as #EXTINF, or a comment) holds no entry; every
// other line holds one. A last line without a line end counts; an empty content has no
// lines.
std::vector<ListLine> SplitListLines(std::string_view content);

}  // namespace dorvane::tool

#endif

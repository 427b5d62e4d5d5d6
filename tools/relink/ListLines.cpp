// The lines of a list file: what is an entry, and how the file is put together again
// with only the changed entries different.

#include "ListLines.h"

namespace dorvane::tool {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlankByte(char c) { return c == ' ' || c == '\t'; }

// Narrows line to the entry it holds, if any.
void FindEntry(std::string_view content, ListLine& line) {
    std::size_t start = line.textStart;
    std::size_t end = line.textStart + line.textLength;
    while (start < end && IsBlankByte(content[start])) {
        ++start;
    }
    while (end > start && IsBlankByte(content[end - 1])) {
        --end;
    }
    const bool holdsEntry = start < end && content[start] != '#';
    line.entryStart = holdsEntry ? start : line.textStart;
    line.entryLength = holdsEntry ? end - start : 0;
}

}  // namespace

std::vector<ListLine> SplitListLines(std::string_view content) {
    std::vector<ListLine> lines;
    std::size_t position =
        content.substr(0, kByteOrderMark.size()) == kByteOrderMark ? kByteOrderMark.size() : 0;
    while (position < content.size()) {
        const std::size_t end = content.find_first_of("\r\n", position);
        const std::size_t textEnd = end == std::string_view::npos ? content.size() : end;
        ListLine line{lines.size() + 1, position, textEnd - position, position, 0};
        FindEntry(content, line);
        lines.push_back(line);
        position = textEnd;
        if (position < content.size()) {
            const bool crlf = content[position] == '\r' && position + 1 < content.size() &&
                              content[position + 1] == '\n';
            position += crlf ? 2 : 1;
        }
    }
    return lines;
}

}  // namespace dorvane::tool

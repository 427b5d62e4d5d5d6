// M3U, M3U8 and plain lists: every line that is not blank and does not begin with "#" is
// an entry, a path or a URL, without the spaces and tabs around it.

#include "Formats.h"
#include "ListLines.h"

namespace dorvane::tool {

namespace {

class LinesReader : public ListFormat {
public:
    explicit LinesReader(const char* name) : m_Name(name) {}

    const char* Name() const override { return m_Name; }

    bool Read(std::string_view content, bool utf8, std::vector<FormatEntry>& entries,
              Refusal& refusal) const override {
        const std::vector<ListLine> lines = SplitListLines(content);
        for (const ListLine& line : lines) {
            const std::string_view text = content.substr(line.textStart, line.textLength);
            const std::size_t first = text.find_first_not_of(" \t");
            if (first == std::string_view::npos) {
                continue;
            }
            // The first line that says something tells a list of another kind.
            const std::string_view said = text.substr(first);
            if (EqualIgnoringCase(said.substr(0, 10), "[playlist]")) {
                refusal = {line.number, "a PLS playlist (it begins with [playlist]), not " +
                                            std::string(m_Name)};
                return false;
            }
            if (said[0] == '<') {
                refusal = {line.number, "XML or another markup, not " + std::string(m_Name)};
                return false;
            }
            break;
        }
        for (const ListLine& line : lines) {
            if (line.entryLength == 0) {
                continue;
            }
            FormatEntry entry;
            entry.line = line.number;
            entry.start = line.entryStart;
            entry.length = line.entryLength;
            ReadPathText(content.substr(line.entryStart, line.entryLength), utf8, entry);
            entries.push_back(std::move(entry));
        }
        return true;
    }

    bool Write(const FormatEntry& entry, std::string_view path, std::string& text) const override {
        text = SpellPath(entry, path);
        return FitsALine(text);
    }

private:
    const char* m_Name;
};

}  // namespace

const ListFormat& M3uFormat() {
    static const LinesReader format("M3U");
    return format;
}

const ListFormat& LinesFormat() {
    static const LinesReader format("a list of lines");
    return format;
}

}  // namespace dorvane::tool

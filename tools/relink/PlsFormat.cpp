// PLS playlists: a [playlist] section whose FileN=PATH lines name the entries (keys
// without regard to case). Titles, lengths and every other line are kept.

#include "Formats.h"
#include "ListLines.h"

namespace dorvane::tool {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Returns a view into the same buffer, never a copy, so the value's offset in the content can be
// worked out below.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// "File" and one or more digits.
bool IsFileKey(std::string_view key) {
    // At least five bytes, so "File" alone is refused; "file12" passes, "File1a" fails on its last
    // byte.
    if (key.size() < 5 || !EqualIgnoringCase(key.substr(0, 4), "file")) {
        return false;
    }
    for (const char c : key.substr(4)) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

class PlsReader : public ListFormat {
public:
    const char* Name() const override { return "PLS"; }

    bool Read(std::string_view content, bool utf8, std::vector<FormatEntry>& entries,
              Refusal& refusal) const override {
        // The first line that is not blank must be [playlist], compared after trimming and without
        // regard to case; a later section header is not checked, so a FileN= line in any section
        // counts.
        bool headed = false;
        for (const ListLine& line : SplitListLines(content)) {
            const std::string_view text = Trimmed(content.substr(line.textStart, line.textLength));
            if (text.empty()) {
                continue;
            }
            if (!headed) {
                if (!EqualIgnoringCase(text, "[playlist]")) {
                    refusal = {line.number,
                               "not a PLS playlist: it does not begin with "
                               "[playlist]"};
                    return false;
                }
                headed = true;
                continue;
            }
            const std::size_t equals = text.find('=');
            // Lines without "=" or with other keys, such as Title1 or NumberOfEntries, are skipped
            // and so stay as they are.
            if (equals == std::string_view::npos || !IsFileKey(Trimmed(text.substr(0, equals)))) {
                continue;
            }
            const std::string_view value = Trimmed(text.substr(equals + 1));
            if (value.empty()) {
                continue;
            }
            FormatEntry entry;
            entry.line = line.number;
            // The offset holds because text and value are both views into content.
            entry.start = static_cast<std::size_t>(value.data() - content.data());
            entry.length = value.size();
            ReadPathText(value, utf8, entry);
            entries.push_back(std::move(entry));
        }
        if (!headed) {
            refusal = {1, "not a PLS playlist: it holds no [playlist] section"};
        }
        return headed;
    }

    bool Write(const FormatEntry& entry, std::string_view path, std::string& text) const override {
        text = SpellPath(entry, path);
        return FitsALine(text);
    }
};

}  // namespace

const ListFormat& PlsFormat() {
    static const PlsReader format;
    return format;
}

}  // namespace dorvane::tool

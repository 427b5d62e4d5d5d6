// CUE sheets: each FILE command names a file beside the sheet, quoted or not, and its
// type. The name is the entry; the quotes, the type word and every other line are kept.

#include "Formats.h"
#include "ListLines.h"

namespace dorvane::tool {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The commands a sheet is made of; its first line begins with one of them.
bool IsCueCommand(std::string_view word) {
    static const char* const kCommands[] = {
        "CATALOG",   "CDTEXTFILE", "FILE",     "FLAGS",     "INDEX",      "ISRC",
        "PERFORMER", "POSTGAP",    "PREGAP",   "REM",       "SONGWRITER", "TITLE",
        "TRACK",     "ARRANGER",   "COMPOSER", "MESSAGE",   "DISC_ID",    "GENRE",
        "TOC_INFO1", "TOC_INFO2",  "UPC_EAN",  "SIZE_INFO",
    };
    for (const char* command : kCommands) {
        if (EqualIgnoringCase(word, command)) {
            return true;
        }
    }
    return false;
}

class CueReader : public ListFormat {
public:
    const char* Name() const override { return "CUE"; }

    // Lines are trimmed of spaces and tabs, and blank lines are skipped, so only the first
    // nonblank line is checked against the command list; each later line is searched only for
    // FILE.
    bool Read(std::string_view content, bool utf8, std::vector<FormatEntry>& entries,
              Refusal& refusal) const override {
        bool first = true;
        for (const ListLine& line : SplitListLines(content)) {
            std::string_view text = content.substr(line.textStart, line.textLength);
            while (!text.empty() && IsBlank(text.front())) {
                text.remove_prefix(1);
            }
            while (!text.empty() && IsBlank(text.back())) {
                text.remove_suffix(1);
            }
            if (text.empty()) {
                continue;
            }
            // The command word runs up to the first blank, so "FILE a.wav WAVE" gives "FILE" and
            // leaves " a.wav WAVE" as the rest.
            std::size_t wordEnd = 0;
            while (wordEnd < text.size() && !IsBlank(text[wordEnd])) {
                ++wordEnd;
            }
            const std::string_view word = text.substr(0, wordEnd);
            // Case is ignored here, so a first line beginning "rem" passes too.
            if (first && !IsCueCommand(word)) {
                refusal = {line.number, "not a CUE sheet: it does not begin with a command"};
                return false;
            }
            first = false;
            if (!EqualIgnoringCase(word, "FILE")) {
                continue;
            }
            std::string_view rest = text.substr(wordEnd);
            while (!rest.empty() && IsBlank(rest.front())) {
                rest.remove_prefix(1);
            }
            FormatEntry entry;
            entry.line = line.number;
            std::string_view name;
            // A quoted name ends at the next quote and whatever follows it is left alone; an empty
            // pair of quotes gives an empty name, which is skipped below.
            if (!rest.empty() && rest.front() == '"') {
                const std::size_t close = rest.find('"', 1);
                if (close == std::string_view::npos) {
                    refusal = {line.number, "a FILE name whose quote is not closed"};
                    return false;
                }
                name = rest.substr(1, close - 1);
                entry.form.quote = '"';
            } else {
                // FILE name with spaces.wav WAVE: the name runs up to the type word.
                std::size_t end = rest.size();
                // The first loop backs over the type word and the second over the blanks before
                // it: "a b.wav WAVE" has size 12, end falls to 8 and then 7, giving "a b.wav". A
                // lone word with no type leaves end at 0 and an empty name.
                while (end > 0 && !IsBlank(rest[end - 1])) {
                    --end;
                }
                while (end > 0 && IsBlank(rest[end - 1])) {
                    --end;
                }
                name = rest.substr(0, end);
            }
            if (name.empty()) {
                continue;
            }
            // The name is a view into content, so this is its offset there, quotes excluded; a
            // rewrite replaces only those bytes.
            entry.start = static_cast<std::size_t>(name.data() - content.data());
            entry.length = name.size();
            ReadPathText(name, utf8, entry);
            entries.push_back(std::move(entry));
        }
        return true;
    }

    bool Write(const FormatEntry& entry, std::string_view path, std::string& text) const override {
        text = SpellPath(entry, path);
        // A quote or line break cannot be spelled inside a FILE name, so such a path is refused.
        if (text.find_first_of("\"\r\n") != std::string::npos) {
            return false;
        }
        // A quoted entry keeps the quotes around its span, so only an unquoted one needs them
        // added.
        if (entry.form.quote == '\0' && text.find_first_of(" \t") != std::string::npos) {
            text = '"' + text + '"';  // a name with spaces is read only between quotes
        }
        return true;
    }
};

}  // namespace

// One reader, built on the first call, serves every caller.
const ListFormat& CueFormat() {
    static const CueReader format;
    return format;
}

}  // namespace dorvane::tool

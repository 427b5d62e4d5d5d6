// The formats by name, and what they share: the checks before any of them reads, how a
// path text is read and spelt, and how the changes are put into the list's bytes.

#include "ListFormat.h"

#include "Formats.h"

namespace dorvane::tool {

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Suffix test, so "x.m3u8" matches only ".m3u8" and never ".m3u". A name that is just ".pls"
// matches too.
bool EndsWithIgnoringCase(std::string_view text, std::string_view end) {
    return text.size() >= end.size() &&
           EqualIgnoringCase(text.substr(text.size() - end.size()), end);
}

}  // namespace

// Only ASCII letters are folded; bytes above 0x7F must match exactly.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) {
            return false;
        }
    }
    return true;
}

const ListFormat& FormatFor(std::string_view listName) {
    struct Named {
        const char* extension;
        const ListFormat& format;
    };
    const Named named[] = {
        {".pls", PlsFormat()}, {".xspf", XspfFormat()}, {".wpl", WplFormat()},
        {".asx", AsxFormat()}, {".wax", AsxFormat()},   {".wvx", AsxFormat()},
        {".cue", CueFormat()}, {".m3u", M3uFormat()},   {".m3u8", M3uFormat()},
    };
    // The first extension that matches wins; a name that matches none, including one with no
    // extension, is read as lines.
    for (const Named& entry : named) {
        if (EndsWithIgnoringCase(listName, entry.extension)) {
            return entry.format;
        }
    }
    return LinesFormat();
}

bool IsUtf8List(std::string_view name, std::string_view content) {
    return EndsWithIgnoringCase(name, ".m3u8") || content.substr(0, 3) == "\xEF\xBB\xBF";
}

// refusal.line is set to 1 before any check, and stays 1 when the text is accepted.
bool IsEightBitText(std::string_view content, Refusal& refusal) {
    refusal.line = 1;
    if (content.substr(0, 2) == "\xFF\xFE" || content.substr(0, 2) == "\xFE\xFF" ||
        content.substr(0, 4) == std::string_view("\0\0\xFE\xFF", 4)) {
        refusal.reason = "UTF-16 or UTF-32 text (a byte-order mark of theirs), which is not read";
        return false;
    }
    // Without a mark: UTF-16 text has a zero byte in every line, ASCII or not.
    bool everyLine = content.find('\0') != std::string_view::npos;
    std::size_t start = 0;
    while (everyLine && start < content.size()) {
        std::size_t end = content.find('\n', start);
        end = end == std::string_view::npos ? content.size() : end;
        const std::string_view line = content.substr(start, end - start);
        // An empty line keeps the rule going, so only a non-empty line with no zero byte clears
        // it.
        everyLine = line.empty() || line.find('\0') != std::string_view::npos;
        start = end + 1;
    }
    if (everyLine) {
        refusal.reason = "UTF-16 text (a zero byte in every line), which is not read";
        return false;
    }
    return true;
}

// Each change must start at or after the end of the one before it. A change of length 0 inserts
// its text, and with no changes the result equals content.
std::string ApplyChanges(std::string_view content, const std::vector<TextChange>& changes) {
    std::string result;
    result.reserve(content.size());
    std::size_t copied = 0;
    for (const TextChange& change : changes) {
        result.append(content.substr(copied, change.start - copied));
        result.append(change.text);
        copied = change.start + change.length;
    }
    result.append(content.substr(copied));
    return result;
}

void ReadPathText(std::string_view text, bool utf8, FormatEntry& entry) {
    entry.utf8 = utf8;
    // The text is taken as the path first, so anything that is not a URL needs nothing more.
    entry.path.assign(text);
    if (!IsUrl(text)) {
        return;
    }
    if (DecodeFileUri(text, entry.path, entry.form.uri)) {
        entry.form.spelling = PathSpelling::FileUri;
        // A file URI's path is always read as UTF-8, whatever utf8 says about the list.
        entry.utf8 = true;
    } else {
        entry.kept = true;
        // Decoding may have written part of a path before failing, so it is cleared: a kept
        // entry's path is always empty.
        entry.path.clear();
    }
}

std::string SpellPath(const FormatEntry& entry, std::string_view path) {
    std::string text;
    switch (entry.form.spelling) {
        case PathSpelling::FileUri:
            // URI spellings return at once, so backslashes are put back only for a plain spelling.
            return EncodeFileUri(path, entry.form.uri);
        case PathSpelling::UriReference:
            return EncodeUriReference(path, entry.form.uri);
        default:
            text.assign(path);
    }
    if (entry.form.backslashes) {
        for (char& c : text) {
            c = c == '/' ? '\\' : c;
        }
    }
    return text;
}

bool FitsALine(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    return text.find_first_of("\r\n") == std::string_view::npos &&
           (text.empty() || (!blank(text.front()) && !blank(text.back())));
}

std::size_t LineOf(std::string_view content, std::size_t position) {
    std::size_t line = 1;
    for (std::size_t i = 0; i < position && i < content.size(); ++i) {
        if (content[i] == '\n' ||
            (content[i] == '\r' && (i + 1 >= content.size() || content[i + 1] != '\n'))) {
            ++line;
        }
    }
    return line;
}

}  // namespace dorvane::tool

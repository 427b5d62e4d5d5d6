// One list format's reader (DORVANE_FUZZ_LIST names a list of that format) on any bytes:
// it never reads outside them, its entries lie inside the list in order without
// overlapping, a list it accepts is written back byte for byte when no entry changes,
// and every entry written back in its own form with the path it names reads again as
// that path.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "ListFormat.h"

namespace {

using dorvane::fuzz::Check;
using namespace dorvane::tool;

// A URI spells "\" as "/", both separators.
std::string Compared(const FormatEntry& entry) {
    std::string path = entry.directory + entry.path;
    if (entry.form.spelling != PathSpelling::Plain) {
        for (char& c : path) {
            c = c == '\\' ? '/' : c;
        }
    }
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string content(reinterpret_cast<const char*>(data), size);
    const std::string_view name = DORVANE_FUZZ_LIST;
    const ListFormat& format = FormatFor(name);
    const bool utf8 = IsUtf8List(name, content);
    std::vector<FormatEntry> entries;
    Refusal refusal;
    if (!format.Read(content, utf8, entries, refusal)) {
        Check(refusal.line >= 1 && !refusal.reason.empty(), "a refusal names a line and a reason",
              {{"list", content}});
        return 0;
    }
    std::size_t end = 0;
    std::vector<TextChange> same;
    for (const FormatEntry& entry : entries) {
        Check(entry.start >= end && entry.start + entry.length <= content.size() &&
                  entry.line >= 1 && entry.line <= LineOf(content, entry.start),
              "entries lie inside the list, in order, at a line up to theirs", {{"list", content}});
        end = entry.start + entry.length;
        same.push_back({entry.start, entry.length, content.substr(entry.start, entry.length)});
    }
    Check(ApplyChanges(content, {}) == content && ApplyChanges(content, same) == content,
          "a list without changes is written back byte for byte", {{"list", content}});

    // Every entry spelt again from the path it names; the repair never writes one that
    // names no file (a zero byte in it), nor one its form cannot spell.
    std::vector<TextChange> spelt;
    for (const FormatEntry& entry : entries) {
        std::string text;
        if (!entry.kept && entry.path.find('\0') == std::string::npos &&
            format.Write(entry, entry.path, text)) {
            spelt.push_back({entry.start, entry.length, text});
        }
    }
    const std::string again = ApplyChanges(content, spelt);
    std::vector<FormatEntry> reread;
    Refusal second;
    Check(format.Read(again, IsUtf8List(name, again), reread, second),
          "a list with its entries spelt again is still read",
          {{"list", content}, {"again", again}});
    Check(reread.size() == entries.size(), "as many entries as before",
          {{"list", content}, {"again", again}});
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Check(reread[i].kept == entries[i].kept && Compared(reread[i]) == Compared(entries[i]),
              "each entry names what it named",
              {{"list", content},
               {"again", again},
               {"before", Compared(entries[i])},
               {"after", Compared(reread[i])}});
    }
    return 0;
}

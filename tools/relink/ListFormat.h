#ifndef DORVANE_TOOLS_RELINK_LISTFORMAT_H
#define DORVANE_TOOLS_RELINK_LISTFORMAT_H

// The one seam between the list repair and the kinds of list it repairs. A format finds
// the entries in a list's bytes and writes a new path back in the form an entry was
// written in; the search, the rewriting of paths and the writing of the file are shared
// above it. Every byte outside an entry's path text is kept by construction: the repair
// only ever replaces those spans.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "FileUri.h"

namespace dorvane::tool {

// How an entry spells the path it names.
enum class PathSpelling : unsigned char {
    Plain,         // the path's own bytes
    FileUri,       // file:///x/y, percent-escaped (form says how)
    UriReference,  // a relative URI reference such as ../a%20b/c.mp3
};

// What a format needs to write a new path as the entry was written.
struct EntryForm {
    PathSpelling spelling = PathSpelling::Plain;
    FileUriForm uri;                // FileUri and UriReference
    bool backslashes = false;       // the path was written with "\", read here as "/"
    char quote = '\0';              // a CUE file name between '"'
    bool xmlText = false;           // XML character data: & < > escaped
    char xmlAttributeQuote = '\0';  // an XML attribute value between this quote
};

// One entry as a format found it.
struct FormatEntry {
    std::size_t line = 0;   // where its text begins, counted from 1
    std::size_t start = 0;  // its text: the bytes a new path replaces
    std::size_t length = 0;
    std::string path;  // the path it names, decoded; empty when kept
    // Where a relative path starts: empty for the list's directory; else an absolute
    // directory, or one relative to the list's, ending in a separator (an xml:base).
    std::string directory;
    bool kept = false;  // names nothing here (a URL of another scheme): left alone
    bool utf8 = false;  // path and directory are UTF-8, not the system's narrow text
    EntryForm form;
};

// Why a list is not read as its format: the line and what is wrong, in a few words.
struct Refusal {
    std::size_t line = 1;
    std::string reason;
};

class ListFormat {
public:
    virtual ~ListFormat() = default;

    // "M3U", "PLS", ...: for messages.
    virtual const char* Name() const = 0;

    // Finds the entries of content, in the order of their text. utf8: the list's text is
    // UTF-8 (an M3U8 file, a byte-order mark); a format with its own encoding ignores it.
    // False, with refusal filled, when content is not a list of this format.
    virtual bool Read(std::string_view content, bool utf8, std::vector<FormatEntry>& entries,
                      Refusal& refusal) const = 0;

    // The text that replaces entry's for path (in entry's encoding, "/" or "\" between
    // its parts as the rewriting made it). False when this form cannot spell path.
    virtual bool Write(const FormatEntry& entry, std::string_view path,
                       std::string& text) const = 0;
};

// The format of a list, by the extension of its name, without regard to case: .m3u and
// .m3u8; .pls; .xspf; .wpl; .asx, .wax and .wvx; .cue; anything else a plain list of
// lines, read as M3U is.
const ListFormat& FormatFor(std::string_view listName);

// True when the list's text is UTF-8 whatever the system's narrow paths are: an .m3u8
// file, or one that begins with a UTF-8 byte-order mark.
bool IsUtf8List(std::string_view name, std::string_view content);

// False, with refusal filled, for content that no format reads: UTF-16 or UTF-32 text (a
// byte-order mark of theirs, or a zero byte in every line).
bool IsEightBitText(std::string_view content, Refusal& refusal);

// A replacement of the text start..start+length of a list.
struct TextChange {
    std::size_t start;
    std::size_t length;
    std::string text;
};

// content with each change made; changes in the order of their text, none overlapping.
// Every other byte is kept.
std::string ApplyChanges(std::string_view content, const std::vector<TextChange>& changes);

// Shared by the formats ------------------------------------------------------------------

// Reads an entry's path text as M3U reads it: a file:// URI into its path, any other URL
// kept, anything else a path as it is.
void ReadPathText(std::string_view text, bool utf8, FormatEntry& entry);

// path spelt in entry's spelling (and with "\" where the entry had them).
std::string SpellPath(const FormatEntry& entry, std::string_view path);

// True for text that a line can hold as an entry: no line end in it, and no space or tab
// at its ends, which the reader would take for the line's and trim.
bool FitsALine(std::string_view text);

// The line of position in content, counted from 1 (LF, CRLF and CR each end one).
std::size_t LineOf(std::string_view content, std::size_t position);

bool EqualIgnoringCase(std::string_view a, std::string_view b);

}  // namespace dorvane::tool

#endif

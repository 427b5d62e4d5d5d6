#ifndef DORVANE_TOOLS_PLATFORM_LISTFILE_H
#define DORVANE_TOOLS_PLATFORM_LISTFILE_H

// What the list repair asks of the system itself: reading a list whole, telling whether
// it changed since, and putting new content in its place so that the file on disk is
// either the old list or the new one, never a mix, never half of one. Built into the
// program only; the library never writes.

#include <functional>
#include <string>
#include <string_view>

namespace dorvane::tool::platform {

// A list as it was read: where it lives, what it held, and what tells a later change.
struct ListFile {
    std::string target;   // the file itself: the path given, or what its link leads to
    std::string content;  // every byte of it
    std::string stamp;    // the file's identity, size and modification time, opaque
    unsigned permissions = 0;
    unsigned owner = 0;
    unsigned group = 0;
};

// Reads the list at path whole. Opens it without waiting (a named pipe never blocks) and
// takes only a regular file, also behind a link. False with a short reason otherwise.
bool ReadListFile(const std::string& path, ListFile& list, std::string& problem);

// True when the list on disk still holds, byte for byte and stamp for stamp, what was
// read.
bool ListUnchanged(const ListFile& list);

// What came of a replacement.
enum class Replacement { Written, Abandoned, Failed };

// Puts content in place of destination: a new file beside it, created exclusively (a
// second writer of the same destination fails instead of mixing two results), written,
// flushed to the disk, given like's permissions (and owner, where the process may), and
// renamed over destination. beforeRename, when given, runs once the new file is on the
// disk: false from it abandons the replacement. On Abandoned and Failed destination is
// as it was and the new file is gone; on Failed problem says why.
Replacement PutInPlace(const std::string& destination, std::string_view content,
                       const ListFile& like, const std::function<bool()>& beforeRename,
                       std::string& problem);

// The name of the new file that PutInPlace makes beside destination.
std::string ReplacementName(const std::string& destination);

// True when path names a file that opens for reading: a regular file, also behind a link,
// opened without waiting.
bool FileOpensForReading(const std::string& path);

// Paths in a UTF-8 list (M3U8, a file URI) and the system's narrow paths, which the
// library reads: the same bytes on POSIX; the ANSI code page on Windows. False, with the
// text unchanged, for text that the other side cannot spell.
bool SystemPathFromUtf8(std::string& text);
bool Utf8FromSystemPath(std::string& text);

// The process's current directory; false when it cannot be read.
bool CurrentDirectory(std::string& directory);

}  // namespace dorvane::tool::platform

#endif

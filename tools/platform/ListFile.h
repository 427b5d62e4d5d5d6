#ifndef DORVANE_TOOLS_PLATFORM_LISTFILE_H
#define DORVANE_TOOLS_PLATFORM_LISTFILE_H

// What the list repair asks of the system itself: reading a list whole, telling whether
// it changed since, and putting new content in its place so that the file on disk is
// either the old list or the new one, never a mix, never half of one. Built into the
// program only; the library never writes.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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

// Puts content in place of destination: a new file named temporary (beside destination,
// see TemporaryName), created exclusively (it never replaces a file that exists), written,
// flushed to the disk, given like's permissions (and owner, where the process may), and
// renamed over destination. beforeRename, when given, runs once the new file is on the
// disk: false from it abandons the replacement. On Abandoned and Failed destination is
// as it was and the new file is gone; on Failed problem says why.
Replacement PutInPlace(const std::string& destination, const std::string& temporary,
                       std::string_view content, const ListFile& like,
                       const std::function<bool()>& beforeRename, std::string& problem);

// The name of a new file that this process makes in directory (ending in a separator, or
// empty) for the list named name there: ".NAME.relinking-PID", and "-backup" after it for
// the new file of a backup. The process's number makes it one no other run makes at the
// same time; the dot in front keeps it out of the way of every LIST+SUFFIX of a backup.
std::string TemporaryName(const std::string& directory, std::string_view name, bool backup);

// Removes from directory the new files that runs which ended before they finished (killed,
// or out of power) left there for the list named name: those named as TemporaryName names
// them whose process no longer runs, or is this one. Called with the list's lock held. The
// paths removed are added to removed.
void RemoveLeftTemporaries(const std::string& directory, std::string_view name,
                           std::vector<std::string>& removed);

// The lock that one run holds on a list, from before its search until the list is written:
// a second run of the same list, in this process or another, is refused at once instead of
// searching for nothing. The system lets it go when the process ends, however it ends.
// This process's number, as TemporaryName writes it.
unsigned long ProcessNumber();
// True when entry is a name that TemporaryName gives for name; process is the number in it.
bool LeftTemporaryOf(std::string_view entry, std::string_view name, unsigned long& process);

class ListLock {
public:
    enum class State { Held, Busy, Failed };

    ListLock() = default;
    ~ListLock() { Release(); }
    ListLock(const ListLock&) = delete;
    ListLock& operator=(const ListLock&) = delete;

    // Takes the lock of the list file at path without waiting: Busy when another holds it,
    // Failed (with problem) when the file cannot be opened or locked.
    State Take(const std::string& path, std::string& problem);
    // Lets it go; also before the list is replaced where the system would not rename over a
    // file held open (Windows), which HeldThroughRename tells.
    void Release();
    static bool HeldThroughRename();

private:
    std::intptr_t m_Handle = -1;
};

// True when path names a file that opens for reading: a regular file, also behind a link,
// opened without waiting.
bool FileOpensForReading(const std::string& path);

// Paths in a UTF-8 list (M3U8, a file URI) and the system's narrow paths, which the
// library reads: the same bytes on POSIX; the ANSI code page on Windows. False, with the
// text unchanged, for text that the other side cannot spell.
bool SystemPathFromUtf8(std::string& text);
bool Utf8FromSystemPath(std::string& text);

// The process's current directory as the user named it: on POSIX the PWD the shell keeps
// (through links, as `pwd` shows it) when it names the same directory as the system's own
// answer, else that answer. False when it cannot be read.
bool CurrentDirectory(std::string& directory);

// Empty when path names a directory; else why not, as one line.
std::string DirectoryProblem(const std::string& path);

// True when a and b name the same file that exists (links followed).
bool SameFile(const std::string& a, const std::string& b);

// path with every link followed and no "." or ".." step in it; false when it cannot be told.
bool PhysicalPath(const std::string& path, std::string& physical);

}  // namespace dorvane::tool::platform

#endif

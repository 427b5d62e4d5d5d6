// The platform layer on Windows. Hosts hand over paths as bytes in the ANSI code page;
// the system is asked through its wide entry points, which reach paths of any length the
// file system allows. Every path goes through ToSystemPath (exact conversion, the
// verbatim form for long absolute paths) and every name comes back through
// NarrowToAnsiCodePage, so that no character is ever guessed on the way. Both
// separators are accepted, since the system reads either.

#if !defined(WIN32_LEAN_AND_MEAN)
#define WIN32_LEAN_AND_MEAN
#endif
#if !defined(NOMINMAX)
#define NOMINMAX
#endif

#include "platform/Platform.h"
#include "platform/WindowsPath.h"

#include <windows.h>

#include <limits>

namespace dorvane::platform {

namespace {

// Releases a handle with Close when the scope ends, so every return path releases it.
template <BOOL(WINAPI* Close)(HANDLE)>
class ScopedHandle {
public:
    explicit ScopedHandle(HANDLE handle) : m_Handle(handle) {}
    ~ScopedHandle() {
        if (m_Handle != INVALID_HANDLE_VALUE) {
            Close(m_Handle);
        }
    }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;
    HANDLE Get() const { return m_Handle; }

private:
    HANDLE m_Handle;
};

using ScopedSearch = ScopedHandle<FindClose>;
using ScopedFile = ScopedHandle<CloseHandle>;

// The identity of the directory that a prefix names: "" the current directory, "C:" the
// current directory of drive C, anything else the directory it ends in. A "." appended
// names the directory itself in each of these forms; a verbatim prefix, in which the
// system would read "." as a name, names it already. Opening it follows junctions and
// directory links, so every path that reaches one directory gives the same identity.
bool ReadIdentity(std::string_view directory, FileIdentity& identity) {
    std::string itself(directory);
    if (!IsVerbatimPath(directory)) {
        itself += '.';
    }
    std::wstring path;
    if (!ToSystemPath(itself, path)) {
        return false;
    }
    const ScopedFile handle(CreateFileW(
        path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION information;
    if (handle.Get() == INVALID_HANDLE_VALUE ||
        !GetFileInformationByHandle(handle.Get(), &information)) {
        return false;
    }
    identity.volume = information.dwVolumeSerialNumber;
    identity.node =
        (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    return true;
}

// Adds one entry of a search that the caller's filter keeps, its name spelt in the ANSI
// code page (name is the caller's buffer, reused from entry to entry). A name that the
// code page cannot spell is left out: under no spelling can it be opened or listed.
void AddEntry(const WIN32_FIND_DATAW& entry, const EntryFilter* filter, std::string& name,
              DirectoryListing& listing) {
    if (!NarrowToAnsiCodePage(entry.cFileName, name)) {
        return;
    }
    const bool isDirectory = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const EntryKind kind = isDirectory ? EntryKind::Directory : EntryKind::File;
    if (filter != nullptr && !filter->Keep(name, kind)) {
        return;
    }
    listing.Add(name, kind);
}

class WindowsFileSystem final : public FileSystem {
public:
    // The search pattern is the prefix followed by the name pattern, matched by the
    // system; it also matches against short names, so it may yield a few more names,
    // which the caller's own name test passes over.
    bool ListDirectory(std::string_view directory, std::string_view namePattern,
                       DirectoryListing& listing, const EntryFilter* filter) override {
        listing.Clear();
        std::string patternText(directory);
        patternText.append(namePattern);
        std::wstring pattern;
        if (!ToSystemPath(patternText, pattern)) {
            return false;
        }
        FileIdentity identity;
        const bool hasIdentity = ReadIdentity(directory, identity);
        WIN32_FIND_DATAW entry;
        const ScopedSearch search(FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry,
                                                   FindExSearchNameMatch, nullptr,
                                                   FIND_FIRST_EX_LARGE_FETCH));
        if (search.Get() == INVALID_HANDLE_VALUE) {
            // A directory that holds no matching name (a drive's root has not even "."
            // and "..") is listed, and empty; a missing one is not.
            if (GetLastError() != ERROR_FILE_NOT_FOUND || !hasIdentity) {
                return false;
            }
            listing.SetIdentity(identity);
            return true;
        }
        std::string name;
        do {
            AddEntry(entry, filter, name, listing);
        } while (FindNextFileW(search.Get(), &entry));
        if (GetLastError() != ERROR_NO_MORE_FILES) {
            listing.Clear();
            return false;
        }
        if (hasIdentity) {
            listing.SetIdentity(identity);
        }
        return true;
    }

    // Opens as the runtime's open with mode "r" does: read access, reading and writing
    // shared. So it fails exactly for what cannot be read now: a missing file, a
    // directory, a file the process may not read, and one that another holder keeps open
    // without read sharing. Only a file on a disk counts: a device name such as NUL or
    // CON opens as well, in any directory.
    bool CanOpenForReading(std::string_view path) override {
        std::wstring native;
        if (!ToSystemPath(path, native)) {
            return false;
        }
        const ScopedFile file(CreateFileW(native.c_str(), GENERIC_READ,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        return file.Get() != INVALID_HANDLE_VALUE && GetFileType(file.Get()) == FILE_TYPE_DISK;
    }

    // Read through the wide call, which gives the whole directory whatever its length
    // (the ANSI call refuses one longer than MAX_PATH), then spelt in the ANSI code page.
    bool CurrentDirectory(std::string& directory) override {
        std::wstring wide(512, L'\0');
        for (;;) {
            const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(wide.size()), &wide[0]);
            if (length == 0) {
                return false;
            }
            if (length < wide.size()) {
                wide.resize(length);
                return NarrowToAnsiCodePage(wide, directory);
            }
            // Too small: length is the size needed, the terminator included. The loop
            // goes on in case the directory changed and grew meanwhile.
            wide.resize(length);
        }
    }
};

}  // namespace

FileSystem& NativeFileSystem() {
    static WindowsFileSystem fileSystem;
    return fileSystem;
}

// The kernel and user time of the thread, in the 100 ns units the system counts in; the
// system charges them at its clock tick, so that a single short listing may read 0.
std::int64_t ThreadProcessorNanoseconds() {
    FILETIME created;
    FILETIME exited;
    FILETIME kernel;
    FILETIME user;
    if (GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user) == 0) {
        return -1;
    }
    const auto units = [](const FILETIME& time) {
        return (static_cast<std::int64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    return (units(kernel) + units(user)) * 100;
}

bool IsLeadByte(unsigned char byte) { return IsDBCSLeadByte(byte) != FALSE; }

void MakeNameUpper(char* text, std::size_t length) {
    constexpr std::size_t kMostAtOnce = std::numeric_limits<DWORD>::max();
    while (length > 0) {
        const std::size_t part = length < kMostAtOnce ? length : kMostAtOnce;
        CharUpperBuffA(text, static_cast<DWORD>(part));
        text += part;
        length -= part;
    }
}

}  // namespace dorvane::platform

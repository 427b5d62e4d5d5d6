// Reading and replacing a list file on Windows. Paths come in the ANSI code page, as the
// library reads them, and go to the system as UTF-16.

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/ListFile.h"

namespace dorvane::tool::platform {

namespace {

// A handle closed when the scope ends.
class Handle {
public:
    explicit Handle(HANDLE handle) : m_Handle(handle) {}
    ~Handle() {
        if (m_Handle != INVALID_HANDLE_VALUE) {
            CloseHandle(m_Handle);
        }
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    HANDLE Get() const { return m_Handle; }
    bool Valid() const { return m_Handle != INVALID_HANDLE_VALUE; }
    // Gives the handle up to the caller, who closes it.
    HANDLE Give() {
        const HANDLE handle = m_Handle;
        m_Handle = INVALID_HANDLE_VALUE;
        return handle;
    }
    bool Close() {
        const HANDLE handle = m_Handle;
        m_Handle = INVALID_HANDLE_VALUE;
        return CloseHandle(handle) != 0;
    }

private:
    HANDLE m_Handle;
};

// text in code page as UTF-16; false when it is not valid there.
bool ToWide(UINT codePage, const std::string& text, std::wstring& wide) {
    wide.clear();
    if (text.empty()) {
        return true;
    }
    const int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(),
                                           static_cast<int>(text.size()), nullptr, 0);
    if (length <= 0) {
        return false;
    }
    wide.resize(static_cast<std::size_t>(length));
    return MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(),
                               static_cast<int>(text.size()), wide.data(), length) == length;
}

// UTF-16 in code page; false when some character has no spelling there.
bool FromWide(UINT codePage, const std::wstring& wide, std::string& text) {
    text.clear();
    if (wide.empty()) {
        return true;
    }
    BOOL lossy = FALSE;
    BOOL* lossyFlag = codePage == CP_UTF8 ? nullptr : &lossy;
    const int length = WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()),
                                           nullptr, 0, nullptr, lossyFlag);
    if (length <= 0) {
        return false;
    }
    text.resize(static_cast<std::size_t>(length));
    return WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), text.data(),
                               length, nullptr, lossyFlag) == length &&
           !lossy;
}

bool Recode(UINT from, UINT to, std::string& text) {
    std::wstring wide;
    std::string recoded;
    if (!ToWide(from, text, wide) || !FromWide(to, wide, recoded)) {
        return false;
    }
    text.swap(recoded);
    return true;
}

constexpr std::wstring_view kVerbatimPrefix = L"\\\\?\\";
constexpr std::wstring_view kVerbatimSharePrefix = L"\\\\?\\UNC\\";

bool StartsWith(std::wstring_view text, std::wstring_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The path made whole by the system's own rules (the current directory put in front of
// a relative one, "." and ".." gone); false when the system cannot make it whole.
bool WholePath(const std::wstring& path, std::wstring& whole) {
    whole.assign(path.size() + MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DWORD length =
            GetFullPathNameW(path.c_str(), static_cast<DWORD>(whole.size()), whole.data(), nullptr);
        if (length == 0) {
            return false;
        }
        if (length < whole.size()) {
            whole.resize(length);
            return true;
        }
        whole.resize(length);  // the size needed, the terminator included
    }
    return false;
}

// A path as the system takes it: UTF-16 from the ANSI code page. A plain path reaches at
// most MAX_PATH - 1 characters once made whole; a longer one is made whole and given the
// verbatim form ("\\?\C:\...", "\\?\UNC\server\share\..."), which reaches 32,767. A
// path within the limit, or verbatim or a device already (the system keeps those forms
// when it makes them whole), is passed on as it is.
std::wstring SystemPath(const std::string& path) {
    std::wstring wide;
    ToWide(CP_ACP, path, wide);
    std::wstring whole;
    if (!WholePath(wide, whole) || whole.size() < MAX_PATH || StartsWith(whole, kVerbatimPrefix) ||
        StartsWith(whole, L"\\\\.\\")) {
        return wide;
    }
    if (StartsWith(whole, L"\\\\")) {
        return std::wstring(kVerbatimSharePrefix) + whole.substr(2);
    }
    return std::wstring(kVerbatimPrefix) + whole;
}

// The system's text for the last error, on one line.
std::string Reason() {
    const DWORD error = GetLastError();
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string reason = length != 0 ? std::string(text, length) : "error " + std::to_string(error);
    LocalFree(text);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                               reason.back() == ' ' || reason.back() == '.')) {
        reason.pop_back();
    }
    return reason;
}

// The path of the file an open handle reads, every link followed, as the system spells
// it: "\\?\C:\..." or "\\?\UNC\server\share\...", given back in its plain form when that
// is short enough to be read as it is. False when the system cannot tell it.
bool FinalPath(HANDLE file, std::string& path) {
    // A path has at most 32,767 characters. A buffer too small gets the size needed, or
    // (as some implementations answer) no size and ERROR_MORE_DATA: then twice the room.
    constexpr std::size_t kLongestPath = 32768;
    std::wstring wide(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetFinalPathNameByHandleW(file, wide.data(), static_cast<DWORD>(wide.size()),
                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length != 0 && length < wide.size()) {
            wide.resize(length);
            break;
        }
        const bool tooSmall = length != 0 || GetLastError() == ERROR_MORE_DATA ||
                              GetLastError() == ERROR_INSUFFICIENT_BUFFER;
        if (!tooSmall || wide.size() > kLongestPath) {
            return false;
        }
        wide.resize(length != 0 ? length : wide.size() * 2);
    }
    std::wstring plain;
    if (StartsWith(wide, kVerbatimSharePrefix)) {
        plain = L"\\\\" + wide.substr(kVerbatimSharePrefix.size());
    } else if (StartsWith(wide, kVerbatimPrefix)) {
        plain = wide.substr(kVerbatimPrefix.size());
    }
    return FromWide(CP_ACP, !plain.empty() && plain.size() < MAX_PATH ? plain : wide, path);
}

Handle OpenForReading(const std::string& path) {
    return Handle(CreateFileW(SystemPath(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool WriteAll(HANDLE file, std::string_view content) {
    while (!content.empty()) {
        const DWORD chunk =
            content.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(content.size());
        DWORD written = 0;
        if (!WriteFile(file, content.data(), chunk, &written, nullptr) || written == 0) {
            return false;
        }
        content.remove_prefix(written);
    }
    return true;
}

}  // namespace

// list.target is path, or for a link (a symbolic link or another reparse point) the file
// it leads to, which is the one a replacement replaces.
bool ReadListFile(const std::string& path, ListFile& list, std::string& problem) {
    const DWORD attributes = GetFileAttributesW(SystemPath(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        problem = "a directory, not a list file";
        return false;
    }
    Handle file = OpenForReading(path);
    BY_HANDLE_FILE_INFORMATION information{};
    if (!file.Valid() || !GetFileInformationByHandle(file.Get(), &information)) {
        problem = Reason();
        return false;
    }
    if (GetFileType(file.Get()) != FILE_TYPE_DISK) {
        problem = "not a regular file";
        return false;
    }
    list.target = path;
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
        !FinalPath(file.Get(), list.target)) {
        problem = "a link to a file that cannot be named here";
        return false;
    }
    list.content.clear();
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got,
                      nullptr)) {
            problem = Reason();
            return false;
        }
        if (got == 0) {
            break;
        }
        list.content.append(buffer.data(), got);
    }
    list.stamp = std::to_string(information.dwVolumeSerialNumber) + ":" +
                 std::to_string(information.nFileIndexHigh) + ":" +
                 std::to_string(information.nFileIndexLow) + ":" +
                 std::to_string(information.nFileSizeLow) + ":" +
                 std::to_string(information.ftLastWriteTime.dwHighDateTime) + ":" +
                 std::to_string(information.ftLastWriteTime.dwLowDateTime);
    list.permissions = information.dwFileAttributes;
    return true;
}

Replacement PutInPlace(const std::string& destination, const std::string& replacement,
                       std::string_view content, const ListFile& like,
                       const std::function<bool()>& beforeRename, std::string& problem) {
    const std::wstring wideReplacement = SystemPath(replacement);
    Handle file(CreateFileW(wideReplacement.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) {
        problem = "cannot create " + replacement + ": " + Reason();
        return Replacement::Failed;
    }
    const bool written = WriteAll(file.Get(), content) && FlushFileBuffers(file.Get());
    const std::string writeProblem = written ? "" : Reason();
    if (!file.Close() || !written) {
        problem = "cannot write " + replacement + ": " + (written ? Reason() : writeProblem);
        DeleteFileW(wideReplacement.c_str());
        return Replacement::Failed;
    }
    // What the attributes say of the list, but read-only, which would stop the rename.
    const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                       FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    if ((like.permissions & kept) != 0) {
        SetFileAttributesW(wideReplacement.c_str(), like.permissions & kept);
    }
    if (beforeRename && !beforeRename()) {
        DeleteFileW(wideReplacement.c_str());
        return Replacement::Abandoned;
    }
    if (!MoveFileExW(wideReplacement.c_str(), SystemPath(destination).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        problem = "cannot rename " + replacement + ": " + Reason();
        DeleteFileW(wideReplacement.c_str());
        return Replacement::Failed;
    }
    return Replacement::Written;
}

bool FileOpensForReading(const std::string& path) {
    const Handle file = OpenForReading(path);
    return file.Valid() && GetFileType(file.Get()) == FILE_TYPE_DISK;
}

bool SystemPathFromUtf8(std::string& text) { return Recode(CP_UTF8, CP_ACP, text); }

bool Utf8FromSystemPath(std::string& text) { return Recode(CP_ACP, CP_UTF8, text); }

bool CurrentDirectory(std::string& directory) {
    const DWORD size = GetCurrentDirectoryA(0, nullptr);
    if (size == 0) {
        return false;
    }
    std::vector<char> buffer(size);
    const DWORD length = GetCurrentDirectoryA(size, buffer.data());
    if (length == 0 || length >= size) {
        return false;
    }
    directory.assign(buffer.data(), length);
    return true;
}

namespace {

// A handle of path that reads nothing: enough to tell the file's identity, also of a
// directory.
Handle OpenForIdentity(const std::string& path) {
    return Handle(CreateFileW(SystemPath(path).c_str(), 0,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

}  // namespace

std::string DirectoryProblem(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(SystemPath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? "no such directory"
                                                                              : Reason();
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? "" : "not a directory";
}

bool SameFile(const std::string& a, const std::string& b) {
    const Handle first = OpenForIdentity(a);
    const Handle second = OpenForIdentity(b);
    BY_HANDLE_FILE_INFORMATION one{};
    BY_HANDLE_FILE_INFORMATION two{};
    return first.Valid() && second.Valid() && GetFileInformationByHandle(first.Get(), &one) &&
           GetFileInformationByHandle(second.Get(), &two) &&
           one.dwVolumeSerialNumber == two.dwVolumeSerialNumber &&
           one.nFileIndexHigh == two.nFileIndexHigh && one.nFileIndexLow == two.nFileIndexLow;
}

bool PhysicalPath(const std::string& path, std::string& physical) {
    const Handle file = OpenForIdentity(path);
    return file.Valid() && FinalPath(file.Get(), physical);
}

unsigned long ProcessNumber() { return GetCurrentProcessId(); }

void RemoveLeftTemporaries(const std::string& directory, std::string_view name,
                           std::vector<std::string>& removed) {
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(SystemPath(directory + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    std::vector<std::string> left;
    do {
        std::string entry;
        unsigned long process = 0;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
            !FromWide(CP_ACP, found.cFileName, entry) || !LeftTemporaryOf(entry, name, process)) {
            continue;
        }
        bool ended = process == ProcessNumber();
        if (!ended) {
            const HANDLE other = OpenProcess(SYNCHRONIZE, FALSE, process);
            if (other == nullptr) {
                ended = GetLastError() == ERROR_INVALID_PARAMETER;  // no such process
            } else {
                ended = WaitForSingleObject(other, 0) == WAIT_OBJECT_0;
                CloseHandle(other);
            }
        }
        if (ended) {
            left.push_back(directory + entry);
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    for (const std::string& path : left) {
        if (DeleteFileW(SystemPath(path).c_str())) {
            removed.push_back(path);
        }
    }
}

namespace {

// The lock is on one byte far beyond the end of any list: Windows locks are binding, and
// one on the list's bytes would stop every reader of the list, this run's own among them.
OVERLAPPED LockedByte() {
    OVERLAPPED where{};
    where.Offset = 0xFFFFFFFEu;
    where.OffsetHigh = 0x7FFFFFFFu;
    return where;
}

}  // namespace

ListLock::State ListLock::Take(const std::string& path, std::string& problem) {
    Release();
    Handle file = OpenForReading(path);
    if (!file.Valid()) {
        problem = Reason();
        return State::Failed;
    }
    OVERLAPPED where = LockedByte();
    if (!LockFileEx(file.Get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                    &where)) {
        const bool busy = GetLastError() == ERROR_LOCK_VIOLATION;
        problem = Reason();
        return busy ? State::Busy : State::Failed;
    }
    m_Handle = reinterpret_cast<std::intptr_t>(file.Give());
    return State::Held;
}

void ListLock::Release() {
    if (m_Handle != -1) {
        const HANDLE file = reinterpret_cast<HANDLE>(m_Handle);
        OVERLAPPED where = LockedByte();
        UnlockFileEx(file, 0, 1, 0, &where);
        CloseHandle(file);
        m_Handle = -1;
    }
}

// The rename of a new list over the old one is refused while a handle of the old one is
// open: the lock goes just before, once the list was seen unchanged.
bool ListLock::HeldThroughRename() { return false; }

}  // namespace dorvane::tool::platform

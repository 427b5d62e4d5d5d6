// The path forms of Windows, and the exact conversions between the ANSI code page that
// hosts speak and the UTF-16 that the system speaks.

#if !defined(WIN32_LEAN_AND_MEAN)
#define WIN32_LEAN_AND_MEAN
#endif
#if !defined(NOMINMAX)
#define NOMINMAX
#endif

#include "platform/WindowsPath.h"

#include <windows.h>

#include <limits>

namespace dorvane::platform {

namespace {

// The longest plain path is MAX_PATH - 1 characters (MAX_PATH with its terminator): the
// system applies that limit to the whole of a plain path, to the pattern of a directory
// search ("C:\dir\*.txt*") as to a file opened with CreateFileW or a directory opened for
// its identity. The tighter MAX_PATH - 12 holds only where a directory is created, which
// the resolver never does. A path of kVerbatimFrom characters or more takes the verbatim
// form; a shorter one keeps the plain form, so that short paths are read as they always
// were. Made whole, an absolute path never grows ("." and ".." components, doubled
// separators and trailing dots only go), so the path as given, in UTF-16 units, is what
// is measured.
constexpr std::size_t kVerbatimFrom = MAX_PATH;

constexpr std::wstring_view kVerbatimPrefix = L"\\\\?\\";
constexpr std::wstring_view kVerbatimSharePrefix = L"\\\\?\\UNC\\";

constexpr bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

constexpr bool IsAsciiLetter(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

// "C:\..." or "C:/...": a place on a drive, whatever the drive's current directory.
bool IsDriveAbsolute(std::wstring_view path) {
    return path.size() >= 3 && IsAsciiLetter(path[0]) && path[1] == L':' && IsSeparator(path[2]);
}

// "\\server\share...", either separator: a place on a share. "\\.\" and "\\?\" (and
// their forms with "/") name devices or are verbatim already.
bool IsShare(std::wstring_view path) {
    if (path.size() < 3 || !IsSeparator(path[0]) || !IsSeparator(path[1])) {
        return false;
    }
    const bool device =
        (path[2] == L'.' || path[2] == L'?') && (path.size() == 3 || IsSeparator(path[3]));
    return !device;
}

// The path made whole by the system's own rules, as a plain path would be before it is
// opened; false when the system cannot make it whole.
bool MakeWhole(const std::wstring& path, std::wstring& whole) {
    whole.assign(path.size() + 1, L'\0');
    for (;;) {
        if (whole.size() > std::numeric_limits<DWORD>::max()) {
            return false;
        }
        const DWORD length =
            GetFullPathNameW(path.c_str(), static_cast<DWORD>(whole.size()), &whole[0], nullptr);
        if (length == 0) {
            return false;
        }
        if (length < whole.size()) {
            whole.resize(length);
            return true;
        }
        whole.resize(length);  // the size needed, the terminator included
    }
}

}  // namespace

bool WidenFromAnsiCodePage(std::string_view narrow, std::wstring& wide) {
    wide.clear();
    if (narrow.empty()) {
        return true;
    }
    if (narrow.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
        narrow.find('\0') != std::string_view::npos) {
        return false;
    }
    // No byte sequence gives more UTF-16 units than it has bytes, so one call suffices.
    const int narrowLength = static_cast<int>(narrow.size());
    wide.resize(narrow.size());
    const int length = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, narrow.data(),
                                           narrowLength, &wide[0], narrowLength);
    if (length <= 0) {
        wide.clear();
        return false;
    }
    wide.resize(static_cast<std::size_t>(length));
    return true;
}

bool NarrowToAnsiCodePage(std::wstring_view wide, std::string& narrow) {
    narrow.clear();
    if (wide.empty()) {
        return true;
    }
    // A UTF-16 unit takes at most three bytes (UTF-8) and a double-byte code page two.
    constexpr std::size_t kMostBytesPerUnit = 3;
    if (wide.size() >
        static_cast<std::size_t>(std::numeric_limits<int>::max()) / kMostBytesPerUnit) {
        return false;
    }
    // UTF-8 spells every character, refuses a lone surrogate with the error flag, and
    // takes neither the best-fit flag nor the question about the default character.
    const bool utf8 = GetACP() == CP_UTF8;
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* const usedDefaultQuestion = utf8 ? nullptr : &usedDefault;
    narrow.resize(wide.size() * kMostBytesPerUnit);
    const int length =
        WideCharToMultiByte(CP_ACP, flags, wide.data(), static_cast<int>(wide.size()), &narrow[0],
                            static_cast<int>(narrow.size()), nullptr, usedDefaultQuestion);
    if (length <= 0 || usedDefault) {
        narrow.clear();
        return false;
    }
    narrow.resize(static_cast<std::size_t>(length));
    return true;
}

bool IsVerbatimPath(std::string_view path) { return path.substr(0, 4) == "\\\\?\\"; }

bool ToSystemPath(std::string_view path, std::wstring& systemPath) {
    if (!WidenFromAnsiCodePage(path, systemPath)) {
        return false;
    }
    if (systemPath.size() < kVerbatimFrom ||
        !(IsDriveAbsolute(systemPath) || IsShare(systemPath))) {
        return true;
    }
    std::wstring whole;
    if (!MakeWhole(systemPath, whole)) {
        return false;
    }
    if (IsDriveAbsolute(whole)) {
        systemPath.assign(kVerbatimPrefix).append(whole);
    } else if (IsShare(whole)) {
        systemPath.assign(kVerbatimSharePrefix).append(whole, 2, std::wstring::npos);
    } else {
        // A device such as NUL, which the system names "\\.\NUL" wherever it stands.
        systemPath.swap(whole);
    }
    return true;
}

}  // namespace dorvane::platform

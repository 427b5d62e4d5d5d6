#ifndef DORVANE_PLATFORM_WINDOWSPATH_H
#define DORVANE_PLATFORM_WINDOWSPATH_H

// How a path that the host spells in the ANSI code page reaches the system's wide calls,
// and how a name the system reports comes back in that code page. Windows only.

#include <string>
#include <string_view>

namespace dorvane::platform {

// Converts text in the ANSI code page to UTF-16, byte for byte exactly. False when a
// byte sequence spells no character in the code page (a lead byte without its trail
// byte, an undefined byte) or the text holds a NUL: a guessed character could name
// another file.
bool WidenFromAnsiCodePage(std::string_view narrow, std::wstring& wide);

// Converts UTF-16 to the ANSI code page exactly. False when a character has no spelling
// there (or is half of a surrogate pair), since a best-fit stand-in could name another
// file.
bool NarrowToAnsiCodePage(std::wstring_view wide, std::string& narrow);

// True when path is in the verbatim form "\\?\...", which the system takes as it is:
// it neither resolves "." and ".." nor accepts "/" there.
bool IsVerbatimPath(std::string_view path);

// The path, as the resolver hands it down, in the form the wide file calls take.
//
// A path the plain form reaches is only converted, whatever its kind: the system reads
// it exactly as it read the ANSI path. A drive-absolute path ("C:\dir") or a path on a
// share ("\\server\share\dir") too long for the plain form is made whole as the
// system would make it ("." and ".." resolved, "/" made "\") and then given the verbatim
// prefix "\\?\", or "\\?\UNC\" for a share, which lifts the limit. Relative,
// drive-relative ("C:dir"), rooted ("\dir"), device ("\\.\") and verbatim paths keep
// their form at any length: they depend on the current drive and directory, or the
// host chose the form itself.
//
// False when the path does not convert exactly or cannot be made whole; such a path
// names nothing, and the caller lists or opens nothing.
bool ToSystemPath(std::string_view path, std::wstring& systemPath);

}  // namespace dorvane::platform

#endif

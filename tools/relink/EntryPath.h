#ifndef DORVANE_TOOLS_ENTRYPATH_H
#define DORVANE_TOOLS_ENTRYPATH_H

#include <string>
#include <string_view>

namespace dorvane::tool {

// The separator this system writes between the parts of a path.
#if defined(_WIN32)
inline constexpr char kNativeSeparator = '\\';
#else
inline constexpr char kNativeSeparator = '/';
#endif

inline bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// True for an entry that names its file whatever the list's directory: one that begins
// with a separator (a root, a share) or with a drive letter and a colon (C:\x, and C:x,
// which the list's directory cannot make sense of either).
bool IsAbsoluteEntry(std::string_view entry);

// The directory part of path: up to its last separator, or its drive ("C:"); empty when
// it has neither.
std::string_view DirectoryPart(std::string_view path);

// The path an entry stands for: an absolute entry as it is, a relative one after the
// list's directory (which ends in a separator), as players read lists.
std::string RequestFor(std::string_view listDirectory, std::string_view entry);

// The first separator in text, or fallback when it has none.
char SeparatorOf(std::string_view text, char fallback);

// The entry that names found, written in the form of entry, which stood for request:
// when found lies in request's directory, only the file name after entry's directory
// changes; otherwise a relative entry becomes found relative to listDirectory (with ".."
// steps where needed; absolute when found lies on another drive or share) and an absolute
// one becomes found with its "." and ".." steps taken. The entry's separator is kept,
// separator where the entry has none, but on POSIX an absolute path always takes "/",
// the only separator the system reads there. listDirectory and found are absolute.
std::string RewriteEntry(std::string_view entry, std::string_view request, std::string_view found,
                         std::string_view listDirectory, char separator);

// True when found is a newer version of the file request names, one that --newest may
// move an entry to: in request's directory, named as request's file with one more
// extension of digits only (a.mp3.3 for a.mp3), whose number is above the version of
// request's own last extension (0 when that holds no digits: a.mp3.3 beats a.mp3.2 and
// a.mp3; a.mp3.0, a.mp3.bak and a.mp3.part beat nothing). Names compare without regard
// to ASCII case, as the search compares them.
bool IsHigherVersion(std::string_view request, std::string_view found);

// path with its "." and ".." steps taken on the text, as a URI reference is resolved
// (a system resolves ".." from where the directory really lies), in the system's
// separator; a final separator stays.
std::string StepsTaken(std::string_view path);

}  // namespace dorvane::tool

#endif

#ifndef DORVANE_SEARCH_CLOSENESS_H
#define DORVANE_SEARCH_CLOSENESS_H

// How close a file found for a stale path lies to where the path said it was. A path that
// went stale usually moved with its neighbours: a level was inserted above it
// (Music/A/Artist), one was dropped or renamed, the whole tree moved elsewhere. Most of
// its directory names survive, in their order. The closest candidate is the one whose
// directory keeps the most of the request's directory names in order, the longest common
// subsequence of the two lists, and, among those, the one with the fewest names of its own
// beyond them.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace dorvane::search {

// The directory names of a whole path, upper-cased as the platform compares names, from
// the root down; "." and ".." steps worked out on the text.
using DirectoryNames = std::vector<std::string>;

// path made whole against base (absolute, or empty when unknown), as text: a relative
// path after base and a separator; on Windows a path rooted on no drive takes base's,
// and one relative to a drive's current directory takes base when it is of that drive.
std::string WholePath(std::string_view path, std::string_view base);

// The names of directory (a prefix as the resolver spells it: empty, a bare drive, or a
// path ending in a separator), made whole against base when it is relative. base is
// absolute, or empty when the current directory could not be read; a relative directory
// then keeps its own names.
DirectoryNames WholeDirectoryNames(std::string_view directory, std::string_view base);

struct Closeness {
    std::size_t kept = 0;    // names of the request's directory kept, in order
    std::size_t beyond = 0;  // names of the candidate's directory beyond those kept

    friend bool operator==(const Closeness& a, const Closeness& b) {
        return a.kept == b.kept && a.beyond == b.beyond;
    }
};

// True when a is closer than b: more names kept, or as many with fewer beyond them.
inline bool Closer(const Closeness& a, const Closeness& b) {
    return a.kept != b.kept ? a.kept > b.kept : a.beyond < b.beyond;
}

// How close a candidate's directory is to the request's.
Closeness CloseHow(const DirectoryNames& request, const DirectoryNames& candidate);

// True when no candidate can be closer than one this close: its directory has the
// request's directory names and no other. Ties go to the earlier candidate, so a search
// can settle a path the moment it finds one.
inline bool Closest(const DirectoryNames& request, const Closeness& closeness) {
    return closeness.kept == request.size() && closeness.beyond == 0;
}

}  // namespace dorvane::search

#endif

#ifndef DORVANE_SEARCH_CLOSENESS_H
#define DORVANE_SEARCH_CLOSENESS_H

// How close a file found for a stale path lies to where the path said it was. A path that
// went stale usually moved with its neighbours: a level was inserted above it
// (Music/A/Artist), one was dropped or renamed, the whole tree moved elsewhere. Most of
// its directory names survive, in their order. The closest candidate is the one whose
// directory keeps the most of the request's directory names in order, the longest common
// subsequence of the two lists, and, among those, the one with the fewest names of its own
// beyond them.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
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

// Directory names as small numbers, each distinct name one number, so that a search that
// compares one request's names with many directories compares numbers.
class NameIds {
public:
    using Ids = std::vector<std::uint32_t>;

    Ids Of(const DirectoryNames& names);
    // Appends the numbers of names to into: many requests' names kept end to end, with no
    // allocation of each one's own.
    void AppendTo(const DirectoryNames& names, Ids& into);
    std::size_t Size() const { return m_Ids.size(); }

private:
    std::unordered_map<std::string, std::uint32_t> m_Ids;
};

// One request's name numbers among those of all requests, kept end to end.
class NameIdRun {
public:
    NameIdRun(const std::uint32_t* first, std::size_t count) : m_First(first), m_Count(count) {}
    const std::uint32_t* begin() const { return m_First; }
    const std::uint32_t* end() const { return m_First + m_Count; }
    std::size_t size() const { return m_Count; }

private:
    const std::uint32_t* m_First;
    std::size_t m_Count;
};

// How close a candidate's directory is to the request's: the longest common subsequence of
// the two lists of names (or of their numbers), one row of the table at a time.
template <typename Request, typename Name>
Closeness CloseHow(const Request& request, const std::vector<Name>& candidate) {
    std::size_t shortRow[32];  // most directories are not deeper than that
    std::vector<std::size_t> longRow;
    std::size_t* row = shortRow;
    if (candidate.size() + 1 > sizeof shortRow / sizeof shortRow[0]) {
        longRow.resize(candidate.size() + 1);
        row = longRow.data();
    }
    std::fill(row, row + candidate.size() + 1, std::size_t{0});
    for (const Name& name : request) {
        std::size_t diagonal = 0;  // the previous row's value one column to the left
        for (std::size_t j = 1; j <= candidate.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = name == candidate[j - 1] ? diagonal + 1 : std::max(above, row[j - 1]);
            diagonal = above;
        }
    }
    const std::size_t kept = row[candidate.size()];
    return Closeness{kept, candidate.size() - kept};
}

// True when no candidate can be closer than one this close to a request of requestNames
// names: its directory has the request's names and no other. Ties go to the earlier
// candidate, so a search can settle a path the moment it finds one.
inline bool Closest(std::size_t requestNames, const Closeness& closeness) {
    return closeness.kept == requestNames && closeness.beyond == 0;
}

}  // namespace dorvane::search

#endif

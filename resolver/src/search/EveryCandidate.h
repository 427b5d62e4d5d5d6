#ifndef DORVANE_SEARCH_EVERYCANDIDATE_H
#define DORVANE_SEARCH_EVERYCANDIDATE_H

// The search for every candidate of a path, not only its answer: what it tells its host,
// and how a directory that two places name reports once.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"
#include "search/Answers.h"
#include "search/Closeness.h"

namespace dorvane::search {

// A directory that holds a readable file standing for a path, and the file chosen there
// (directory + entryName).
struct FoundCandidate {
    Place place;  // the first place that looked in the directory
    std::string_view directory;
    std::string_view entryName;
    Closeness closeness;  // of the directory to the request's
    bool tie = false;     // another file there stood as well (closest choice only)
};

// Told of every candidate of a path. Under the first choice a path's candidates come in
// the order the places and the walk try them, as they are found; under the closest, once
// the path's search is over, closest first. Either way rank 0 is the path's answer; the
// paths' candidates interleave.
class CandidateSink {
public:
    virtual void Candidate(std::size_t index, std::size_t rank, const FoundCandidate& found) = 0;

protected:
    ~CandidateSink() = default;
};

// Which directories reported a candidate for each path. Only the directories of the
// first three places are kept: the walk below a base enters each directory once by
// itself, so a directory of the walk can only repeat one of theirs. A directory is told by
// the identity its listing carries (device and inode; volume and file index), which sees
// through other spellings and links; where the platform gave none, by its spelling.
class ReportedDirectories {
public:
    explicit ReportedDirectories(std::size_t paths) : m_Paths(paths) {}

    // Notes that directory, listed as listing, holds a candidate for path index, found at
    // place; false when that directory reported for the path before.
    bool Note(std::size_t index, Place place, std::string_view directory,
              const platform::DirectoryListing& listing);

    // The candidates noted for path index.
    std::size_t Count(std::size_t index) const { return m_Paths[index].count; }

private:
    struct Directory {
        std::string spelling;
        platform::FileIdentity identity;
        bool hasIdentity;
    };
    struct PathRecord {
        std::size_t count = 0;
        std::vector<Directory> fromPlaces;  // of places 1 to 3, at most three
    };

    std::vector<PathRecord> m_Paths;
};

}  // namespace dorvane::search

#endif

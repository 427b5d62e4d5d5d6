#ifndef DORVANE_SEARCH_CLOSESTCHOICE_H
#define DORVANE_SEARCH_CLOSESTCHOICE_H

// The closest choice among the candidates of each path of a search: what it keeps while
// the search goes on, and the order it puts them in.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "search/Answers.h"
#include "search/Closeness.h"
#include "search/EveryCandidate.h"

namespace dorvane::search {

// A candidate as the choice keeps it, beyond the listing it was found in.
struct KeptCandidate {
    Place place;
    std::string file;             // directory + entry name
    std::size_t directoryLength;  // of file
    Closeness closeness;
    std::size_t order;  // among the path's candidates, in the order the search found them
    bool tie;

    FoundCandidate View() const {
        const std::string_view text(file);
        return FoundCandidate{place, text.substr(0, directoryLength), text.substr(directoryLength),
                              closeness, tie};
    }
};

// For each path, the candidate closest to the request so far, or, when every candidate
// is wanted, all of them. Of two equally close, the one found first stays ahead: the
// places in their order, then the walk's. Only paths that have candidates and are not
// settled yet hold a record: a batch of many paths, most of them settled in their own
// directory or found nowhere, keeps next to nothing here.
class ClosestCandidates {
public:
    explicit ClosestCandidates(bool keepEvery) : m_KeepEvery(keepEvery) {}

    // Offers the order-th candidate found for path index; true when it is now the closest.
    bool Offer(std::size_t index, std::size_t order, const FoundCandidate& found);
    // The closest candidate of path index; null when none was offered.
    const KeptCandidate* Closest(std::size_t index) const;
    // How close path index's closest candidate is; null when none was offered. Asked for
    // every directory that holds a file of the path's name, so kept at hand.
    const Closeness* ClosestCloseness(std::size_t index) const;
    // Every candidate of path index, closest first, taken out of the record. Only when
    // every candidate is kept.
    std::vector<KeptCandidate> TakeEvery(std::size_t index);
    // Path index is settled: its record goes.
    void Forget(std::size_t index) { m_Paths.erase(index); }

private:
    struct PathRecord {
        Closeness closest;                // of the closest
        std::vector<KeptCandidate> kept;  // the closest first; with every candidate, all
    };

    std::unordered_map<std::size_t, PathRecord> m_Paths;
    bool m_KeepEvery;
};

}  // namespace dorvane::search

#endif

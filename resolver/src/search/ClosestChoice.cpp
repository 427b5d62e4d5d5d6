/*
 * Keeps one record per path index, holding the closest candidate offered so far or every
 * candidate. Offer ranks each arrival with Closer, Closest and ClosestCloseness read the record,
 * and TakeEvery or Forget removes it. A strictly closer arrival always moves to the front.
 */
#include "search/ClosestChoice.h"

#include <algorithm>
#include <utility>

namespace dorvane::search {

namespace {

// Copies directory and entry name into one owned string and remembers where the name starts, so
// the kept candidate holds its own text and View can split it again.
KeptCandidate Keep(std::size_t order, const FoundCandidate& found) {
    std::string file(found.directory);
    file.append(found.entryName);
    return KeptCandidate{found.place,     std::move(file), found.directory.size(),
                         found.closeness, order,           found.tie};
}

}  // namespace

bool ClosestCandidates::Offer(std::size_t index, std::size_t order, const FoundCandidate& found) {
    const auto [record, first] = m_Paths.try_emplace(index);
    PathRecord& path = record->second;
    // A new record takes any candidate. After that only a strictly closer one wins, so of two
    // equal candidates the earlier one stays.
    const bool closest = first || Closer(found.closeness, path.closest);
    if (closest) {
        path.closest = found.closeness;
    }
    if (m_KeepEvery) {
        path.kept.push_back(Keep(order, found));
        if (closest) {
            std::swap(path.kept.front(), path.kept.back());  // the rest are ordered at the end
        }
    } else if (closest) {
        path.kept.assign(1, Keep(order, found));
    }
    return closest;
}

const KeptCandidate* ClosestCandidates::Closest(std::size_t index) const {
    const auto record = m_Paths.find(index);
    return record == m_Paths.end() ? nullptr : &record->second.kept.front();
}

const Closeness* ClosestCandidates::ClosestCloseness(std::size_t index) const {
    const auto record = m_Paths.find(index);
    return record == m_Paths.end() ? nullptr : &record->second.closest;
}

std::vector<KeptCandidate> ClosestCandidates::TakeEvery(std::size_t index) {
    const auto record = m_Paths.find(index);
    if (record == m_Paths.end()) {
        return {};
    }
    std::vector<KeptCandidate> every = std::move(record->second.kept);
    m_Paths.erase(record);
    // Closest first, equal closeness by the order found: {3,0} at order 5 comes before {3,1} at
    // order 1.
    std::sort(every.begin(), every.end(), [](const KeptCandidate& a, const KeptCandidate& b) {
        if (!(a.closeness == b.closeness)) {
            return Closer(a.closeness, b.closeness);
        }
        return a.order < b.order;
    });
    return every;
}

}  // namespace dorvane::search

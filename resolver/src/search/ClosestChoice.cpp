#include "search/ClosestChoice.h"

#include <algorithm>
#include <utility>

namespace dorvane::search {

namespace {

KeptCandidate Keep(std::size_t order, const FoundCandidate& found) {
    std::string file(found.directory);
    file.append(found.entryName);
    return KeptCandidate{found.place,     std::move(file), found.directory.size(),
                         found.closeness, order,           found.tie};
}

}  // namespace

bool ClosestCandidates::Offer(std::size_t index, std::size_t order, const FoundCandidate& found) {
    std::vector<KeptCandidate>& kept = m_Paths[index].kept;
    const bool closest = kept.empty() || Closer(found.closeness, kept.front().closeness);
    if (closest) {
        m_Closeness[index] = found.closeness;
        m_Offered[index] = 1;
    }
    if (m_KeepEvery) {
        kept.push_back(Keep(order, found));
        if (closest) {
            std::swap(kept.front(), kept.back());  // the order of the rest is set at the end
        }
    } else if (closest) {
        kept.assign(1, Keep(order, found));
    }
    return closest;
}

const KeptCandidate* ClosestCandidates::Closest(std::size_t index) const {
    const std::vector<KeptCandidate>& kept = m_Paths[index].kept;
    return kept.empty() ? nullptr : &kept.front();
}

std::vector<KeptCandidate> ClosestCandidates::TakeEvery(std::size_t index) {
    std::vector<KeptCandidate> every = std::move(m_Paths[index].kept);
    m_Paths[index].kept.clear();
    std::sort(every.begin(), every.end(), [](const KeptCandidate& a, const KeptCandidate& b) {
        if (!(a.closeness == b.closeness)) {
            return Closer(a.closeness, b.closeness);
        }
        return a.order < b.order;
    });
    return every;
}

}  // namespace dorvane::search

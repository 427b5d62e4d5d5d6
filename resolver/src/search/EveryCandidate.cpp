/*
 * Decides per path whether a directory's candidate is new, matching remembered directories by
 * listing identity when both sides carry one, else by spelling, and counts each new one.
 */
#include "search/EveryCandidate.h"

#include <algorithm>

namespace dorvane::search {

bool ReportedDirectories::Note(std::size_t index, Place place, std::string_view directory,
                               const platform::DirectoryListing& listing) {
    PathRecord& record = m_Paths[index];
    const auto same = [&](const Directory& seen) {
        if (seen.hasIdentity && listing.HasIdentity()) {
            return seen.identity == listing.Identity();
        }
        return seen.spelling == directory;
    };
    if (std::any_of(record.fromPlaces.begin(), record.fromPlaces.end(), same)) {
        return false;
    }
    // Walk directories are counted but never remembered, so fromPlaces holds at most the three
    // places' directories.
    if (place != Place::BelowBase) {
        record.fromPlaces.push_back(
            Directory{std::string(directory), listing.Identity(), listing.HasIdentity()});
    }
    ++record.count;
    return true;
}

}  // namespace dorvane::search

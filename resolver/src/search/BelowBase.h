#ifndef DORVANE_SEARCH_BELOWBASE_H
#define DORVANE_SEARCH_BELOWBASE_H

// The last place: every directory below a base, for many names in one walk.

#include <string>

#include "search/DirectoryCandidates.h"
#include "search/SubdirectoryWalk.h"
#include "search/TargetNames.h"

namespace dorvane::search {

// Looks for every wanted name in the directories below base, in the walk's pre-order:
// each name is answered by the first directory that holds a readable candidate for it,
// as a search for that name alone would answer it, and the walk ends once no name is
// wanted any more. Asked for every directory, it keeps each name wanted after its answer
// and reports every directory that holds a candidate, walking the whole tree.
class BelowBaseSearch {
public:
    BelowBaseSearch(const TargetNames& names, NameSet& wanted, SearchControl* control,
                    bool everyDirectory = false)
        : m_Names(names), m_Wanted(wanted), m_Control(control), m_EveryDirectory(everyDirectory) {}

    // Calls found(name, candidates) for each wanted name at the directory that answers it,
    // one that holds a readable file standing for it, and takes the name out of the wanted
    // set. Asked for every directory, it calls found at every directory that holds a file
    // standing for the name, readable or not, and leaves the name wanted: found chooses,
    // and takes the name out when it wants no more.
    // beforeFirst() runs once, right before the first directory below base is searched;
    // false from it ends the walk there. Returns true when the walk reached a directory
    // below base. The walk below base is planned in listings, whose walk filter keeps the
    // subdirectories and the candidates for every wanted name; baseTaken: the search took
    // base's listing already.
    template <typename BeforeFirst, typename Found>
    bool Run(ReadAhead& listings, ReadAhead::Directory* base, bool baseTaken,
             BeforeFirst&& beforeFirst, Found&& found) {
        bool reached = false;
        SubdirectoryWalk(listings, m_Control)
            .Run(base, baseTaken,
                 [&](const std::string& directory, const platform::DirectoryListing* listing) {
                     if (!reached) {
                         reached = true;
                         if (!beforeFirst()) {
                             return false;
                         }
                     }
                     if (listing != nullptr) {
                         SearchDirectory(directory, *listing, found);
                     }
                     return !m_Wanted.Empty();
                 });
        return reached;
    }

private:
    template <typename Found>
    void SearchDirectory(const std::string& directory, const platform::DirectoryListing& listing,
                         Found& found) {
        DirectoryCandidates candidates(directory, listing, m_Names);
        for (const TargetNames::Id name : candidates.Names()) {
            if (!m_Wanted.Contains(name)) {
                continue;
            }
            if (m_EveryDirectory) {
                found(name, candidates);  // which file, if any, is found's to choose
            } else if (candidates.Choose(name) != DirectoryCandidates::kNone) {
                m_Wanted.Remove(name);
                found(name, candidates);
            }
        }
    }

    const TargetNames& m_Names;
    NameSet& m_Wanted;
    SearchControl* m_Control;
    bool m_EveryDirectory;
};

}  // namespace dorvane::search

#endif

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
// wanted any more.
class BelowBaseSearch {
public:
    BelowBaseSearch(const TargetNames& names, NameSet& wanted, SearchControl* control)
        : m_Names(names), m_Wanted(wanted), m_Control(control) {}

    // Calls found(name, candidates, entry) for each wanted name at the directory that
    // answers it (the file is candidates.Directory() + candidates.EntryName(entry)) and
    // takes the name out of the wanted set. beforeFirst() runs once, right before the
    // first directory below base is searched; false from it ends the walk there. Returns
    // true when the walk reached a directory below base. The walk below base is planned in
    // listings, whose walk filter keeps the subdirectories and the candidates for every
    // wanted name; baseTaken: the search took base's listing already.
    template <typename BeforeFirst, typename Found>
    bool Run(ReadAhead& listings, ReadAhead::Directory* base, bool baseTaken,
             BeforeFirst&& beforeFirst, Found&& found) {
        bool reached = false;
        SubdirectoryWalk(listings, m_Control)
            .Run(
                base, baseTaken,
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
            const std::size_t entry = candidates.Choose(name);
            if (entry != DirectoryCandidates::kNone) {
                m_Wanted.Remove(name);
                found(name, candidates, entry);
            }
        }
    }

    const TargetNames& m_Names;
    NameSet& m_Wanted;
    SearchControl* m_Control;
};

}  // namespace dorvane::search

#endif

// The last place: every directory below the base directory, depth first.

#include <Dorvane/Dorvane.h>
#include <VeskUtility/VeskListIterator.h>

#include <string>

#include "PathText.h"
#include "search/BelowBase.h"
#include "search/SubdirectoryWalk.h"

using dorvane::Split;
using dorvane::View;

namespace {

// Keeps what a walk descends into: the directories.
class DirectoryFilter final : public dorvane::platform::EntryFilter {
public:
    bool Keep(std::string_view, dorvane::platform::EntryKind kind) const override {
        return kind == dorvane::platform::EntryKind::Directory;
    }
};

}  // namespace

bool CDorvane::GenerateSubdirectoriesList(CVeskString directory) {
    if (directory.GetLength() <= 0) {
        return false;
    }
    const DirectoryFilter filter;
    dorvane::search::ReadAhead listings(filter, filter, 0);
    dorvane::search::ReadAhead::Directory* const start = listings.Plan(View(directory), true);
    listings.PlanWalkBelow(start);
    return dorvane::search::SubdirectoryWalk(listings, nullptr)
        .Run(start, false,
             [this](const std::string& subdirectory, const dorvane::platform::DirectoryListing*) {
                 CVeskString element = dorvane::ToVeskString(subdirectory);
                 SubdirectoriesList.ConstructAndAddElement(&element);
                 return true;
             });
}

// Listing the whole tree into SubdirectoriesList and then looking the file up in each
// element, in list order, gives the same answer as this walk, which reads each directory
// once: it visits the directories in list order and keeps of each the entries the lookup
// there would consider, so the first directory that holds a readable candidate ends it.
// The list's own elements, which only a derived class can have left there, come first in
// it: they are looked up the ordinary way, once the walk has shown that it adds
// something, since the list is walked only then. The list is emptied whenever a walk took
// place.
bool CDorvane::DetermineFileInSubdirectories(CVeskString& path) {
    if (path.GetLength() <= 0) {
        return false;
    }
    const dorvane::platform::PathParts parts = Split(path);
    const std::string fileName = dorvane::FileNameOf(parts);
    std::string base = dorvane::DirectoryOf(parts);
    const CVeskString parent = GetParentFilename();
    if (parent.GetLength() > 0) {
        base = dorvane::DirectoryOf(Split(parent));  // may be empty: then nothing is searched
    }
    if (base.empty()) {
        return false;
    }
    const auto searchLeftovers = [this, &fileName](CVeskString& choice) {
        for (CVeskListIterator it(&SubdirectoriesList); *it != nullptr; it++) {
            CVeskString& subdirectory = *static_cast<CVeskString*>(*it);
            if (subdirectory.GetLength() <= 0) {
                continue;
            }
            // The element itself receives the lookup's choice, or the empty string.
            if (DetermineIfFileExists(subdirectory + fileName.c_str(), subdirectory)) {
                choice = subdirectory;
                return true;
            }
        }
        return false;
    };
    dorvane::search::TargetNames names;
    dorvane::search::NameSet wanted(1);
    wanted.Add(names.Add(fileName));
    const dorvane::search::CandidateFilter filter(names, wanted, true);
    dorvane::search::ReadAhead listings(filter, filter, 0);
    dorvane::search::ReadAhead::Directory* const start = listings.Plan(base, true);
    listings.PlanWalkBelow(start);
    CVeskString choice;
    bool found = false;
    const bool walked = dorvane::search::BelowBaseSearch(names, wanted, nullptr)
                            .Run(
                                listings, start, false,
                                [&] {
                                    found =
                                        GetNumberSubdirectories() > 0 && searchLeftovers(choice);
                                    return !found;
                                },
                                [&](dorvane::search::TargetNames::Id name,
                                    dorvane::search::DirectoryCandidates& candidates) {
                                    choice = dorvane::ToVeskString(
                                        std::string(candidates.Directory()) +
                                        std::string(candidates.EntryName(candidates.Choose(name))));
                                    found = true;
                                });
    if (walked) {
        ClearSubdirectoriesList();
    }
    if (found) {
        path = choice;
    }
    return found;
}

void CDorvane::ClearSubdirectoriesList() { SubdirectoriesList.ClearAndDestructElements(); }

bool CDorvane::DirectoryIsDots(CVeskString name) {
    return name.GetLength() > 0 && (name == "." || name == "..");
}

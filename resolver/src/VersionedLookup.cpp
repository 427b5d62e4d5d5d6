// The resolver object's lookup in one directory, and the two small members that serve
// it. The choice itself is the search engine's, shared with every other lookup.

#include <Dorvane/Dorvane.h>

#include <string>

#include "PathText.h"
#include "search/DirectoryCandidates.h"

using dorvane::Split;
using dorvane::View;

bool CDorvane::DetermineIfFileExists(CVeskString path, CVeskString& result) {
    result = "";
    if (path.GetLength() <= 0) {
        return false;
    }
    const dorvane::platform::PathParts parts = Split(path);
    const std::string directory = dorvane::DirectoryOf(parts);
    if (directory.empty()) {
        return false;  // a bare name: this lookup never falls back on the current directory
    }
    // Every name that contains the extension, or every name when there is none; the
    // name test decides, and since every name it accepts matches the pattern too, the
    // listing may apply it first.
    const std::string namePattern =
        parts.extension.empty() ? std::string("*.*") : "*" + std::string(parts.extension) + "*";
    dorvane::search::TargetNames names;
    const dorvane::search::TargetNames::Id name = names.Add(dorvane::FileNameOf(parts));
    dorvane::search::NameSet wanted(names.Size());
    wanted.Add(name);
    dorvane::platform::DirectoryListing listing;
    if (!dorvane::search::ListCandidates(directory, namePattern, names, wanted, false, listing)) {
        return false;
    }
    dorvane::search::DirectoryCandidates candidates(directory, listing, names);
    const std::size_t entry = candidates.Choose(name);
    if (entry == dorvane::search::DirectoryCandidates::kNone) {
        return false;  // success only with a candidate: never an empty result
    }
    result = dorvane::ToVeskString(directory + std::string(candidates.EntryName(entry)));
    return true;
}

CVeskString CDorvane::GetCompleteFilePath(CVeskString basePath, CVeskString fileName) {
    if (basePath.GetLength() <= 0) {
        return CVeskString();
    }
    std::string completePath = dorvane::DirectoryOf(Split(basePath));
    completePath.append(View(fileName));
    return dorvane::ToVeskString(completePath);
}

bool CDorvane::FileExists(CVeskString path) {
    return path.GetLength() > 0 &&
           dorvane::platform::ActiveFileSystem().CanOpenForReading(View(path));
}

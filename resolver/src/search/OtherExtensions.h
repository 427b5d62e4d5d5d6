#ifndef DORVANE_SEARCH_OTHEREXTENSIONS_H
#define DORVANE_SEARCH_OTHEREXTENSIONS_H

// Files that changed format: a path that no place answers under its own name is looked
// for under the same name with its last extension replaced (Album.wav as Album.flac), one
// extension after the other, each round a search of the engine for the paths still not
// found. The first extension that any place holds a file for answers a path; among that
// extension's files the search chooses as usual.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "search/Answers.h"
#include "search/EveryCandidate.h"
#include "search/Search.h"
#include "search/SearchControl.h"

namespace dorvane::search {

// The settings of each round, as the first search had them.
struct RoundSettings {
    std::string_view parent;
    unsigned readers = 0;
    Explainer* explainer = nullptr;  // told of the paths found, by their index in the call
    CandidateSink* every = nullptr;  // not null: every candidate, by the index in the call
    std::function<void(Search&)> configure;  // the rest of the host's settings
};

// path with the extension of its file name (after its last ".", which is not the name's
// first byte) replaced by extension (given with or without its dot); false when the name
// has none or extension is empty.
bool WithExtension(std::string_view path, std::string_view extension, std::string& renamed);

// Searches the paths that answers has NotFound again under each of extensions in turn,
// with control still bounding the whole call, and records what each round finds.
void SearchOtherExtensions(const RoundSettings& settings, SearchControl& control,
                           const std::vector<std::string_view>& paths,
                           const std::vector<std::string>& extensions, Answers& answers);

}  // namespace dorvane::search

#endif

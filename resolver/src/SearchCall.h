#ifndef DORVANE_SEARCHCALL_H
#define DORVANE_SEARCHCALL_H

// One search as every public entry point asks for it (ResolveFile, the batch, the C
// interface): the host's settings in the engine's terms, and the engine's outcomes in the
// public numbers that DorvaneOutcome and the C statuses share.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "search/Answers.h"
#include "search/Search.h"
#include "search/SearchControl.h"

namespace dorvane {

struct SearchSettings {
    std::string_view parent;  // empty: none
    std::string_view base;    // empty: the parent's directory, else each path's own
    search::Limits limits;
    unsigned readers = 0;  // 0 or 1: the calling thread alone
    search::Choice choice = search::Choice::First;
    search::Explainer* explainer = nullptr;    // null: nobody asks why
    search::CandidateSink* every = nullptr;    // not null: every candidate, told to it
    bool useCurrentDirectory = true;           // false: place 3 is left out
    search::UnlistedSink* unlisted = nullptr;  // not null: told of what could not be listed
    // Extensions that stand in for a name's own when no place holds it (OtherExtensions.h).
    std::vector<std::string> tryExtensions;
};

// Answers every path through all four places. Throws only what memory running out throws.
void RunSearch(const SearchSettings& settings, const std::vector<std::string_view>& paths,
               search::Answers& answers);
// The same for count zero-terminated paths as a host hands them over. Measuring them is
// going through them: the limits are asked between paths there too, so that a stop takes
// effect before a call of millions of long paths has even been measured.
void RunSearch(const SearchSettings& settings, const char* const* paths, std::size_t count,
               search::Answers& answers);

// The public number of a settled outcome: found 0, not found 1, stopped 2.
int PublicOutcome(search::Outcome outcome);

}  // namespace dorvane

#endif

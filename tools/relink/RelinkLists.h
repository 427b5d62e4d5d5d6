#ifndef DORVANE_TOOLS_RELINKLISTS_H
#define DORVANE_TOOLS_RELINKLISTS_H

#include <string>
#include <vector>

#include "ProgressLine.h"
#include "ResolvePaths.h"

namespace dorvane::tool {

// How the lists of one run are repaired and reported.
struct RelinkSettings {
    std::string base;                              // empty: the list's own tree
    bool newest = false;                           // also move entries that open to newer versions
    std::vector<std::string> tryExtensions;        // for a name no place holds, in this order
    bool dryRun = false;                           // write nothing, show what would change
    bool unique = false;                           // leave entries with several candidates
    bool closest = true;                           // the closest choice, else the first
    bool json = false;                             // a JSON line per entry on out
    std::string backupSuffix;                      // empty: no backup
    bool progressLine = false;                     // draw the progress line on err
    unsigned long timeoutMilliseconds = 0;         // counted from start; 0: no limit
    unsigned readers = 1;                          // directories listed at once
    RunClock::time_point start = RunClock::now();  // when the run began
};

// Repairs each list in place: every entry whose file does not open (every entry, with
// newest) is resolved with the list as its parent, all of a list's entries in one search,
// and written back in its own form; every other byte stays as it was. A list is written
// only when an entry changed, through a new file renamed over it, and never when it
// changed on disk meanwhile. Reports each list on streams (RelinkReport.h) and returns
// the exit status (ExitStatus.h): 1 also when a list could not be read or written.
int RelinkLists(const std::vector<std::string>& lists, const RelinkSettings& settings,
                ResultStreams streams);

}  // namespace dorvane::tool

#endif

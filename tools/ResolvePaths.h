#ifndef DORVANE_TOOLS_RESOLVEPATHS_H
#define DORVANE_TOOLS_RESOLVEPATHS_H

#include <cstdio>
#include <istream>
#include <string>
#include <vector>

#include "ProgressLine.h"

namespace dorvane::tool {

// Where the results go. In text, each path found as a line on out, "not found: PATH" and
// "stopped: PATH" as lines on err; with JSON, a line on out for every path. err also
// takes the progress line and the explanations.
struct ResultStreams {
    std::FILE* out;
    std::FILE* err;
};

// How the paths of one run are resolved and reported.
struct ResolveSettings {
    std::vector<std::string> tryExtensions;        // for a name no place holds, in this order
    std::string parent;                            // empty: no parent file
    std::string base;                              // empty: below the parent's directory
    bool json = false;                             // JSON lines (JsonText.h) instead of text
    bool explain = false;                          // an explanation before each path found
    bool all = false;                              // every candidate, not only the answer
    bool closest = true;                           // the closest choice, else the first
    bool progressLine = false;                     // draw the progress line on err
    unsigned long timeoutMilliseconds = 0;         // counted from start; 0: no limit
    unsigned readers = 1;                          // directories listed at once
    RunClock::time_point start = RunClock::now();  // when the run began
};

// Resolves the paths together, beside the parent, each as one ResolveFile of it would,
// and reports each in the order given, after the whole search. With all, it reports
// every candidate of each path, the answer first, and a path whose search was stopped
// the candidates found before the stop. Ctrl-C while it runs
// stops the search at the next directory; what was settled is still reported. Returns
// the exit status (ExitStatus.h).
int ResolvePaths(const std::vector<std::string>& paths, const ResolveSettings& settings,
                 ResultStreams streams);

// The same for the lines of input, read to the end first as ReadInputPaths reads them
// (InputLines.h): a line too long to be a path is reported and skipped, and makes the
// exit status at least 1. A line that holds a zero byte names no file and is reported as
// not found. The time limit counts the reading too.
int ResolveLines(std::istream& input, const ResolveSettings& settings, ResultStreams streams);

}  // namespace dorvane::tool

#endif

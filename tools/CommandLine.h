#ifndef DORVANE_TOOLS_COMMANDLINE_H
#define DORVANE_TOOLS_COMMANDLINE_H

#include <string>
#include <vector>

namespace dorvane::tool {

// Whether the progress line is drawn: when standard error is a terminal, or as forced.
enum class ProgressLineMode { WhenTerminal, Always, Never };

// --jobs auto: the search finds how many directories to list at once, none beyond the one
// it needs on a local disk, as many as pay on a share. It is the default: nobody knows the
// round trip of their storage. (The library's value for it, DorvaneAutomaticReaders.)
inline constexpr unsigned kAutomaticJobs = ~0u;
inline constexpr unsigned kDefaultJobs = kAutomaticJobs;
// The most --jobs accepts.
inline constexpr unsigned kMostJobs = 256;

// What one run of dorvane-resolve was asked to do.
struct Request {
    enum class Mode { Resolve, ResolveStandardInput, Relink, Demo, Help, Version, UsageError };
    Mode mode = Mode::UsageError;
    std::string parent;                     // empty: no parent file
    std::vector<std::string> paths;         // Mode::Resolve and Relink (the LISTs), in order
    std::string base;                       // empty: the parent's (or the path's) tree
    bool json = false;                      // one JSON object a line for every path
    bool explain = false;                   // why each path found was found where it was
    bool all = false;                       // every candidate of each path, the answer first
    bool closest = true;                    // --choose closest (else first)
    unsigned long timeoutMilliseconds = 0;  // for the whole run; 0: none
    unsigned jobs = kDefaultJobs;           // directories listed at once, or kAutomaticJobs
    ProgressLineMode progress = ProgressLineMode::WhenTerminal;
    std::vector<std::string> tryExtensions;  // for a name no place holds, in this order
    std::string problem;                     // Mode::UsageError only: what was wrong, one line
    // Mode::Relink only:
    bool newest = false;       // also move entries that open to a newer version
    bool dryRun = false;       // write nothing, show the lines that would change
    bool unique = false;       // leave an entry that more than one directory could answer
    std::string backupSuffix;  // empty: no backup
};

// The most --timeout accepts, in seconds: the milliseconds still fit 32 bits (49 days).
inline constexpr unsigned long kMostTimeoutSeconds = 4294967;

// Reads the arguments after the program name. Options and paths may mix; "--" ends the
// options, so that a path may begin with "-", and "-" after it names a file. "-" before
// it, as the only path, means standard input.
// Of --progress and --no-progress the last one counts.
Request ParseCommandLine(const std::vector<std::string>& arguments);

// The one-line usage text, without a line end.
const char* UsageLine();
// The whole --help text, ending in a line end.
const char* HelpText();

}  // namespace dorvane::tool

#endif

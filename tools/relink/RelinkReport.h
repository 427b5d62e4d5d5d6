#ifndef DORVANE_TOOLS_RELINKREPORT_H
#define DORVANE_TOOLS_RELINKREPORT_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace dorvane::tool {

// What became of one entry of a list.
enum class EntryOutcome {
    Kept,       // its file opens (or it is a URL, or it was found where it points)
    Relinked,   // a file was found for it elsewhere: newEntry names it
    NotFound,   // every place was searched
    Stopped,    // the search ended (time limit, Ctrl-C) before its answer was certain
    Ambiguous,  // with --unique: more than one directory holds a file for it; left as it is
};

struct EntryReport {
    std::size_t line;   // counted from 1
    std::string entry;  // as the list has it, without the spaces around it
    EntryOutcome outcome;
    std::string newEntry;                 // Relinked only
    std::vector<std::string> candidates;  // Ambiguous only: every file, the answer first
};

// The reports of one list, and what came of writing it.
struct ListReport {
    std::string name;  // the list as the command line named it
    std::vector<EntryReport> entries;
    bool written = false;  // the relinked entries are in the file on disk
};

// "not found: ENTRY" or "stopped: ENTRY" with a line end; for an ambiguous entry
// "ambiguous: LIST:LINE: ENTRY" and a line "  CANDIDATE" for each candidate; nothing for
// other outcomes.
std::string EntryLine(std::string_view list, const EntryReport& entry);

// One JSON object with a line end: {"list":…,"line":N,"entry":…,"outcome":…,"new":…},
// the outcome "kept", "relinked", "not found", "stopped" or "ambiguous", "new" null unless
// relinked; an ambiguous entry has "candidates":[…] too.
std::string EntryJson(std::string_view list, const EntryReport& entry);

// What a dry run shows of a relinked entry: "LIST:N: - OLD" and "LIST:N: + NEW", each with
// a line end.
std::string DryRunLines(std::string_view list, const EntryReport& entry);

// The list's summary with a line end: "index.m3u: 3 relinked, 1 not found, 120 kept",
// ", 2 stopped" and ", 1 ambiguous" when some were; "3 to relink" when the list was not
// written.
std::string SummaryLine(const ListReport& report);

// The directories a list's search needed and could not list although they are there (no
// permission, an error of the disk): how many, and the first with the system's reason.
struct UnlistedDirectories {
    unsigned long count = 0;
    std::string first;
    std::string reason;

    // DorvaneSearchOptions::Unlisted, with the object as its context.
    static void Note(void* context, const char* directory, const char* reason);
};

// "dorvane-resolve: LIST: 2 directories could not be listed, the first: DIR: REASON" (for
// one, "1 directory could not be listed: DIR: REASON") with a line end, without "LIST: "
// for an empty list (a run of paths); "" for none.
std::string UnlistedLine(std::string_view list, const UnlistedDirectories& unlisted);

// {"list":…,"unlisted":N} with a line end, after the list's entries; "" for none.
std::string UnlistedJson(std::string_view list, const UnlistedDirectories& unlisted);

}  // namespace dorvane::tool

#endif

// Repairing list files in place: playlists and other lists of file paths. The list's
// format (ListFormat.h) finds the entries and spells new paths; the rest is shared.

#include "RelinkLists.h"

#include <Dorvane/Dorvane.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "EntryPath.h"
#include "ExitStatus.h"
#include "FileUri.h"
#include "Interrupt.h"
#include "ListFormat.h"
#include "ListGuard.h"
#include "ListLines.h"
#include "OpeningEntry.h"
#include "RelinkReport.h"
#include "SearchWatch.h"
#include "Written.h"
#include "platform/ListFile.h"

namespace dorvane::tool {

namespace {

// One entry of a list on its way through the search.
struct ListEntry {
    FormatEntry read;       // where the format found it, what it names, how it is spelt
    std::string_view text;  // as the list has it
    bool uri = false;       // a URI, read into path
    bool utf8 = false;      // path is UTF-8 (a UTF-8 list's entry, a URI's path, XML)
    bool opens = false;     // its file opened (searched with --newest only)
    std::string path;       // what the entry names
    std::string directory;  // where a relative path starts, ending in a separator
    std::string request;    // the path searched for: path after directory
    EntryOutcome outcome = EntryOutcome::Kept;
    std::string newEntry;
    std::vector<std::string> candidates;  // with --unique: every file found for it
    bool tied = false;  // with --unique and closest: another file stands as well as the first
};

// How the entries of one list fared, and what is to be written.
struct ListState {
    std::string name;       // as the command line gave it
    std::string path;       // absolute, the entries' parent
    std::string directory;  // of path, ending in a separator
    bool utf8 = false;      // an M3U8 file, or one that begins with a byte-order mark
    const ListFormat* format = nullptr;
    platform::ListFile file;
    std::vector<ListEntry> entries;
    UnlistedDirectories unlisted;
};

// The tests hold a run here, after the new list is on the disk and before it replaces the
// old one, by naming a named pipe in this variable: the run opens it and reads to its end.
void HoldForTests() {
    const char* hold = std::getenv("DORVANE_RESOLVE_TEST_HOLD");
    if (hold == nullptr || *hold == '\0') {
        return;
    }
    if (std::FILE* pipe = std::fopen(hold, "rb")) {
        while (std::fgetc(pipe) != EOF) {
        }
        std::fclose(pipe);
    }
}

// name as an absolute path: a relative one after the current directory.
std::string AbsolutePath(const std::string& name) {
    std::string directory;
    if (IsAbsoluteEntry(name) || !platform::CurrentDirectory(directory)) {
        return name;
    }
    if (directory.empty() || !IsSeparator(directory.back())) {
        directory += kNativeSeparator;
    }
    return directory + name;
}

// The directory where entry's relative path starts, in the system's narrow text.
std::string EntryDirectory(const ListState& list, const FormatEntry& entry) {
    if (entry.directory.empty()) {
        return list.directory;
    }
    std::string directory = entry.directory;
    if (entry.utf8) {
        platform::SystemPathFromUtf8(directory);
    }
    // An xml:base is a URI reference: its ".." steps are taken on the text.
    return StepsTaken(IsAbsoluteEntry(directory) ? directory : list.directory + directory);
}

// Reads what each entry names and settles those that need no search: URLs, entries that
// cannot name a file, and (unless newest) entries whose file opens.
void ReadEntries(ListState& list, std::vector<FormatEntry>& found, bool newest) {
    for (FormatEntry& read : found) {
        ListEntry entry;
        entry.text = std::string_view(list.file.content).substr(read.start, read.length);
        if (read.kept) {
            entry.path.assign(entry.text);
            entry.read = std::move(read);
            list.entries.push_back(std::move(entry));  // kept as it is
            continue;
        }
        entry.uri = read.form.spelling != PathSpelling::Plain;
        entry.utf8 = read.utf8;
        entry.path = read.path;
        entry.directory = EntryDirectory(list, read);
        entry.read = std::move(read);
        std::string systemPath = entry.path;
        if (entry.utf8) {
            platform::SystemPathFromUtf8(systemPath);
        }
        if (systemPath.empty() || systemPath.find('\0') != std::string::npos) {
            entry.outcome = EntryOutcome::NotFound;  // names no file
        } else {
            entry.request = RequestFor(entry.directory, systemPath);
            entry.opens = platform::FileOpensForReading(entry.request);
            entry.outcome = entry.opens && !newest ? EntryOutcome::Kept : EntryOutcome::Stopped;
        }
        list.entries.push_back(std::move(entry));
    }
}

// The separator that entries without one of their own take: that of the list's first
// entry with one, else this system's.
char ListSeparator(const ListState& list) {
    for (const ListEntry& entry : list.entries) {
        if (!entry.uri && SeparatorOf(entry.path, '\0') != '\0') {
            return SeparatorOf(entry.path, '\0');
        }
    }
    return kNativeSeparator;
}

// What a found file makes of the entry: relinked, or kept when it reads as before.
void TakeFound(ListEntry& entry, const ListState& list, std::string_view found, char separator) {
    const bool uriReference = entry.read.form.spelling == PathSpelling::UriReference;
    if (uriReference) {
        separator = '/';
    }
    // Worked out in the entry's encoding, and made sure to open the file from where the
    // entry is read.
    std::string rewritten;
    if (!list.format->Write(entry.read,
                            EntryThatOpens(entry.path, entry.request, std::string(found),
                                           entry.directory, separator, entry.utf8, uriReference),
                            rewritten)) {
        entry.outcome = EntryOutcome::NotFound;  // the list's form cannot spell the file
        return;
    }
    if (rewritten == entry.text) {
        entry.outcome = EntryOutcome::Kept;
        return;
    }
    entry.outcome = EntryOutcome::Relinked;
    entry.newEntry = std::move(rewritten);
}

// Every file found for the entries of a search (--unique).
struct CandidateKeeper {
    std::vector<ListEntry*>& open;
    bool complete = true;  // false when memory ran out keeping one

    static void Keep(void* context, const DorvaneCandidateFile& candidate) {
        auto* keeper = static_cast<CandidateKeeper*>(context);
        try {
            keeper->open[candidate.Index]->candidates.emplace_back(candidate.Path);
        } catch (...) {  // nothing may leave a callback
            keeper->complete = false;
        }
    }

    // Under the closest choice, only the candidates as close as the first count: the
    // entry is ambiguous when another one is, or when the first's directory holds case
    // twins of the name, none spelled as the entry.
    static void KeepClosest(void* context, const DorvaneCandidateFile& candidate) {
        auto* keeper = static_cast<CandidateKeeper*>(context);
        ListEntry& entry = *keeper->open[candidate.Index];
        if (candidate.Rank == 0) {
            keeper->first = candidate;
            entry.tied = candidate.SpellingTie;
        } else if (candidate.Kept != keeper->first.Kept ||
                   candidate.Beyond != keeper->first.Beyond) {
            return;  // further from the entry than the first: no rival
        } else {
            entry.tied = true;
        }
        Keep(context, candidate);
    }

    DorvaneCandidateFile first{};  // the first of the path being told
};

// Resolves batch, each path rewritten to its answer when found; with unique, every file
// that could stand for each path is kept in its entry too, the answer first. False when
// memory ran out.
bool FindFiles(CDorvane& resolver, std::vector<CVeskString>& batch, std::vector<ListEntry*>& open,
               std::vector<DorvaneOutcome>& outcomes, const DorvaneSearchOptions& options,
               bool unique) {
    if (!unique) {
        return DorvaneResolveFiles(resolver, batch.data(), batch.size(), outcomes.data(), options);
    }
    CandidateKeeper keeper{open};
    const bool closest = options.Choice == DorvaneChoice::Closest;
    if (!DorvaneFindCandidates(resolver, batch.data(), batch.size(),
                               closest ? &CandidateKeeper::KeepClosest : &CandidateKeeper::Keep,
                               &keeper, outcomes.data(), options) ||
        !keeper.complete) {
        return false;
    }
    for (std::size_t i = 0; i < batch.size(); ++i) {
        if (!closest) {
            open[i]->tied = open[i]->candidates.size() > 1;
        }
        if (outcomes[i] == DorvaneOutcome::Found) {
            batch[i] = open[i]->candidates.front().c_str();
        } else if (outcomes[i] == DorvaneOutcome::Stopped && !closest &&
                   open[i]->candidates.size() > 1) {
            outcomes[i] = DorvaneOutcome::Found;  // two files already: ambiguous for certain
        }
    }
    return true;
}

// Resolves the entries still open (outcome Stopped so far) in one batch with the list as
// their parent. False when memory ran out.
bool SearchEntries(ListState& list, const RelinkSettings& settings, ProgressLine& progressLine) {
    std::vector<ListEntry*> open;
    std::vector<CVeskString> batch;
    for (ListEntry& entry : list.entries) {
        if (entry.outcome == EntryOutcome::Stopped) {
            open.push_back(&entry);
            batch.emplace_back(entry.request.c_str());
        }
    }
    if (batch.empty()) {
        return true;
    }
    CDorvane resolver;
    resolver.SetParentFilename(list.path.c_str());
    SearchWatch watch{progressLine, list.entries.size() - batch.size()};
    DorvaneSearchOptions options;
    options.Readers = settings.readers;
    options.Progress = &SearchWatch::AfterDirectory;
    options.ProgressContext = &watch;
    options.Base = settings.base.empty() ? nullptr : settings.base.c_str();
    options.Choice = settings.closest ? DorvaneChoice::Closest : DorvaneChoice::First;
    // The list's entries are the list's: where the user stands has no part in them.
    options.UseCurrentDirectory = false;
    options.Unlisted = &UnlistedDirectories::Note;
    options.UnlistedContext = &list.unlisted;
    std::vector<const char*> extensions;
    for (const std::string& extension : settings.tryExtensions) {
        extensions.push_back(extension.c_str());
    }
    options.TryExtensions = extensions.data();
    options.TryExtensionCount = extensions.size();
    std::vector<DorvaneOutcome> outcomes(batch.size(), DorvaneOutcome::Stopped);
    if (settings.timeoutMilliseconds != 0) {
        options.TimeLimitMilliseconds =
            MillisecondsLeft(settings.timeoutMilliseconds, settings.start);
        if (options.TimeLimitMilliseconds == 0) {
            return true;  // the limit passed before this list's search: all stopped
        }
    }
    if (!FindFiles(resolver, batch, open, outcomes, options, settings.unique)) {
        return false;
    }
    const char separator = ListSeparator(list);
    for (std::size_t i = 0; i < open.size(); ++i) {
        // An entry whose file opens moves only to a newer version beside it: files of its
        // name elsewhere are no choice to make.
        if (outcomes[i] == DorvaneOutcome::Found && open[i]->tied && !open[i]->opens) {
            open[i]->outcome = EntryOutcome::Ambiguous;  // a person chooses
        } else if (outcomes[i] == DorvaneOutcome::Found) {
            const std::string_view found(batch[i], static_cast<std::size_t>(batch[i].GetLength()));
            if (open[i]->opens && !IsHigherVersion(open[i]->request, found)) {
                open[i]->outcome = EntryOutcome::Kept;
                continue;
            }
            TakeFound(*open[i], list, found, separator);
        } else {
            open[i]->outcome = outcomes[i] == DorvaneOutcome::NotFound ? EntryOutcome::NotFound
                                                                       : EntryOutcome::Stopped;
        }
    }
    return true;
}

// Puts the new content in place of the list, keeping the original as a backup when asked.
// False, with the reason told on err, when the list stays as it was.
bool WriteList(const ListState& list, const std::string& content, const RelinkSettings& settings,
               ListGuard& guard, std::FILE* err) {
    bool changed = false;
    std::string problem;
    const std::string backup = list.path + settings.backupSuffix;
    const auto beforeRename = [&] {
        HoldForTests();
        if (!platform::ListUnchanged(list.file)) {
            changed = true;
            return false;
        }
        if (!settings.backupSuffix.empty()) {
            if (backup == guard.Temporary() || backup == list.file.target) {
                problem = "the backup " + backup + " would replace the list's own file";
                return false;
            }
            if (platform::PutInPlace(backup, guard.BackupTemporary(), list.file.content, list.file,
                                     nullptr, problem) != platform::Replacement::Written) {
                return false;
            }
        }
        guard.BeforeRename();
        return true;
    };
    const platform::Replacement replacement = platform::PutInPlace(
        list.file.target, guard.Temporary(), content, list.file, beforeRename, problem);
    if (replacement == platform::Replacement::Written) {
        return true;
    }
    if (changed) {
        std::fprintf(err,
                     "dorvane-resolve: %s changed while it was being relinked; it is not "
                     "overwritten\n",
                     list.name.c_str());
    } else {
        std::fprintf(err, "dorvane-resolve: %s: not written, it is as it was: %s\n",
                     list.name.c_str(), problem.c_str());
    }
    return false;
}

// The report of the entries, in the order of the lines; the changes to make.
ListReport ReportOf(const ListState& list, std::vector<TextChange>& changes) {
    ListReport report;
    report.name = list.name;
    for (const ListEntry& entry : list.entries) {
        report.entries.push_back(EntryReport{entry.read.line, std::string(entry.text),
                                             entry.outcome, entry.newEntry, entry.candidates});
        if (entry.outcome == EntryOutcome::Relinked) {
            changes.push_back(TextChange{entry.read.start, entry.read.length, entry.newEntry});
        }
    }
    return report;
}

void Put(std::FILE* stream, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stream);
}

// What one list adds to the exit status.
struct ListOutcome {
    bool done = false;  // read, searched, and written when it changed
    bool anyNotFound = false;
    bool anyStopped = false;
};

// Repairs one list and reports it.
ListOutcome RelinkList(const std::string& name, const RelinkSettings& settings,
                       ResultStreams streams, ProgressLine& progressLine) {
    ListOutcome outcome;
    ListState list;
    list.name = name;
    list.path = AbsolutePath(name);
    list.directory.assign(DirectoryPart(list.path));
    std::string problem;
    if (!platform::ReadListFile(list.path, list.file, problem)) {
        std::fprintf(streams.err, "dorvane-resolve: %s: cannot read: %s\n", name.c_str(),
                     problem.c_str());
        return outcome;
    }
    list.format = &FormatFor(name);
    list.utf8 = IsUtf8List(name, list.file.content);
    std::vector<FormatEntry> found;
    Refusal refusal;
    if (!IsEightBitText(list.file.content, refusal) ||
        !list.format->Read(list.file.content, list.utf8, found, refusal)) {
        std::fprintf(streams.err, "dorvane-resolve: %s:%zu: %s; it is left as it was\n",
                     name.c_str(), refusal.line, refusal.reason.c_str());
        return outcome;
    }
    ListGuard guard(name, list.path, list.file.target);
    if (!settings.dryRun && !guard.Take(streams.err)) {
        return outcome;
    }
    ReadEntries(list, found, settings.newest);
    const bool searched = SearchEntries(list, settings, progressLine);
    progressLine.Erase();
    if (!searched) {
        std::fprintf(streams.err, "dorvane-resolve: %s: out of memory\n", name.c_str());
        return outcome;
    }

    std::vector<TextChange> changes;
    ListReport report = ReportOf(list, changes);
    for (const EntryReport& entry : report.entries) {
        // An ambiguous entry stays broken as one not found does.
        outcome.anyNotFound = outcome.anyNotFound || entry.outcome == EntryOutcome::NotFound ||
                              entry.outcome == EntryOutcome::Ambiguous;
        outcome.anyStopped = outcome.anyStopped || entry.outcome == EntryOutcome::Stopped;
        if (settings.json) {
            Put(streams.out, EntryJson(name, entry));
        } else if (settings.dryRun && entry.outcome == EntryOutcome::Relinked) {
            Put(streams.out, DryRunLines(name, entry));
        } else {
            std::fflush(streams.out);
            Put(streams.err, EntryLine(name, entry));
        }
    }
    if (settings.json) {
        Put(streams.out, UnlistedJson(name, list.unlisted));
    }
    std::fflush(streams.out);
    Put(streams.err, UnlistedLine(name, list.unlisted));
    bool written = true;
    if (!settings.dryRun && !changes.empty()) {
        written =
            WriteList(list, ApplyChanges(list.file.content, changes), settings, guard, streams.err);
    }
    report.written = written && !settings.dryRun;
    Put(streams.err, SummaryLine(report));
    std::fflush(streams.err);
    outcome.done = written;
    return outcome;
}

}  // namespace

int RelinkLists(const std::vector<std::string>& lists, const RelinkSettings& given,
                ResultStreams streams) {
    // Found below a relative base, a file would have a relative path, which no entry's
    // form can be made from.
    RelinkSettings settings = given;
    if (!settings.base.empty()) {
        settings.base = AbsolutePath(settings.base);
    }
    const InterruptCatcher interrupts;
    ProgressLine progressLine(streams.err, settings.progressLine, settings.start);
    bool allWritten = true;
    bool anyNotFound = false;
    bool anyStopped = false;
    for (const std::string& name : lists) {
        if (InterruptCatcher::Interrupted()) {
            std::fprintf(streams.err, "stopped: %s\n", name.c_str());
            anyStopped = true;
            continue;
        }
        const ListOutcome outcome = RelinkList(name, settings, streams, progressLine);
        allWritten = allWritten && outcome.done;
        anyNotFound = anyNotFound || outcome.anyNotFound;
        anyStopped = anyStopped || outcome.anyStopped;
    }
    const bool outputWritten = AllWritten(streams.out, streams.err, "the results");
    if (InterruptCatcher::Interrupted()) {
        return kInterrupted;
    }
    if (anyStopped) {
        return kSomeStopped;
    }
    return anyNotFound || !allWritten || !outputWritten ? kSomeNotFound : kAllFound;
}

}  // namespace dorvane::tool

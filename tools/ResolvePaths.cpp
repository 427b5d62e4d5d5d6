// Resolving the paths of one run together, in one batch, bounded in time, watched and
// stoppable, and reporting each in the order given.

#include "ResolvePaths.h"

#include <Dorvane/Dorvane.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "CommandLine.h"
#include "ExitStatus.h"
#include "Explanations.h"
#include "InputLines.h"
#include "Interrupt.h"
#include "JsonText.h"
#include "RelinkReport.h"
#include "SearchWatch.h"
#include "Written.h"

namespace dorvane::tool {

static_assert(kAutomaticJobs == DorvaneAutomaticReaders, "--jobs auto is the library's value");

namespace {

// The files that stood for each path of a batch, the answer first (--all, and --explain
// under the closest choice).
struct CandidateLists {
    std::vector<std::vector<ScoredFile>> files;  // one list a path of the batch
    bool complete = true;                        // false when memory ran out keeping one

    static void Add(void* context, const DorvaneCandidateFile& candidate) {
        auto* lists = static_cast<CandidateLists*>(context);
        try {
            lists->files[candidate.Index].push_back(
                ScoredFile{candidate.Path, candidate.Kept, candidate.Beyond});
        } catch (...) {  // nothing may leave a callback
            lists->complete = false;
        }
    }
};

// Searches the batch, for every candidate when all is given; false when memory ran out.
bool SearchBatch(CDorvane& resolver, std::vector<CVeskString>& batch,
                 std::vector<DorvaneOutcome>& outcomes, const DorvaneSearchOptions& options,
                 CandidateLists* all) {
    if (all == nullptr) {
        return DorvaneResolveFiles(resolver, batch.data(), batch.size(), outcomes.data(), options);
    }
    all->files.resize(batch.size());
    return DorvaneFindCandidates(resolver, batch.data(), batch.size(), &CandidateLists::Add, all,
                                 outcomes.data(), options) &&
           all->complete;
}

// text as a line on stream, in one piece.
void WriteLine(std::FILE* stream, std::string_view text, std::string& line) {
    line.assign(text);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stream);
}

// The result of one path as one JSON line on out; with all (--all), every candidate of the
// path in its "all" array.
void WriteJsonResult(std::FILE* out, std::string_view request, DorvaneOutcome outcome,
                     std::string_view found, const std::vector<ScoredFile>* all,
                     std::string& line) {
    line.assign("{\"request\":");
    AppendJsonString(line, request);
    switch (outcome) {
        case DorvaneOutcome::Found:
            line += ",\"outcome\":\"found\",\"path\":";
            AppendJsonString(line, found);
            break;
        case DorvaneOutcome::Stopped:
            line += ",\"outcome\":\"stopped\",\"path\":null";
            break;
        default:
            line += ",\"outcome\":\"not found\",\"path\":null";
    }
    if (all != nullptr) {
        line += ",\"all\":[";
        for (std::size_t i = 0; i < all->size(); ++i) {
            line += i == 0 ? "" : ",";
            AppendJsonString(line, (*all)[i].path);
        }
        line += ']';
    }
    line += "}\n";
    std::fwrite(line.data(), 1, line.size(), out);
}

// The result of one path as text: a path found as a line on out, any other as a line on
// err; with all (--all), every candidate of the path as a line on out first. Each line
// goes out in one piece.
void WriteTextResult(ResultStreams streams, std::string_view request, DorvaneOutcome outcome,
                     std::string_view found, const std::vector<ScoredFile>* all,
                     std::string& line) {
    if (all != nullptr) {
        for (const ScoredFile& file : *all) {
            WriteLine(streams.out, file.path, line);
        }
    } else if (outcome == DorvaneOutcome::Found) {
        WriteLine(streams.out, found, line);
    }
    if (outcome == DorvaneOutcome::Found) {
        return;
    }
    line.assign(outcome == DorvaneOutcome::Stopped ? "stopped: " : "not found: ");
    line.append(request);
    line += '\n';
    // The two streams may be one file or one terminal: the line shows after the results
    // before it. Nothing is written when nothing waits.
    std::fflush(streams.out);
    std::fwrite(line.data(), 1, line.size(), streams.err);
    std::fflush(streams.err);
}

}  // namespace

int ResolvePaths(const std::vector<std::string>& paths, const ResolveSettings& settings,
                 ResultStreams streams) {
    CDorvane resolver;
    if (!settings.parent.empty()) {
        resolver.SetParentFilename(settings.parent.c_str());
    }
    // CVeskString ends at the first zero byte; a request holding one names no file and
    // stays out of the batch.
    std::vector<CVeskString> batch;
    std::vector<std::size_t> inBatch(paths.size(), SIZE_MAX);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (paths[i].find('\0') == std::string::npos) {
            inBatch[i] = batch.size();
            batch.emplace_back(paths[i].c_str());
        }
    }

    const InterruptCatcher interrupts;
    ProgressLine progressLine(streams.err, settings.progressLine, settings.start);
    SearchWatch watch{progressLine, paths.size() - batch.size()};
    ExplanationLog explanations(settings.explain ? batch.size() : 0);
    DorvaneSearchOptions options;
    options.Readers = settings.readers;
    options.Progress = &SearchWatch::AfterDirectory;
    options.ProgressContext = &watch;
    options.Base = settings.base.empty() ? nullptr : settings.base.c_str();
    options.Choice = settings.closest ? DorvaneChoice::Closest : DorvaneChoice::First;
    UnlistedDirectories unlisted;
    options.Unlisted = &UnlistedDirectories::Note;
    options.UnlistedContext = &unlisted;
    std::vector<const char*> extensions;
    for (const std::string& extension : settings.tryExtensions) {
        extensions.push_back(extension.c_str());
    }
    options.TryExtensions = extensions.data();
    options.TryExtensionCount = extensions.size();
    if (settings.explain) {
        options.Explain = &ExplanationLog::Record;
        options.ExplainContext = &explanations;
    }
    std::vector<DorvaneOutcome> outcomes(batch.size(), DorvaneOutcome::NotFound);
    CandidateLists candidates;
    // The closest choice explains itself with every candidate's score.
    const bool scored = settings.explain && settings.closest;
    CandidateLists* all = settings.all || scored ? &candidates : nullptr;
    bool searched = true;
    if (settings.timeoutMilliseconds != 0) {
        options.TimeLimitMilliseconds =
            MillisecondsLeft(settings.timeoutMilliseconds, settings.start);
        if (options.TimeLimitMilliseconds == 0) {
            // The limit passed before the search began (reading standard input): every
            // path is stopped but an empty one, which names no file whatever the time.
            for (std::size_t b = 0; b < batch.size(); ++b) {
                outcomes[b] =
                    batch[b].GetLength() == 0 ? DorvaneOutcome::NotFound : DorvaneOutcome::Stopped;
            }
            searched = false;
        }
    }
    if (searched && !SearchBatch(resolver, batch, outcomes, options, all)) {
        progressLine.Erase();
        std::fputs("dorvane-resolve: out of memory\n", streams.err);
        return kSomeNotFound;
    }
    progressLine.Erase();

    bool anyNotFound = false;
    bool anyStopped = false;
    std::string line;
    const std::vector<ScoredFile> none;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::size_t b = inBatch[i];
        const DorvaneOutcome outcome = b != SIZE_MAX ? outcomes[b] : DorvaneOutcome::NotFound;
        anyNotFound = anyNotFound || outcome == DorvaneOutcome::NotFound;
        anyStopped = anyStopped || outcome == DorvaneOutcome::Stopped;
        const std::vector<ScoredFile>* pathsAll = nullptr;
        if (all != nullptr) {
            pathsAll = b != SIZE_MAX && !all->files.empty() ? &all->files[b] : &none;
        }
        std::string_view found;
        if (outcome == DorvaneOutcome::Found) {
            found =
                pathsAll != nullptr
                    ? std::string_view(pathsAll->front().path)
                    : std::string_view(batch[b], static_cast<std::size_t>(batch[b].GetLength()));
            if (settings.explain) {
                std::fflush(streams.out);  // as for the lines of paths not found
                explanations.Write(streams.err, b, paths[i], scored ? pathsAll : nullptr);
            }
        }
        const std::vector<ScoredFile>* listed = settings.all ? pathsAll : nullptr;
        if (settings.json) {
            WriteJsonResult(streams.out, paths[i], outcome, found, listed, line);
        } else {
            WriteTextResult(streams, paths[i], outcome, found, listed, line);
        }
    }
    const bool written = AllWritten(streams.out, streams.err, "the results");
    // A path not found may lie in a directory that could not be read.
    const std::string unlistedLine = UnlistedLine("", unlisted);
    std::fputs(unlistedLine.c_str(), streams.err);
    if (InterruptCatcher::Interrupted()) {
        return kInterrupted;
    }
    if (anyStopped) {
        return kSomeStopped;
    }
    return anyNotFound || !written ? kSomeNotFound : kAllFound;
}

int ResolveLines(std::istream& input, const ResolveSettings& settings, ResultStreams streams) {
    const InputPaths lines = ReadInputPaths(input, streams.err);
    if (lines.readFailed) {
        std::fputs("dorvane-resolve: cannot read standard input\n", streams.err);
        return kSomeNotFound;
    }
    const int status = ResolvePaths(lines.paths, settings, streams);
    // A line skipped is a request left unanswered, as one not found is.
    return status == kAllFound && lines.anySkipped ? kSomeNotFound : status;
}

}  // namespace dorvane::tool

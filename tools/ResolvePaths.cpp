// Resolving the paths of one run together, in one batch, bounded in time, watched and
// stoppable, and reporting each in the order given.

#include "ResolvePaths.h"

#include <Dorvane/Dorvane.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "ExitStatus.h"
#include "Explanations.h"
#include "Interrupt.h"
#include "JsonText.h"

namespace dorvane::tool {

namespace {

bool IsBlank(const std::string& line) {
    return line.find_first_not_of(" \t\r\v\f") == std::string::npos;
}

// What the search reports after every directory: Ctrl-C turns into "stop", the rest
// feeds the progress line. The paths kept out of the batch are settled from the start.
struct SearchWatch {
    ProgressLine& line;
    std::size_t settledOutside;

    static bool AfterDirectory(void* context, const DorvaneProgress& progress) {
        auto* watch = static_cast<SearchWatch*>(context);
        if (InterruptCatcher::Interrupted()) {
            return true;
        }
        watch->line.Update(progress.Directories, watch->settledOutside + progress.Settled,
                           watch->settledOutside + progress.Total);
        return false;
    }
};

// The result of one path as one JSON line on out, or as text: a path found as a line on
// out, any other as a line on err. Each line goes out in one piece.
void WriteResult(ResultStreams streams, bool json, std::string_view request, DorvaneOutcome outcome,
                 std::string_view found, std::string& line) {
    if (json) {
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
        line += "}\n";
        std::fwrite(line.data(), 1, line.size(), streams.out);
        return;
    }
    if (outcome == DorvaneOutcome::Found) {
        line.assign(found);
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), streams.out);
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

// The time left of the run's limit in whole milliseconds, rounded up; 0 when none is
// left.
unsigned long MillisecondsLeft(const ResolveSettings& settings) {
    const auto limit = std::chrono::milliseconds(settings.timeoutMilliseconds);
    const auto left = settings.start + limit - RunClock::now();
    if (left <= RunClock::duration::zero()) {
        return 0;
    }
    return static_cast<unsigned long>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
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
    if (settings.explain) {
        options.Explain = &ExplanationLog::Record;
        options.ExplainContext = &explanations;
    }
    std::vector<DorvaneOutcome> outcomes(batch.size(), DorvaneOutcome::NotFound);
    bool searched = true;
    if (settings.timeoutMilliseconds != 0) {
        options.TimeLimitMilliseconds = MillisecondsLeft(settings);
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
    if (searched &&
        !DorvaneResolveFiles(resolver, batch.data(), batch.size(), outcomes.data(), options)) {
        progressLine.Erase();
        std::fputs("dorvane-resolve: out of memory\n", streams.err);
        return kSomeNotFound;
    }
    progressLine.Erase();

    bool anyNotFound = false;
    bool anyStopped = false;
    std::string line;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::size_t b = inBatch[i];
        const DorvaneOutcome outcome = b != SIZE_MAX ? outcomes[b] : DorvaneOutcome::NotFound;
        anyNotFound = anyNotFound || outcome == DorvaneOutcome::NotFound;
        anyStopped = anyStopped || outcome == DorvaneOutcome::Stopped;
        std::string_view found;
        if (outcome == DorvaneOutcome::Found) {
            found = std::string_view(batch[b], static_cast<std::size_t>(batch[b].GetLength()));
            if (settings.explain) {
                std::fflush(streams.out);  // as for the lines of paths not found
                explanations.Write(streams.err, b, paths[i]);
            }
        }
        WriteResult(streams, settings.json, paths[i], outcome, found, line);
    }
    const bool written = std::fflush(streams.out) == 0 && !std::ferror(streams.out);
    if (!written) {
        std::fputs("dorvane-resolve: cannot write the results\n", streams.err);
    }
    if (InterruptCatcher::Interrupted()) {
        return kInterrupted;
    }
    if (anyStopped) {
        return kSomeStopped;
    }
    return anyNotFound || !written ? kSomeNotFound : kAllFound;
}

int ResolveLines(std::istream& input, const ResolveSettings& settings, ResultStreams streams) {
    std::vector<std::string> paths;
    std::string line;
    while (std::getline(input, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!IsBlank(line)) {
            paths.push_back(line);
        }
    }
    if (input.bad()) {
        std::fputs("dorvane-resolve: cannot read standard input\n", streams.err);
        return kSomeNotFound;
    }
    return ResolvePaths(paths, settings, streams);
}

}  // namespace dorvane::tool

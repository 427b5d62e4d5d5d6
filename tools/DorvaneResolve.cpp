// dorvane-resolve: resolves stale file paths from the command line or standard input,
// a host program built on nothing but the public interface of the library.

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Demo.h"
#include "ExitStatus.h"
#include "ParentPath.h"
#include "RelinkLists.h"
#include "ResolvePaths.h"
#include "Written.h"
#include "platform/ListFile.h"
#include "platform/Terminal.h"

using dorvane::tool::ProgressLineMode;
using dorvane::tool::Request;

namespace {

// Copies the request into search settings, with the parent passed through GiveParentItsDirectory
// with kDriveLetters and the progress line settled once here. Each setting takes the same start
// time from main.
dorvane::tool::ResolveSettings SettingsFor(const Request& request,
                                           dorvane::tool::RunClock::time_point start) {
    dorvane::tool::ResolveSettings settings;
    settings.parent =
        dorvane::tool::GiveParentItsDirectory(request.parent, dorvane::tool::kDriveLetters);
    settings.base = request.base;
    settings.json = request.json;
    settings.explain = request.explain;
    settings.all = request.all;
    settings.closest = request.closest;
    // Always forces the progress line, and WhenTerminal shows it only when standard error is a
    // terminal; any other mode leaves it off. For example, WhenTerminal with standard error
    // redirected to a file gives false.
    settings.progressLine = request.progress == ProgressLineMode::Always ||
                            (request.progress == ProgressLineMode::WhenTerminal &&
                             dorvane::tool::platform::StandardErrorIsTerminal());
    settings.timeoutMilliseconds = request.timeoutMilliseconds;
    settings.readers = request.jobs;
    settings.tryExtensions = request.tryExtensions;
    settings.start = start;
    return settings;
}

// The relink settings are built on top of the search settings. Base, closest choice, progress
// line, time limit and readers therefore come out exactly as they would for a plain resolve.
// Fields that only relinking has are taken from the request.
dorvane::tool::RelinkSettings RelinkSettingsFor(const Request& request,
                                                dorvane::tool::RunClock::time_point start) {
    const dorvane::tool::ResolveSettings search = SettingsFor(request, start);
    dorvane::tool::RelinkSettings settings;
    settings.base = search.base;
    settings.newest = request.newest;
    settings.tryExtensions = request.tryExtensions;
    settings.dryRun = request.dryRun;
    settings.unique = request.unique;
    settings.closest = search.closest;
    settings.json = request.json;
    settings.backupSuffix = request.backupSuffix;
    settings.progressLine = search.progressLine;
    settings.timeoutMilliseconds = search.timeoutMilliseconds;
    settings.readers = search.readers;
    settings.start = start;
    return settings;
}

// The exit status of a run that only writes: 1, as for results, when the text did not
// reach its reader.
int WrittenStatus(bool written) {
    // 0 (kAllFound) when the text was written, 1 (kSomeNotFound) when it was not.
    return written ? dorvane::tool::kAllFound : dorvane::tool::kSomeNotFound;
}

// False, told on standard error, when the run was given a base that is no directory: every
// answer would be "not found", which would blame the files instead of the option.
bool BaseIsThere(const Request& request) {
    // Only these three modes search a base. Demo, help, version and usage errors pass whatever
    // --base says.
    const bool searches = request.mode == Request::Mode::Resolve ||
                          request.mode == Request::Mode::ResolveStandardInput ||
                          request.mode == Request::Mode::Relink;
    // An empty base means no --base was given, so there is nothing to check.
    if (!searches || request.base.empty()) {
        return true;
    }
    // An empty problem text means the base is a directory the run can use. Any other text is the
    // reason it cannot, shown as it stands.
    const std::string problem = dorvane::tool::platform::DirectoryProblem(request.base);
    if (problem.empty()) {
        return true;
    }
    std::fprintf(stderr, "dorvane-resolve: --base %s: %s\n", request.base.c_str(), problem.c_str());
    return false;
}

}  // namespace

// The clock is read before parsing, so every setting built below shares this one start.
int main(int argc, char** argv) {
    const auto start = dorvane::tool::RunClock::now();
    const Request request =
        dorvane::tool::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    const dorvane::tool::ResultStreams streams{stdout, stderr};
    // The base check runs before any mode. A bad --base ends the run with 2 (kUsageError) before a
    // single result is written.
    if (!BaseIsThere(request)) {
        return dorvane::tool::kUsageError;
    }
    switch (request.mode) {
        case Request::Mode::Resolve:
            return dorvane::tool::ResolvePaths(request.paths, SettingsFor(request, start), streams);
        case Request::Mode::ResolveStandardInput:
            // Unsyncing lets std::cin buffer its own reads of standard input. It is done only in
            // the mode that reads it.
            std::ios::sync_with_stdio(false);
            return dorvane::tool::ResolveLines(std::cin, SettingsFor(request, start), streams);
        case Request::Mode::Relink:
            return dorvane::tool::RelinkLists(request.paths, RelinkSettingsFor(request, start),
                                              streams);
        case Request::Mode::Demo:
            // The demo works out its own exit status, including whether its output was all
            // written.
            return dorvane::tool::RunDemo(stdout, stderr);
        case Request::Mode::Help:
            std::fputs(dorvane::tool::HelpText(), stdout);
            return WrittenStatus(dorvane::tool::AllWritten(stdout, stderr, "the help text"));
        case Request::Mode::Version:
            std::printf("dorvane-resolve %s\n", DORVANE_VERSION);
            return WrittenStatus(dorvane::tool::AllWritten(stdout, stderr, "the version"));
        // A usage error leaves the switch to share the message below, as does any mode value not
        // listed, since the switch has no default.
        case Request::Mode::UsageError:
            break;
    }
    // The parser's own description of the problem, then the usage line, both on standard error.
    std::fprintf(stderr, "dorvane-resolve: %s\n%s\n", request.problem.c_str(),
                 dorvane::tool::UsageLine());
    return dorvane::tool::kUsageError;
}

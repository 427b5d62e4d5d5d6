// dorvane-resolve: resolves stale file paths from the command line or standard input,
// a host program built on nothing but the public interface of the library.

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Demo.h"
#include "ExitStatus.h"
#include "ResolvePaths.h"
#include "platform/Terminal.h"

using dorvane::tool::ProgressLineMode;
using dorvane::tool::Request;

namespace {

dorvane::tool::ResolveSettings SettingsFor(const Request& request,
                                           dorvane::tool::RunClock::time_point start) {
    dorvane::tool::ResolveSettings settings;
    settings.parent = request.parent;
    settings.json = request.json;
    settings.explain = request.explain;
    settings.progressLine = request.progress == ProgressLineMode::Always ||
                            (request.progress == ProgressLineMode::WhenTerminal &&
                             dorvane::platform::StandardErrorIsTerminal());
    settings.timeoutMilliseconds = request.timeoutMilliseconds;
    settings.readers = request.jobs;
    settings.start = start;
    return settings;
}

}  // namespace

int main(int argc, char** argv) {
    const auto start = dorvane::tool::RunClock::now();
    const Request request =
        dorvane::tool::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    const dorvane::tool::ResultStreams streams{stdout, stderr};
    switch (request.mode) {
        case Request::Mode::Resolve:
            return dorvane::tool::ResolvePaths(request.paths, SettingsFor(request, start), streams);
        case Request::Mode::ResolveStandardInput:
            std::ios::sync_with_stdio(false);
            return dorvane::tool::ResolveLines(std::cin, SettingsFor(request, start), streams);
        case Request::Mode::Demo:
            return dorvane::tool::RunDemo(stdout, stderr);
        case Request::Mode::Help:
            std::fputs(dorvane::tool::HelpText(), stdout);
            return dorvane::tool::kAllFound;
        case Request::Mode::Version:
            std::printf("dorvane-resolve %s\n", DORVANE_VERSION);
            return dorvane::tool::kAllFound;
        case Request::Mode::UsageError:
            break;
    }
    std::fprintf(stderr, "dorvane-resolve: %s\n%s\n", request.problem.c_str(),
                 dorvane::tool::UsageLine());
    return dorvane::tool::kUsageError;
}

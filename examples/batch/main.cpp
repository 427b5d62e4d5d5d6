/*
 * Resolves every path given after the parent in one batch call, with a single three-second limit
 * shared by all of them. Progress is shown on one stderr line while it runs, then each path is
 * printed with its outcome.
 */
#include <Dorvane/Dorvane.h>

#include <cstdio>
#include <vector>

// Shows how far the search has come; returning true would stop it.
static bool ShowProgress(void*, const DorvaneProgress& progress) {
    std::fprintf(stderr, "\r%lu directories, %zu of %zu paths settled", progress.Directories,
                 progress.Settled, progress.Total);
    return false;
}

int main(int argc, char** argv) {  // relink PARENT PATH...
    CDorvane resolver;
    resolver.SetParentFilename(argc > 1 ? argv[1] : "");
    // Paths start after the parent argument; with no arguments or only a parent, both ends are
    // argv + argc and the list is empty.
    std::vector<CVeskString> paths(argv + (argc > 1 ? 2 : argc), argv + argc);
    std::vector<DorvaneOutcome> outcomes(paths.size());
    DorvaneSearchOptions options;
    options.TimeLimitMilliseconds = 3000;  // for the whole batch
    options.Progress = &ShowProgress;
    DorvaneResolveFiles(resolver, paths.data(), paths.size(), outcomes.data(), options);
    std::fputc('\n', stderr);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        // Any outcome other than Found or Stopped prints as "not found".
        const char* outcome = outcomes[i] == DorvaneOutcome::Found      ? "found"
                              : outcomes[i] == DorvaneOutcome::Stopped ? "stopped"
                                                                        : "not found";
        std::printf("%-9s %s\n", outcome, static_cast<const char*>(paths[i]));
    }
}

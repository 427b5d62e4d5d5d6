// Searches bounded by a time limit or stopped by their progress callback, on a stand-in
// file system whose listings are counted and whose clock moves only with them, so that
// every case is exact. A stopped path is left as it was; a path whose answer was certain
// when the search stopped keeps it.

#include <Dorvane/Dorvane.h>

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "ScopedFileSystem.h"
#include "StandInFileSystem.h"
#include "TempTree.h"

namespace {

using dorvane::test::kSep;
using dorvane::test::ScopedFileSystem;
using dorvane::test::StandInFileSystem;

// The listings of one search for "/own/report.txt" beside the parent /proj/index.lst,
// in the order they come: 1 /own/ (place 1), 2 /proj/ (place 2, and the start of the
// walk below it), 3 /cwd/ (place 3), 4 /proj/a/, 5 /proj/a/x/, 6 /proj/b/.
void BuildTree(StandInFileSystem& fs) {
    fs.AddFiles({"/proj/index.lst", "/own/keep", "/proj/a/x/keep", "/proj/b/keep", "/cwd/keep"});
    fs.SetCurrentDirectory("/cwd");
}

// A progress callback that stops at its stopAt-th call (never when 0) and records what
// it was told, beside what the file system had seen by then.
struct Watch {
    unsigned long stopAt = 0;
    const StandInFileSystem* fs = nullptr;
    std::vector<DorvaneProgress> seen;
    std::vector<std::size_t> listingsSeen;

    static bool Callback(void* context, const DorvaneProgress& progress) {
        Watch& watch = *static_cast<Watch*>(context);
        watch.seen.push_back(progress);
        watch.listingsSeen.push_back(watch.fs->Listings().size());
        return watch.seen.size() == watch.stopAt;
    }
};

DorvaneSearchOptions Watched(Watch& watch) {
    DorvaneSearchOptions options;
    options.Progress = &Watch::Callback;
    options.ProgressContext = &watch;
    return options;
}

TEST(SearchLimits, StopFromTheCallbackInEachPlace) {
    const std::string sub(1, kSep);
    struct Row {
        const char* row;
        std::string file;  // where the file lies; empty: nowhere
        unsigned long stopAt;
        DorvaneOutcome outcome;
        std::string result;  // the path afterwards
    };
    const Row rows[] = {
        {"found in place 1 by the listing that stops", "/own/report.txt.1", 1,
         DorvaneOutcome::Found, "/own/report.txt.1"},
        {"stopped after place 1", "/proj/report.txt", 1, DorvaneOutcome::Stopped,
         "/own/report.txt"},
        {"found in place 2", "/proj/report.txt", 2, DorvaneOutcome::Found, "/proj/report.txt"},
        {"stopped after place 2", "/cwd/report.txt", 2, DorvaneOutcome::Stopped, "/own/report.txt"},
        {"found in place 3", "/cwd/report.txt", 3, DorvaneOutcome::Found,
         "/cwd" + sub + "report.txt"},
        {"stopped in the walk before the holder", "/proj/a/x/report.txt", 4,
         DorvaneOutcome::Stopped, "/own/report.txt"},
        {"found in the walk by the listing that stops", "/proj/a/x/report.txt", 5,
         DorvaneOutcome::Found, "/proj/a" + sub + "x" + sub + "report.txt"},
        {"stopped at the walk's last directory: not yet certain", "", 6, DorvaneOutcome::Stopped,
         "/own/report.txt"},
        {"never stopped, found nowhere", "", 0, DorvaneOutcome::NotFound, "/own/report.txt"},
    };
    for (const Row& r : rows) {
        StandInFileSystem fs;
        BuildTree(fs);
        if (!r.file.empty()) {
            fs.AddFile(r.file);
        }
        const ScopedFileSystem installed(fs);
        Watch watch;
        watch.stopAt = r.stopAt;
        watch.fs = &fs;
        CDorvane resolver;
        resolver.SetParentFilename(CVeskString("/proj/index.lst"));
        CVeskString path("/own/report.txt");
        EXPECT_EQ(DorvaneResolveFile(resolver, path, Watched(watch)), r.outcome) << r.row;
        EXPECT_EQ(std::string(path), r.result) << r.row;
        EXPECT_EQ(watch.seen.size(), r.stopAt == 0 ? 6u : r.stopAt)
            << r.row << ": a callback that stops at the n-th call sees n calls";
        EXPECT_EQ(fs.Listings().size(), watch.seen.size()) << r.row << ": one call a listing";
        for (std::size_t call = 0; call < watch.seen.size(); ++call) {
            EXPECT_EQ(watch.seen[call].Directories, call + 1) << r.row;
            EXPECT_EQ(watch.listingsSeen[call], call + 1) << r.row;
            EXPECT_EQ(watch.seen[call].Total, 1u) << r.row;
        }
    }
}

TEST(SearchLimits, TimeLimitEndsTheSearchAfterTheListingThatPassesIt) {
    // Every listing takes 10 ms of the stand-in's clock, so the limit is passed by an
    // exactly known listing: 25 ms by the third, 40 ms by the fourth.
    struct Row {
        const char* row;
        std::string file;
        unsigned long limit;
        DorvaneOutcome outcome;
        std::size_t listings;
    };
    const Row rows[] = {
        {"found in place 3, by the listing that passes the limit", "/cwd/report.txt", 25,
         DorvaneOutcome::Found, 3},
        {"below the base: stopped", "/proj/b/report.txt", 25, DorvaneOutcome::Stopped, 3},
        {"a limit passed in the walk", "/proj/b/report.txt", 40, DorvaneOutcome::Stopped, 4},
        {"a limit never reached", "/proj/b/report.txt", 1000, DorvaneOutcome::Found, 6},
        {"a limit beyond what the clock counts is none (in nanoseconds it would wrap to "
         "0.45 ms where unsigned long has 64 bits)",
         "/proj/b/report.txt",
         sizeof(unsigned long) > 4 ? 18446744073710ull : std::numeric_limits<unsigned long>::max(),
         DorvaneOutcome::Found, 6},
    };
    for (const Row& r : rows) {
        StandInFileSystem fs;
        BuildTree(fs);
        fs.AddFile(r.file);
        fs.SetClock(1'000'000'000);
        fs.SetClockStepPerListing(10'000'000);
        const ScopedFileSystem installed(fs);
        CDorvane resolver;
        resolver.SetParentFilename(CVeskString("/proj/index.lst"));
        CVeskString path("/own/report.txt");
        DorvaneSearchOptions options;
        options.TimeLimitMilliseconds = r.limit;
        EXPECT_EQ(DorvaneResolveFile(resolver, path, options), r.outcome) << r.row;
        EXPECT_EQ(std::string(path) == "/own/report.txt", r.outcome != DorvaneOutcome::Found)
            << r.row;
        EXPECT_EQ(fs.Listings().size(), r.listings) << r.row;
    }
}

TEST(SearchLimits, CallbackSeesTheListingThatPassesTheLimit) {
    // 10 ms a listing against a limit of 25 ms: the third listing passes it. The
    // callback hears of that listing, with the count of paths it settled, before the
    // limit ends the search; it never hears of a fourth.
    struct Row {
        const char* row;
        std::string file;
        DorvaneOutcome outcome;
        std::size_t settledAtLast;
    };
    const Row rows[] = {
        {"the third listing settles the path", "/cwd/report.txt", DorvaneOutcome::Found, 1},
        {"nothing settled", "/proj/b/report.txt", DorvaneOutcome::Stopped, 0},
    };
    for (const Row& r : rows) {
        StandInFileSystem fs;
        BuildTree(fs);
        fs.AddFile(r.file);
        fs.SetClockStepPerListing(10'000'000);
        const ScopedFileSystem installed(fs);
        Watch watch;
        watch.fs = &fs;
        DorvaneSearchOptions options = Watched(watch);
        options.TimeLimitMilliseconds = 25;
        CDorvane resolver;
        resolver.SetParentFilename(CVeskString("/proj/index.lst"));
        CVeskString path("/own/report.txt");
        EXPECT_EQ(DorvaneResolveFile(resolver, path, options), r.outcome) << r.row;
        EXPECT_EQ(fs.Listings().size(), 3u) << r.row;
        ASSERT_EQ(watch.seen.size(), 3u) << r.row;
        EXPECT_EQ(watch.seen.back().Directories, 3u) << r.row;
        EXPECT_EQ(watch.seen.back().Settled, r.settledAtLast) << r.row;
    }
}

TEST(SearchLimits, StoppedBatchKeepsWhatWasCertain) {
    const std::string sub(1, kSep);
    StandInFileSystem fs;
    BuildTree(fs);
    fs.AddFiles({"/own/early.txt", "/proj/beside.txt", "/proj/a/x/late.txt", "/proj/b/later.txt"});
    const ScopedFileSystem installed(fs);
    struct Row {
        unsigned long stopAt;
        std::vector<DorvaneOutcome> outcomes;
        std::size_t settledAtStop;
    };
    using O = DorvaneOutcome;
    // early.txt (place 1), beside.txt (place 2), late.txt (listing 5), later.txt (listing
    // 6), absent.txt (nowhere, which is certain only once the walk has ended, after the
    // last call).
    const Row rows[] = {
        {1, {O::Found, O::Stopped, O::Stopped, O::Stopped, O::Stopped}, 1},
        {2, {O::Found, O::Found, O::Stopped, O::Stopped, O::Stopped}, 2},
        {5, {O::Found, O::Found, O::Found, O::Stopped, O::Stopped}, 3},
        {6, {O::Found, O::Found, O::Found, O::Found, O::Stopped}, 4},
        {0, {O::Found, O::Found, O::Found, O::Found, O::NotFound}, 4},
    };
    const std::vector<std::string> requests{"/own/early.txt", "/own/beside.txt", "/own/late.txt",
                                            "/own/later.txt", "/own/absent.txt"};
    const std::vector<std::string> found{"/own/early.txt", "/proj/beside.txt",
                                         "/proj/a" + sub + "x" + sub + "late.txt",
                                         "/proj/b" + sub + "later.txt", ""};
    for (const Row& r : rows) {
        const std::string row = "stop at call " + std::to_string(r.stopAt);
        Watch watch;
        watch.stopAt = r.stopAt;
        watch.fs = &fs;
        std::vector<CVeskString> paths;
        for (const std::string& request : requests) {
            paths.emplace_back(request.c_str());
        }
        std::vector<DorvaneOutcome> outcomes(paths.size());
        CDorvane resolver;
        resolver.SetParentFilename(CVeskString("/proj/index.lst"));
        ASSERT_TRUE(DorvaneResolveFiles(resolver, paths.data(), paths.size(), outcomes.data(),
                                        Watched(watch)));
        EXPECT_EQ(outcomes, r.outcomes) << row;
        for (std::size_t i = 0; i < paths.size(); ++i) {
            const bool wasFound = outcomes[i] == O::Found;
            EXPECT_EQ(std::string(paths[i]), wasFound ? found[i] : requests[i]) << row << ", " << i;
        }
        ASSERT_FALSE(watch.seen.empty()) << row;
        EXPECT_EQ(watch.seen.back().Settled, r.settledAtStop) << row;
        EXPECT_EQ(watch.seen.back().Total, 5u) << row;
    }
}

}  // namespace

// Searches bounded by a time limit or stopped by their progress callback, on a stand-in
// file system whose listings are counted and whose clock moves only with them, so that
// every case is exact. A stopped path is left as it was; a path whose answer was certain
// when the search stopped keeps it.

#include <Dorvane/Dorvane.h>

#include <gtest/gtest.h>

#include <algorithm>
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

// A batch of many paths that one directory settles: the callback is asked between its
// paths too, with the directories as the last call told them, so that a stop takes effect
// within a bounded number of paths and not only once the directory is done.
TEST(SearchLimits, AsksBetweenThePathsOfOneListing) {
    constexpr std::size_t kPaths = 20000;
    constexpr std::size_t kMostBetweenCalls = 4096;
    std::vector<DorvaneOutcome> outcomes;
    std::size_t listings = 0;
    const auto run = [&](unsigned long stopAt) {
        StandInFileSystem fs;
        BuildTree(fs);
        fs.AddFile("/own/report.txt");
        const ScopedFileSystem installed(fs);
        Watch watch;
        watch.stopAt = stopAt;
        watch.fs = &fs;
        std::vector<CVeskString> paths(kPaths, CVeskString("/own/report.txt"));
        outcomes.assign(kPaths, DorvaneOutcome::NotFound);
        CDorvane resolver;
        resolver.SetParentFilename(CVeskString("/proj/index.lst"));
        EXPECT_TRUE(DorvaneResolveFiles(resolver, paths.data(), paths.size(), outcomes.data(),
                                        Watched(watch)));
        listings = fs.Listings().size();
        return watch;
    };
    const auto count = [&](DorvaneOutcome outcome) {
        return static_cast<std::size_t>(std::count(outcomes.begin(), outcomes.end(), outcome));
    };

    const Watch whole = run(0);
    ASSERT_EQ(listings, 1u) << "/own/ answers every path";
    EXPECT_EQ(count(DorvaneOutcome::Found), kPaths);
    std::size_t settled = 0;
    std::size_t beforeTheListing = 0;
    std::size_t inTheListing = 0;  // the first call while /own/ settles its paths
    for (std::size_t call = 0; call < whole.seen.size(); ++call) {
        const DorvaneProgress& progress = whole.seen[call];
        const bool last = call + 1 == whole.seen.size();
        EXPECT_EQ(progress.Directories, last ? 1u : 0u) << "call " << call;
        EXPECT_LE(progress.Settled - settled, kMostBetweenCalls) << "call " << call;
        EXPECT_EQ(progress.Total, kPaths);
        settled = progress.Settled;
        beforeTheListing += whole.listingsSeen[call] == 0 ? 1 : 0;
        if (inTheListing == 0 && whole.listingsSeen[call] == 1 && progress.Settled < kPaths) {
            inTheListing = call + 1;
        }
    }
    EXPECT_EQ(settled, kPaths);
    EXPECT_GT(beforeTheListing, 0u) << "asked while the paths were read, before any listing";
    ASSERT_GT(inTheListing, 0u) << "asked while /own/ settled its paths";

    run(1);
    EXPECT_EQ(listings, 0u) << "stopped before any listing";
    EXPECT_EQ(count(DorvaneOutcome::Stopped), kPaths);

    const Watch inside = run(static_cast<unsigned long>(inTheListing));
    EXPECT_EQ(listings, 1u);
    ASSERT_EQ(inside.seen.size(), inTheListing);
    const std::size_t found = inside.seen.back().Settled;
    EXPECT_GT(found, 0u);
    EXPECT_LT(found, kPaths);
    EXPECT_EQ(count(DorvaneOutcome::Found), found)
        << "the paths settled when the callback stopped the search, and no other";
    EXPECT_EQ(count(DorvaneOutcome::Stopped), kPaths - found);
}

// Thousands of names that the walk finds in one directory, some of them found in an
// earlier one: the asks between them come at the same points whatever the readers listed
// ahead (a reader's listing holds every name, the search's own only those still wanted).
TEST(SearchLimits, AsksBetweenPathsAlikeForAnyNumberOfReaders) {
    constexpr int kNames = 6000;
    const auto transcript = [](unsigned readers) {
        StandInFileSystem fs;
        BuildTree(fs);
        for (int i = 0; i < kNames; ++i) {
            const std::string name = "n" + std::to_string(i) + ".txt";
            fs.AddFile("/proj/b/" + name);
            if (i % 2 == 0) {
                fs.AddFile("/proj/a/x/" + name);  // found here first, in the walk's order
            }
        }
        const ScopedFileSystem installed(fs);
        std::vector<CVeskString> paths;
        for (int i = 0; i < kNames; ++i) {
            paths.emplace_back(("/own/n" + std::to_string(i) + ".txt").c_str());
        }
        std::vector<DorvaneOutcome> outcomes(paths.size());
        Watch watch;
        watch.fs = &fs;
        DorvaneSearchOptions options = Watched(watch);
        options.Readers = readers;
        CDorvane resolver;
        resolver.SetParentFilename(CVeskString("/proj/index.lst"));
        EXPECT_TRUE(
            DorvaneResolveFiles(resolver, paths.data(), paths.size(), outcomes.data(), options));
        std::vector<std::string> lines;
        for (const DorvaneProgress& progress : watch.seen) {
            lines.push_back(std::to_string(progress.Directories) + " listed, " +
                            std::to_string(progress.Settled) + " settled");
        }
        for (std::size_t i = 0; i < paths.size(); ++i) {
            lines.push_back(std::string(paths[i]) + " " +
                            std::to_string(static_cast<int>(outcomes[i])));
        }
        return lines;
    };
    const std::vector<std::string> alone = transcript(0);
    // Asked while /proj/b/, the walk's last directory, settles its names: the directories
    // are those before it.
    const std::string walkAsk = "5 listed, ";
    EXPECT_GE(std::count_if(alone.begin(), alone.end(),
                            [&](const std::string& line) { return line.rfind(walkAsk, 0) == 0; }),
              2)
        << "asked between the names that /proj/b/ settles, as well as after /proj/a/x/";
    for (const unsigned readers : {2u, 8u}) {
        EXPECT_EQ(transcript(readers), alone) << readers << " readers";
    }
}

}  // namespace

// Readers listing ahead of the search, on real directories behind a file system whose
// listings finish after seeded random delays, so that reads overtake each other: whatever
// the order they finish in, a host sees exactly what one reader gives it, also when the
// search is stopped or runs out of time; no read starts once the search has its answers
// or was stopped, and the readers never run further ahead than their window.

#include <Dorvane/Dorvane.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "ScopedFileSystem.h"
#include "SearchTranscript.h"
#include "TempTree.h"
#include "platform/Platform.h"

namespace {

namespace fs = std::filesystem;
using dorvane::test::ScopedCurrentDirectory;
using dorvane::test::ScopedFileSystem;
using dorvane::test::SearchTranscript;
using dorvane::test::TempTree;

// The machine's own file system, with every listing delayed by up to mostMicroseconds,
// drawn from the seed, the directory and the how-manieth listing it is. Counts the
// listings it was asked for; a counting clock moves one millisecond each time the search
// reads it, so that a time limit stops the search at a listing fixed in advance.
class DelayedFileSystem final : public dorvane::platform::FileSystem {
public:
    DelayedFileSystem(std::uint64_t seed, unsigned mostMicroseconds)
        : m_Seed(seed), m_Most(mostMicroseconds) {}

    bool ListDirectory(std::string_view directory, std::string_view namePattern,
                       dorvane::platform::DirectoryListing& listing,
                       const dorvane::platform::EntryFilter* filter) override {
        const std::uint64_t call = m_Listings.fetch_add(1);
        std::uint64_t delay = m_Seed * 0x9E3779B97F4A7C15u ^ call * 0xBF58476D1CE4E5B9u;
        for (const char c : directory) {
            delay = (delay ^ static_cast<unsigned char>(c)) * 0x100000001B3u;
        }
        if (m_Most != 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(delay % m_Most));
        }
        if (m_OnListing) {
            m_OnListing(directory);
        }
        if (m_ReadersRunOutOfMemory && std::this_thread::get_id() != m_SearchThread &&
            call % 3 == 0) {
            throw std::bad_alloc();
        }
        return Native().ListDirectory(directory, namePattern, listing, filter);
    }
    bool CanOpenForReading(std::string_view path) override {
        return Native().CanOpenForReading(path);
    }
    bool CurrentDirectory(std::string& directory) override {
        return Native().CurrentDirectory(directory);
    }
    std::int64_t MonotonicNanoseconds() override {
        if (!m_CountingClock) {
            return Native().MonotonicNanoseconds();
        }
        return m_Clock.fetch_add(1000000) + 1000000;
    }

    unsigned long Listings() const { return static_cast<unsigned long>(m_Listings.load()); }
    void UseCountingClock() { m_CountingClock = true; }
    // Every third listing that a reader thread makes runs out of memory.
    void ReadersRunOutOfMemory() {
        m_ReadersRunOutOfMemory = true;
        m_SearchThread = std::this_thread::get_id();
    }
    // Called on whichever thread lists, before the directory is read.
    void OnListing(std::function<void(std::string_view)> hook) { m_OnListing = std::move(hook); }

private:
    static dorvane::platform::FileSystem& Native() { return dorvane::platform::NativeFileSystem(); }

    std::uint64_t m_Seed;
    unsigned m_Most;
    std::atomic<std::uint64_t> m_Listings{0};
    bool m_CountingClock = false;
    bool m_ReadersRunOutOfMemory = false;
    std::thread::id m_SearchThread;
    std::atomic<std::int64_t> m_Clock{0};
    std::function<void(std::string_view)> m_OnListing;
};

// A project whose references are spread over every place: a wide tree below proj/ with
// the same names in several subtrees (the first in pre-order must win), versions, an
// unreadable-looking decoy, and links back up the tree and across it.
void BuildProject(const TempTree& tree) {
    for (int a = 0; a < 6; ++a) {
        for (int b = 0; b < 5; ++b) {
            tree.Directory("proj/d" + std::to_string(a) + "/e" + std::to_string(b) + "/f");
        }
    }
    tree.Files({"proj/index.lst", "proj/near.txt.2", "proj/d1/e3/deep.dat", "proj/d4/e0/deep.dat.7",
                "proj/d5/e4/f/late.txt", "proj/d2/e2/f/late.txt.1", "proj/d0/e1/twice.bin",
                "proj/d3/twice.bin.9", "own/mine.txt", "own/mine.txt.4", "cwd/here.cfg",
                "proj/d2/e1/here.cfg.3"});
    std::error_code error;  // links are best effort: some systems cannot make them
    fs::create_directory_symlink(tree.Root() / "proj", tree.Root() / "proj/d1/e0/up", error);
    fs::create_directory_symlink(tree.Root() / "proj/d4", tree.Root() / "proj/d0/e2/across", error);
}

std::vector<std::string> ProjectReferences(const TempTree& tree) {
    return {tree.Path("old/deep.dat"),   tree.Path("old/late.txt"),  "twice.bin",
            tree.Path("own/mine.txt"),   tree.Path("gone/near.txt"), "here.cfg",
            tree.Path("old/absent.txt"), tree.Path("old/deep.dat"),  ""};
}

TEST(ReadAhead, ReadsFinishingInAnyOrderGiveWhatOneReaderGives) {
    TempTree tree;
    BuildProject(tree);
    const ScopedCurrentDirectory inside(tree.Root() / "cwd");
    const std::vector<std::string> references = ProjectReferences(tree);
    const struct {
        const char* row;
        std::vector<std::string> paths;
        std::string parent;
    } rows[] = {
        {"a batch beside the parent", references, tree.Path("proj/index.lst")},
        {"a batch without parent, one base each", references, ""},
        {"a parent without directory", references, "index.lst"},
        {"one path found late", {tree.Path("old/late.txt")}, tree.Path("proj/index.lst")},
        {"one path found nowhere", {tree.Path("old/absent.txt")}, tree.Path("proj/index.lst")},
        {"one path beside the parent", {"near.txt"}, tree.Path("proj/index.lst")},
        {"one path below its own directory", {tree.Path("proj/late.txt")}, ""},
    };
    for (const auto& r : rows) {
        DorvaneSearchOptions options;
        const std::vector<std::string> sequential = SearchTranscript(r.paths, r.parent, options);
        for (std::uint64_t seed = 1; seed <= 4; ++seed) {
            for (const unsigned readers : {2u, 3u, 8u, 32u, DorvaneAutomaticReaders}) {
                DelayedFileSystem delayed(seed * 31 + readers, 400);
                const ScopedFileSystem installed(delayed);
                options.Readers = readers;
                EXPECT_EQ(SearchTranscript(r.paths, r.parent, options), sequential)
                    << r.row << ", seed " << seed << ", " << readers << " readers";
            }
        }
    }
}

// A reader that runs out of memory leaves its directory to the search, which lists it
// itself: nothing is lost, nothing changes.
TEST(ReadAhead, ReadersOutOfMemoryChangeNothing) {
    TempTree tree;
    BuildProject(tree);
    const ScopedCurrentDirectory inside(tree.Root() / "cwd");
    const std::vector<std::string> paths = ProjectReferences(tree);
    for (const std::string& parent : {tree.Path("proj/index.lst"), std::string()}) {
        DorvaneSearchOptions options;
        const std::vector<std::string> sequential = SearchTranscript(paths, parent, options);
        DelayedFileSystem delayed(5, 200);
        delayed.ReadersRunOutOfMemory();
        const ScopedFileSystem installed(delayed);
        options.Readers = 8;
        EXPECT_EQ(SearchTranscript(paths, parent, options), sequential)
            << "parent '" << parent << "'";
    }
}

TEST(ReadAhead, StopsWhereOneReaderStops) {
    TempTree tree;
    BuildProject(tree);
    const ScopedCurrentDirectory inside(tree.Root() / "cwd");
    const std::vector<std::string> paths = ProjectReferences(tree);
    const std::string parent = tree.Path("proj/index.lst");
    DorvaneSearchOptions options;
    unsigned long listings = 0;
    for (const std::string& line : SearchTranscript(paths, parent, options)) {
        listings += line.compare(0, 9, "progress ") == 0 ? 1 : 0;
    }
    ASSERT_GT(listings, 40u);
    for (unsigned long stopAt = 1; stopAt <= listings; stopAt += 3) {
        options.Readers = 1;
        const std::vector<std::string> sequential =
            SearchTranscript(paths, parent, options, stopAt);
        for (const unsigned readers : {8u, DorvaneAutomaticReaders}) {
            DelayedFileSystem delayed(stopAt, 300);
            const ScopedFileSystem installed(delayed);
            options.Readers = readers;
            EXPECT_EQ(SearchTranscript(paths, parent, options, stopAt), sequential)
                << "stopped at progress call " << stopAt << ", " << readers << " readers";
        }
    }
}

TEST(ReadAhead, TimeLimitEndsAtTheSameListing) {
    TempTree tree;
    BuildProject(tree);
    const ScopedCurrentDirectory inside(tree.Root() / "cwd");
    const std::vector<std::string> paths = ProjectReferences(tree);
    const std::string parent = tree.Path("proj/index.lst");
    for (unsigned long limit = 1; limit <= 60; limit += 7) {
        std::vector<std::string> seen[2];
        for (const unsigned readers : {1u, 8u}) {
            DelayedFileSystem delayed(limit, readers > 1 ? 300 : 0);
            delayed.UseCountingClock();  // a millisecond each time the search looks
            const ScopedFileSystem installed(delayed);
            DorvaneSearchOptions options;
            options.Readers = readers;
            options.TimeLimitMilliseconds = limit;
            seen[readers > 1] = SearchTranscript(paths, parent, options);
        }
        EXPECT_EQ(seen[1], seen[0]) << "a limit of " << limit << " ms";
    }
}

// Readers hold at most the window ahead of the search, however slowly it takes listings,
// and start nothing once it was stopped or has every answer.
TEST(ReadAhead, NoReadStartsOnceDoneAndNoneBeyondTheWindow) {
    TempTree tree;
    for (int a = 0; a < 40; ++a) {
        for (int b = 0; b < 20; ++b) {
            tree.Directory("base/d" + std::to_string(a) + "/e" + std::to_string(b));
        }
    }
    tree.Files({"base/index.lst", "own/found.txt", "base/d20/e12/late.txt.2"});
    constexpr unsigned kReaders = 8;
    struct Watch {
        DelayedFileSystem* fs;
        unsigned long calls = 0;
        unsigned long stopAt = 0;
        unsigned long mostAhead = 0;  // listings started beyond those the search took
        unsigned long startedAtTheEnd = 0;
        int pauseMicroseconds = 200;  // in every progress call: the search takes its time
    };
    const auto slowly = [](void* context, const DorvaneProgress& progress) {
        auto& watch = *static_cast<Watch*>(context);
        std::this_thread::sleep_for(std::chrono::microseconds(watch.pauseMicroseconds));
        const unsigned long started = watch.fs->Listings();
        if (started > progress.Directories) {
            watch.mostAhead = std::max(watch.mostAhead, started - progress.Directories);
        }
        if (++watch.calls == watch.stopAt) {
            watch.startedAtTheEnd = started;
            return true;
        }
        return false;
    };
    const auto settled = [](void* context, const DorvaneExplanation&) {
        auto& watch = *static_cast<Watch*>(context);
        watch.startedAtTheEnd = watch.fs->Listings();
        // Time enough for readers that were not told to stop to show it.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    };
    const struct {
        const char* row;
        std::string path;
        unsigned long stopAt;
        int pauseMicroseconds;
    } rows[] = {
        {"stopped by the callback", tree.Path("old/absent.txt"), 300, 200},
        {"every path found", tree.Path("own/found.txt"), 0, 200},
        // Found in the walk by a search that does not wait: the readers have room ahead
        // of it and are running when the answer comes.
        {"every path found, readers running", tree.Path("old/late.txt"), 0, 0},
    };
    for (const auto& r : rows) {
        DelayedFileSystem delayed(7, 100);
        const ScopedFileSystem installed(delayed);
        Watch watch{&delayed};
        watch.stopAt = r.stopAt;
        watch.pauseMicroseconds = r.pauseMicroseconds;
        DorvaneSearchOptions options;
        options.Readers = kReaders;
        options.Progress = slowly;
        options.ProgressContext = &watch;
        options.Explain = settled;
        options.ExplainContext = &watch;
        CDorvane resolver;
        resolver.SetParentFilename(CVeskString(tree.Path("base/index.lst").c_str()));
        CVeskString path(r.path.c_str());
        DorvaneResolveFile(resolver, path, options);
        EXPECT_LE(watch.mostAhead, DorvaneReadAheadWindow + 1) << r.row;
        // A reader may have begun one read as the search ended; none begins after.
        EXPECT_LE(delayed.Listings(), watch.startedAtTheEnd + kReaders) << r.row;
        EXPECT_LT(delayed.Listings(), 800u) << r.row;
    }
}

// Directories removed, added and renamed while readers list the tree: no crash, and every
// path found names a file that stands for it.
TEST(ReadAhead, TreeChangingDuringTheSearch) {
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
        TempTree tree;
        for (int a = 0; a < 8; ++a) {
            for (int b = 0; b < 6; ++b) {
                tree.File("base/d" + std::to_string(a) + "/e" + std::to_string(b) + "/x.txt");
            }
        }
        tree.Files({"base/index.lst", "base/d6/e5/moving.dat.2"});
        DelayedFileSystem delayed(seed, 300);
        std::atomic<int> changes{0};
        delayed.OnListing([&](std::string_view) {
            const int change = changes.fetch_add(1);
            std::error_code error;
            const fs::path a = tree.Root() / "base" / ("d" + std::to_string(change % 8));
            if (change % 3 == 0) {
                fs::remove_all(a / ("e" + std::to_string(change % 6)), error);
            } else if (change % 3 == 1) {
                fs::rename(tree.Root() / "base/d6/e5", a / "moved", error);
            } else {
                fs::create_directories(a / "new" / "deeper", error);
            }
        });
        const ScopedFileSystem installed(delayed);
        DorvaneSearchOptions options;
        options.Readers = 8;
        CDorvane resolver;
        resolver.SetParentFilename(CVeskString(tree.Path("base/index.lst").c_str()));
        CVeskString batch[] = {CVeskString(tree.Path("old/moving.dat").c_str()),
                               CVeskString(tree.Path("old/x.txt").c_str())};
        DorvaneOutcome outcomes[2];
        ASSERT_TRUE(DorvaneResolveFiles(resolver, batch, 2, outcomes, options));
        const char* const names[] = {"moving.dat.2", "x.txt"};
        for (int i = 0; i < 2; ++i) {
            if (outcomes[i] == DorvaneOutcome::Found) {
                EXPECT_EQ(fs::path(std::string(batch[i])).filename().string(), names[i])
                    << "seed " << seed;
            } else {
                EXPECT_EQ(outcomes[i], DorvaneOutcome::NotFound) << "seed " << seed;
            }
        }
    }
}

}  // namespace

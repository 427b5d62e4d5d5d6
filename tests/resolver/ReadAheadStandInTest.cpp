// How much the readers read, and when, counted on the stand-in file system: none of this
// changes an answer, so only the listings show it. A single path answered beside itself
// starts no reader; readers read in the walk's order, the earliest planned first; they go
// on reading as the search takes listings; the search lists later directories itself
// while a reader lists the one it needs; and automatic readers grow where listings wait
// and stay few where they do not.

#include <Dorvane/Dorvane.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "ScopedFileSystem.h"
#include "SearchTranscript.h"
#include "StandInFileSystem.h"
#include "platform/Platform.h"

namespace {

using dorvane::test::ScopedFileSystem;
using dorvane::test::SearchTranscript;
using dorvane::test::StandInFileSystem;

// The stand-in's tree on the machine's clocks: automatic readers decide from how long a
// listing takes, which the stand-in's own clock does not tell. busy: a listing's whole time
// counts as its thread's processor time, as for a listing that keeps the processor busy;
// measured, a thread that spins while the machine is loaded is taken off the processor
// part of the time and looks like one that waits.
class OnRealClocks final : public dorvane::platform::FileSystem {
public:
    OnRealClocks(StandInFileSystem& fs, bool busy) : m_Fs(fs), m_Busy(busy) {}
    std::int64_t ThreadCpuNanoseconds() override {
        return m_Busy ? MonotonicNanoseconds() : FileSystem::ThreadCpuNanoseconds();
    }
    bool ListDirectory(std::string_view directory, std::string_view namePattern,
                       dorvane::platform::DirectoryListing& listing,
                       const dorvane::platform::EntryFilter* filter) override {
        return m_Fs.ListDirectory(directory, namePattern, listing, filter);
    }
    bool CanOpenForReading(std::string_view path) override { return m_Fs.CanOpenForReading(path); }
    bool CurrentDirectory(std::string& directory) override {
        return m_Fs.CurrentDirectory(directory);
    }

private:
    StandInFileSystem& m_Fs;
    bool m_Busy;
};

// Counts the listings in flight at once, and the most there were, from the listing hook:
// each listing holds its place for the time the hook gives it.
class InFlight {
public:
    void Enter() {
        const unsigned now = ++m_Now;
        unsigned most = m_Most.load();
        while (now > most && !m_Most.compare_exchange_weak(most, now)) {
        }
    }
    void Leave() { --m_Now; }
    unsigned Most() const { return m_Most.load(); }

private:
    std::atomic<unsigned> m_Now{0};
    std::atomic<unsigned> m_Most{0};
};

// A tree of widths[0] directories below /base/, each with widths[1], and so on; the
// directories in the walk's order (depth-first pre-order), /base/ first.
std::vector<std::string> BuildTree(StandInFileSystem& fs, const std::vector<int>& widths) {
    std::vector<std::string> order{"/base/"};
    fs.AddFile("/base/index.lst");
    const auto add = [&](const auto& self, const std::string& at, std::size_t level) -> void {
        if (level == widths.size()) {
            return;
        }
        for (int i = 0; i < widths[level]; ++i) {
            const std::string directory = at + "d" + std::to_string(i) + "/";
            fs.AddDirectory(directory);
            order.push_back(directory);
            self(self, directory, level + 1);
        }
    };
    add(add, "/base/", 0);
    fs.SetCurrentDirectory("/cwd");
    fs.AddDirectory("/cwd");
    return order;
}

DorvaneOutcome ResolveOne(const std::string& path, const std::string& parent,
                          const DorvaneSearchOptions& options) {
    CDorvane resolver;
    resolver.SetParentFilename(CVeskString(parent.c_str()));
    CVeskString resolved(path.c_str());
    return DorvaneResolveFile(resolver, resolved, options);
}

void Sleep(int microseconds) {
    std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
}

// The search of one path found in its own directory lists that directory and nothing
// else: readers are for more directories than one path's first places.
TEST(ReadAheadListings, OnePathFoundBesideItselfListsOnlyItsDirectory) {
    for (const unsigned readers : {8u, DorvaneAutomaticReaders}) {
        StandInFileSystem fs;
        BuildTree(fs, {6, 4});
        fs.AddFile("/own/found.txt");
        fs.SetListingHook([](std::string_view) { Sleep(2000); });  // time for readers
        const ScopedFileSystem installed(fs);
        DorvaneSearchOptions options;
        options.Readers = readers;
        EXPECT_EQ(ResolveOne("/own/found.txt", "/base/index.lst", options), DorvaneOutcome::Found);
        EXPECT_EQ(fs.Listings(), std::vector<std::string>{"/own/"}) << readers << " readers";
    }
}

// Readers read what the search will need soonest: the earliest planned directory, each
// directory's subdirectories before its later siblings. Read breadth-first, the first
// reads would stay near the top; read from the latest planned, they would start at the
// walk's end.
TEST(ReadAheadListings, ReadersReadInTheWalksOrder) {
    StandInFileSystem fs;
    const std::vector<std::string> walk = BuildTree(fs, {12, 8, 4});
    std::map<std::string, std::size_t> rank;
    for (std::size_t i = 0; i < walk.size(); ++i) {
        rank[walk[i]] = i;
    }
    fs.SetListingHook([](std::string_view) { Sleep(100); });
    const ScopedFileSystem installed(fs);
    DorvaneSearchOptions options;
    options.Readers = 4;
    options.Progress = [](void*, const DorvaneProgress&) {
        Sleep(500);  // the readers are ahead, and choose what to read
        return false;
    };
    EXPECT_EQ(ResolveOne("/old/absent.txt", "/base/index.lst", options), DorvaneOutcome::NotFound);
    std::vector<std::string> listed = fs.Listings();
    for (std::string& directory : listed) {
        std::replace(directory.begin(), directory.end(), '\\', '/');  // as the walk spells it
    }
    listed.erase(std::remove_if(listed.begin(), listed.end(),
                                [&](const std::string& d) { return rank.count(d) == 0; }),
                 listed.end());
    ASSERT_EQ(listed.size(), walk.size());
    std::size_t deepest = 0;  // of the first 100 reads, those at the walk's last level
    std::size_t early = 0;    // those among the first 150 directories of the walk
    for (std::size_t i = 0; i < 100; ++i) {
        deepest += std::count(listed[i].begin(), listed[i].end(), '/') == 5 ? 1 : 0;
        early += rank[listed[i]] < 150 ? 1 : 0;
    }
    EXPECT_GE(deepest, 40u) << "of the first 100 reads at the deepest level";
    EXPECT_GE(early, 80u) << "of the first 100 reads among the walk's first 150";
}

// Readers keep reading ahead as the search takes listings, window after window, so that
// in a tree several windows large they make nearly every listing.
TEST(ReadAheadListings, ReadersGoOnAsTheSearchTakesListings) {
#if defined(_WIN32)
    GTEST_SKIP() << "paced in microseconds, below the timer tick Windows sleeps by";
#endif
    StandInFileSystem fs;
    const std::vector<std::string> walk = BuildTree(fs, {10, 8, 8});  // 731 directories
    const std::thread::id search = std::this_thread::get_id();
    std::atomic<unsigned> bySearch{0};
    fs.SetListingHook([&](std::string_view) {
        bySearch += std::this_thread::get_id() == search ? 1 : 0;
        Sleep(20);
    });
    const ScopedFileSystem installed(fs);
    DorvaneSearchOptions options;
    options.Readers = 4;
    options.Progress = [](void*, const DorvaneProgress&) {
        Sleep(200);
        return false;
    };
    EXPECT_EQ(ResolveOne("/old/absent.txt", "/base/index.lst", options), DorvaneOutcome::NotFound);
    const std::size_t listings = fs.Listings().size();
    ASSERT_GT(listings, walk.size());
    EXPECT_LE(bySearch.load(), listings / 10) << "of " << listings << " listings";
}

// While a reader lists the directory the search needs next, the search lists later ones
// itself: one more read in flight, instead of idling.
TEST(ReadAheadListings, TheSearchListsAheadWhileAReaderListsWhatItNeeds) {
    StandInFileSystem fs;
    BuildTree(fs, {5, 8});  // 46 directories
    const std::thread::id search = std::this_thread::get_id();
    std::atomic<unsigned> bySearch{0};
    fs.SetListingHook([&](std::string_view) {
        if (std::this_thread::get_id() == search) {
            ++bySearch;
        } else {
            Sleep(20000);  // a reader waits on a slow storage; the search does not
        }
    });
    const ScopedFileSystem installed(fs);
    DorvaneSearchOptions options;
    options.Readers = 2;
    options.Progress = [](void*, const DorvaneProgress&) {
        Sleep(1000);  // time for the readers to start and take directories
        return false;
    };
    EXPECT_EQ(ResolveOne("/old/absent.txt", "/base/index.lst", options), DorvaneOutcome::NotFound);
    const std::size_t listings = fs.Listings().size();
    EXPECT_GE(bySearch.load() * 2, listings) << "of " << listings << " listings";
}

// Automatic readers: many reads in flight where each listing waits on the storage, never
// more than the ceiling and the search; a reader for each processor and one more at most
// where listing keeps them busy. The host sees what it sees without readers either way.
//
// Reads in flight are bounded by the rate at which the search takes listings times the time
// one takes: the round trip is long enough that a search slowed fifty times (valgrind, a
// loaded machine) still takes listings fast enough for sixteen. The search without readers
// lists without it: the answers do not depend on it.
TEST(ReadAheadListings, AutomaticReadersGrowWhereListingsWaitAndStaySmallWhereNot) {
#if defined(_WIN32)
    GTEST_SKIP() << "Windows counts a thread's processor time in timer ticks, too coarse to "
                    "tell a 200 microsecond listing busy";
#endif
    const unsigned processors = dorvane::platform::ProcessorCount();
    const struct {
        const char* row;
        int waitMicroseconds;  // asleep: the storage's round trip
        int busyMicroseconds;  // on the processor
        unsigned leastInFlight;
        unsigned mostInFlight;
    } rows[] = {
        {"listings that wait 40 ms", 40000, 0, 16, DorvaneReadAheadWindow + 1},
        // The search and the processors' readers, and one more that finishes its listing as
        // the depth comes down.
        {"listings that keep the processor busy", 0, 200, 1, std::max(3u, processors + 1) + 2},
    };
    for (const auto& r : rows) {
        StandInFileSystem fs;
        BuildTree(fs, {12, 8, 4});
        fs.AddFiles({"/base/d9/d7/d3/late.txt.4", "/own/mine.txt"});
        InFlight inFlight;
        bool slow = true;  // set before the search starts a reader, read by them
        fs.SetListingHook([&](std::string_view) {
            if (!slow) {
                return;
            }
            inFlight.Enter();
            Sleep(r.waitMicroseconds);
            const auto until =
                std::chrono::steady_clock::now() + std::chrono::microseconds(r.busyMicroseconds);
            while (std::chrono::steady_clock::now() < until) {
            }
            inFlight.Leave();
        });
        OnRealClocks clocks(fs, r.busyMicroseconds > 0);
        const ScopedFileSystem installed(clocks);
        const std::vector<std::string> paths = {"/old/late.txt", "/old/absent.txt", "/own/mine.txt",
                                                "mine.txt"};
        DorvaneSearchOptions options;
        options.Readers = DorvaneAutomaticReaders;
        const std::vector<std::string> automatic =
            SearchTranscript(paths, "/base/index.lst", options);
        const unsigned most = inFlight.Most();
        options.Readers = 0;
        slow = false;
        EXPECT_EQ(automatic, SearchTranscript(paths, "/base/index.lst", options)) << r.row;
        EXPECT_GE(most, r.leastInFlight) << r.row;
        EXPECT_LE(most, r.mostInFlight) << r.row;
    }
}

}  // namespace

// The automatic depth of the readers, played a storage in simulated time: listings that
// wait on a round trip, a storage that serves only so many at once, listings that keep the
// processor busy, and a search slower than its listings. No thread and no clock: what the
// depth decides is exactly repeatable.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <queue>
#include <string>
#include <utility>
#include <vector>

#include "search/ReaderDepth.h"

namespace {

using dorvane::search::ReaderDepth;

constexpr std::int64_t kMicrosecond = 1000;
constexpr std::int64_t kMillisecond = 1000 * kMicrosecond;

// A storage and a search: every listing waits latency on the storage, which serves at most
// capacity at once (more queue behind them), and keeps a processor busy for cpu, of which
// the machine has processors; the search spends consume on each listing it takes.
struct Storage {
    std::int64_t latency;
    unsigned capacity;
    std::int64_t cpu;
    unsigned processors;
    std::int64_t consume;
};

struct Outcome {
    std::int64_t elapsed = 0;  // until the search took the last listing
    unsigned mostDepth = 0;
    unsigned lastDepth = 0;
};

// Plays listings listings of storage to the search: with fixedDepth readers, or, when it
// is 0, as many as the automatic depth allows. The readers and the search list the next
// listing as soon as they may (the search only while it waits), within the window.
Outcome Play(const Storage& storage, unsigned listings, unsigned fixedDepth,
             unsigned ceiling = 256) {
    ReaderDepth depth(ceiling, storage.processors);
    struct Read {
        std::int64_t end;
        std::int64_t wall;
        bool timed;
        bool operator>(const Read& other) const { return end > other.end; }
    };
    std::priority_queue<Read, std::vector<Read>, std::greater<Read>> inFlight;
    Outcome outcome;
    std::int64_t now = 0;
    unsigned started = 0;
    unsigned ready = 0;  // read, not yet taken
    unsigned taken = 0;
    bool busy = false;
    std::int64_t busyUntil = 0;
    bool waiting = false;
    while (taken < listings) {
        const unsigned readers = fixedDepth != 0 ? fixedDepth : depth.Depth();
        outcome.mostDepth = std::max(outcome.mostDepth, readers);
        const unsigned mayRead = readers + (waiting ? 1 : 0);
        while (inFlight.size() < mayRead && started < listings && ready + inFlight.size() < 256) {
            const double n = static_cast<double>(inFlight.size() + 1);
            const double onStorage =
                static_cast<double>(storage.latency) * std::max(1.0, n / storage.capacity);
            const double onProcessor =
                static_cast<double>(storage.cpu) * std::max(1.0, n / storage.processors);
            const auto wall = static_cast<std::int64_t>(std::max(onStorage, onProcessor));
            inFlight.push(Read{now + wall, wall, depth.SampleNext()});
            ++started;
        }
        if (!busy && ready > 0) {
            --ready;
            ++taken;
            if (waiting) {
                depth.EndWait(now);
                waiting = false;
            }
            busy = true;
            busyUntil = now + storage.consume;
            continue;
        }
        if (!busy && !waiting) {
            if (fixedDepth == 0 && depth.Depth() > 0) {
                depth.BeginWait(now);  // without readers the depth sees no wait
            }
            waiting = true;
            continue;
        }
        // The next event: a listing arrives, or the search is done with one.
        if (busy && (inFlight.empty() || busyUntil <= inFlight.top().end)) {
            now = busyUntil;
            busy = false;
            continue;
        }
        const Read read = inFlight.top();
        inFlight.pop();
        now = read.end;
        if (read.timed) {
            depth.Listed(now, read.wall, storage.cpu);
        } else {
            depth.Listed();
        }
        ++ready;
    }
    outcome.elapsed = now;
    outcome.lastDepth = depth.Depth();
    return outcome;
}

// The fastest of the fixed depths a user could have chosen.
std::int64_t BestFixed(const Storage& storage, unsigned listings) {
    std::int64_t best = Play(storage, listings, 1).elapsed;
    for (const unsigned fixed : {2u, 4u, 8u, 16u, 32u, 64u, 128u, 256u}) {
        best = std::min(best, Play(storage, listings, fixed).elapsed);
    }
    return best;
}

// Within 1.25 times the best fixed depth, as the tool's bench asks of real shares; where the
// storage serves any number at once every doubling up to 256 pays, and each is judged by
// two rounds, within 1.4 times over these 3,000 listings (real shares are past their best
// sooner: on the 1 ms and 10 ms bench mounts 256 readers were not faster than 128).
TEST(ReaderDepth, GrowsWhereListingsWaitAndComesCloseToTheBestFixedDepth) {
    const struct {
        const char* row;
        Storage storage;
        unsigned leastDepth;  // it grows at least this far
        unsigned mostDepth;   // and ends no further
        double within;        // of the best fixed depth's time
    } rows[] = {
        {"0.1 ms a listing",
         {100 * kMicrosecond, 100000, 20 * kMicrosecond, 2, 10 * kMicrosecond},
         4,
         64,
         1.25},
        {"4 ms a listing",
         {4 * kMillisecond, 100000, 20 * kMicrosecond, 2, 10 * kMicrosecond},
         128,
         256,
         1.4},
        {"40 ms a listing",
         {40 * kMillisecond, 100000, 20 * kMicrosecond, 2, 10 * kMicrosecond},
         256,
         256,
         1.4},
        {"4 ms, 128 at once",
         {4 * kMillisecond, 128, 20 * kMicrosecond, 2, 10 * kMicrosecond},
         64,
         256,
         1.25},
        {"4 ms, 16 at once",
         {4 * kMillisecond, 16, 20 * kMicrosecond, 2, 10 * kMicrosecond},
         16,
         64,
         1.25},
        {"4 ms, many processors",
         {4 * kMillisecond, 100000, 20 * kMicrosecond, 64, 10 * kMicrosecond},
         128,
         256,
         1.4},
    };
    for (const auto& r : rows) {
        const unsigned listings = 3000;
        const Outcome automatic = Play(r.storage, listings, 0);
        const std::int64_t best = BestFixed(r.storage, listings);
        EXPECT_GE(automatic.mostDepth, r.leastDepth) << r.row;
        EXPECT_LE(automatic.lastDepth, r.mostDepth) << r.row;
        EXPECT_LE(static_cast<double>(automatic.elapsed), r.within * static_cast<double>(best))
            << r.row << ": " << automatic.elapsed << " ns against " << best;
    }
}

TEST(ReaderDepth, StaysSmallWhereListingsDoNotWait) {
    const struct {
        const char* row;
        Storage storage;
        unsigned mostDepth;
    } rows[] = {
        // Listing keeps the processor busy: a reader for each processor and one more at
        // most, where the machine has more than one.
        {"the cache, two processors", {0, 1, 15 * kMicrosecond, 2, 5 * kMicrosecond}, 3},
        {"the cache, one processor", {0, 1, 15 * kMicrosecond, 1, 5 * kMicrosecond}, 0},
        {"a local disk, eight processors",
         {2 * kMicrosecond, 1, 30 * kMicrosecond, 8, 10 * kMicrosecond},
         9},
        // The search is slower than the listings: the readers it starts with keep up.
        {"a slow search", {200 * kMicrosecond, 100000, 5 * kMicrosecond, 2, 2 * kMillisecond}, 3},
    };
    for (const auto& r : rows) {
        const Outcome automatic = Play(r.storage, 3000, 0);
        EXPECT_LE(automatic.mostDepth, r.mostDepth) << r.row;
    }
}

// A search lists the request's own directories first, without waiting for its readers: on a
// share they wait on round trips, yet the readers it started with keep up and are halved.
// Once the walk keeps it waiting, the depth still jumps to the first share depth rather
// than doubling from one reader.
TEST(ReaderDepth, JumpsToTheShareDepthAfterHalvingTheReadersItStartedWith) {
    ReaderDepth depth(256, 2);
    std::int64_t now = 0;
    for (int i = 0; i < 30; ++i) {  // its own directories, 1 ms each; it does not wait
        now += kMillisecond;
        if (depth.SampleNext()) {
            depth.Listed(now, kMillisecond, 10 * kMicrosecond);
        } else {
            depth.Listed();
        }
    }
    ASSERT_LT(depth.Depth(), ReaderDepth::ProcessorDepth(2)) << "the readers keep up: halved";
    for (int i = 0; i < 40; ++i) {  // the walk: 10 ms round trips it waits for
        const std::int64_t spacing = 10 * kMillisecond / std::max(1u, depth.Depth());
        depth.BeginWait(now);
        depth.EndWait(now + spacing * 9 / 10);
        now += spacing;
        if (depth.SampleNext()) {
            depth.Listed(now, 10 * kMillisecond, 10 * kMicrosecond);
        } else {
            depth.Listed();
        }
    }
    EXPECT_GE(depth.Depth(), ReaderDepth::kFirstDepth);
}

// The ceiling holds however well more readers pay, and a depth grown on a share shrinks
// once the listings come from the cache.
TEST(ReaderDepth, NeverBeyondTheCeilingAndShrinksWhenListingsStopWaiting) {
    for (const unsigned ceiling : {1u, 8u, 100u, 256u}) {
        const Outcome outcome = Play(
            {40 * kMillisecond, 100000, 1 * kMicrosecond, 2, 1 * kMicrosecond}, 5000, 0, ceiling);
        EXPECT_EQ(outcome.mostDepth, ceiling) << "ceiling " << ceiling;
    }
    ReaderDepth depth(256, 2);
    std::int64_t now = 0;
    depth.BeginWait(now);
    for (int i = 0; i < 20000 && depth.Depth() < 256; ++i) {
        for (unsigned j = 0; j <= depth.Depth(); ++j) {
            depth.SampleNext();
            depth.Listed(now, 10 * kMillisecond, 10 * kMicrosecond);
        }
        now += 10 * kMillisecond;
    }
    ASSERT_EQ(depth.Depth(), 256u) << "grows on a share";
    const unsigned forProcessors = ReaderDepth::ProcessorDepth(2);
    for (int i = 0; i < 20000 && depth.Depth() > forProcessors; ++i) {
        now += 20 * kMicrosecond;
        if (depth.SampleNext()) {
            depth.Listed(now, 20 * kMicrosecond, 20 * kMicrosecond);
        } else {
            depth.Listed();
        }
    }
    EXPECT_LE(depth.Depth(), forProcessors) << "shrinks on the cache, to the processors' readers";
}

// Listings that keep the processor busy: the search starts with a reader for each
// processor and one more, and keeps them, however much they gain, whether the search waits
// for them or not, and after a first round of the request's own directories (a batch's,
// many of them absent, list four times as fast as the walk). A trial of none would cost a
// local search its round alone, and judged against that first round it undid readers
// that paid.
TEST(ReaderDepth, ListingsThatKeepTheProcessorBusyHaveTheProcessorsReadersThroughout) {
    const struct {
        const char* row;
        double gain;          // listings per second with the readers, against without
        double waitShare;     // of the search's time, waiting for the readers
        bool fastFirstRound;  // the first 2 ms list four times as fast as the walk
    } rows[] = {
        {"they gain a fifth", 1.2, 0.5, false},
        {"they gain a twentieth after fast own directories", 1.05, 0.5, true},
        {"they keep up: the search barely waits", 1.2, 0.1, false},
        {"they gain nothing", 0.97, 0.5, false},
    };
    for (const unsigned processors : {2u, 8u}) {
        const unsigned forProcessors = ReaderDepth::ProcessorDepth(processors);
        ASSERT_EQ(forProcessors, processors + 1);
        for (const auto& r : rows) {
            ReaderDepth depth(256, processors);
            constexpr std::int64_t kListing = 10 * kMicrosecond;  // all of it on the processor
            const auto spacing = static_cast<std::int64_t>(static_cast<double>(kListing) / r.gain);
            std::int64_t now = 0;
            while (now < 400 * kMillisecond) {
                ASSERT_EQ(depth.Depth(), forProcessors)
                    << r.row << ", " << processors << " processors, at " << now << " ns";
                const std::int64_t next =
                    r.fastFirstRound && now < 2 * kMillisecond ? spacing / 4 : spacing;
                depth.BeginWait(now);
                depth.EndWait(now +
                              static_cast<std::int64_t>(static_cast<double>(next) * r.waitShare));
                now += next;
                if (!depth.SampleNext()) {
                    depth.Listed();
                } else {
                    const std::int64_t wall = next < kListing ? next : kListing;
                    depth.Listed(now, wall, depth.TimeProcessor() ? wall : -1);
                }
            }
        }
    }
}

}  // namespace

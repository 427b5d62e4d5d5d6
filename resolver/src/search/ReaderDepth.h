#ifndef DORVANE_SEARCH_READERDEPTH_H
#define DORVANE_SEARCH_READERDEPTH_H

// How many readers list at once when the host leaves their number to the search. It is
// fed what the search sees and holds no thread or clock of its own, so that a test can
// play any storage to it.
//
// How it decides. Every listing reports its time on the clock and, for a sample, the
// processor time its thread spent in it; the search reports when it waits for a listing
// (listing one itself counts). Time is cut into rounds of at least kRoundNanoseconds and
// as many listings as may be in flight (the readers and the search). At a round's end:
//   - The search waited for less than a quarter of the round: the listings keep up, and
//     the depth holds.
//   - Otherwise the depth grows, while the last growth paid: listings arrived at least
//     kPays times as fast as before it. Listings that wait on the storage (a quarter of
//     them or more took more than twice their processor time: a thread put aside for a
//     moment is rare, a round trip is every listing of a share) may grow it to the
//     ceiling: from none to kFirstWaitingDepth, then eight times as many while it pays
//     well (kPaysWell), else twice; listings that keep the processor busy, to one reader
//     less than the machine has processors.
//   - A growth that did not pay in two rounds (the first may still show threads starting)
//     is undone, and the next, by two only, is tried kHoldRounds rounds later, then twice
//     as many after each failure: a walk's frontier widens and a share's load changes.
//   - The first round, which holds the search's start, grows nothing unless its listings
//     waited on the storage.
//   - A depth above what the listings' kind allows (the cache made them fast) is cut to it.
// By Little's law the reads worth having in flight are the rate at which the search takes
// listings times the time one takes to arrive; growing while it pays finds that number
// without knowing either, and stops where the storage, or the processor, gives no more.

#include <cstdint>

namespace dorvane::search {

class ReaderDepth {
public:
    static constexpr std::int64_t kRoundNanoseconds = 2000000;
    static constexpr double kPays = 1.2;
    static constexpr double kPaysWell = 1.6;
    static constexpr unsigned kHoldRounds = 8;
    static constexpr unsigned kFirstWaitingDepth = 4;
    static constexpr unsigned kFastGrowth = 8;

    // ceiling: the most readers ever; processors: how many threads the machine runs at once.
    ReaderDepth(unsigned ceiling, unsigned processors);

    // How many readers may list at once now; 0: the search lists alone.
    unsigned Depth() const { return m_Depth; }

    // Whether the listing about to start should measure its processor time too: the first
    // listings do, then one in kSampleEvery.
    bool SampleNext();

    // A listing ended at now after wall nanoseconds on the clock, of which cpu on the
    // processor (-1: not measured).
    void Listed(std::int64_t now, std::int64_t wall, std::int64_t cpu);

    // The search begins, and ends, waiting for a listing.
    void BeginWait(std::int64_t now);
    void EndWait(std::int64_t now);

private:
    static constexpr unsigned kSampleFirst = 8;
    static constexpr unsigned kSampleEvery = 8;
    static constexpr unsigned kJudgingRounds = 2;

    void StartRound(std::int64_t now);
    void EndRound(std::int64_t now);
    unsigned Cap() const;
    void Grow(double gain);

    unsigned m_Ceiling;
    unsigned m_ProcessorCap;
    unsigned m_Depth = 0;
    unsigned m_Samples = 0;
    bool m_Waits = false;  // the last sampled listings waited on the storage

    bool m_Started = false;
    std::int64_t m_RoundStart = 0;
    unsigned m_Listings = 0;
    unsigned m_Sampled = 0;
    unsigned m_Blocked = 0;
    std::int64_t m_Waited = 0;
    bool m_Waiting = false;
    std::int64_t m_WaitStart = 0;

    double m_Rate = 0;                  // listings per nanosecond of the round just ended
    double m_LastRate = 0;              // the same of the round before a growth
    unsigned m_LastDepth = 0;           // the depth before the last growth
    unsigned m_Judging = 0;             // rounds left to judge the last growth in
    unsigned m_Hold = 0;                // rounds before the next growth may be tried
    unsigned m_NextHold = kHoldRounds;  // after the next growth that does not pay
    bool m_Careful = false;             // a growth did not pay: grow by two from now on
    bool m_FirstRound = true;
};

}  // namespace dorvane::search

#endif

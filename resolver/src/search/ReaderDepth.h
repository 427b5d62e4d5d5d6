#ifndef DORVANE_SEARCH_READERDEPTH_H
#define DORVANE_SEARCH_READERDEPTH_H

// How many readers list at once when the host leaves their number to the search. It is
// fed what the search sees and holds no thread or clock of its own, so that a test can
// play any storage to it.
//
// How it decides. The search starts with a reader for each processor and one more, where
// the machine has more than one (the walk leaves readers idle now and then until it finds
// their next directory; the one more fills those gaps), none where it has one. A sample of
// the listings is timed, on the clock and on the processor (every listing while readers
// list a share: a round trip dwarfs the cost); the search reports when it waits for a
// listing while there are readers, and without it waits as long as its own listings take.
// Time is cut into rounds of at least kRoundNanoseconds and, but for the first, more
// listings than the depth. At a round's end:
//   - Listings that do not wait on the storage (fewer than a quarter of the sampled took
//     more than twice their processor time: a thread put aside for a moment is rare, a
//     round trip is every listing of a share) keep the processor busy. Rounds are then
//     longer (kBusyRoundNanoseconds), and the depth is the processors' readers: never more
//     (threads beyond the processors only cost), and never fewer, nor a trial of none: its
//     round alone would cost a local search a few hundredths of its time, and judging it
//     against a round that listed other directories (a batch's own, many of them absent,
//     list four times as fast as a walk's) undid readers that paid. Down to that where the
//     cache made a share's listings fast.
//   - The search waited for a quarter of the round or more: the depth grows, to
//     kFirstDepth at once (a share's round trip is worth that many in flight), then twice
//     as many at a time. How well the jump paid tells nothing of a further step, nor does
//     the search's waiting once the storage is past its best: on a 1 ms share 64 readers
//     listed faster than 256, and growths by four went there at once, the search waiting
//     nine tenths of the time at 64.
//   - The search waited for less: the readers keep up, and half as many are tried, to
//     spare the processor for the search; that is undone where listings then come kPays
//     times slower.
//   - A change is judged by the round after it: the first shows the new reads on their way,
//     the threads starting (the storage's too) or the old reads landing. A growth is kept
//     where listings came at least kPays times as fast as before it, and undone at once
//     where they came slower (kFalls). A jump to kFirstDepth that is undone is followed at
//     once by a growth to twice the depth before it, and is not tried again; until then a
//     depth below it that the search outgrows jumps there again (the readers it starts
//     with keep up with a search that lists the request's own directories first, and are
//     halved, before the walk finds a share's round trips). After a growth by two that
//     did not pay, the next, by two again, is tried kHoldRounds rounds later, then twice
//     as many after each failure: a walk's frontier widens, a share's load changes.
// By Little's law the reads worth having in flight are the rate at which the search takes
// listings times the time one takes to arrive; growing while it pays and halving while the
// search does not wait finds that number without knowing either, and stops where the
// storage, or the processor the search needs, gives no more.

#include <cstdint>

namespace dorvane::search {

class ReaderDepth {
public:
    static constexpr std::int64_t kRoundNanoseconds = 2000000;
    static constexpr std::int64_t kBusyRoundNanoseconds = 8000000;
    static constexpr double kPays = 1.1;
    static constexpr double kFalls = 0.9;
    static constexpr unsigned kHoldRounds = 16;
    static constexpr unsigned kFirstDepth = 64;

    // ceiling: the most readers ever; processors: how many threads the machine runs at once.
    // The depth starts at ProcessorDepth(processors), and is that while listings keep the
    // processor busy.
    ReaderDepth(unsigned ceiling, unsigned processors);

    // The readers tried where listings keep the processor busy, for a machine that runs
    // processors threads at once: one for each and one more; none with one processor.
    static unsigned ProcessorDepth(unsigned processors) {
        return processors > 1 ? processors + 1 : 0;
    }

    // How many readers may list at once now; 0: the search lists alone.
    unsigned Depth() const { return m_Depth; }

    // Whether the listing about to start should be timed, on the clock and on the
    // processor: every one while there are readers; without, the first, then one in
    // kSampleEvery.
    bool SampleNext();

    // Whether the timed listing about to start should be timed on the processor too (the
    // first are, all while readers wait on the storage, and those after a long one: one in
    // kBusyProcessorEvery of them while listings keep the processor busy); if not, it
    // waited on nothing if it was short (a cached listing), and tells nothing otherwise.
    // The processor's clock of a thread costs a system call where the wall clock does not,
    // one that costs a local search a few hundredths of its time if taken on every sample.
    bool TimeProcessor() const;

    // A listing that was not timed ended.
    void Listed();
    // A timed listing ended at now after wall nanoseconds on the clock, of which cpu on the
    // processor (-1: not timed there, or the platform cannot tell).
    void Listed(std::int64_t now, std::int64_t wall, std::int64_t cpu);

    // The search begins, and ends, waiting for a listing while there are readers (without,
    // it lists everything itself, and waits as long as its timed listings show).
    void BeginWait(std::int64_t now);
    void EndWait(std::int64_t now);

private:
    static constexpr unsigned kSampleFirst = 8;
    static constexpr unsigned kSampleEvery = 16;
    static constexpr unsigned kBusyProcessorEvery = 4;
    static constexpr unsigned kJudgingRounds = 2;

    void StartRound(std::int64_t now);
    void EndRound(std::int64_t now);
    void Grow();
    void Undo();
    void Hold();

    unsigned m_Ceiling;
    unsigned m_ProcessorCap;
    unsigned m_Depth = 0;
    unsigned m_Samples = 0;
    bool m_Waits = false;     // the last sampled listings waited on the storage
    bool m_Busy = false;      // known not to wait: rounds of kBusyRoundNanoseconds
    bool m_LastLong = false;  // the last timed listing was long enough to have waited

    bool m_Started = false;
    std::int64_t m_RoundStart = 0;
    unsigned m_Listings = 0;
    unsigned m_Timed = 0;
    std::int64_t m_TimedWall = 0;  // the time on the clock of the timed listings
    unsigned m_Sampled = 0;        // timed listings whose processor time is known
    unsigned m_Blocked = 0;
    std::int64_t m_Waited = 0;
    bool m_Waiting = false;
    std::int64_t m_WaitStart = 0;

    double m_Rate = 0;                  // listings per nanosecond of the round just ended
    double m_LastRate = 0;              // the same of the round before a growth
    unsigned m_LastDepth = 0;           // the depth before the last growth
    unsigned m_Judging = 0;             // rounds left to judge the last growth or halving in
    bool m_Shrunk = false;              // the last change halved the depth
    unsigned m_Hold = 0;                // rounds before the next growth may be tried
    unsigned m_NextHold = kHoldRounds;  // after the next growth that does not pay
    bool m_Careful = false;             // a jump went too far: no more jumps to kFirstDepth
};

}  // namespace dorvane::search

#endif

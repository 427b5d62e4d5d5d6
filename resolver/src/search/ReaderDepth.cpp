#include "search/ReaderDepth.h"

namespace dorvane::search {

namespace {

// A listing waited on the storage when its time on the clock is more than twice its
// processor time, and by more than this: a thread put aside for a moment is no round trip.
constexpr std::int64_t kLeastWaitNanoseconds = 20000;

}  // namespace

ReaderDepth::ReaderDepth(unsigned ceiling, unsigned processors)
    : m_Ceiling(ceiling), m_ProcessorCap(ProcessorDepth(processors)) {
    if (m_ProcessorCap > m_Ceiling) {
        m_ProcessorCap = m_Ceiling;
    }
    m_Depth = m_ProcessorCap;
}

bool ReaderDepth::SampleNext() {
    ++m_Samples;
    return (m_Waits && m_Depth > 0) || m_Samples <= kSampleFirst || m_Samples % kSampleEvery == 0;
}

bool ReaderDepth::TimeProcessor() const {
    if ((m_Waits && m_Depth > 0) || m_Samples <= kSampleFirst) {
        return true;
    }
    return m_LastLong && (!m_Busy || m_Samples % (kSampleEvery * kBusyProcessorEvery) == 0);
}

void ReaderDepth::Listed() { ++m_Listings; }

void ReaderDepth::Listed(std::int64_t now, std::int64_t wall, std::int64_t cpu) {
    if (!m_Started) {
        StartRound(now - wall);
    }
    ++m_Listings;
    ++m_Timed;
    m_TimedWall += wall;
    if (cpu >= 0) {
        ++m_Sampled;
        if (wall > 2 * cpu && wall - cpu > kLeastWaitNanoseconds) {
            ++m_Blocked;
        }
    } else if (wall <= kLeastWaitNanoseconds) {
        ++m_Sampled;  // too short to have waited, whatever its processor time
    }
    m_LastLong = wall > kLeastWaitNanoseconds;
    // The first round ends as soon as it is long enough: on a share the readers the search
    // starts with would take several round trips to list more than their number.
    const bool first = !m_Waits && !m_Busy;
    if ((m_Listings > m_Depth || first) &&
        now - m_RoundStart >= (m_Busy ? kBusyRoundNanoseconds : kRoundNanoseconds)) {
        EndRound(now);
    }
}

void ReaderDepth::BeginWait(std::int64_t now) {
    if (!m_Started) {
        StartRound(now);
    }
    m_Waiting = true;
    m_WaitStart = now;
}

void ReaderDepth::EndWait(std::int64_t now) {
    if (m_Waiting) {
        m_Waited += now - m_WaitStart;
        m_Waiting = false;
    }
}

void ReaderDepth::StartRound(std::int64_t now) {
    m_Started = true;
    m_RoundStart = now;
    m_Listings = 0;
    m_Timed = 0;
    m_TimedWall = 0;
    m_Sampled = 0;
    m_Blocked = 0;
    m_Waited = 0;
    if (m_Waiting) {
        m_WaitStart = now;
    }
}

void ReaderDepth::EndRound(std::int64_t now) {
    const std::int64_t elapsed = now - m_RoundStart;
    if (m_Waiting) {
        m_Waited += now - m_WaitStart;
    }
    if (m_Sampled > 0) {
        const bool waits = m_Blocked * 4 >= m_Sampled;
        if (waits != m_Waits) {
            m_NextHold = kHoldRounds;
            m_Careful = false;
            m_Judging = 0;  // judged against listings of another kind: start afresh
            m_Shrunk = false;
            m_Hold = 0;
        }
        m_Waits = waits;
        m_Busy = !waits;
    }
    m_Rate = static_cast<double>(m_Listings) / static_cast<double>(elapsed);
    double waited = static_cast<double>(m_Waited);
    if (m_Depth == 0 && m_Timed > 0) {
        // The search lists everything itself: it waits as long as its listings take.
        waited = static_cast<double>(m_TimedWall) / m_Timed * m_Listings;
    }
    const bool starved = waited * 4 >= static_cast<double>(elapsed);
    if (m_Busy) {
        // Listings keep the processor busy: the processors' readers, neither more nor fewer.
        m_Depth = m_ProcessorCap;
        m_Judging = 0;
        m_Shrunk = false;
    } else if (m_Judging > 0 && m_Shrunk) {
        // The first round after halving still has the reads of the depth before in flight:
        // halving is judged by the round after it, and undone where listings then come
        // kPays times slower.
        if (--m_Judging == 0) {
            m_Shrunk = false;
            if (m_Rate * kPays < m_LastRate) {
                m_Depth = m_LastDepth;
                Hold();
            }
        }
    } else if (m_Judging > 0) {
        // The first round after a growth shows the new reads on their way and the threads
        // starting (the storage's too): a growth is judged by the round after it, unless
        // listings came slower than before it already in the first.
        const double gain = m_Rate / m_LastRate;
        if (!starved) {
            m_Judging = 0;
        } else if (gain < kFalls) {
            Undo();
        } else if (--m_Judging > 0) {
        } else if (gain >= kPays) {
            Grow();
        } else {
            Undo();
        }
    } else if (m_Hold > 0) {
        --m_Hold;
    } else if (starved) {
        Grow();
    } else if (m_Depth > 1) {
        // The readers keep up: as many threads fewer as would still keep up spare the
        // processor for the search.
        m_LastRate = m_Rate;
        m_LastDepth = m_Depth;
        m_Depth /= 2;
        m_Judging = kJudgingRounds;
        m_Shrunk = true;
    }
    StartRound(now);
}

void ReaderDepth::Grow() {
    unsigned next = m_Depth * 2;
    if (m_Depth == 0 || (m_Depth < kFirstDepth && !m_Careful)) {
        next = kFirstDepth;
    }
    if (next > m_Ceiling) {
        next = m_Ceiling;
    }
    if (next > m_Depth) {
        m_LastRate = m_Rate;
        m_LastDepth = m_Depth;
        m_Depth = next;
        m_Judging = kJudgingRounds;
    }
}

void ReaderDepth::Undo() {
    const unsigned tried = m_Depth;
    m_Judging = 0;
    m_Depth = m_LastDepth;  // the storage gave no more
    if (m_LastDepth > 0 && tried > 2 * m_LastDepth) {
        // A long step went beyond what the storage serves best: the depth halfway (twice
        // the last) is judged at once against the same rate.
        m_Depth = 2 * m_LastDepth;
        m_Judging = kJudgingRounds;
        m_Careful = true;
        return;
    }
    Hold();
}

void ReaderDepth::Hold() {
    m_Hold = m_NextHold;
    m_NextHold *= 2;  // each failure waits longer before the next try
}

}  // namespace dorvane::search

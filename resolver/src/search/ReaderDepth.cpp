#include "search/ReaderDepth.h"

namespace dorvane::search {

namespace {

// A listing waited on the storage when its time on the clock is more than twice its
// processor time, and by more than this: a thread put aside for a moment is no round trip.
constexpr std::int64_t kLeastWaitNanoseconds = 20000;

}  // namespace

ReaderDepth::ReaderDepth(unsigned ceiling, unsigned processors)
    : m_Ceiling(ceiling), m_ProcessorCap(processors > 1 ? processors - 1 : 0) {
    if (m_ProcessorCap > m_Ceiling) {
        m_ProcessorCap = m_Ceiling;
    }
}

bool ReaderDepth::SampleNext() {
    ++m_Samples;
    return m_Samples <= kSampleFirst || m_Samples % kSampleEvery == 0;
}

void ReaderDepth::Listed(std::int64_t now, std::int64_t wall, std::int64_t cpu) {
    if (!m_Started) {
        StartRound(now - wall);
    }
    ++m_Listings;
    if (cpu >= 0) {
        ++m_Sampled;
        if (wall > 2 * cpu && wall - cpu > kLeastWaitNanoseconds) {
            ++m_Blocked;
        }
    }
    if (m_Listings > m_Depth && now - m_RoundStart >= kRoundNanoseconds) {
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
            m_Hold = 0;
        }
        m_Waits = waits;
    }
    m_Rate = static_cast<double>(m_Listings) / static_cast<double>(elapsed);
    const bool starved = m_Waited * 4 >= elapsed;
    const unsigned cap = Cap();
    if (m_Depth > cap) {
        m_Depth = cap;
        m_Judging = 0;
    } else if (m_Judging > 0) {
        // The first round after a growth may still show the threads starting and the
        // storage taking on more: a growth is undone after two rounds that did not pay.
        const double gain = m_Rate / m_LastRate;
        if (!starved) {
            m_Judging = 0;
        } else if (gain >= kPays) {
            m_Judging = 0;
            Grow(gain);
        } else if (--m_Judging == 0) {
            m_Depth = m_LastDepth;  // the storage gave no more
            m_Hold = m_NextHold;
            m_NextHold *= 2;   // each failure waits longer before the next try
            m_Careful = true;  // and the next try is one of twice as many
        }
    } else if (m_Hold > 0) {
        --m_Hold;
    } else if (m_FirstRound && !m_Waits) {
        // The search's start and its first places: no rate to judge a growth by, where the
        // listings are quick enough for that to matter.
    } else if (starved) {
        Grow(kPays);
    }
    m_FirstRound = false;
    StartRound(now);
}

unsigned ReaderDepth::Cap() const { return m_Waits ? m_Ceiling : m_ProcessorCap; }

void ReaderDepth::Grow(double gain) {
    unsigned next = 0;
    if (m_Depth == 0) {
        next = m_Waits ? kFirstWaitingDepth : 1;
    } else {
        next = m_Depth * (m_Waits && gain >= kPaysWell && !m_Careful ? kFastGrowth : 2);
    }
    if (next > Cap()) {
        next = Cap();
    }
    if (next > m_Depth) {
        m_LastRate = m_Rate;
        m_LastDepth = m_Depth;
        m_Depth = next;
        m_Judging = kJudgingRounds;
    }
}

}  // namespace dorvane::search

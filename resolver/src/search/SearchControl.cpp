/*
 * Fixes a clock deadline at construction and answers whether a search goes on. Each listing, and
 * every kPathsBetweenAsks paths, reaches Ask, which resets the path count, asks the callback and
 * then the clock, and latches the stop.
 */
#include "search/SearchControl.h"

#include <limits>

#include "platform/Platform.h"

namespace dorvane::search {

SearchControl::SearchControl(const Limits& limits, std::size_t total)
    : m_Limits(limits), m_Total(total) {
    if (m_Limits.timeLimitMilliseconds != 0) {
        // A limit beyond what the clock can count is a deadline never reached.
        const std::int64_t start = platform::ActiveFileSystem().MonotonicNanoseconds();
        const std::int64_t most = std::numeric_limits<std::int64_t>::max();
        const std::uint64_t room = static_cast<std::uint64_t>(most - (start > 0 ? start : 0));
        constexpr std::uint64_t kPerMillisecond = 1000000u;
        const std::uint64_t milliseconds = m_Limits.timeLimitMilliseconds;
        // The limit is compared with room in milliseconds so that the product cannot overflow:
        // from a start of 0, any limit of 9223372036854 ms or more becomes the maximum.
        m_Deadline = milliseconds >= room / kPerMillisecond
                         ? most
                         : start + static_cast<std::int64_t>(milliseconds * kPerMillisecond);
    }
}

bool SearchControl::AfterListing() {
    if (m_Stopped) {
        return false;
    }
    ++m_Directories;
    return Ask();
}

bool SearchControl::Ask() {
    m_PathsSinceAsked = 0;
    // When the callback says stop, the clock is not read.
    if (m_Limits.progress != nullptr &&
        m_Limits.progress(m_Limits.progressContext, Progress{m_Directories, m_Settled, m_Total})) {
        m_Stopped = true;
    } else if (m_Limits.timeLimitMilliseconds != 0 &&
               platform::ActiveFileSystem().MonotonicNanoseconds() >= m_Deadline) {
        m_Stopped = true;
    }
    return !m_Stopped;
}

}  // namespace dorvane::search

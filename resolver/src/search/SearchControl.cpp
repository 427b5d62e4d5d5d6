#include "search/SearchControl.h"

#include <limits>

#include "platform/Platform.h"

namespace dorvane::search {

SearchControl::SearchControl(const Limits& limits, std::size_t total)
    : m_Limits(limits), m_Total(total) {
    if (m_Limits.timeLimitNanoseconds != 0) {
        const std::int64_t start = platform::ActiveFileSystem().MonotonicNanoseconds();
        const auto most = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        const std::uint64_t room = most - static_cast<std::uint64_t>(start < 0 ? 0 : start);
        m_Deadline = m_Limits.timeLimitNanoseconds >= room
                         ? std::numeric_limits<std::int64_t>::max()
                         : start + static_cast<std::int64_t>(m_Limits.timeLimitNanoseconds);
    }
}

bool SearchControl::AfterListing() {
    if (m_Stopped) {
        return false;
    }
    ++m_Directories;
    if (m_Limits.progress != nullptr &&
        m_Limits.progress(m_Limits.progressContext, Progress{m_Directories, m_Settled, m_Total})) {
        m_Stopped = true;
    } else if (m_Limits.timeLimitNanoseconds != 0 &&
               platform::ActiveFileSystem().MonotonicNanoseconds() >= m_Deadline) {
        m_Stopped = true;
    }
    return !m_Stopped;
}

}  // namespace dorvane::search

#ifndef DORVANE_SEARCH_SEARCHCONTROL_H
#define DORVANE_SEARCH_SEARCHCONTROL_H

// What bounds and watches one search: a time limit for the whole call and a progress
// callback that may stop it. The search asks after every directory it lists whether to go
// on; that costs a clock read when a limit is set, and nothing else.

#include <cstddef>
#include <cstdint>

namespace dorvane::search {

struct Progress {
    unsigned long directories;  // directories listed so far in this call
    std::size_t settled;        // paths whose answer is certain
    std::size_t total;          // paths in the call
};

// Called after every directory listed; returns true to stop the search at once.
using ProgressFunction = bool (*)(void* context, const Progress& progress);

struct Limits {
    unsigned long timeLimitMilliseconds = 0;  // for the whole search; 0: none
    ProgressFunction progress = nullptr;
    void* progressContext = nullptr;
};

class SearchControl {
public:
    // A search of total paths that starts now; without limits it never stops early.
    SearchControl(const Limits& limits, std::size_t total);

    // Reports a directory listed (a listing that failed counts too) and tells whether to
    // go on. Once it has said no, it says no for good.
    bool AfterListing();

    // Reports paths whose answer became certain.
    void Settled(std::size_t count) { m_Settled += count; }
    // Reports settled paths that are searched again (under other names): open once more.
    void Reopened(std::size_t count) { m_Settled -= count < m_Settled ? count : m_Settled; }

    bool Stopped() const { return m_Stopped; }

private:
    Limits m_Limits;
    std::int64_t m_Deadline = 0;
    unsigned long m_Directories = 0;
    std::size_t m_Settled = 0;
    std::size_t m_Total;
    bool m_Stopped = false;
};

}  // namespace dorvane::search

#endif

#ifndef DORVANE_SEARCH_SEARCHCONTROL_H
#define DORVANE_SEARCH_SEARCHCONTROL_H

// What bounds and watches one search: a time limit for the whole call and a progress
// callback that may stop it. The search asks after every directory it lists whether to go
// on, and between paths once every kPathsBetweenAsks paths it goes through without
// listing, so that a call of millions of paths in a few directories stops as promptly as
// one spread over many. Asking costs a clock read when a limit is set, and nothing else.

#include <cstddef>
#include <cstdint>

namespace dorvane::search {

struct Progress {
    unsigned long directories;  // directories listed so far in this call
    std::size_t settled;        // paths whose answer is certain
    std::size_t total;          // paths in the call
};

// Called after every directory listed, and between paths once every kPathsBetweenAsks
// paths gone through without a listing (the directories as the call before told them);
// returns true to stop the search at once.
using ProgressFunction = bool (*)(void* context, const Progress& progress);

struct Limits {
    unsigned long timeLimitMilliseconds = 0;  // for the whole search; 0: none
    ProgressFunction progress = nullptr;
    void* progressContext = nullptr;
};

class SearchControl {
public:
    // Paths the search goes through, without listing a directory, between two asks.
    static constexpr std::size_t kPathsBetweenAsks = 4096;

    // A search of total paths that starts now; without limits it never stops early.
    SearchControl(const Limits& limits, std::size_t total);

    // Reports a directory listed (a listing that failed counts too) and tells whether to
    // go on. Once it has said no, it says no for good.
    bool AfterListing();

    // Reports one path gone through (split, grouped, looked up or settled) and tells
    // whether to go on: once every kPathsBetweenAsks of them since the last ask, the
    // progress callback and the time limit are asked as after a listing, the directories
    // as before. Each loop over paths calls it once a path, whatever the readers hold, so
    // that the asks fall alike for any number of readers.
    bool AfterPath() {
        if (m_Stopped) {
            return false;
        }
        if (++m_PathsSinceAsked < kPathsBetweenAsks) {
            return true;
        }
        return Ask();
    }

    // Reports paths whose answer became certain.
    void Settled(std::size_t count) { m_Settled += count; }
    // Reports settled paths that are searched again (under other names): open once more.
    void Reopened(std::size_t count) { m_Settled -= count < m_Settled ? count : m_Settled; }

    bool Stopped() const { return m_Stopped; }

private:
    // Asks the progress callback, then the clock, whether to go on.
    bool Ask();

    Limits m_Limits;
    std::int64_t m_Deadline = 0;
    unsigned long m_Directories = 0;
    std::size_t m_Settled = 0;
    std::size_t m_Total;
    std::size_t m_PathsSinceAsked = 0;
    bool m_Stopped = false;
};

}  // namespace dorvane::search

#endif

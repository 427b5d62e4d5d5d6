#ifndef DORVANE_TOOLS_SEARCHWATCH_H
#define DORVANE_TOOLS_SEARCHWATCH_H

#include <Dorvane/Dorvane.h>

#include <chrono>
#include <cstddef>

#include "Interrupt.h"
#include "ProgressLine.h"

namespace dorvane::tool {

// What the search reports after every directory: Ctrl-C turns into "stop", the rest
// feeds the progress line. The paths kept out of the batch are settled from the start.
struct SearchWatch {
    ProgressLine& line;
    std::size_t settledOutside;

    static bool AfterDirectory(void* context, const DorvaneProgress& progress) {
        auto* watch = static_cast<SearchWatch*>(context);
        if (InterruptCatcher::Interrupted()) {
            return true;
        }
        watch->line.Update(progress.Directories, watch->settledOutside + progress.Settled,
                           watch->settledOutside + progress.Total);
        return false;
    }
};

// The time left of a limit of milliseconds counted from start, in whole milliseconds,
// rounded up; 0 when none is left.
inline unsigned long MillisecondsLeft(unsigned long milliseconds, RunClock::time_point start) {
    const auto left = start + std::chrono::milliseconds(milliseconds) - RunClock::now();
    if (left <= RunClock::duration::zero()) {
        return 0;
    }
    return static_cast<unsigned long>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

}  // namespace dorvane::tool

#endif

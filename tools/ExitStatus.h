#ifndef DORVANE_TOOLS_EXITSTATUS_H
#define DORVANE_TOOLS_EXITSTATUS_H

namespace dorvane::tool {

// dorvane-resolve's exit statuses. Of several that apply, the first in this order counts:
// Interrupted, SomeStopped, SomeNotFound, AllFound; UsageError ends a run before it starts.
enum ExitStatus : int {
    kAllFound = 0,
    kSomeNotFound = 1,  // also when the results could not be written
    kUsageError = 2,
    kSomeStopped = 3,    // the time limit ended the search before some answer was certain
    kInterrupted = 130,  // SIGINT (Ctrl-C) stopped the search: 128 + 2, as shells report it
};

}  // namespace dorvane::tool

#endif

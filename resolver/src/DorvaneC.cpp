// The C interface (<dorvane.h>): an opaque resolver that holds the settings of a search,
// and functions that hand every call to the search engine, as ResolveFile and the batch
// do, and turn its answers into integer statuses. No exception leaves this file.

#include <dorvane.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "SearchCall.h"

// The header's version is the one the library is built as: bumping the project's version
// without the header's (or the other way round) stops the build here.
static_assert(DORVANE_VERSION_NUMBER == DORVANE_PROJECT_VERSION_NUMBER,
              "dorvane.h's DORVANE_VERSION_* must match the project's version");

struct dorvane_resolver {
    std::string parent;  // empty: none
    unsigned long timeLimitMilliseconds = 0;
    dorvane_progress_fn progress = nullptr;
    void* progressUser = nullptr;
    unsigned readers = 0;
};

namespace {

using namespace dorvane::search;

// The host's callback, as it was when the call started.
struct ProgressTarget {
    dorvane_progress_fn function;
    void* user;
};

bool ReportProgress(void* context, const Progress& progress) {
    const auto* target = static_cast<const ProgressTarget*>(context);
    const dorvane_progress report{progress.directories, progress.settled, progress.total};
    return target->function(target->user, &report) != 0;
}

// Answers every path with the resolver's settings as they are now: a callback that
// changes the resolver changes only later calls. Throws what the engine throws.
void RunSearch(const dorvane_resolver& resolver, const std::vector<std::string_view>& paths,
               Answers& answers) {
    ProgressTarget target{resolver.progress, resolver.progressUser};
    dorvane::SearchSettings settings;
    settings.parent = resolver.parent;
    settings.limits.timeLimitMilliseconds = resolver.timeLimitMilliseconds;
    if (target.function != nullptr) {
        settings.limits.progress = &ReportProgress;
        settings.limits.progressContext = &target;
    }
    settings.readers = resolver.readers;
    dorvane::RunSearch(settings, paths, answers);
}

// A copy of text in memory that dorvane_free releases; null when memory ran out.
char* CopyOut(const char* text, std::size_t length) {
    auto* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy != nullptr) {
        std::memcpy(copy, text, length + 1);
    }
    return copy;
}

}  // namespace

int dorvane_version_number(void) { return DORVANE_VERSION_NUMBER; }

const char* dorvane_status_text(int status) {
    switch (status) {
        case DORVANE_FOUND:
            return "found";
        case DORVANE_NOT_FOUND:
            return "not found";
        case DORVANE_STOPPED:
            return "stopped before the answer was certain";
        case DORVANE_E_INVALID:
            return "invalid argument";
        case DORVANE_E_NOMEM:
            return "out of memory";
        default:
            return "unknown status";
    }
}

dorvane_resolver* dorvane_resolver_new(void) { return new (std::nothrow) dorvane_resolver(); }

void dorvane_resolver_free(dorvane_resolver* resolver) { delete resolver; }

int dorvane_set_parent(dorvane_resolver* resolver, const char* parent) {
    if (resolver == nullptr) {
        return DORVANE_E_INVALID;
    }
    try {
        std::string copy(parent != nullptr ? parent : "");
        resolver->parent.swap(copy);
        return DORVANE_OK;
    } catch (...) {
        return DORVANE_E_NOMEM;
    }
}

int dorvane_set_time_limit(dorvane_resolver* resolver, unsigned long milliseconds) {
    if (resolver == nullptr) {
        return DORVANE_E_INVALID;
    }
    resolver->timeLimitMilliseconds = milliseconds;
    return DORVANE_OK;
}

int dorvane_set_progress(dorvane_resolver* resolver, dorvane_progress_fn fn, void* user) {
    if (resolver == nullptr) {
        return DORVANE_E_INVALID;
    }
    resolver->progress = fn;
    resolver->progressUser = fn != nullptr ? user : nullptr;
    return DORVANE_OK;
}

int dorvane_set_readers(dorvane_resolver* resolver, unsigned readers) {
    if (resolver == nullptr) {
        return DORVANE_E_INVALID;
    }
    resolver->readers = readers;
    return DORVANE_OK;
}

// The batch of one.
int dorvane_resolve(dorvane_resolver* resolver, const char* path, char** found) {
    if (resolver == nullptr || path == nullptr || found == nullptr) {
        return DORVANE_E_INVALID;
    }
    // Only allocation can fail in the engine; whatever else might be thrown is reported
    // the same way, since the host can do nothing else about it either.
    try {
        Answers answers(1);
        RunSearch(*resolver, {std::string_view(path)}, answers);
        const int status = dorvane::PublicOutcome(answers.OutcomeOf(0));
        if (status == DORVANE_FOUND) {
            char* copy = CopyOut(answers.Found(0), answers.FoundLength(0));
            if (copy == nullptr) {
                return DORVANE_E_NOMEM;
            }
            *found = copy;
        }
        return status;
    } catch (...) {
        return DORVANE_E_NOMEM;
    }
}

int dorvane_resolve_many(dorvane_resolver* resolver, const char* const* paths, size_t count,
                         dorvane_result_fn fn, void* user) {
    if (resolver == nullptr || fn == nullptr || (paths == nullptr && count != 0)) {
        return DORVANE_E_INVALID;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (paths[i] == nullptr) {
            return DORVANE_E_INVALID;
        }
    }
    try {
        const std::vector<std::string_view> requests(paths, paths + count);
        Answers answers(count);
        RunSearch(*resolver, requests, answers);
        // Reporting allocates nothing, so once it starts the call cannot fail.
        bool allFound = true;
        bool anyStopped = false;
        for (std::size_t i = 0; i < count; ++i) {
            const int status = dorvane::PublicOutcome(answers.OutcomeOf(i));
            allFound = allFound && status == DORVANE_FOUND;
            anyStopped = anyStopped || status == DORVANE_STOPPED;
            fn(user, i, status, status == DORVANE_FOUND ? answers.Found(i) : nullptr);
        }
        if (anyStopped) {
            return DORVANE_STOPPED;
        }
        return allFound ? DORVANE_FOUND : DORVANE_NOT_FOUND;
    } catch (...) {
        return DORVANE_E_NOMEM;
    }
}

void dorvane_free(void* memory) { std::free(memory); }

// The C interface (<dorvane.h>): an opaque resolver that holds the settings of a search,
// and functions that hand every call to the search engine, as ResolveFile and the batch
// do, and turn its answers into integer statuses. No exception leaves this file.

#include <dorvane.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "SearchCall.h"
#include "search/ReadAhead.h"

// The header's version is the one the library is built as: bumping the project's version
// without the header's (or the other way round) stops the build here.
static_assert(DORVANE_VERSION_NUMBER == DORVANE_PROJECT_VERSION_NUMBER,
              "dorvane.h's DORVANE_VERSION_* must match the project's version");

struct dorvane_resolver {
    std::string parent;  // empty: none
    std::string base;    // empty: none
    unsigned long timeLimitMilliseconds = 0;
    dorvane_progress_fn progress = nullptr;
    void* progressUser = nullptr;
    unsigned readers = 0;
    std::vector<std::string> tryExtensions;
    dorvane::search::Choice choice = dorvane::search::Choice::First;
    bool useCurrentDirectory = true;
    dorvane_unlisted_fn unlisted = nullptr;
    void* unlistedUser = nullptr;
};

static_assert(DORVANE_READERS_AUTO == dorvane::search::ReadAhead::kAutomatic,
              "automatic readers reach the engine as they are");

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

// The host's callback for what could not be listed, as it was when the call started.
class UnlistedTarget final : public UnlistedSink {
public:
    UnlistedTarget(dorvane_unlisted_fn function, void* user) : m_Function(function), m_User(user) {}

    void Unlisted(std::string_view directory, std::string_view reason) override {
        const std::string directoryText(directory);
        const std::string reasonText(reason);
        m_Function(m_User, directoryText.c_str(), reasonText.c_str());
    }

private:
    dorvane_unlisted_fn m_Function;
    void* m_User;
};

// Answers every path with the resolver's settings as they are now: a callback that
// changes the resolver changes only later calls. With every, it looks for every candidate.
// Throws what the engine throws.
void RunSearch(const dorvane_resolver& resolver, const char* const* paths, std::size_t count,
               Answers& answers, CandidateSink* every = nullptr) {
    ProgressTarget target{resolver.progress, resolver.progressUser};
    UnlistedTarget unlisted(resolver.unlisted, resolver.unlistedUser);
    dorvane::SearchSettings settings;
    settings.parent = resolver.parent;
    settings.base = resolver.base;
    settings.limits.timeLimitMilliseconds = resolver.timeLimitMilliseconds;
    if (target.function != nullptr) {
        settings.limits.progress = &ReportProgress;
        settings.limits.progressContext = &target;
    }
    settings.readers = resolver.readers;
    settings.choice = resolver.choice;
    settings.every = every;
    settings.useCurrentDirectory = resolver.useCurrentDirectory;
    settings.unlisted = resolver.unlisted != nullptr ? &unlisted : nullptr;
    settings.tryExtensions = resolver.tryExtensions;
    dorvane::RunSearch(settings, paths, count, answers);
}

// The candidates of a search, kept until it is over, then told path by path or kept in a
// set of answers for the host to read.
class CandidateStore final : public CandidateSink {
public:
    void Candidate(std::size_t index, std::size_t, const FoundCandidate& found) override {
        const TextBlocks::Place text = m_Text.Add(found.directory, found.entryName);
        m_Candidates.push_back(
            Stored{index, text.offset, text.block, static_cast<int>(found.place)});
    }

    // Orders the candidates by path; each path's stay in the order they came, their rank.
    void SortByPath() {
        std::stable_sort(m_Candidates.begin(), m_Candidates.end(),
                         [](const Stored& a, const Stored& b) { return a.index < b.index; });
    }

    // Calls fn for each candidate of path index, in rank order; next is where the path's
    // candidates begin in the sorted store and is moved past them. Allocates nothing.
    void Report(std::size_t index, std::size_t& next, dorvane_candidate_fn fn, void* user) const {
        for (std::size_t rank = 0; next < m_Candidates.size() && m_Candidates[next].index == index;
             ++next, ++rank) {
            const Stored& stored = m_Candidates[next];
            fn(user, index, rank, stored.place, File(next));
        }
    }

    // Once sorted: the candidates of all paths, where those of path index begin, how many
    // it has, and the path, place and file of each.
    std::size_t Count() const { return m_Candidates.size(); }
    std::size_t First(std::size_t index) const {
        return static_cast<std::size_t>(
            std::lower_bound(m_Candidates.begin(), m_Candidates.end(), index,
                             [](const Stored& stored, std::size_t i) { return stored.index < i; }) -
            m_Candidates.begin());
    }
    std::size_t CountOf(std::size_t index) const { return First(index + 1) - First(index); }
    std::size_t Index(std::size_t i) const { return m_Candidates[i].index; }
    int Place(std::size_t i) const { return m_Candidates[i].place; }
    const char* File(std::size_t i) const {
        return m_Text.At(TextBlocks::Place{m_Candidates[i].offset, m_Candidates[i].block});
    }

private:
    struct Stored {
        std::size_t index;
        std::size_t offset;  // of the file in m_Text
        std::uint32_t block;
        int place;
    };
    std::vector<Stored> m_Candidates;
    TextBlocks m_Text;  // the files
};

}  // namespace

// The answers of one call, the engine's own, and the candidates it found when asked to:
// the files found stay where the search wrote them.
struct dorvane_answers {
    explicit dorvane_answers(std::size_t paths) : answers(paths), count(paths) {}

    Answers answers;
    std::size_t count;
    CandidateStore candidates;
};

namespace {

// The status of a call over many paths: found when all were, stopped when any was.
class BatchStatus {
public:
    // Takes in one path's outcome and returns its status.
    int Add(Outcome outcome) {
        const int status = dorvane::PublicOutcome(outcome);
        m_AllFound = m_AllFound && status == DORVANE_FOUND;
        m_AnyStopped = m_AnyStopped || status == DORVANE_STOPPED;
        return status;
    }
    int Status() const {
        if (m_AnyStopped) {
            return DORVANE_STOPPED;
        }
        return m_AllFound ? DORVANE_FOUND : DORVANE_NOT_FOUND;
    }

private:
    bool m_AllFound = true;
    bool m_AnyStopped = false;
};

// True when paths holds count paths, none of them null (with count 0 it may be null).
bool PathsAreValid(const char* const* paths, std::size_t count) {
    if (paths == nullptr) {
        return count == 0;
    }
    return std::none_of(paths, paths + count, [](const char* path) { return path == nullptr; });
}

// A copy of text in memory that dorvane_free releases; null when memory ran out.
char* CopyOut(const char* text, std::size_t length) {
    auto* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy != nullptr) {
        std::memcpy(copy, text, length + 1);
    }
    return copy;
}

// Replaces setting with a copy of text (null: empty); the setting is unchanged on an error.
int SetText(dorvane_resolver* resolver, std::string dorvane_resolver::*setting, const char* text) {
    if (resolver == nullptr) {
        return DORVANE_E_INVALID;
    }
    try {
        std::string copy(text != nullptr ? text : "");
        (resolver->*setting).swap(copy);
        return DORVANE_OK;
    } catch (...) {
        return DORVANE_E_NOMEM;
    }
}

// Answers the paths, and finds their candidates too when asked, keeping all in a new set
// for the host to read.
int Keep(dorvane_resolver* resolver, const char* const* paths, std::size_t count,
         dorvane_answers** answers, bool withCandidates) {
    if (resolver == nullptr || answers == nullptr || !PathsAreValid(paths, count)) {
        return DORVANE_E_INVALID;
    }
    try {
        auto kept = std::make_unique<dorvane_answers>(count);
        RunSearch(*resolver, paths, count, kept->answers,
                  withCandidates ? &kept->candidates : nullptr);
        kept->candidates.SortByPath();
        BatchStatus batch;
        for (std::size_t i = 0; i < count; ++i) {
            batch.Add(kept->answers.OutcomeOf(i));
        }
        *answers = kept.release();
        return batch.Status();
    } catch (...) {
        return DORVANE_E_NOMEM;
    }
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
    return SetText(resolver, &dorvane_resolver::parent, parent);
}

int dorvane_set_base(dorvane_resolver* resolver, const char* base) {
    return SetText(resolver, &dorvane_resolver::base, base);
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

int dorvane_set_try_extensions(dorvane_resolver* resolver, const char* const* extensions,
                               size_t count) {
    if (resolver == nullptr || (count != 0 && extensions == nullptr)) {
        return DORVANE_E_INVALID;
    }
    for (size_t i = 0; i < count; ++i) {
        if (extensions[i] == nullptr) {
            return DORVANE_E_INVALID;
        }
    }
    try {
        std::vector<std::string> copied(extensions, extensions + count);
        resolver->tryExtensions.swap(copied);
    } catch (...) {
        return DORVANE_E_NOMEM;
    }
    return DORVANE_OK;
}

int dorvane_set_choice(dorvane_resolver* resolver, int choice) {
    if (resolver == nullptr ||
        (choice != DORVANE_CHOOSE_FIRST && choice != DORVANE_CHOOSE_CLOSEST)) {
        return DORVANE_E_INVALID;
    }
    resolver->choice = choice == DORVANE_CHOOSE_CLOSEST ? dorvane::search::Choice::Closest
                                                        : dorvane::search::Choice::First;
    return DORVANE_OK;
}

int dorvane_use_current_directory(dorvane_resolver* resolver, int use) {
    if (resolver == nullptr) {
        return DORVANE_E_INVALID;
    }
    resolver->useCurrentDirectory = use != 0;
    return DORVANE_OK;
}

int dorvane_set_unlisted(dorvane_resolver* resolver, dorvane_unlisted_fn fn, void* user) {
    if (resolver == nullptr) {
        return DORVANE_E_INVALID;
    }
    resolver->unlisted = fn;
    resolver->unlistedUser = fn != nullptr ? user : nullptr;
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
        RunSearch(*resolver, &path, 1, answers);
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
    if (resolver == nullptr || fn == nullptr || !PathsAreValid(paths, count)) {
        return DORVANE_E_INVALID;
    }
    try {
        Answers answers(count);
        RunSearch(*resolver, paths, count, answers);
        // Reporting allocates nothing, so once it starts the call cannot fail.
        BatchStatus batch;
        for (std::size_t i = 0; i < count; ++i) {
            const int status = batch.Add(answers.OutcomeOf(i));
            fn(user, i, status, status == DORVANE_FOUND ? answers.Found(i) : nullptr);
        }
        return batch.Status();
    } catch (...) {
        return DORVANE_E_NOMEM;
    }
}

int dorvane_resolve_kept(dorvane_resolver* resolver, const char* const* paths, size_t count,
                         dorvane_answers** answers) {
    return Keep(resolver, paths, count, answers, false);
}

int dorvane_find_candidates_kept(dorvane_resolver* resolver, const char* const* paths, size_t count,
                                 dorvane_answers** answers) {
    return Keep(resolver, paths, count, answers, true);
}

size_t dorvane_answers_count(const dorvane_answers* answers) {
    return answers != nullptr ? answers->count : 0;
}

int dorvane_answer(const dorvane_answers* answers, size_t index, const char** found,
                   size_t* length) {
    if (answers == nullptr || index >= answers->count) {
        return DORVANE_E_INVALID;
    }
    const int status = dorvane::PublicOutcome(answers->answers.OutcomeOf(index));
    const bool isFound = status == DORVANE_FOUND;
    if (found != nullptr) {
        *found = isFound ? answers->answers.Found(index) : nullptr;
    }
    if (length != nullptr) {
        *length = isFound ? answers->answers.FoundLength(index) : 0;
    }
    return status;
}

int dorvane_answers_read(const dorvane_answers* answers, size_t first, size_t count, int* statuses,
                         const char** found) {
    if (answers == nullptr || first > answers->count || count > answers->count - first) {
        return DORVANE_E_INVALID;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const int status = dorvane::PublicOutcome(answers->answers.OutcomeOf(first + i));
        if (statuses != nullptr) {
            statuses[i] = status;
        }
        if (found != nullptr) {
            found[i] = status == DORVANE_FOUND ? answers->answers.Found(first + i) : nullptr;
        }
    }
    return DORVANE_OK;
}

size_t dorvane_answers_candidate_count(const dorvane_answers* answers) {
    return answers != nullptr ? answers->candidates.Count() : 0;
}

int dorvane_answer_candidates(const dorvane_answers* answers, size_t index, size_t* first,
                              size_t* count) {
    if (answers == nullptr || index >= answers->count) {
        return DORVANE_E_INVALID;
    }
    if (first != nullptr) {
        *first = answers->candidates.First(index);
    }
    if (count != nullptr) {
        *count = answers->candidates.CountOf(index);
    }
    return dorvane::PublicOutcome(answers->answers.OutcomeOf(index));
}

int dorvane_answers_read_candidates(const dorvane_answers* answers, size_t first, size_t count,
                                    size_t* indices, int* places, const char** found) {
    if (answers == nullptr || first > answers->candidates.Count() ||
        count > answers->candidates.Count() - first) {
        return DORVANE_E_INVALID;
    }
    const CandidateStore& candidates = answers->candidates;
    for (std::size_t i = 0; i < count; ++i) {
        if (indices != nullptr) {
            indices[i] = candidates.Index(first + i);
        }
        if (places != nullptr) {
            places[i] = candidates.Place(first + i);
        }
        if (found != nullptr) {
            found[i] = candidates.File(first + i);
        }
    }
    return DORVANE_OK;
}

void dorvane_answers_free(dorvane_answers* answers) { delete answers; }

int dorvane_find_candidates(dorvane_resolver* resolver, const char* const* paths, size_t count,
                            dorvane_candidate_fn candidate_fn, dorvane_result_fn result_fn,
                            void* user) {
    if (resolver == nullptr || candidate_fn == nullptr || !PathsAreValid(paths, count)) {
        return DORVANE_E_INVALID;
    }
    try {
        Answers answers(count);
        CandidateStore candidates;
        RunSearch(*resolver, paths, count, answers, &candidates);
        candidates.SortByPath();
        BatchStatus batch;
        std::size_t next = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const int status = batch.Add(answers.OutcomeOf(i));
            candidates.Report(i, next, candidate_fn, user);
            if (result_fn != nullptr) {
                result_fn(user, i, status, status == DORVANE_FOUND ? answers.Found(i) : nullptr);
            }
        }
        return batch.Status();
    } catch (...) {
        return DORVANE_E_NOMEM;
    }
}

void dorvane_free(void* memory) { std::free(memory); }

// The C++ entry points beside the class: a batch of paths, and searches with options.
// They hand everything to the search engine, as ResolveFile does.

#include <Dorvane/Dorvane.h>

#include <string>
#include <string_view>
#include <vector>

#include "PathText.h"
#include "SearchCall.h"
#include "search/ReadAhead.h"

// Both values reach the engine unconverted: RunSearch copies options.Readers straight into
// settings.readers, so the header's automatic and window numbers must be the engine's own.
static_assert(DorvaneAutomaticReaders == dorvane::search::ReadAhead::kAutomatic,
              "automatic readers reach the engine as they are");
static_assert(DorvaneReadAheadWindow == dorvane::search::ReadAhead::kWindow,
              "the window the header names is the engine's");

namespace {

using namespace dorvane::search;

// Adapts the engine's progress report to the host's callback. context is the options object that
// RunSearch registers, and the host's boolean answer goes back to the engine unchanged. RunSearch
// installs this only when options.Progress is not null, so the call here never goes through a null
// pointer.
bool ReportProgress(void* context, const Progress& progress) {
    const auto* options = static_cast<const DorvaneSearchOptions*>(context);
    return options->Progress(
        options->ProgressContext,
        DorvaneProgress{progress.directories, progress.settled, progress.total});
}

// Hands the engine's explanation to the host's callback in the header's terms.
class ExplainToHost final : public Explainer {
public:
    explicit ExplainToHost(const DorvaneSearchOptions& options) : m_Options(options) {}

    // Builds the host's view of one directory's candidates. Each name is copied into a string of
    // its own so that the host gets zero-terminated text. Every pointer handed over, whether to a
    // name, to the directory or to the array, lives only until this call returns.
    void Explain(std::size_t index, Place place, std::string_view directory,
                 const std::vector<CandidateReport>& candidates) override {
        std::vector<std::string> names;  // the host's strings end in a zero byte
        // Reserving first is required: without it, a reallocation of names could move short
        // strings and leave the c_str pointers already stored in hostCandidates dangling.
        names.reserve(candidates.size());
        std::vector<DorvaneCandidate> hostCandidates;
        hostCandidates.reserve(candidates.size());
        for (const CandidateReport& candidate : candidates) {
            names.emplace_back(candidate.name);
            hostCandidates.push_back(DorvaneCandidate{names.back().c_str(), candidate.readable,
                                                      candidate.hasVersion, candidate.version,
                                                      candidate.chosen});
        }
        // directory is a view that need not end in a zero byte, so it is copied to give the host a
        // terminated string.
        const std::string directoryText(directory);
        m_Options.Explain(
            m_Options.ExplainContext,
            DorvaneExplanation{index, static_cast<DorvanePlace>(place), directoryText.c_str(),
                               hostCandidates.data(), hostCandidates.size()});
    }

private:
    // A reference: the options given to RunSearch must outlive this object, which holds because
    // both live in RunSearch's frame.
    const DorvaneSearchOptions& m_Options;
};

// Hands every candidate the engine finds to the host's callback in the header's terms.
class CandidatesToHost final : public CandidateSink {
public:
    CandidatesToHost(DorvaneCandidateCallback callback, void* context)
        : m_Callback(callback), m_Context(context) {}

    // m_Path is reused for every candidate, joining directory and entry name; for example
    // "C:\lib\" and "a.dll" give "C:\lib\a.dll". The pointer the host receives is valid only until
    // the next candidate overwrites it.
    void Candidate(std::size_t index, std::size_t rank, const FoundCandidate& found) override {
        m_Path.assign(found.directory);
        m_Path.append(found.entryName);
        m_Callback(m_Context,
                   DorvaneCandidateFile{index, rank, static_cast<DorvanePlace>(found.place),
                                        m_Path.c_str(), found.closeness.kept,
                                        found.closeness.beyond, found.tie});
    }

private:
    DorvaneCandidateCallback m_Callback;
    void* m_Context;
    std::string m_Path;  // the file, ending in a zero byte for the host
};

// Tells the host's callback of a directory that could not be listed.
class UnlistedToHost final : public UnlistedSink {
public:
    explicit UnlistedToHost(const DorvaneSearchOptions& options) : m_Options(options) {}

    // Both views are copied to zero-terminated strings, which live only for the duration of the
    // host's call.
    void Unlisted(std::string_view directory, std::string_view reason) override {
        const std::string directoryText(directory);
        const std::string reasonText(reason);
        m_Options.Unlisted(m_Options.UnlistedContext, directoryText.c_str(), reasonText.c_str());
    }

private:
    const DorvaneSearchOptions& m_Options;
};

// Runs the engine over count paths (not null) with the resolver's parent and the options,
// looking for every candidate when every is given. Throws what the engine throws.
void RunSearch(CDorvane& resolver, const CVeskString* paths, std::size_t count,
               const DorvaneSearchOptions& options, CandidateSink* every, Answers& answers) {
    // Views into the caller's strings. They stay valid only while paths is unchanged, and the
    // entry points write found paths back only after the engine has finished.
    std::vector<std::string_view> requests(count);
    for (std::size_t i = 0; i < count; ++i) {
        requests[i] = dorvane::View(paths[i]);
    }
    // Kept in a local so that the view in settings.parent stays valid for the whole engine run.
    const CVeskString parent = resolver.GetParentFilename();
    ExplainToHost explainer(options);
    UnlistedToHost unlisted(options);
    dorvane::SearchSettings settings;
    settings.parent = dorvane::View(parent);
    // A null Base becomes an empty view, which SearchSettings treats as the parent's directory, or
    // else each path's own.
    settings.base = options.Base != nullptr ? options.Base : "";
    settings.limits.timeLimitMilliseconds = options.TimeLimitMilliseconds;
    if (options.Progress != nullptr) {
        settings.limits.progress = &ReportProgress;
        // The cast only fits the engine's untyped context; ReportProgress casts it back to const
        // before using it.
        settings.limits.progressContext = const_cast<DorvaneSearchOptions*>(&options);
    }
    settings.readers = options.Readers;
    // Any Choice other than Closest selects First.
    settings.choice = options.Choice == DorvaneChoice::Closest ? Choice::Closest : Choice::First;
    settings.explainer = options.Explain != nullptr ? &explainer : nullptr;
    settings.every = every;
    settings.useCurrentDirectory = options.UseCurrentDirectory;
    settings.unlisted = options.Unlisted != nullptr ? &unlisted : nullptr;
    // A null TryExtensions array ends the loop at once, whatever TryExtensionCount says; null
    // entries inside the array are skipped.
    for (std::size_t i = 0; options.TryExtensions != nullptr && i < options.TryExtensionCount;
         ++i) {
        if (options.TryExtensions[i] != nullptr) {
            settings.tryExtensions.emplace_back(options.TryExtensions[i]);
        }
    }
    dorvane::RunSearch(settings, requests, answers);
}

// Presets every outcome to NotFound, so that each early return leaves a defined answer; a null
// outcomes array is allowed.
void ClearOutcomes(DorvaneOutcome* outcomes, std::size_t count) {
    if (outcomes != nullptr) {
        for (std::size_t i = 0; i < count; ++i) {
            outcomes[i] = DorvaneOutcome::NotFound;
        }
    }
}

// Goes through PublicOutcome's numbers, which SearchCall.cpp asserts to equal DorvaneOutcome's.
DorvaneOutcome OutcomeOf(const Answers& answers, std::size_t index) {
    return static_cast<DorvaneOutcome>(dorvane::PublicOutcome(answers.OutcomeOf(index)));
}

}  // namespace

// A count of zero succeeds even when paths is null; a non-zero count with null paths fails. Any
// exception is caught and reported as false, and the outcomes are then left as preset or partly
// written.
bool DorvaneResolveFiles(CDorvane& resolver, CVeskString* paths, std::size_t count,
                         DorvaneOutcome* outcomes, const DorvaneSearchOptions& options) {
    ClearOutcomes(outcomes, count);
    if (count == 0) {
        return true;
    }
    if (paths == nullptr) {
        return false;
    }
    try {
        Answers answers(count);
        RunSearch(resolver, paths, count, options, nullptr, answers);
        // Each outcome is written only once its path is, so that they agree even when
        // memory runs out half way.
        for (std::size_t i = 0; i < count; ++i) {
            // Only found paths are replaced in place; every other path keeps the caller's text.
            if (answers.OutcomeOf(i) == Outcome::Found) {
                paths[i] = answers.Found(i);
            }
            if (outcomes != nullptr) {
                outcomes[i] = OutcomeOf(answers, i);
            }
        }
        return true;
    } catch (...) {
        return false;
    }
}

bool DorvaneFindCandidates(CDorvane& resolver, const CVeskString* paths, std::size_t count,
                           DorvaneCandidateCallback candidate, void* context,
                           DorvaneOutcome* outcomes, const DorvaneSearchOptions& options) {
    ClearOutcomes(outcomes, count);
    // Unlike DorvaneResolveFiles, a null callback fails even when the count is zero.
    if (candidate == nullptr || (paths == nullptr && count != 0)) {
        return false;
    }
    if (count == 0) {
        return true;
    }
    try {
        Answers answers(count);
        CandidatesToHost sink(candidate, context);
        RunSearch(resolver, paths, count, options, &sink, answers);
        if (outcomes != nullptr) {
            for (std::size_t i = 0; i < count; ++i) {
                outcomes[i] = OutcomeOf(answers, i);
            }
        }
        return true;
    } catch (...) {
        return false;
    }
}

// The boolean result of the batch is ignored. On failure the outcome stays NotFound, as it is
// preset both here and by ClearOutcomes.
DorvaneOutcome DorvaneResolveFile(CDorvane& resolver, CVeskString& path,
                                  const DorvaneSearchOptions& options) {
    DorvaneOutcome outcome = DorvaneOutcome::NotFound;
    DorvaneResolveFiles(resolver, &path, 1, &outcome, options);
    return outcome;
}

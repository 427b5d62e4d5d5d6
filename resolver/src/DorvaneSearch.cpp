// The C++ entry points beside the class: a batch of paths, and searches with options.
// They hand everything to the search engine, as ResolveFile does.

#include <Dorvane/Dorvane.h>

#include <string>
#include <string_view>
#include <vector>

#include "PathText.h"
#include "SearchCall.h"

namespace {

using namespace dorvane::search;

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

    void Explain(std::size_t index, Place place, std::string_view directory,
                 const std::vector<CandidateReport>& candidates) override {
        std::vector<std::string> names;  // the host's strings end in a zero byte
        names.reserve(candidates.size());
        std::vector<DorvaneCandidate> hostCandidates;
        hostCandidates.reserve(candidates.size());
        for (const CandidateReport& candidate : candidates) {
            names.emplace_back(candidate.name);
            hostCandidates.push_back(DorvaneCandidate{names.back().c_str(), candidate.readable,
                                                      candidate.hasVersion, candidate.version,
                                                      candidate.chosen});
        }
        const std::string directoryText(directory);
        m_Options.Explain(
            m_Options.ExplainContext,
            DorvaneExplanation{index, static_cast<DorvanePlace>(place), directoryText.c_str(),
                               hostCandidates.data(), hostCandidates.size()});
    }

private:
    const DorvaneSearchOptions& m_Options;
};

}  // namespace

bool DorvaneResolveFiles(CDorvane& resolver, CVeskString* paths, std::size_t count,
                         DorvaneOutcome* outcomes, const DorvaneSearchOptions& options) {
    if (outcomes != nullptr) {
        for (std::size_t i = 0; i < count; ++i) {
            outcomes[i] = DorvaneOutcome::NotFound;
        }
    }
    if (count == 0) {
        return true;
    }
    if (paths == nullptr) {
        return false;
    }
    try {
        std::vector<std::string_view> requests(count);
        for (std::size_t i = 0; i < count; ++i) {
            requests[i] = dorvane::View(paths[i]);
        }
        const CVeskString parent = resolver.GetParentFilename();
        ExplainToHost explainer(options);
        dorvane::SearchSettings settings;
        settings.parent = dorvane::View(parent);
        settings.limits.timeLimitMilliseconds = options.TimeLimitMilliseconds;
        if (options.Progress != nullptr) {
            settings.limits.progress = &ReportProgress;
            settings.limits.progressContext = const_cast<DorvaneSearchOptions*>(&options);
        }
        settings.readers = options.Readers;
        settings.explainer = options.Explain != nullptr ? &explainer : nullptr;
        Answers answers(count);
        dorvane::RunSearch(settings, requests, answers);
        // Each outcome is written only once its path is, so that they agree even when
        // memory runs out half way.
        for (std::size_t i = 0; i < count; ++i) {
            if (answers.OutcomeOf(i) == Outcome::Found) {
                paths[i] = answers.Found(i);
            }
            if (outcomes != nullptr) {
                outcomes[i] =
                    static_cast<DorvaneOutcome>(dorvane::PublicOutcome(answers.OutcomeOf(i)));
            }
        }
        return true;
    } catch (...) {
        return false;
    }
}

DorvaneOutcome DorvaneResolveFile(CDorvane& resolver, CVeskString& path,
                                  const DorvaneSearchOptions& options) {
    DorvaneOutcome outcome = DorvaneOutcome::NotFound;
    DorvaneResolveFiles(resolver, &path, 1, &outcome, options);
    return outcome;
}

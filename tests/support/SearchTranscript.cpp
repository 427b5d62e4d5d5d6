/*
 * Runs one batch through DorvaneResolveFiles with both callbacks pointed at a single Recorder,
 * which turns each progress report and explanation into a text line as it arrives. The outcome
 * lines are appended after the call returns, so a test can compare a whole search with one
 * expected list.
 */
#include "SearchTranscript.h"

#include <gtest/gtest.h>

namespace dorvane::test {

namespace {

struct Recorder {
    std::vector<std::string> lines;
    unsigned long calls = 0;
    unsigned long stopAt = 0;
};

// Returns true, which stops the search, on the stopAt-th call; with stopAt 0 the count is already
// 1 after the first increment, so it never equals stopAt.
bool RecordProgress(void* context, const DorvaneProgress& progress) {
    auto& recorder = *static_cast<Recorder*>(context);
    recorder.lines.push_back("progress " + std::to_string(progress.Directories) + " " +
                             std::to_string(progress.Settled) + "/" +
                             std::to_string(progress.Total));
    return ++recorder.calls == recorder.stopAt;
}

// Each candidate adds its name, then "!" when unreadable, "=version" when it has one and "*" when
// chosen, as in " b.txt=3*".
void RecordExplanation(void* context, const DorvaneExplanation& explanation) {
    std::string line = "explain " + std::to_string(explanation.Index) + " place " +
                       std::to_string(static_cast<int>(explanation.Place)) + " " +
                       explanation.Directory;
    for (std::size_t i = 0; i < explanation.CandidateCount; ++i) {
        const DorvaneCandidate& candidate = explanation.Candidates[i];
        line += std::string(" ") + candidate.Name + (candidate.Readable ? "" : "!") +
                (candidate.HasVersion ? "=" + std::to_string(candidate.Version) : "") +
                (candidate.Chosen ? "*" : "");
    }
    static_cast<Recorder*>(context)->lines.push_back(line);
}

}  // namespace

std::vector<std::string> SearchTranscript(const std::vector<std::string>& paths,
                                          const std::string& parent,
                                          DorvaneSearchOptions options, unsigned long stopAt) {
    Recorder recorder;
    recorder.stopAt = stopAt;
    options.Progress = &RecordProgress;
    options.ProgressContext = &recorder;
    options.Explain = &RecordExplanation;
    options.ExplainContext = &recorder;
    std::vector<CVeskString> batch;
    for (const std::string& path : paths) {
        batch.emplace_back(path.c_str());
    }
    // Prefilled so that every slot holds a defined value; each outcome line prints the path as
    // batch holds it after the call.
    std::vector<DorvaneOutcome> outcomes(batch.size(), DorvaneOutcome::Found);
    CDorvane resolver;
    resolver.SetParentFilename(CVeskString(parent.c_str()));
    EXPECT_TRUE(DorvaneResolveFiles(resolver, batch.data(), batch.size(), outcomes.data(), options));
    for (std::size_t i = 0; i < batch.size(); ++i) {
        recorder.lines.push_back("outcome " + std::to_string(static_cast<int>(outcomes[i])) +
                                 " " + std::string(batch[i]));
    }
    return recorder.lines;
}

}  // namespace dorvane::test

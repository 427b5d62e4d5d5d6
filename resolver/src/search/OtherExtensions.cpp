/*
 * Retries paths that no place answered under their own name, with their last extension replaced.
 * WithExtension builds each renamed path, and SearchOtherExtensions runs one engine search per
 * extension over only the paths still NotFound. Renumbered maps each round's indexes back to the
 * caller's, so the host's explainer and candidate sink never see round positions. A round's
 * outcomes are written into the caller's answers, so the next extension only retries what is still
 * NotFound.
 */
#include "search/OtherExtensions.h"

namespace dorvane::search {

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// What a round tells its explainer and candidate sink, told on by the index in the call.
class Renumbered final : public Explainer, public CandidateSink {
public:
    Renumbered(const RoundSettings& settings, const std::vector<std::size_t>& indexes)
        : m_Settings(settings), m_Indexes(indexes) {}

    void Explain(std::size_t index, Place place, std::string_view directory,
                 const std::vector<CandidateReport>& candidates) override {
        m_Settings.explainer->Explain(m_Indexes[index], place, directory, candidates);
    }

    void Candidate(std::size_t index, std::size_t rank, const FoundCandidate& found) override {
        m_Settings.every->Candidate(m_Indexes[index], rank, found);
    }

private:
    const RoundSettings& m_Settings;
    const std::vector<std::size_t>& m_Indexes;
};

}  // namespace

// A leading dot on extension is dropped, so ".flac" and "flac" give the same result.
bool WithExtension(std::string_view path, std::string_view extension, std::string& renamed) {
    if (!extension.empty() && extension[0] == '.') {
        extension.remove_prefix(1);
    }
    std::size_t nameStart = path.size();
    // The file name starts after the last separator or drive colon, so a dot in a directory or a
    // drive prefix is never taken for an extension: "C:dir.v/a" has its dot at 5 and its name at
    // 8, so it gives false.
    while (nameStart > 0 && !IsSeparator(path[nameStart - 1]) && path[nameStart - 1] != ':') {
        --nameStart;
    }
    const std::size_t dot = path.find_last_of('.');
    // A dot at the name's first byte (".profile") or at the very end ("x.") is not an extension.
    if (extension.empty() || dot == std::string_view::npos || dot <= nameStart ||
        dot + 1 == path.size()) {
        return false;
    }
    // Keeps everything up to and including the dot, so "Album.wav" with "flac" gives "Album.flac".
    renamed.assign(path.substr(0, dot + 1));
    renamed.append(extension);
    return true;
}

void SearchOtherExtensions(const RoundSettings& settings, SearchControl& control,
                           const std::vector<std::string_view>& paths,
                           const std::vector<std::string>& extensions, Answers& answers) {
    for (const std::string& extension : extensions) {
        std::vector<std::size_t> indexes;
        std::vector<std::string> renamed;
        std::string name;
        for (std::size_t i = 0; i < paths.size(); ++i) {
            if (answers.OutcomeOf(i) == Outcome::NotFound &&
                WithExtension(paths[i], extension, name)) {
                indexes.push_back(i);
                renamed.push_back(name);
            }
        }
        // This returns rather than continuing: once no path is left or control has stopped, no
        // later extension is tried.
        if (indexes.empty() || control.Stopped()) {
            return;
        }
        // The views point into renamed, which must outlive the round's search.
        const std::vector<std::string_view> round(renamed.begin(), renamed.end());
        Renumbered renumbered(settings, indexes);
        Answers roundAnswers(round.size());
        control.Reopened(round.size());
        Search search(settings.parent, control,
                      settings.explainer != nullptr ? &renumbered : nullptr, settings.readers);
        settings.configure(search);
        if (settings.every != nullptr) {
            search.ReportEveryCandidate(renumbered);
        }
        search.Run(round, Place::BelowBase, roundAnswers);
        for (std::size_t k = 0; k < indexes.size(); ++k) {
            const Outcome outcome = roundAnswers.OutcomeOf(k);
            // Outcomes other than Found are written too, replacing the caller's NotFound with
            // whatever this round reported.
            if (outcome == Outcome::Found) {
                answers.SetFound(
                    indexes[k],
                    std::string_view(roundAnswers.Found(k), roundAnswers.FoundLength(k)), "");
            } else {
                answers.Set(indexes[k], outcome);
            }
        }
    }
}

}  // namespace dorvane::search

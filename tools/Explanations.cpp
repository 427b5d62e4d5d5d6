// --explain: the place and the candidates behind each path found.

#include "Explanations.h"

#include <algorithm>
#include <new>

namespace dorvane::tool {

namespace {

// Numbers the four places in the order the text gives them. "?" covers any value outside the four
// enumerators.
const char* PlaceText(DorvanePlace place) {
    switch (place) {
        case DorvanePlace::OwnDirectory:
            return "1, the path's own directory";
        case DorvanePlace::ParentDirectory:
            return "2, the parent's directory";
        case DorvanePlace::CurrentDirectory:
            return "3, the current directory";
        case DorvanePlace::BelowBase:
            return "4, a directory below the base";
    }
    return "?";
}

}  // namespace

// One slot per path, indexed as the search numbers its paths. Each slot stays unkept until Record
// fills it.
ExplanationLog::ExplanationLog(std::size_t count) : m_Explanations(count) {}

// Static with a void* context so that it fits the callback type. The context must point to an
// ExplanationLog.
void ExplanationLog::Record(void* context, const DorvaneExplanation& explanation) {
    auto* log = static_cast<ExplanationLog*>(context);
    // An index at or beyond the count given to the constructor is dropped, not written out of
    // range.
    if (explanation.Index >= log->m_Explanations.size()) {
        return;
    }
    // A second explanation for the same index replaces the first, because the candidates are
    // cleared before refilling.
    Explanation& kept = log->m_Explanations[explanation.Index];
    try {
        kept.place = explanation.Place;
        kept.directory = explanation.Directory;
        kept.candidates.clear();
        for (std::size_t i = 0; i < explanation.CandidateCount; ++i) {
            const DorvaneCandidate& candidate = explanation.Candidates[i];
            kept.candidates.push_back(Candidate{candidate.Name, candidate.Readable,
                                                candidate.HasVersion, candidate.Version,
                                                candidate.Chosen});
        }
        kept.kept = true;
    } catch (const std::bad_alloc&) {
        // Resetting the slot leaves kept false, so a half-filled explanation is never written.
        kept = Explanation();
    }
}

// index must be below the constructor's count; it is not checked here.
void ExplanationLog::Write(std::FILE* stream, std::size_t index, std::string_view request,
                           const std::vector<ScoredFile>* scored) const {
    const Explanation& explanation = m_Explanations[index];
    if (!explanation.kept) {
        return;
    }
    std::string block = "explain: ";
    block.append(request);
    block += "\n  place      ";
    block += PlaceText(explanation.place);
    block += "\n  directory  ";
    block += explanation.directory;
    block += '\n';
    // The widest name sets the column where versions start. With table.dat (9 bytes) and
    // table.dat.3 (11), the width is 11, so table.dat is followed by 4 spaces and table.dat.3 by
    // 2.
    std::size_t nameWidth = 0;
    for (const Candidate& candidate : explanation.candidates) {
        nameWidth = std::max(nameWidth, candidate.name.size());
    }
    for (const Candidate& candidate : explanation.candidates) {
        block += candidate.chosen ? "  chosen     " : "  candidate  ";
        block += candidate.name;
        block.append(nameWidth - candidate.name.size() + 2, ' ');
        block +=
            candidate.hasVersion ? "version " + std::to_string(candidate.version) : "no version";
        block += candidate.readable ? "\n" : ", cannot be read\n";
    }
    if (scored != nullptr) {
        // The score texts are built first so the widest one is known before any line is padded.
        std::vector<std::string> scores;
        std::size_t scoreWidth = 0;
        for (const ScoredFile& file : *scored) {
            scores.push_back(std::to_string(file.kept) + " kept, " + std::to_string(file.beyond) +
                             " beyond");
            scoreWidth = std::max(scoreWidth, scores.back().size());
        }
        for (std::size_t i = 0; i < scored->size(); ++i) {
            // Only the first line carries the label. The rest are indented by the same 13
            // characters so the scores line up.
            block += i == 0 ? "  score      " : "             ";
            block += scores[i];
            block.append(scoreWidth - scores[i].size() + 2, ' ');
            block += (*scored)[i].path;
            block += '\n';
        }
    }
    // In one piece, and out before the result that follows on the other stream.
    std::fwrite(block.data(), 1, block.size(), stream);
    std::fflush(stream);
}

}  // namespace dorvane::tool

#ifndef DORVANE_SEARCH_SEARCH_H
#define DORVANE_SEARCH_SEARCH_H

// The engine: many paths resolved at once, each exactly as one ResolveFile of it would
// be, for about the cost of reading every directory involved once.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"
#include "search/Answers.h"
#include "search/Closeness.h"
#include "search/ClosestChoice.h"
#include "search/DirectoryCandidates.h"
#include "search/EveryCandidate.h"
#include "search/ReadAhead.h"
#include "search/SearchControl.h"
#include "search/TargetNames.h"

namespace dorvane::search {

// Told, for a host that asks why, of every path found: the place, the directory and the
// candidates there as the choice saw them.
class Explainer {
public:
    virtual void Explain(std::size_t index, Place place, std::string_view directory,
                         const std::vector<CandidateReport>& candidates) = 0;

protected:
    ~Explainer() = default;
};

// Which of the files that could stand for a path a search answers with.
enum class Choice : std::uint8_t {
    // The first place that holds one, then the first directory of the walk's pre-order;
    // in a directory, the highest version read from any last extension. ResolveFile's.
    First,
    // Of every candidate of every place and the whole walk, the one whose directory keeps
    // most of the request's directory names (see Closeness.h), then the first found; in
    // a directory, the highest numbered version (name, ".", digits), the name spelled as
    // the request before its case variants.
    Closest,
};

class Search {
public:
    // parent: the parent file, empty for none. The control bounds the whole search; the
    // explainer may be null. readers: threads that list directories ahead of the search
    // (0 or 1: none).
    Search(std::string_view parent, SearchControl& control, Explainer* explainer, unsigned readers);

    // Makes the last place search base itself and every directory below it, for every
    // path, instead of below the parent's directory (or the path's own). The directory is
    // taken with or without its final separator; empty sets none.
    void SetBase(std::string_view base);

    // Looks for every path in the places up to lastPlace, in their order, and records each
    // answer. Every directory that the first three places need is listed once, however
    // many paths look there; the tree below each distinct base is walked once, for all
    // its paths together. With lastPlace BelowBase every path ends Found, NotFound or (when
    // the control ended the search) Stopped; with an earlier one, those not found stay
    // Open. The paths must stay unchanged while the search runs.
    void Run(const std::vector<std::string_view>& paths, Place lastPlace, Answers& answers);

    // Makes Run look for every candidate of each path instead of its answer alone: every
    // place and the whole tree below each base are searched for every path, and each
    // directory that holds a readable file for a path is told to sink once, in the order
    // the places and the walk try them. A path ends Found (its answer, the first
    // candidate, recorded as usual) or NotFound once its last place is searched, or
    // Stopped, with the candidates told until then.
    void ReportEveryCandidate(CandidateSink& sink) { m_Every = &sink; }

    // Chooses among the candidates as choice says; First unless set.
    void SetChoice(Choice choice) { m_Choice = choice; }
    // Leaves the current directory out of the places (place 3 is skipped).
    void LeaveOutCurrentDirectory() { m_UseCurrentDirectory = false; }

    // Tells sink of every directory the search needed and could not list while it is there.
    void ReportUnlisted(UnlistedSink& sink) { m_Unlisted = &sink; }

private:
    // One path as the places see it.
    struct Request {
        std::string_view ownDirectory;  // drive + directory, as the caller spelled them
        TargetNames::Id name;           // name + extension
        std::string_view spelling;      // name + extension, as the caller spelled them
    };
    // Why the closest choice took a path's file: its directory's candidates, kept from the
    // listing that offered it, for the explainer.
    struct ClosestExplanation {
        Place place{};
        std::string directory;
        std::vector<std::string> names;
        std::vector<CandidateReport> candidates;  // their names view names
    };
    // A directory of the first three places, listed once for every place and path that
    // looks there.
    struct PlacedDirectory {
        std::string directory;
        ReadAhead::Directory* planned = nullptr;
        std::optional<DirectoryCandidates> candidates;  // once listed, when it could be
        bool tried = false;
        // The parent's or the current directory: later places may look there again, so its
        // listing is kept, and keeps what any open path may look for.
        bool shared = false;
    };
    // The paths of one place-1 directory.
    struct OwnGroup {
        PlacedDirectory* directory;
        std::vector<std::size_t> paths;
    };
    // The paths of one base, and the walk planned below it (none for an empty base).
    struct BaseGroup {
        ReadAhead::Directory* start;
        PlacedDirectory* placed;  // when the walk starts from a listing of place 2
        std::vector<std::size_t> paths;
    };

    void Prepare(const std::vector<std::string_view>& paths, Place lastPlace);
    void PlanPlaces(Place lastPlace);
    PlacedDirectory* Placed(const std::string& directory);
    void SearchOwnDirectories();
    void SearchParentDirectory();
    void SearchCurrentDirectory();
    void SearchBelowBases();

    void LookIn(PlacedDirectory& placed, Place place, const std::vector<std::size_t>& paths);
    void ChooseFor(const std::vector<std::size_t>& paths, Place place,
                   DirectoryCandidates& candidates);
    void SearchBelow(const BaseGroup& base, const std::vector<std::size_t>& paths);

    void Consider(std::size_t index, Place place, DirectoryCandidates& candidates);
    void ConsiderClosest(std::size_t index, Place place, DirectoryCandidates& candidates);
    void Settle(std::size_t index, Place place, DirectoryCandidates& candidates, std::size_t entry,
                bool tie);
    void SettleNotFound(std::size_t index);
    void SettleSearched(std::size_t index);
    void ReportCandidate(std::size_t index, const FoundCandidate& found,
                         DirectoryCandidates& candidates);
    void OfferClosest(std::size_t index, std::size_t order, const FoundCandidate& found,
                      DirectoryCandidates& candidates);
    void SettleClosest(std::size_t index);
    void ReportEvery(std::size_t index);
    void NoteRequestNames(const std::vector<std::string_view>& paths);
    const NameIds::Ids& CandidateNames(const DirectoryCandidates& candidates);
    NameIdRun RequestNames(std::size_t index) const;
    bool CannotBeCloser(std::size_t index, std::size_t names) const;
    void Settled();
    std::vector<std::size_t> OpenPaths() const;
    std::vector<std::vector<std::size_t>> GroupByOwnDirectory(
        const std::vector<std::size_t>& paths) const;
    void Want(const std::vector<std::size_t>& paths, bool wanted);

    std::string m_Parent;
    std::string m_Base;  // empty: the parent's directory, else each path's own
    SearchControl& m_Control;
    Explainer* m_Explainer;
    unsigned m_Readers;
    Answers* m_Answers = nullptr;
    std::size_t m_Settled = 0;
    TargetNames m_Names;
    NameSet m_Wanted{0};
    NameSet m_AllNames{0};  // what reader threads list for: it never changes during a search
    std::vector<Request> m_Requests;
    std::string m_ParentsDirectory;  // place 2, when there is a parent
    bool m_ParentsDirectoryStartsWalk = false;
    std::string m_CurrentDirectory;  // place 3, when it can be read
    std::vector<std::unique_ptr<PlacedDirectory>> m_Placed;
    std::vector<OwnGroup> m_OwnGroups;
    PlacedDirectory* m_ParentDirectory = nullptr;
    PlacedDirectory* m_CurrentDirectoryPlaced = nullptr;
    std::vector<BaseGroup> m_Bases;
    std::optional<CandidateFilter> m_FileFilter;
    std::optional<CandidateFilter> m_WalkFilter;
    CandidateSink* m_Every = nullptr;  // null: the answer alone
    Choice m_Choice = Choice::First;
    bool m_UseCurrentDirectory = true;
    UnlistedSink* m_Unlisted = nullptr;
    ReportedDirectories m_Reported{0};
    // For the closest choice and for every candidate: each request's directory names (all
    // of them end to end: request i's from m_RequestNamesStart[i] to [i + 1]), and the
    // names of the directory last offered, which the paths it holds share, as numbers; for
    // each number, the directory that last held it.
    NameIds m_NameIds;
    NameIds::Ids m_RequestNames;
    std::vector<std::size_t> m_RequestNamesStart;
    std::uint64_t m_NamedDirectory = 0;  // the serial of its lookup
    NameIds::Ids m_DirectoryNames;
    std::vector<std::uint64_t> m_NameLastIn;
    std::size_t m_Sequence = 0;  // the closest choice's order of candidates
    std::optional<ClosestCandidates> m_Closest;
    std::vector<ClosestExplanation> m_ClosestExplanations;  // with an explainer
    std::optional<ReadAhead> m_Listings;  // last: its readers end before the rest goes
};

}  // namespace dorvane::search

#endif

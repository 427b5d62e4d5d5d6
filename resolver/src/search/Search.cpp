#include "search/Search.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "platform/PathSplit.h"
#include "search/BelowBase.h"

namespace dorvane::search {

namespace {

// Place 2: the parent's drive and directory; a parent without a directory stands for the
// root of its drive.
std::string ParentsDirectory(std::string_view parent) {
    const platform::PathParts parts = platform::SplitPath(parent);
    std::string directory(parts.drive);
    if (parts.directory.empty()) {
        directory += platform::kSeparator;
    } else {
        directory.append(parts.directory);
    }
    return directory;
}

// Place 3: the current directory, whatever its length, ending in one separator (a root
// keeps its own). False when it cannot be read.
bool CurrentDirectory(std::string& directory) {
    if (!platform::ActiveFileSystem().CurrentDirectory(directory) || directory.empty()) {
        return false;
    }
    const platform::PathParts parts = platform::SplitPath(directory);
    const bool endsInSeparator =
        parts.name.empty() && parts.extension.empty() && !parts.directory.empty();
    if (!endsInSeparator) {
        directory += platform::kSeparator;
    }
    return true;
}

// A base the host set, as the places spell a directory: with one separator added unless
// it already names no file (it ends in a separator, or is a bare drive).
std::string BaseDirectory(std::string_view base) {
    std::string directory(base);
    const platform::PathParts parts = platform::SplitPath(directory);
    if (!parts.name.empty() || !parts.extension.empty()) {
        directory += platform::kSeparator;
    }
    return directory;
}

// Directories the first three places list for one path: its own, the parent's, the
// current one.
constexpr std::size_t kPlacesOfOnePath = 3;

}  // namespace

Search::Search(std::string_view parent, SearchControl& control, Explainer* explainer,
               unsigned readers)
    : m_Parent(parent), m_Control(control), m_Explainer(explainer), m_Readers(readers) {}

void Search::SetBase(std::string_view base) { m_Base = BaseDirectory(base); }

void Search::Run(const std::vector<std::string_view>& paths, Place lastPlace, Answers& answers) {
    m_Answers = &answers;
    Prepare(paths, lastPlace);
    using Step = void (Search::*)();
    const std::pair<Place, Step> places[] = {
        {Place::OwnDirectory, &Search::SearchOwnDirectories},
        {Place::ParentDirectory, &Search::SearchParentDirectory},
        {Place::CurrentDirectory, &Search::SearchCurrentDirectory},
        {Place::BelowBase, &Search::SearchBelowBases},
    };
    for (const auto& [place, search] : places) {
        if (place > lastPlace || m_Control.Stopped() || !m_Listings) {
            break;
        }
        (this->*search)();
    }
    m_Listings.reset();  // every reader has ended
    if (m_Control.Stopped()) {
        for (const std::size_t index : OpenPaths()) {
            if (m_Every != nullptr && m_Closest) {
                ReportEvery(index);  // those found before the stop
            }
            answers.Set(index, Outcome::Stopped);
        }
    }
}

// Splits each path once and plans every directory the places will list. A path that
// names no file is refused before any place.
void Search::Prepare(const std::vector<std::string_view>& paths, Place lastPlace) {
    m_Requests.assign(paths.size(), Request{});
    const bool closest = m_Choice == Choice::Closest;
    if (m_Every != nullptr) {
        m_Reported = ReportedDirectories(paths.size());  // each directory once in the list
    }
    if (closest) {
        m_Closest.emplace(m_Every != nullptr);
        if (m_Explainer != nullptr) {
            m_ClosestExplanations.resize(paths.size());
        }
    }
    bool anyOpen = false;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (!m_Control.AfterPath()) {
            return;  // stopped: no place searches, and the open paths end Stopped
        }
        const std::string_view path = paths[i];
        const platform::PathParts parts = platform::SplitPath(path);
        if (platform::NamesNoFile(parts)) {
            SettleNotFound(i);  // the empty path, or one that names a directory
            continue;
        }
        const std::size_t fileNameStart = parts.drive.size() + parts.directory.size();
        const std::string_view fileName = path.substr(fileNameStart);
        m_Requests[i] = Request{path.substr(0, fileNameStart), m_Names.Add(fileName), fileName};
        anyOpen = true;
    }
    m_Wanted = NameSet(m_Names.Size());
    if (!anyOpen) {
        return;
    }
    if (!m_Parent.empty()) {
        m_ParentsDirectory = ParentsDirectory(m_Parent);
        // The parent's directory is also the base of the last place, unless the parent
        // has no directory part: its listing then keeps the subdirectories too, and the
        // walk starts from it instead of listing the directory again.
        m_ParentsDirectoryStartsWalk =
            lastPlace == Place::BelowBase &&
            (m_Base.empty() ? platform::DirectoryOf(platform::SplitPath(m_Parent)) : m_Base) ==
                m_ParentsDirectory;
    }
    if (!m_UseCurrentDirectory || !CurrentDirectory(m_CurrentDirectory)) {
        m_CurrentDirectory.clear();  // place 3 is skipped
    }
    if (m_Every != nullptr || closest) {
        NoteRequestNames(paths);
    }
    // Readers list for every name of the search, which never changes while they run; the
    // search's own listings keep only what is still wanted. Either way the choice looks
    // only at the names it asks for.
    const NameSet* listedFor = &m_Wanted;
    if (m_Readers > 1) {
        m_AllNames = NameSet(m_Names.Size());
        for (TargetNames::Id name = 0; name < m_Names.Size(); ++name) {
            m_AllNames.Add(name);  // every name held is some path's
        }
        listedFor = &m_AllNames;
    }
    m_FileFilter.emplace(m_Names, *listedFor, false, closest);
    m_WalkFilter.emplace(m_Names, *listedFor, true, closest);
    m_Listings.emplace(*m_FileFilter, *m_WalkFilter, m_Readers);
    m_Listings->ReportUnlisted(m_Unlisted);
    PlanPlaces(lastPlace);
    // Readers pay off where more directories than the few of one path's first places are
    // to be read: a batch spread over many directories now, every search once it walks.
    // A path answered beside it or its parent never waits for them.
    if (m_Placed.size() > kPlacesOfOnePath && !m_Control.Stopped()) {
        m_Listings->Start();
    }
}

// Plans the directories in the order the places will need them: each path's own
// directory, the parent's, the current one, then the walk below each base.
void Search::PlanPlaces(Place lastPlace) {
    std::vector<std::size_t> withOwnDirectory;
    for (const std::size_t index : OpenPaths()) {
        if (!m_Requests[index].ownDirectory.empty()) {  // a bare name has no place 1
            withOwnDirectory.push_back(index);
        }
    }
    for (std::vector<std::size_t>& group : GroupByOwnDirectory(withOwnDirectory)) {
        PlacedDirectory* directory = Placed(std::string(m_Requests[group.front()].ownDirectory));
        m_OwnGroups.push_back(OwnGroup{directory, std::move(group)});
    }
    if (lastPlace >= Place::ParentDirectory && !m_Parent.empty()) {
        m_ParentDirectory = Placed(m_ParentsDirectory);
    }
    if (lastPlace >= Place::CurrentDirectory && !m_CurrentDirectory.empty()) {
        m_CurrentDirectoryPlaced = Placed(m_CurrentDirectory);
    }
    if (lastPlace < Place::BelowBase) {
        return;
    }
    // The base is the parent's directory for every path when there is a parent, else the
    // path's own; an empty base has nothing below it.
    const auto planWalk = [this](const std::string& base, std::vector<std::size_t> paths) {
        ReadAhead::Directory* start = nullptr;
        if (!base.empty()) {
            start = m_Listings->Plan(base, true);
            m_Listings->PlanWalkBelow(start);
        }
        m_Bases.push_back(BaseGroup{start, nullptr, std::move(paths)});
    };
    if (!m_Base.empty()) {
        // A base the host set, for every path: the walk starts from its own listing.
        PlacedDirectory* base = Placed(m_Base);
        m_Listings->PlanWalkBelow(base->planned);
        m_Bases.push_back(BaseGroup{base->planned, base, OpenPaths()});
    } else if (m_Parent.empty()) {
        for (std::vector<std::size_t>& group : GroupByOwnDirectory(OpenPaths())) {
            const std::string base(m_Requests[group.front()].ownDirectory);
            planWalk(base, std::move(group));
        }
    } else if (m_ParentsDirectoryStartsWalk) {
        m_Listings->PlanWalkBelow(m_ParentDirectory->planned);
        m_Bases.push_back(BaseGroup{m_ParentDirectory->planned, m_ParentDirectory, OpenPaths()});
    } else {
        planWalk(platform::DirectoryOf(platform::SplitPath(m_Parent)), OpenPaths());
    }
}

// The record of a directory of the first three places, planned the first time a place
// names it. The parent's and the current directory are shared by the places that name them,
// and so is a base the host set, whose listing the walk starts from.
Search::PlacedDirectory* Search::Placed(const std::string& directory) {
    const bool isParents = !m_Parent.empty() && directory == m_ParentsDirectory;
    const bool isBase = !m_Base.empty() && directory == m_Base;
    const bool shared =
        isParents || isBase || (!m_CurrentDirectory.empty() && directory == m_CurrentDirectory);
    if (shared) {
        for (const std::unique_ptr<PlacedDirectory>& placed : m_Placed) {
            if (placed->shared && placed->directory == directory) {
                return placed.get();
            }
        }
    }
    auto placed = std::make_unique<PlacedDirectory>();
    placed->directory = directory;
    placed->shared = shared;
    placed->planned =
        m_Listings->Plan(directory, (isParents && m_ParentsDirectoryStartsWalk) || isBase);
    m_Placed.push_back(std::move(placed));
    return m_Placed.back().get();
}

// Place 1: each path's own directory, listed once for all the paths it holds.
void Search::SearchOwnDirectories() {
    for (const OwnGroup& group : m_OwnGroups) {
        LookIn(*group.directory, Place::OwnDirectory, group.paths);
        if (m_Control.Stopped()) {
            return;
        }
    }
}

// Place 2: the parent's directory, when there is a parent.
void Search::SearchParentDirectory() {
    if (m_ParentDirectory != nullptr) {
        LookIn(*m_ParentDirectory, Place::ParentDirectory, OpenPaths());
    }
}

// Place 3: the current directory, when it can be read.
void Search::SearchCurrentDirectory() {
    if (m_CurrentDirectoryPlaced != nullptr) {
        LookIn(*m_CurrentDirectoryPlaced, Place::CurrentDirectory, OpenPaths());
    }
}

// Place 4: the tree below each base, one walk for all the paths of a base.
void Search::SearchBelowBases() {
    m_Listings->Start();
    for (const BaseGroup& base : m_Bases) {
        if (!m_Base.empty()) {
            // No earlier place looked in a base the host set.
            LookIn(*base.placed, Place::BelowBase, base.paths);
            if (m_Control.Stopped()) {
                return;
            }
        }
        std::vector<std::size_t> open;
        for (const std::size_t index : base.paths) {
            if (m_Answers->OutcomeOf(index) == Outcome::Open) {
                open.push_back(index);
            }
        }
        if (open.empty()) {
            if (base.start != nullptr) {
                m_Listings->Skip(base.start);
                m_Listings->Abandon(base.start);
            }
            continue;
        }
        SearchBelow(base, open);
        if (m_Control.Stopped()) {
            return;
        }
    }
}

// The lookup of every path of paths in one directory, listed the first time a place looks
// there.
void Search::LookIn(PlacedDirectory& placed, Place place, const std::vector<std::size_t>& paths) {
    if (paths.empty()) {
        return;
    }
    const bool listNow = !placed.tried;
    if (listNow) {
        const std::vector<std::size_t> wanting = placed.shared ? OpenPaths() : paths;
        Want(wanting, true);
        const platform::DirectoryListing* listing = m_Listings->Take(placed.planned);
        Want(wanting, false);
        placed.tried = true;
        if (listing != nullptr) {
            placed.candidates.emplace(placed.directory, *listing, m_Names);
        }
    }
    if (placed.candidates) {
        ChooseFor(paths, place, *placed.candidates);
    }
    if (!placed.shared) {
        placed.candidates.reset();
        m_Listings->Release(placed.planned);
    }
    if (listNow && !m_Control.AfterListing()) {
        m_Listings->Stop();  // no new read starts
    }
}

void Search::ChooseFor(const std::vector<std::size_t>& paths, Place place,
                       DirectoryCandidates& candidates) {
    for (const std::size_t index : paths) {
        if (!m_Control.AfterPath()) {
            return;  // the paths not looked at end Stopped
        }
        if (m_Answers->OutcomeOf(index) != Outcome::Open) {
            continue;
        }
        Consider(index, place, candidates);
    }
}

// The walk below base for paths, which all have that base.
void Search::SearchBelow(const BaseGroup& base, const std::vector<std::size_t>& paths) {
    if (base.start == nullptr) {
        for (const std::size_t index : paths) {
            SettleSearched(index);  // no base, nothing below it
        }
        return;
    }
    std::vector<std::pair<TargetNames::Id, std::size_t>> byName;
    byName.reserve(paths.size());
    for (const std::size_t index : paths) {
        byName.emplace_back(m_Requests[index].name, index);
        m_Wanted.Add(m_Requests[index].name);
    }
    std::sort(byName.begin(), byName.end());
    const bool startTaken = base.placed != nullptr && base.placed->tried;
    // Every candidate, and the closest choice, look in every directory of the walk for a
    // name until each path of it is settled.
    const bool everyDirectory = m_Every != nullptr || m_Choice == Choice::Closest;
    BelowBaseSearch(m_Names, m_Wanted, &m_Control, everyDirectory)
        .Run(
            *m_Listings, base.start, startTaken, [] { return true; },
            [&](TargetNames::Id name, DirectoryCandidates& candidates) {
                const auto first = std::lower_bound(byName.begin(), byName.end(),
                                                    std::make_pair(name, std::size_t{0}));
                bool anyOpen = false;
                const bool closest = m_Every == nullptr && m_Choice == Choice::Closest;
                for (auto path = first;
                     path != byName.end() && path->first == name && m_Control.AfterPath(); ++path) {
                    if (m_Answers->OutcomeOf(path->second) != Outcome::Open) {
                        continue;
                    }
                    if (closest) {
                        ConsiderClosest(path->second, Place::BelowBase, candidates);
                    } else {
                        Consider(path->second, Place::BelowBase, candidates);
                    }
                    anyOpen |= m_Answers->OutcomeOf(path->second) == Outcome::Open;
                }
                if (!anyOpen) {
                    m_Wanted.Remove(name);  // each of its paths is settled
                }
            });
    for (const auto& [name, index] : byName) {
        m_Wanted.Remove(name);
        if (!m_Control.Stopped() && m_Answers->OutcomeOf(index) == Outcome::Open) {
            SettleSearched(index);  // the whole tree was searched
        }
    }
}

// The lookup of path index in one directory, by the search's choice.
void Search::Consider(std::size_t index, Place place, DirectoryCandidates& candidates) {
    const Request& request = m_Requests[index];
    if (m_Every == nullptr && m_Choice == Choice::Closest) {
        ConsiderClosest(index, place, candidates);
        return;
    }
    if (m_Choice == Choice::First) {
        const std::size_t entry = candidates.Choose(request.name);
        if (entry != DirectoryCandidates::kNone) {
            Settle(index, place, candidates, entry, false);
        }
        return;
    }
    const DirectoryCandidates::NumberedChoice choice =
        candidates.ChooseNumbered(request.name, request.spelling);
    if (choice.entry != DirectoryCandidates::kNone) {
        Settle(index, place, candidates, choice.entry, choice.tie);
    }
}

void Search::Settle(std::size_t index, Place place, DirectoryCandidates& candidates,
                    std::size_t entry, bool tie) {
    if (m_Every != nullptr) {
        if (!m_Reported.Note(index, place, candidates.Directory(), candidates.Listing())) {
            return;  // an earlier place named the same directory
        }
        const FoundCandidate found{place, candidates.Directory(), candidates.EntryName(entry),
                                   CloseHow(RequestNames(index), CandidateNames(candidates)), tie};
        if (m_Choice == Choice::Closest) {
            OfferClosest(index, m_Reported.Count(index) - 1, found, candidates);
        } else {
            ReportCandidate(index, found, candidates);
        }
        return;
    }
    m_Answers->SetFound(index, candidates.Directory(), candidates.EntryName(entry));
    Settled();
    if (m_Explainer != nullptr) {
        m_Explainer->Explain(index, place, candidates.Directory(),
                             candidates.Describe(m_Requests[index].name));
    }
}

void Search::SettleNotFound(std::size_t index) {
    m_Answers->Set(index, Outcome::NotFound);
    Settled();
}

// Every place of an open path was searched: it is found when some place held the file.
void Search::SettleSearched(std::size_t index) {
    if (m_Choice == Choice::Closest) {
        SettleClosest(index);
        return;
    }
    if (m_Every == nullptr || m_Reported.Count(index) == 0) {
        SettleNotFound(index);
        return;
    }
    m_Answers->Set(index, Outcome::Found);
    Settled();
}

// The closest choice for the answer alone. A directory is measured before any file of it is
// opened: only one closer than the path's closest so far has its files tried. (A directory
// two places name is offered twice, the second time too late to win.)
void Search::ConsiderClosest(std::size_t index, Place place, DirectoryCandidates& candidates) {
    const NameIds::Ids& names = CandidateNames(candidates);
    if (CannotBeCloser(index, names.size())) {
        return;
    }
    const Closeness closeness = CloseHow(RequestNames(index), names);
    const Closeness* closest = m_Closest->ClosestCloseness(index);
    if (closest != nullptr && !Closer(closeness, *closest)) {
        return;
    }
    const Request& request = m_Requests[index];
    const DirectoryCandidates::NumberedChoice choice =
        candidates.ChooseNumbered(request.name, request.spelling);
    if (choice.entry != DirectoryCandidates::kNone) {
        OfferClosest(index, m_Sequence++,
                     FoundCandidate{place, candidates.Directory(),
                                    candidates.EntryName(choice.entry), closeness, choice.tie},
                     candidates);
    }
}

// A candidate for a path that stays open, under the first choice: its first is kept as
// its answer and explained.
void Search::ReportCandidate(std::size_t index, const FoundCandidate& found,
                             DirectoryCandidates& candidates) {
    const std::size_t rank = m_Reported.Count(index) - 1;
    if (rank == 0) {
        m_Answers->SetFound(index, found.directory, found.entryName);
        m_Answers->Set(index, Outcome::Open);  // found, but the list goes on
        if (m_Explainer != nullptr) {
            m_Explainer->Explain(index, found.place, found.directory,
                                 candidates.Describe(m_Requests[index].name));
        }
    }
    m_Every->Candidate(index, rank, found);
}

// A candidate under the closest choice. Kept when it is the closest so far; a path whose
// candidate no later one can beat is settled at once, unless every candidate is wanted.
void Search::OfferClosest(std::size_t index, std::size_t order, const FoundCandidate& found,
                          DirectoryCandidates& candidates) {
    if (!m_Closest->Offer(index, order, found)) {
        return;
    }
    if (m_Explainer != nullptr) {
        const Request& request = m_Requests[index];
        ClosestExplanation& why = m_ClosestExplanations[index];
        why.place = found.place;
        why.directory.assign(found.directory);
        why.candidates = candidates.DescribeNumbered(request.name, request.spelling);
        why.names.clear();
        why.names.reserve(why.candidates.size());
        for (CandidateReport& candidate : why.candidates) {
            why.names.emplace_back(candidate.name);
            candidate.name = why.names.back();  // the listing goes, the names stay
        }
    }
    if (m_Every == nullptr && Closest(RequestNames(index).size(), found.closeness)) {
        SettleClosest(index);
    }
}

// Every place of path index was searched, or a candidate none can beat was found: its
// closest candidate is its answer.
void Search::SettleClosest(std::size_t index) {
    const KeptCandidate* closest = m_Closest->Closest(index);
    if (closest == nullptr) {
        SettleNotFound(index);
        return;
    }
    const FoundCandidate found = closest->View();
    m_Answers->SetFound(index, found.directory, found.entryName);
    if (m_Every != nullptr) {
        ReportEvery(index);
    } else {
        m_Closest->Forget(index);
    }
    Settled();
    if (m_Explainer != nullptr) {
        const ClosestExplanation& why = m_ClosestExplanations[index];
        m_Explainer->Explain(index, why.place, why.directory, why.candidates);
    }
}

// Tells the sink every candidate kept for path index, closest first.
void Search::ReportEvery(std::size_t index) {
    const std::vector<KeptCandidate> every = m_Closest->TakeEvery(index);
    for (std::size_t rank = 0; rank < every.size(); ++rank) {
        m_Every->Candidate(index, rank, every[rank].View());
    }
}

// Each open request's directory made whole: a relative one against the directory it is
// relative to, the parent's when there is a parent, else the current directory.
void Search::NoteRequestNames(const std::vector<std::string_view>& paths) {
    std::string relativeTo = m_CurrentDirectory;
    if (!m_Parent.empty()) {
        const std::string parentsDirectory = platform::DirectoryOf(platform::SplitPath(m_Parent));
        if (!parentsDirectory.empty()) {
            relativeTo = WholePath(parentsDirectory, m_CurrentDirectory);
        }
    }
    m_RequestNamesStart.clear();
    m_RequestNamesStart.reserve(paths.size() + 1);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        m_RequestNamesStart.push_back(m_RequestNames.size());
        if (!m_Control.AfterPath()) {
            break;  // stopped: no place searches, and the rest have no names
        }
        if (m_Answers->OutcomeOf(i) == Outcome::Open) {
            m_NameIds.AppendTo(WholeDirectoryNames(m_Requests[i].ownDirectory, relativeTo),
                               m_RequestNames);
        }
    }
    m_RequestNamesStart.resize(paths.size() + 1, m_RequestNames.size());
    m_RequestNames.shrink_to_fit();
}

NameIdRun Search::RequestNames(std::size_t index) const {
    const std::size_t start = m_RequestNamesStart[index];
    return NameIdRun(m_RequestNames.data() + start, m_RequestNamesStart[index + 1] - start);
}

// The names of a candidate's directory made whole against the current directory, which
// the system reads a relative one from; worked out once for all the paths it holds.
const NameIds::Ids& Search::CandidateNames(const DirectoryCandidates& candidates) {
    if (m_NamedDirectory != candidates.Serial()) {
        m_NamedDirectory = candidates.Serial();
        m_DirectoryNames =
            m_NameIds.Of(WholeDirectoryNames(candidates.Directory(), m_CurrentDirectory));
        m_NameLastIn.resize(m_NameIds.Size(), 0);
        for (const std::uint32_t name : m_DirectoryNames) {
            m_NameLastIn[name] = m_NamedDirectory;
        }
    }
    return m_DirectoryNames;
}

// True when the directory whose names were numbered last, names long, cannot be closer to
// path index than its closest candidate so far, told cheaply: the names kept can be no more
// than the request's names the directory holds at all. Most directories of a walk that hold
// a common name are told apart so.
bool Search::CannotBeCloser(std::size_t index, std::size_t names) const {
    const Closeness* closest = m_Closest->ClosestCloseness(index);
    if (closest == nullptr) {
        return false;
    }
    std::size_t most = 0;  // every request name is numbered before any directory's
    for (const std::uint32_t name : RequestNames(index)) {
        most += m_NameLastIn[name] == m_NamedDirectory ? 1 : 0;
    }
    return most < closest->kept || (most == closest->kept && names - most >= closest->beyond);
}

// Once every path is settled, no new read starts.
void Search::Settled() {
    m_Control.Settled(1);
    if (++m_Settled == m_Requests.size() && m_Listings) {
        m_Listings->Stop();
    }
}

std::vector<std::size_t> Search::OpenPaths() const {
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < m_Requests.size(); ++i) {
        if (m_Answers->OutcomeOf(i) == Outcome::Open) {
            open.push_back(i);
        }
    }
    return open;
}

// The paths grouped by their own directory, each group in the paths' order, the groups in
// the order of their directories. One pass over the paths, which may be millions in one
// directory, and a sort of the groups alone; a stop leaves the paths after it ungrouped.
std::vector<std::vector<std::size_t>> Search::GroupByOwnDirectory(
    const std::vector<std::size_t>& paths) const {
    std::unordered_map<std::string_view, std::size_t> groupOf;
    std::vector<std::vector<std::size_t>> groups;
    for (const std::size_t index : paths) {
        if (!m_Control.AfterPath()) {
            break;
        }
        const auto [group, added] = groupOf.emplace(m_Requests[index].ownDirectory, groups.size());
        if (added) {
            groups.emplace_back();
        }
        groups[group->second].push_back(index);
    }
    std::sort(groups.begin(), groups.end(), [this](const auto& a, const auto& b) {
        return m_Requests[a.front()].ownDirectory < m_Requests[b.front()].ownDirectory;
    });
    return groups;
}

void Search::Want(const std::vector<std::size_t>& paths, bool wanted) {
    for (const std::size_t index : paths) {
        if (wanted) {
            m_Wanted.Add(m_Requests[index].name);
        } else {
            m_Wanted.Remove(m_Requests[index].name);
        }
    }
}

}  // namespace dorvane::search

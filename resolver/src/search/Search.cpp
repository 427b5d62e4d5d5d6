#include "search/Search.h"

#include <algorithm>
#include <utility>

#include "PathText.h"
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

}  // namespace

Search::Search(std::string_view parent, SearchControl& control, Explainer* explainer,
               unsigned readers)
    : m_Parent(parent), m_Control(control), m_Explainer(explainer), m_Readers(readers) {}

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
        if (place > lastPlace || m_Control.Stopped()) {
            break;
        }
        (this->*search)();
    }
    if (m_Control.Stopped()) {
        for (const std::size_t index : OpenPaths()) {
            answers.Set(index, Outcome::Stopped);
        }
    }
}

// Splits each path once. A path that names no file is refused before any place.
void Search::Prepare(const std::vector<std::string_view>& paths, Place lastPlace) {
    m_Requests.assign(paths.size(), Request{});
    bool anyOpen = false;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::string_view path = paths[i];
        const platform::PathParts parts = platform::SplitPath(path);
        if (platform::NamesNoFile(parts)) {
            SettleNotFound(i);  // the empty path, or one that names a directory
            continue;
        }
        const std::size_t fileNameStart = parts.drive.size() + parts.directory.size();
        m_Requests[i] =
            Request{path.substr(0, fileNameStart), m_Names.Add(path.substr(fileNameStart))};
        anyOpen = true;
    }
    m_Wanted = NameSet(m_Names.Size());
    if (!anyOpen) {
        return;
    }
    if (!m_Parent.empty()) {
        m_ParentDirectory.directory = ParentsDirectory(m_Parent);
        // The parent's directory is also the base of the last place, unless the parent
        // has no directory part: its listing then keeps the subdirectories too, and the
        // walk starts from it instead of listing the directory again.
        m_ParentDirectory.startsWalk =
            lastPlace == Place::BelowBase &&
            DirectoryOf(platform::SplitPath(m_Parent)) == m_ParentDirectory.directory;
    }
    if (!CurrentDirectory(m_CurrentDirectory.directory)) {
        m_CurrentDirectory.directory.clear();  // place 3 is skipped
    }
}

// Place 1: each path's own directory, listed once for all the paths it holds.
void Search::SearchOwnDirectories() {
    std::vector<std::size_t> paths;
    for (const std::size_t index : OpenPaths()) {
        if (!m_Requests[index].ownDirectory.empty()) {  // a bare name has no place 1
            paths.push_back(index);
        }
    }
    for (const std::vector<std::size_t>& group : GroupByOwnDirectory(paths)) {
        LookIn(std::string(m_Requests[group.front()].ownDirectory), Place::OwnDirectory, group);
        if (m_Control.Stopped()) {
            return;
        }
    }
}

// Place 2: the parent's directory, when there is a parent.
void Search::SearchParentDirectory() {
    if (!m_Parent.empty()) {
        LookIn(m_ParentDirectory.directory, Place::ParentDirectory, OpenPaths());
    }
}

// Place 3: the current directory, when it can be read.
void Search::SearchCurrentDirectory() {
    if (!m_CurrentDirectory.directory.empty()) {
        LookIn(m_CurrentDirectory.directory, Place::CurrentDirectory, OpenPaths());
    }
}

// Place 4: the tree below each path's base, the parent's directory for every path when
// there is a parent, else the path's own: one walk for all the paths of a base.
void Search::SearchBelowBases() {
    const std::vector<std::size_t> paths = OpenPaths();
    if (paths.empty()) {
        return;
    }
    if (!m_Parent.empty()) {
        SearchBelow(DirectoryOf(platform::SplitPath(m_Parent)), paths);
        return;
    }
    for (const std::vector<std::size_t>& group : GroupByOwnDirectory(paths)) {
        SearchBelow(std::string(m_Requests[group.front()].ownDirectory), group);
        if (m_Control.Stopped()) {
            return;
        }
    }
}

// The lookup of every path of paths in one directory. The parent's and the current
// directory are listed once and kept, since later places may look there again; their
// listing keeps what any open path may look for.
void Search::LookIn(const std::string& directory, Place place,
                    const std::vector<std::size_t>& paths) {
    if (paths.empty()) {
        return;
    }
    SharedDirectory* shared = SharedFor(directory);
    if (shared == nullptr) {
        Want(paths, true);
        const bool listed = ListCandidates(directory, "*.*", m_Names, m_Wanted, false, m_Listing);
        Want(paths, false);
        if (listed) {
            DirectoryCandidates candidates(directory, m_Listing, m_Names);
            ChooseFor(paths, place, candidates);
        }
        m_Control.AfterListing();
        return;
    }
    const bool listNow = !shared->tried;
    if (listNow) {
        const std::vector<std::size_t> open = OpenPaths();
        Want(open, true);
        if (ListCandidates(directory, "*.*", m_Names, m_Wanted, shared->startsWalk,
                           shared->listing)) {
            shared->candidates.emplace(shared->directory, shared->listing, m_Names);
        }
        Want(open, false);
        shared->tried = true;
    }
    if (shared->candidates) {
        ChooseFor(paths, place, *shared->candidates);
    }
    if (listNow) {
        m_Control.AfterListing();
    }
}

// The directory kept for the places that may need it again, or null.
Search::SharedDirectory* Search::SharedFor(const std::string& directory) {
    if (!m_Parent.empty() && directory == m_ParentDirectory.directory) {
        return &m_ParentDirectory;
    }
    if (!m_CurrentDirectory.directory.empty() && directory == m_CurrentDirectory.directory) {
        return &m_CurrentDirectory;
    }
    return nullptr;
}

void Search::ChooseFor(const std::vector<std::size_t>& paths, Place place,
                       DirectoryCandidates& candidates) {
    for (const std::size_t index : paths) {
        if (m_Answers->OutcomeOf(index) != Outcome::Open) {
            continue;
        }
        const std::size_t entry = candidates.Choose(m_Requests[index].name);
        if (entry != DirectoryCandidates::kNone) {
            Settle(index, place, candidates, entry);
        }
    }
}

// The walk below base for paths, which all have that base.
void Search::SearchBelow(const std::string& base, const std::vector<std::size_t>& paths) {
    if (base.empty()) {
        for (const std::size_t index : paths) {
            SettleNotFound(index);  // no base, nothing below it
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
    const bool baseListed = m_ParentDirectory.startsWalk && m_ParentDirectory.candidates &&
                            base == m_ParentDirectory.directory;
    BelowBaseSearch(m_Names, m_Wanted, &m_Control)
        .Run(
            base, [] { return true; },
            [&](TargetNames::Id name, DirectoryCandidates& candidates, std::size_t entry) {
                auto path = std::lower_bound(byName.begin(), byName.end(),
                                             std::make_pair(name, std::size_t{0}));
                for (; path != byName.end() && path->first == name; ++path) {
                    Settle(path->second, Place::BelowBase, candidates, entry);
                }
            },
            baseListed ? &m_ParentDirectory.listing : nullptr);
    for (const auto& [name, index] : byName) {
        m_Wanted.Remove(name);
        if (!m_Control.Stopped() && m_Answers->OutcomeOf(index) == Outcome::Open) {
            SettleNotFound(index);  // the whole tree was searched
        }
    }
}

void Search::Settle(std::size_t index, Place place, DirectoryCandidates& candidates,
                    std::size_t entry) {
    m_Answers->SetFound(index, candidates.Directory(), candidates.EntryName(entry));
    m_Control.Settled(1);
    if (m_Explainer != nullptr) {
        m_Explainer->Explain(index, place, candidates.Directory(),
                             candidates.Describe(m_Requests[index].name));
    }
}

void Search::SettleNotFound(std::size_t index) {
    m_Answers->Set(index, Outcome::NotFound);
    m_Control.Settled(1);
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

// The paths grouped by their own directory, each group in the paths' order.
std::vector<std::vector<std::size_t>> Search::GroupByOwnDirectory(
    const std::vector<std::size_t>& paths) const {
    std::vector<std::size_t> sorted(paths);
    std::stable_sort(sorted.begin(), sorted.end(), [this](std::size_t a, std::size_t b) {
        return m_Requests[a].ownDirectory < m_Requests[b].ownDirectory;
    });
    std::vector<std::vector<std::size_t>> groups;
    for (const std::size_t index : sorted) {
        if (groups.empty() ||
            m_Requests[groups.back().front()].ownDirectory != m_Requests[index].ownDirectory) {
            groups.emplace_back();
        }
        groups.back().push_back(index);
    }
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

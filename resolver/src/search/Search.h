#ifndef DORVANE_SEARCH_SEARCH_H
#define DORVANE_SEARCH_SEARCH_H

// The engine: many paths resolved at once, each exactly as one ResolveFile of it would
// be, for about the cost of reading every directory involved once.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"
#include "search/Answers.h"
#include "search/DirectoryCandidates.h"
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

class Search {
public:
    // parent: the parent file, empty for none. The control bounds the whole search; the
    // explainer may be null. readers: threads that list directories ahead of the search
    // (0 or 1: none).
    Search(std::string_view parent, SearchControl& control, Explainer* explainer,
           unsigned readers);

    // Looks for every path in the places up to lastPlace, in their order, and records each
    // answer. Every directory that the first three places need is listed once, however
    // many paths look there; the tree below each distinct base is walked once, for all
    // its paths together. With lastPlace BelowBase every path ends Found, NotFound or (when
    // the control ended the search) Stopped; with an earlier one, those not found stay
    // Open. The paths must stay unchanged while the search runs.
    void Run(const std::vector<std::string_view>& paths, Place lastPlace, Answers& answers);

private:
    // One path as the places see it.
    struct Request {
        std::string_view ownDirectory;  // drive + directory, as the caller spelled them
        TargetNames::Id name;           // name + extension
    };
    // A directory that more than one place may need, listed once for all of them.
    struct SharedDirectory {
        std::string directory;
        platform::DirectoryListing listing;
        std::optional<DirectoryCandidates> candidates;  // when it could be listed
        bool tried = false;
        bool startsWalk = false;  // it is the base too, and its listing keeps subdirectories
    };

    void Prepare(const std::vector<std::string_view>& paths, Place lastPlace);
    void SearchOwnDirectories();
    void SearchParentDirectory();
    void SearchCurrentDirectory();
    void SearchBelowBases();

    void LookIn(const std::string& directory, Place place, const std::vector<std::size_t>& paths);
    SharedDirectory* SharedFor(const std::string& directory);
    void ChooseFor(const std::vector<std::size_t>& paths, Place place,
                   DirectoryCandidates& candidates);
    void SearchBelow(const std::string& base, const std::vector<std::size_t>& paths);

    void Settle(std::size_t index, Place place, DirectoryCandidates& candidates, std::size_t entry);
    void SettleNotFound(std::size_t index);
    std::vector<std::size_t> OpenPaths() const;
    std::vector<std::vector<std::size_t>> GroupByOwnDirectory(
        const std::vector<std::size_t>& paths) const;
    void Want(const std::vector<std::size_t>& paths, bool wanted);

    std::string m_Parent;
    SearchControl& m_Control;
    Explainer* m_Explainer;
    unsigned m_Readers;
    Answers* m_Answers = nullptr;
    TargetNames m_Names;
    NameSet m_Wanted{0};
    std::vector<Request> m_Requests;
    SharedDirectory m_ParentDirectory;   // place 2, when there is a parent
    SharedDirectory m_CurrentDirectory;  // place 3, when it can be read
    platform::DirectoryListing m_Listing;
};

}  // namespace dorvane::search

#endif

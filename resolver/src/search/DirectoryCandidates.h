#ifndef DORVANE_SEARCH_DIRECTORYCANDIDATES_H
#define DORVANE_SEARCH_DIRECTORYCANDIDATES_H

// The versioned lookup in one directory: which entries stand for each wanted name, which
// of them can be read, and which version wins. The lookup of one path in one directory,
// the places a batch shares and every directory of the walk below a base all choose here.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"
#include "search/TargetNames.h"

namespace dorvane::search {

// True when text is one or more decimal digits and nothing else.
inline bool AllDigits(std::string_view text) {
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return !text.empty();
}

// Keeps, of a listing, the entries that could stand for a wanted name (never a
// directory), and the subdirectories too when a walk needs them. numberedOnly: only
// versions whose last extension is a number stand for a name (the closest search's rule).
class CandidateFilter final : public platform::EntryFilter {
public:
    CandidateFilter(const TargetNames& names, const NameSet& wanted, bool keepDirectories,
                    bool numberedOnly = false)
        : m_Names(names),
          m_Wanted(wanted),
          m_KeepDirectories(keepDirectories),
          m_NumberedOnly(numberedOnly) {}

    bool Keep(std::string_view name, platform::EntryKind kind) const override {
        if (kind == platform::EntryKind::Directory) {
            return m_KeepDirectories;
        }
        const TargetNames::Match match = m_Names.MatchEntry(name);
        if (m_Wanted.Contains(match.itself)) {
            return true;
        }
        if (!m_Wanted.Contains(match.versionOf)) {
            return false;
        }
        return !m_NumberedOnly || AllDigits(name.substr(m_Names.Name(match.versionOf).size() + 1));
    }

private:
    const TargetNames& m_Names;
    const NameSet& m_Wanted;
    bool m_KeepDirectories;
    bool m_NumberedOnly;
};

// One candidate as the choice saw it, for a host that asks why a file was chosen.
struct CandidateReport {
    std::string_view name;
    bool readable;
    bool hasVersion;       // the name has an extension to read a version from
    std::int32_t version;  // what that extension reads as (0 when it holds no digits)
    bool chosen;
};

// The files of one listing grouped by the names they stand for, and the choice for each
// name. The listing must stay as it is while the object is used.
class DirectoryCandidates {
public:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // directory is the listing's directory as the resolver spells it, ending in a
    // separator (or empty, or a bare drive): candidates are opened as directory + name.
    DirectoryCandidates(std::string_view directory, const platform::DirectoryListing& listing,
                        const TargetNames& names);

    // The names that some file here stands for, each once.
    std::vector<TargetNames::Id> Names() const;

    // The listing index of the entry to use for name: of the files standing for it that
    // open for reading, the sole one, else the first with the highest version read from
    // its last extension, else the first. kNone when none opens for reading. Each file is
    // tested once, however many names ask.
    std::size_t Choose(TargetNames::Id name);

    // The files standing for name, in listing order, as the choice saw them.
    std::vector<CandidateReport> Describe(TargetNames::Id name);

    // The choice of the closest search, which reads only numbered versions as versions:
    // of the readable files standing for name, only the name itself and the name followed
    // by "." and digits count; the highest number wins, the name itself standing below
    // every number. Among files of one version, the one spelled byte for byte as the
    // request's file name (spelling) comes before its case variants, then the first
    // listed. tie: another file of that version stood as well as the one chosen (case
    // twins, none spelled as the request; or two spelled so, "x.3" and "x.03").
    struct NumberedChoice {
        std::size_t entry = kNone;
        bool tie = false;
    };
    NumberedChoice ChooseNumbered(TargetNames::Id name, std::string_view spelling);

    // The files that count for name in ChooseNumbered, in listing order, as it saw them.
    std::vector<CandidateReport> DescribeNumbered(TargetNames::Id name, std::string_view spelling);

    std::string_view Directory() const { return m_Directory; }
    // Tells this lookup from every other made in the process, so that what is derived from
    // its directory can be kept while it lasts.
    std::uint64_t Serial() const { return m_Serial; }
    std::string_view EntryName(std::size_t entry) const { return m_Listing.Name(entry); }
    const platform::DirectoryListing& Listing() const { return m_Listing; }

private:
    struct Group {
        TargetNames::Id name;
        std::size_t first;  // into m_Entries
        std::size_t end;
        std::size_t chosen;
        bool decided;
        // The last numbered choice and the spelling it was made for: the paths that ask
        // for a name mostly spell it alike.
        bool numberedDecided = false;
        std::string_view numberedSpelling;
        NumberedChoice numbered;
    };

    Group* FindGroup(TargetNames::Id name);
    std::size_t ChooseIn(const Group& group);
    bool IsReadable(std::size_t entry);
    bool IsNumbered(std::size_t entry, std::size_t nameLength, std::string_view& number) const;

    const TargetNames& m_Names;
    std::uint64_t m_Serial;

    std::string_view m_Directory;
    const platform::DirectoryListing& m_Listing;
    std::vector<std::size_t> m_Entries;   // listing indices, grouped by name, in listing order
    std::vector<Group> m_Groups;          // by ascending name
    std::vector<std::int8_t> m_Readable;  // per listing index: -1 untested, else 0 or 1
    std::string m_Path;
};

// Lists directory into listing, keeping the files that could stand for a wanted name, and
// the subdirectories too when asked (for a walk that starts there). The name pattern is
// what a lookup of one path asks the system for; "*.*" asks for all.
bool ListCandidates(std::string_view directory, std::string_view namePattern,
                    const TargetNames& names, const NameSet& wanted, bool keepSubdirectories,
                    platform::DirectoryListing& listing);

}  // namespace dorvane::search

#endif

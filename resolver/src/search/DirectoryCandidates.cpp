/*
 * Gathers, for one directory listing, the files that stand for each target name and picks one file
 * per name. The constructor groups entry indices by name in ascending name order, and FindGroup
 * binary-searches those groups. Choose and ChooseNumbered work out their pick on the first ask and
 * cache it in the group. Readability is probed through the active file system only when a choice
 * or report needs it, at most once per entry.
 */
#include "search/DirectoryCandidates.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "platform/PathSplit.h"
#include "search/VersionScan.h"

namespace dorvane::search {

namespace {

// The version a file's last extension reads as; false for a name without extension,
// which carries none.
bool ReadVersion(std::string_view entryName, std::int32_t& version) {
    std::string_view extension = platform::SplitEntryName(entryName).extension;
    // A name with no extension reports no version, so it can never become the newest in ChooseIn.
    if (extension.empty()) {
        return false;
    }
    extension.remove_prefix(1);
    version = 0;
    ScanVersion(extension, version);
    return true;
}

std::uint64_t NextSerial() {
    static std::atomic<std::uint64_t> serial{0};
    // fetch_add hands out each value once, even across threads, so serials start at 1 and never
    // repeat; relaxed order is enough for that.
    return serial.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace

DirectoryCandidates::DirectoryCandidates(std::string_view directory,
                                         const platform::DirectoryListing& listing,
                                         const TargetNames& names)
    : m_Names(names), m_Serial(NextSerial()), m_Directory(directory), m_Listing(listing) {
    std::vector<std::pair<TargetNames::Id, std::size_t>> standsFor;
    for (std::size_t i = 0; i < listing.Size(); ++i) {
        // Directories never stand for a name and are left out of every group.
        if (listing.Kind(i) == platform::EntryKind::Directory) {
            continue;
        }
        const TargetNames::Match match = names.MatchEntry(listing.Name(i));
        // An entry can be the name itself and a version of another name at once, and then it joins
        // both groups.
        if (match.itself != TargetNames::kNone) {
            standsFor.emplace_back(match.itself, i);
        }
        if (match.versionOf != TargetNames::kNone) {
            standsFor.emplace_back(match.versionOf, i);
        }
    }
    if (standsFor.empty()) {
        return;
    }
    // Pairs (2,0), (2,2), (0,3) sort to (0,3), (2,0), (2,2). m_Entries becomes 3, 0, 2, with group
    // 0 over [0,1) and group 2 over [1,3).
    std::sort(standsFor.begin(), standsFor.end());  // by name, then in listing order
    m_Entries.reserve(standsFor.size());
    for (const auto& [name, entry] : standsFor) {
        // Equal names sit next to each other after the sort, so each group is one run [first, end)
        // of m_Entries.
        if (m_Groups.empty() || m_Groups.back().name != name) {
            Group group;
            group.name = name;
            group.first = m_Entries.size();
            group.end = m_Entries.size();
            group.chosen = kNone;
            group.decided = false;
            m_Groups.push_back(group);
        }
        m_Entries.push_back(entry);
        m_Groups.back().end = m_Entries.size();
    }
}

std::vector<TargetNames::Id> DirectoryCandidates::Names() const {
    std::vector<TargetNames::Id> names;
    names.reserve(m_Groups.size());
    for (const Group& group : m_Groups) {
        names.push_back(group.name);
    }
    return names;
}

std::size_t DirectoryCandidates::Choose(TargetNames::Id name) {
    Group* group = FindGroup(name);
    if (group == nullptr) {
        return kNone;
    }
    // The answer is cached even when no entry is readable, so a kNone answer is not worked out
    // again.
    if (!group->decided) {
        group->chosen = ChooseIn(*group);
        group->decided = true;
    }
    return group->chosen;
}

std::size_t DirectoryCandidates::ChooseIn(const Group& group) {
    std::size_t first = kNone;
    std::size_t newest = kNone;
    std::int32_t best = -1;  // a version must be 0 or more to count
    for (std::size_t i = group.first; i < group.end; ++i) {
        const std::size_t entry = m_Entries[i];
        // Unreadable entries are never chosen. Each check may touch the file system, but only once
        // per entry.
        if (!IsReadable(entry)) {
            continue;
        }
        if (first == kNone) {
            first = entry;
        }
        std::int32_t version = 0;
        // Strictly greater keeps the earliest of equal versions, and best starting at -1 lets
        // version 0 win. For example, readable versions 2, 5, 5 choose the first 5.
        if (ReadVersion(m_Listing.Name(entry), version) && version > best) {
            best = version;
            newest = entry;
        }
    }
    // A sole candidate is chosen as it is; among several, the first with the highest
    // version, else the first.
    return newest != kNone ? newest : first;
}

std::vector<CandidateReport> DirectoryCandidates::Describe(TargetNames::Id name) {
    std::vector<CandidateReport> reports;
    const Group* group = FindGroup(name);
    if (group == nullptr) {
        return reports;
    }
    // Every entry is reported, readable or not, and Choose marks the one a plain search would
    // take.
    const std::size_t chosen = Choose(name);
    for (std::size_t i = group->first; i < group->end; ++i) {
        const std::size_t entry = m_Entries[i];
        CandidateReport report{m_Listing.Name(entry), IsReadable(entry), false, 0, entry == chosen};
        report.hasVersion = ReadVersion(report.name, report.version);
        reports.push_back(report);
    }
    return reports;
}

// True when entry is a numbered version of a name nameLength bytes long (the name, ".",
// digits), with number its digits; false for the name itself and for any other version.
bool DirectoryCandidates::IsNumbered(std::size_t entry, std::size_t nameLength,
                                     std::string_view& number) const {
    const std::string_view entryName = m_Listing.Name(entry);
    // There must be at least one byte after the dot. With nameLength 5, an 8-byte entry with '.'
    // at offset 5 yields the 2-byte number at offset 6, while a 6-byte entry is rejected.
    if (entryName.size() <= nameLength + 1 || entryName[nameLength] != '.') {
        return false;
    }
    number = entryName.substr(nameLength + 1);
    return AllDigits(number);
}

namespace {

// Orders two numbers written in decimal digits by their value, whatever their length:
// negative when a is lower, 0 when equal.
int CompareNumbers(std::string_view a, std::string_view b) {
    const auto significant = [](std::string_view digits) {
        const std::size_t first = digits.find_first_not_of('0');
        return first == std::string_view::npos ? std::string_view() : digits.substr(first);
    };
    // Leading zeros are dropped, so a longer digit string is the larger number and equal lengths
    // compare as text. "007" against "10" compares "7" with "10" and is lower; "0" and "00" both
    // become empty and are equal.
    a = significant(a);
    b = significant(b);
    if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    return a.compare(b);
}

}  // namespace

DirectoryCandidates::NumberedChoice DirectoryCandidates::ChooseNumbered(TargetNames::Id name,
                                                                        std::string_view spelling) {
    NumberedChoice choice;
    Group* group = FindGroup(name);
    if (group == nullptr) {
        return choice;
    }
    // Only the last spelling's answer is cached. Asking with another spelling works the choice out
    // again and replaces the cache.
    if (group->numberedDecided && group->numberedSpelling == spelling) {
        return group->numbered;
    }
    const std::size_t nameLength = m_Names.Name(name).size();
    bool bestNumbered = false;
    std::string_view bestNumber;
    bool bestSpelled = false;
    for (std::size_t i = group->first; i < group->end; ++i) {
        const std::size_t entry = m_Entries[i];
        std::string_view number;
        const bool numbered = IsNumbered(entry, nameLength, number);
        // Only the bare name, exactly nameLength bytes, and its dot-digit versions compete. The
        // length test runs first, so readability is probed only for those.
        if ((!numbered && m_Listing.Name(entry).size() != nameLength) || !IsReadable(entry)) {
            continue;  // another kind of version, or a file that cannot be read
        }
        const bool spelled = m_Listing.Name(entry).substr(0, nameLength) == spelling;
        // A numbered entry beats the bare name, and a higher number beats a lower one. At equal
        // value, an entry whose first nameLength bytes match spelling byte for byte wins; anything
        // still equal marks a tie. The first eligible entry always starts as the choice.
        int order = 1;  // how it compares with the best so far
        if (choice.entry != kNone) {
            order = numbered != bestNumbered ? (numbered ? 1 : -1)
                                             : (numbered ? CompareNumbers(number, bestNumber) : 0);
            if (order == 0 && spelled != bestSpelled) {
                order = spelled ? 1 : -1;
            }
        }
        if (order > 0) {
            // A new best clears any tie recorded against the old one.
            choice = NumberedChoice{entry, false};
            bestNumbered = numbered;
            bestNumber = number;
            bestSpelled = spelled;
        } else if (order == 0) {
            choice.tie = true;
        }
    }
    group->numberedDecided = true;
    group->numberedSpelling = spelling;
    group->numbered = choice;
    return choice;
}

std::vector<CandidateReport> DirectoryCandidates::DescribeNumbered(TargetNames::Id name,
                                                                   std::string_view spelling) {
    std::vector<CandidateReport> reports;
    const Group* group = FindGroup(name);
    if (group == nullptr) {
        return reports;
    }
    const std::size_t chosen = ChooseNumbered(name, spelling).entry;
    const std::size_t nameLength = m_Names.Name(name).size();
    for (std::size_t i = group->first; i < group->end; ++i) {
        const std::size_t entry = m_Entries[i];
        std::string_view number;
        const bool numbered = IsNumbered(entry, nameLength, number);
        // These are the same candidates ChooseNumbered weighs, but unreadable ones are reported
        // too, with their readable flag false.
        if (!numbered && m_Listing.Name(entry).size() != nameLength) {
            continue;
        }
        CandidateReport report{m_Listing.Name(entry), IsReadable(entry), numbered, 0,
                               entry == chosen};
        if (numbered) {
            // Only numbered entries carry a version; the bare name reports 0.
            ScanVersion(number, report.version);
        }
        reports.push_back(report);
    }
    return reports;
}

DirectoryCandidates::Group* DirectoryCandidates::FindGroup(TargetNames::Id name) {
    // lower_bound relies on the constructor's sort, which leaves the groups in ascending order
    // with distinct names.
    const auto group = std::lower_bound(
        m_Groups.begin(), m_Groups.end(), name,
        [](const Group& candidate, TargetNames::Id wanted) { return candidate.name < wanted; });
    return group != m_Groups.end() && group->name == name ? &*group : nullptr;
}

bool DirectoryCandidates::IsReadable(std::size_t entry) {
    // -1 marks an entry not yet probed, while 0 and 1 hold the answer. The table is made on the
    // first probe and sized to the whole listing.
    if (m_Readable.empty()) {
        m_Readable.assign(m_Listing.Size(), -1);
    }
    if (m_Readable[entry] < 0) {
        // Directory and entry name are joined with nothing between, so directory must carry its
        // own trailing separator. m_Path is reused to spare an allocation on each probe.
        m_Path.assign(m_Directory);
        m_Path.append(m_Listing.Name(entry));
        m_Readable[entry] = platform::ActiveFileSystem().CanOpenForReading(m_Path) ? 1 : 0;
    }
    return m_Readable[entry] == 1;
}

bool ListCandidates(std::string_view directory, std::string_view namePattern,
                    const TargetNames& names, const NameSet& wanted, bool keepSubdirectories,
                    platform::DirectoryListing& listing) {
    // The filter is built from names, wanted and keepSubdirectories and passed by address. It
    // lives only for this call, whose result is returned as it is.
    const CandidateFilter filter(names, wanted, keepSubdirectories);
    return platform::ActiveFileSystem().ListDirectory(directory, namePattern, listing, &filter);
}

}  // namespace dorvane::search

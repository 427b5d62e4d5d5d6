#ifndef DORVANE_SEARCH_TARGETNAMES_H
#define DORVANE_SEARCH_TARGETNAMES_H

// The name test: which directory entries stand for which of the files a search looks
// for. Every lookup, in one directory or below a base, asks it; it answers in constant
// time however many names a search holds.

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dorvane::search {

// The names a search looks for (name + extension of a request), upper-cased as the
// platform compares names, each under a small number of its own. An entry of a directory
// stands for a name when it is that name itself, or that name with one more extension
// (REPORT.TXT.3 for REPORT.TXT), compared without regard to case.
class TargetNames {
public:
    using Id = std::uint32_t;
    static constexpr Id kNone = 0xFFFFFFFFu;

    // Adds the name a request's file name gives (upper-casing it here) and returns its
    // id; a name added before keeps its id.
    Id Add(std::string_view fileName);

    std::size_t Size() const { return m_Names.size(); }
    std::string_view Name(Id id) const;

    // The names one entry stands for: the one it is itself, and the one it is a version
    // of (its name without its last extension). Either may be kNone; they differ.
    struct Match {
        Id itself = kNone;
        Id versionOf = kNone;
    };
    Match MatchEntry(std::string_view entryName) const;

private:
    struct Slot {
        std::uint64_t hash = 0;
        Id id = kNone;
    };
    struct Stored {
        std::size_t offset;
        std::size_t length;
    };

    Id Find(std::string_view upperName, std::uint64_t hash) const;
    void Grow();
    void NoteFirstByte(std::string_view upperName);
    bool LengthIsKnown(std::size_t length) const;

    std::string m_Text;  // the upper-cased names, one after the other
    std::vector<Stored> m_Names;
    std::vector<Slot> m_Slots;  // open addressing; a power of two, at most half full
    // For a quick refusal: the lengths of the names held, and the bytes an entry standing
    // for one of them can begin with.
    std::vector<bool> m_Lengths;
    std::bitset<256> m_FirstBytes;
    // And, for an entry of ASCII characters, by the marks of the names held (MarkOf in the
    // source), which few other names share.
    std::vector<bool> m_Marks;
};

// Which of the names of a TargetNames a search still wants: a flag for each id, so that
// the test of an entry stays constant in time.
class NameSet {
public:
    explicit NameSet(std::size_t size) : m_Flags(size, 0) {}

    bool Contains(TargetNames::Id id) const { return id != TargetNames::kNone && m_Flags[id] != 0; }
    void Add(TargetNames::Id id) {
        m_Count += m_Flags[id] == 0 ? 1 : 0;
        m_Flags[id] = 1;
    }
    void Remove(TargetNames::Id id) {
        m_Count -= m_Flags[id] != 0 ? 1 : 0;
        m_Flags[id] = 0;
    }
    bool Empty() const { return m_Count == 0; }

private:
    std::vector<std::uint8_t> m_Flags;
    std::size_t m_Count = 0;
};

}  // namespace dorvane::search

#endif

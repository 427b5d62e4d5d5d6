#include "search/TargetNames.h"

#include <cstring>

#include "platform/PathSplit.h"
#include "platform/Platform.h"

namespace dorvane::search {

namespace {

constexpr std::uint64_t kHashStart = 0xCBF29CE484222325u;  // FNV-1a, 64 bits
constexpr std::uint64_t kHashFactor = 0x100000001B3u;

std::uint64_t HashStep(std::uint64_t hash, char c) {
    return (hash ^ static_cast<unsigned char>(c)) * kHashFactor;
}

std::uint64_t Hash(std::string_view text) {
    std::uint64_t hash = kHashStart;
    for (const char c : text) {
        hash = HashStep(hash, c);
    }
    return hash;
}

// True when the character set of names has double-byte characters, whose second byte
// the platform's rules step over. It does not change while the process runs.
bool NamesHaveLeadBytes() {
    static const bool haveLeadBytes = [] {
        for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
            if (platform::IsLeadByte(static_cast<unsigned char>(byte))) {
                return true;
            }
        }
        return false;
    }();
    return haveLeadBytes;
}

// Where the last extension of an entry's name begins, as the platform splits names; npos
// when it has none.
std::size_t LastDot(std::string_view entryName) {
    if (!NamesHaveLeadBytes()) {
        return entryName.rfind('.');
    }
    const platform::PathParts parts = platform::SplitEntryName(entryName);
    return parts.extension.empty() ? std::string_view::npos : parts.name.size();
}

bool IsAscii(std::string_view text) {
    std::uint64_t bytes = 0;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + i, 8);
        bytes |= word;
    }
    for (; i < text.size(); ++i) {
        bytes |= static_cast<unsigned char>(text[i]);
    }
    return (bytes & 0x8080808080808080u) == 0;
}

// The names held are marked in a table of 2 to the power kMarkBits bits.
constexpr std::size_t kMarkBits = 16;

// Up to eight bytes read as one number, with the bit that tells an ASCII letter's case
// cleared in every byte: two spellings that differ only in the case of ASCII letters read
// alike (other bytes lose that bit alike on both sides).
std::uint64_t FoldedWord(const char* bytes, std::size_t size) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, size);
    return word & ~std::uint64_t{0x2020202020202020u};
}

// The mark of a name of ASCII characters, the same for every spelling of it without regard
// to case: its length and its first and last eight bytes, folded and mixed.
std::size_t MarkOf(std::string_view name) {
    const std::size_t edge = name.size() < 8 ? name.size() : 8;
    std::uint64_t mixed = FoldedWord(name.data(), edge) * 0x9E3779B97F4A7C15u;
    mixed ^= FoldedWord(name.data() + name.size() - edge, edge) + name.size();
    mixed *= 0xBF58476D1CE4E5B9u;
    return static_cast<std::size_t>(mixed >> (64 - kMarkBits));
}

// An entry's name upper-cased as the platform compares names, without an allocation for
// the names a directory usually holds. A name of ASCII characters alone is upper-cased
// here, as every platform does it; any other goes to the platform.
class UpperCopy {
public:
    explicit UpperCopy(std::string_view name) {
        const bool onlyAscii = IsAscii(name);
        char* copy = m_Short;
        if (name.size() > sizeof(m_Short)) {
            m_Long.assign(name);
            copy = &m_Long[0];
        } else {
            name.copy(m_Short, name.size());
        }
        if (onlyAscii) {
            for (std::size_t i = 0; i < name.size(); ++i) {
                if (copy[i] >= 'a' && copy[i] <= 'z') {
                    copy[i] = static_cast<char>(copy[i] - 'a' + 'A');
                }
            }
        } else {
            platform::MakeNameUpper(copy, name.size());
        }
        m_Text = std::string_view(copy, name.size());
    }
    UpperCopy(const UpperCopy&) = delete;
    UpperCopy& operator=(const UpperCopy&) = delete;

    std::string_view Text() const { return m_Text; }

private:
    char m_Short[256];
    std::string m_Long;
    std::string_view m_Text;
};

}  // namespace

TargetNames::Id TargetNames::Add(std::string_view fileName) {
    std::string upper(fileName);
    platform::MakeNameUpper(&upper[0], upper.size());
    const std::uint64_t hash = Hash(upper);
    const Id existing = Find(upper, hash);
    if (existing != kNone) {
        return existing;
    }
    if ((m_Names.size() + 1) * 2 > m_Slots.size()) {
        Grow();
    }
    const Id id = static_cast<Id>(m_Names.size());
    m_Names.push_back(Stored{m_Text.size(), upper.size()});
    m_Text.append(upper);
    const std::size_t mask = m_Slots.size() - 1;
    std::size_t i = static_cast<std::size_t>(hash) & mask;
    while (m_Slots[i].id != kNone) {
        i = (i + 1) & mask;
    }
    m_Slots[i] = Slot{hash, id};
    if (m_Lengths.size() <= upper.size()) {
        m_Lengths.resize(upper.size() + 1, false);
    }
    m_Lengths[upper.size()] = true;
    NoteFirstByte(upper);
    m_Marks.resize(std::size_t{1} << kMarkBits, false);
    m_Marks[MarkOf(upper)] = true;
    return id;
}

std::string_view TargetNames::Name(Id id) const {
    const Stored& stored = m_Names[id];
    return std::string_view(m_Text).substr(stored.offset, stored.length);
}

TargetNames::Match TargetNames::MatchEntry(std::string_view entryName) const {
    // Most entries of a large tree are refused here, by their first byte, their length
    // and where their last dot stands, before a byte is upper-cased or hashed.
    if (entryName.empty() || !m_FirstBytes[static_cast<unsigned char>(entryName[0])]) {
        return Match{};
    }
    bool mayBeItself = LengthIsKnown(entryName.size());
    const std::size_t lastDot = LastDot(entryName);
    bool mayBeVersion = lastDot != std::string_view::npos && LengthIsKnown(lastDot);
    // A name of ASCII characters upper-cases alike on every platform: when no name held
    // carries its mark, it stands for none. Any other is left to the full test.
    if ((mayBeItself || mayBeVersion) && IsAscii(entryName)) {
        mayBeItself = mayBeItself && m_Marks[MarkOf(entryName)];
        mayBeVersion = mayBeVersion && m_Marks[MarkOf(entryName.substr(0, lastDot))];
    }
    Match match;
    if (!mayBeItself && !mayBeVersion) {
        return match;
    }
    const UpperCopy upper(entryName);
    std::uint64_t hash = kHashStart;
    for (std::size_t i = 0; i < entryName.size(); ++i) {
        if (i == lastDot && mayBeVersion) {
            match.versionOf = Find(upper.Text().substr(0, lastDot), hash);
        }
        hash = HashStep(hash, upper.Text()[i]);
    }
    if (mayBeItself) {
        match.itself = Find(upper.Text(), hash);
    }
    return match;
}

TargetNames::Id TargetNames::Find(std::string_view upperName, std::uint64_t hash) const {
    if (m_Slots.empty()) {
        return kNone;
    }
    const std::size_t mask = m_Slots.size() - 1;
    for (std::size_t i = static_cast<std::size_t>(hash) & mask; m_Slots[i].id != kNone;
         i = (i + 1) & mask) {
        if (m_Slots[i].hash == hash && Name(m_Slots[i].id) == upperName) {
            return m_Slots[i].id;
        }
    }
    return kNone;
}

void TargetNames::Grow() {
    std::vector<Slot> larger(m_Slots.empty() ? 16 : m_Slots.size() * 2);
    const std::size_t mask = larger.size() - 1;
    for (const Slot& slot : m_Slots) {
        if (slot.id == kNone) {
            continue;
        }
        std::size_t i = static_cast<std::size_t>(slot.hash) & mask;
        while (larger[i].id != kNone) {
            i = (i + 1) & mask;
        }
        larger[i] = slot;
    }
    m_Slots.swap(larger);
}

// Records which bytes an entry standing for upperName can begin with: the name's own first
// byte and, for an ASCII letter, its lower case. A byte beyond ASCII may upper-case to any
// other by the platform's rules (even to an ASCII letter), so every such byte stays
// possible. An empty name is stood for by entries that begin with their only dot.
void TargetNames::NoteFirstByte(std::string_view upperName) {
    for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
        m_FirstBytes[byte] = true;
    }
    const unsigned char first = upperName.empty() ? '.' : static_cast<unsigned char>(upperName[0]);
    m_FirstBytes[first] = true;
    if (first >= 'A' && first <= 'Z') {
        m_FirstBytes[first - 'A' + 'a'] = true;
    }
}

bool TargetNames::LengthIsKnown(std::size_t length) const {
    return length < m_Lengths.size() && m_Lengths[length];
}

}  // namespace dorvane::search

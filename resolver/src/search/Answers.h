#ifndef DORVANE_SEARCH_ANSWERS_H
#define DORVANE_SEARCH_ANSWERS_H

// What a search found for each of its paths.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace dorvane::search {

// The places a path is looked for in, in the order they are tried.
enum class Place : std::uint8_t {
    OwnDirectory = 1,
    ParentDirectory = 2,
    CurrentDirectory = 3,
    BelowBase = 4,
};

enum class Outcome : std::uint8_t {
    Open,      // not answered yet
    Found,     // the file is Found(index)
    NotFound,  // every place was searched
    Stopped,   // the search ended before the answer was certain
};

// Texts that never move once written, each ending in a zero byte: a call of millions of
// paths fills one block after another instead of copying gigabytes of text each time one
// string doubles, which would hold the search up for a second between two asks of its
// limits. A block holds whole texts.
class TextBlocks {
public:
    // Where a text is: its block and its offset there.
    struct Place {
        std::size_t offset = 0;
        std::uint32_t block = 0;
    };

    // Writes the two parts as one text and tells where it is.
    Place Add(std::string_view first, std::string_view second) {
        const std::size_t length = first.size() + second.size();
        char* text = Room(length + 1);
        first.copy(text, first.size());
        second.copy(text + first.size(), second.size());
        text[length] = '\0';
        return Place{static_cast<std::size_t>(text - m_Blocks.back().get()),
                     static_cast<std::uint32_t>(m_Blocks.size() - 1)};
    }

    const char* At(const Place& place) const { return m_Blocks[place.block].get() + place.offset; }

private:
    // Blocks start small, for the one path of ResolveFile, and grow to this size.
    static constexpr std::size_t kFirstBlock = 4096;
    static constexpr std::size_t kLargestBlock = std::size_t{1} << 20;

    // Where the next size bytes go: the last block, or a new one when they do not fit.
    char* Room(std::size_t size) {
        if (m_Blocks.empty() || m_BlockSize - m_Used < size) {
            const std::size_t next =
                m_Blocks.empty() ? kFirstBlock : std::min(m_BlockSize * 2, kLargestBlock);
            const std::size_t blockSize = std::max(next, size);
            std::unique_ptr<char[]> block(new char[blockSize]);
            m_Blocks.push_back(std::move(block));  // on an error the block goes with it
            m_BlockSize = blockSize;
            m_Used = 0;
        }
        char* text = m_Blocks.back().get() + m_Used;
        m_Used += size;
        return text;
    }

    std::vector<std::unique_ptr<char[]>> m_Blocks;
    std::size_t m_BlockSize = 0;  // of the last block
    std::size_t m_Used = 0;       // of the last block
};

class Answers {
public:
    explicit Answers(std::size_t count) : m_Answers(count) {}

    Outcome OutcomeOf(std::size_t index) const { return m_Answers[index].outcome; }
    // The file found, ending in a zero byte, "" for none; valid while the answers live.
    const char* Found(std::size_t index) const {
        const Answer& answer = m_Answers[index];
        return answer.outcome == Outcome::Found
                   ? m_Text.At(TextBlocks::Place{answer.offset, answer.block})
                   : "";
    }
    std::size_t FoundLength(std::size_t index) const { return m_Answers[index].length; }

    void SetFound(std::size_t index, std::string_view directory, std::string_view entryName) {
        const TextBlocks::Place text = m_Text.Add(directory, entryName);
        Answer& answer = m_Answers[index];
        answer.outcome = Outcome::Found;
        answer.offset = text.offset;
        answer.block = text.block;
        answer.length = directory.size() + entryName.size();
    }
    void Set(std::size_t index, Outcome outcome) { m_Answers[index].outcome = outcome; }

private:
    struct Answer {  // where its text is, flat: 24 bytes on a 64-bit system
        std::size_t offset = 0;
        std::size_t length = 0;
        std::uint32_t block = 0;
        Outcome outcome = Outcome::Open;
    };
    std::vector<Answer> m_Answers;
    TextBlocks m_Text;  // the files found
};

}  // namespace dorvane::search

#endif

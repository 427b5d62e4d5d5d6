#ifndef DORVANE_SEARCH_ANSWERS_H
#define DORVANE_SEARCH_ANSWERS_H

// What a search found for each of its paths.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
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

class Answers {
public:
    explicit Answers(std::size_t count) : m_Answers(count) {}

    Outcome OutcomeOf(std::size_t index) const { return m_Answers[index].outcome; }
    // The file found, ending in a zero byte; valid while the answers are not changed.
    const char* Found(std::size_t index) const { return m_Text.c_str() + m_Answers[index].offset; }
    std::size_t FoundLength(std::size_t index) const { return m_Answers[index].length; }

    void SetFound(std::size_t index, std::string_view directory, std::string_view entryName) {
        Answer& answer = m_Answers[index];
        answer.outcome = Outcome::Found;
        answer.offset = m_Text.size();
        answer.length = directory.size() + entryName.size();
        m_Text.append(directory);
        m_Text.append(entryName);
        m_Text.push_back('\0');
    }
    void Set(std::size_t index, Outcome outcome) { m_Answers[index].outcome = outcome; }

private:
    struct Answer {
        std::size_t offset = 0;
        std::size_t length = 0;
        Outcome outcome = Outcome::Open;
    };
    std::vector<Answer> m_Answers;
    std::string m_Text;  // the files found, each ending in a zero byte
};

}  // namespace dorvane::search

#endif

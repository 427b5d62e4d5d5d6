// Paths read from standard input, one a line, in bounded memory.

#include "InputLines.h"

#include <string_view>

namespace dorvane::tool {

namespace {

constexpr std::size_t kBlock = 64 * 1024;

bool IsBlank(const std::string& line) {
    return line.find_first_not_of(" \t\r\v\f") == std::string::npos;
}

// Gathers the lines of a stream given in blocks, keeping at most kLongestInputLine + 1
// bytes of any line: one more than a path may hold, so that a carriage return before the
// line end still fits and a line one byte too long still shows.
class LineGatherer {
public:
    LineGatherer(InputPaths& result, std::FILE* err) : m_Result(result), m_Err(err) {}

    void Take(std::string_view block) {
        while (!block.empty()) {
            const std::size_t end = block.find('\n');
            Keep(block.substr(0, end));
            if (end == std::string_view::npos) {
                return;
            }
            EndLine();
            block.remove_prefix(end + 1);
        }
    }

    // The last line, when the input does not end in a line end.
    void Finish() {
        if (m_TooLong || !m_Line.empty()) {
            EndLine();
        }
    }

private:
    void Keep(std::string_view part) {
        if (m_TooLong) {
            return;
        }
        if (part.size() > kLongestInputLine + 1 - m_Line.size()) {
            m_TooLong = true;
            m_Line.clear();
            m_Line.shrink_to_fit();
            return;
        }
        m_Line.append(part);
    }

    void EndLine() {
        ++m_Number;
        if (!m_Line.empty() && m_Line.back() == '\r') {
            m_Line.pop_back();
        }
        if (m_TooLong || m_Line.size() > kLongestInputLine) {
            std::fprintf(m_Err,
                         "dorvane-resolve: line %zu of standard input is longer than %zu bytes; "
                         "skipped\n",
                         m_Number, kLongestInputLine);
            m_Result.anySkipped = true;
        } else if (!IsBlank(m_Line)) {
            m_Result.paths.push_back(m_Line);
        }
        m_Line.clear();
        m_TooLong = false;
    }

    InputPaths& m_Result;
    std::FILE* m_Err;
    std::string m_Line;
    bool m_TooLong = false;
    std::size_t m_Number = 0;
};

}  // namespace

InputPaths ReadInputPaths(std::istream& input, std::FILE* err) {
    InputPaths result;
    LineGatherer lines(result, err);
    std::vector<char> block(kBlock);
    while (input) {
        input.read(block.data(), static_cast<std::streamsize>(block.size()));
        lines.Take(std::string_view(block.data(), static_cast<std::size_t>(input.gcount())));
    }
    lines.Finish();
    result.readFailed = input.bad();
    return result;
}

}  // namespace dorvane::tool

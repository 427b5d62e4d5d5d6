#ifndef DORVANE_TOOLS_PROGRESSLINE_H
#define DORVANE_TOOLS_PROGRESSLINE_H

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>

namespace dorvane::tool {

using RunClock = std::chrono::steady_clock;

// The line that shows a long search at work: directories searched, paths settled of all,
// time taken, such as "19607 directories searched, 3 of 10 paths settled, 0.4 s". It
// appears once the run is 0.2 s old, is rewritten in place at most every 0.1 s, and is
// erased with blanks, so that any terminal shows it right and nothing of it stays.
class ProgressLine {
public:
    // stream: where to draw; shown false makes every call do nothing. start: when the run
    // began, which the 0.2 s and the time shown count from.
    ProgressLine(std::FILE* stream, bool shown, RunClock::time_point start);

    // Tells how far the search has come, after every directory. The clock is read only
    // every so many calls, as many as take a few milliseconds, so that a fast search
    // pays next to nothing for the line.
    void Update(unsigned long directories, std::size_t settled, std::size_t total);

    // Takes the line away, when one is drawn: before anything else is written to the
    // stream, and at the end.
    void Erase();

private:
    void Draw(unsigned long directories, std::size_t settled, std::size_t total,
              RunClock::time_point now);

    std::FILE* m_Stream;
    bool m_Shown;
    RunClock::time_point m_Start;
    RunClock::time_point m_NextDraw;
    RunClock::time_point m_LastClockRead;
    unsigned long m_Stride = 1;          // calls between clock reads
    unsigned long m_UntilClockRead = 1;  // calls left until the next one
    std::size_t m_DrawnWidth = 0;        // of the line on the stream; 0: none drawn
    std::string m_Text;
};

}  // namespace dorvane::tool

#endif

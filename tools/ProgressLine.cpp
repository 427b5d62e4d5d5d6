// The progress line of a long run on standard error.

#include "ProgressLine.h"

namespace dorvane::tool {

namespace {

// The line first appears 200 ms after the run's start and is then redrawn no more often than every
// 100 ms, so a short run never draws it at all.
constexpr auto kFirstDrawAfter = std::chrono::milliseconds(200);
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);
// The clock is read when about this much time has passed since the last reading: often
// enough that the line keeps to its times, rarely enough to cost nothing.
constexpr auto kClockReadsAtLeast = std::chrono::milliseconds(2);
constexpr auto kClockReadsAtMost = std::chrono::milliseconds(20);
// Caps the number of Update calls between clock reads, so even a very fast search reads the clock
// at least once every 4096 directories.
constexpr unsigned long kLongestStride = 4096;

}  // namespace

ProgressLine::ProgressLine(std::FILE* stream, bool shown, RunClock::time_point start)
    : m_Stream(stream),
      m_Shown(shown),
      m_Start(start),
      m_NextDraw(start + kFirstDrawAfter),
      m_LastClockRead(start) {}

void ProgressLine::Update(unsigned long directories, std::size_t settled, std::size_t total) {
    // m_UntilClockRead starts at 1, so the first call reads the clock. After that, only every
    // m_Stride-th call gets past this point.
    if (!m_Shown || --m_UntilClockRead > 0) {
        return;
    }
    const RunClock::time_point now = RunClock::now();
    const auto sinceLastRead = now - m_LastClockRead;
    // The stride adapts to the speed of the calls. If readings come less than 2 ms apart, the
    // stride doubles (1, 2, 4 and so on, up to 4096). If they come more than 20 ms apart, it
    // halves, down to 1.
    if (sinceLastRead < kClockReadsAtLeast && m_Stride < kLongestStride) {
        m_Stride *= 2;
    } else if (sinceLastRead > kClockReadsAtMost && m_Stride > 1) {
        m_Stride /= 2;
    }
    m_UntilClockRead = m_Stride;
    m_LastClockRead = now;
    if (now >= m_NextDraw) {
        Draw(directories, settled, total, now);
        // The next draw is timed from this draw, not from the missed deadline, so a late reading
        // does not cause draws to pile up.
        m_NextDraw = now + kRedrawEvery;
    }
}

void ProgressLine::Draw(unsigned long directories, std::size_t settled, std::size_t total,
                        RunClock::time_point now) {
    const double seconds = std::chrono::duration<double>(now - m_Start).count();
    char line[160];
    const int width =
        std::snprintf(line, sizeof line, "%lu %s searched, %zu of %zu %s settled, %.1f s",
                      directories, directories == 1 ? "directory" : "directories", settled, total,
                      total == 1 ? "path" : "paths", seconds);
    // snprintf returns the length the text would have had. If that is 160 or more, the text was
    // cut short, and only the 159 characters in the buffer are drawn.
    if (width <= 0) {
        return;
    }
    const auto drawn = static_cast<std::size_t>(width) < sizeof line
                           ? static_cast<std::size_t>(width)
                           : sizeof line - 1;
    m_Text.assign(1, '\r');
    m_Text.append(line, drawn);
    // m_DrawnWidth only grows, so it always holds the widest line drawn so far. A shorter line is
    // padded with spaces to that width, and Erase blanks that whole width.
    if (m_DrawnWidth > drawn) {
        m_Text.append(m_DrawnWidth - drawn, ' ');  // what is left of a longer line
    } else {
        m_DrawnWidth = drawn;
    }
    std::fwrite(m_Text.data(), 1, m_Text.size(), m_Stream);
    std::fflush(m_Stream);
}

void ProgressLine::Erase() {
    // When nothing has been drawn, Erase writes nothing, so it can be called even for a hidden or
    // short run.
    if (m_DrawnWidth == 0) {
        return;
    }
    m_Text.assign(1, '\r');
    m_Text.append(m_DrawnWidth, ' ');
    // The final carriage return leaves the cursor at the start of the blanked line, so the next
    // output begins at column 0.
    m_Text += '\r';
    std::fwrite(m_Text.data(), 1, m_Text.size(), m_Stream);
    std::fflush(m_Stream);
    m_DrawnWidth = 0;
}

}  // namespace dorvane::tool

// Ctrl-C during a search, turned into a note that the search reads.

#include "Interrupt.h"

#include <csignal>

namespace dorvane::tool {

namespace {

volatile std::sig_atomic_t g_Interrupted = 0;

// Only what a handler may do: set the flag, and give SIGINT back its default so that a
// second one ends the program.
extern "C" void NoteInterrupt(int) {
    g_Interrupted = 1;
    std::signal(SIGINT, SIG_DFL);
}

}  // namespace

InterruptCatcher::InterruptCatcher() : m_Previous(SIG_DFL), m_Installed(false) {
    g_Interrupted = 0;
    m_Previous = std::signal(SIGINT, &NoteInterrupt);
    if (m_Previous == SIG_IGN) {
        std::signal(SIGINT, SIG_IGN);
    } else {
        m_Installed = m_Previous != SIG_ERR;
    }
}

InterruptCatcher::~InterruptCatcher() {
    if (m_Installed) {
        std::signal(SIGINT, m_Previous);
    }
}

bool InterruptCatcher::Interrupted() { return g_Interrupted != 0; }

}  // namespace dorvane::tool

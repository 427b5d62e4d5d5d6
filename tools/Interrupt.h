#ifndef DORVANE_TOOLS_INTERRUPT_H
#define DORVANE_TOOLS_INTERRUPT_H

namespace dorvane::tool {

// Ctrl-C (SIGINT) while the object lives: the first is noted, so that the search stops at
// the next directory and what it settled is still written; a second ends the program as
// SIGINT does by default, for a user who will not wait. A program started with SIGINT
// ignored (in the background) keeps ignoring it. One object at a time.
class InterruptCatcher {
public:
    InterruptCatcher();
    ~InterruptCatcher();
    InterruptCatcher(const InterruptCatcher&) = delete;
    InterruptCatcher& operator=(const InterruptCatcher&) = delete;

    // True once SIGINT arrived; cheap enough to ask after every directory.
    static bool Interrupted();

private:
    using Handler = void (*)(int);
    Handler m_Previous;
    bool m_Installed;
};

}  // namespace dorvane::tool

#endif

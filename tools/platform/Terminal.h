#ifndef DORVANE_TOOLS_PLATFORM_TERMINAL_H
#define DORVANE_TOOLS_PLATFORM_TERMINAL_H

// What dorvane-resolve asks the system about its own process: whether a person watches
// its standard error. Built into the program only, never into the library, which has no
// business with the streams of the process that loads it.

namespace dorvane::tool::platform {

// True when the process's standard error is a terminal (on Windows a console; the NUL
// device, a file and a pipe are not), so that a line rewritten in place shows as such.
bool StandardErrorIsTerminal();

}  // namespace dorvane::tool::platform

#endif

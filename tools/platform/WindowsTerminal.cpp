// The terminal query on Windows. _isatty alone says yes for every character device, the
// NUL device included; only a console has a console mode.

#include "platform/Terminal.h"

#include <io.h>
#include <windows.h>

#include <cstdio>

namespace dorvane::tool::platform {

bool StandardErrorIsTerminal() {
    if (_isatty(_fileno(stderr)) == 0) {
        return false;
    }
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != FALSE;
}

}  // namespace dorvane::tool::platform

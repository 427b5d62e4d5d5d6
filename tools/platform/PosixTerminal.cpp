// The terminal query on POSIX systems.

#include "platform/Terminal.h"

#include <unistd.h>

namespace dorvane::tool::platform {

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

}  // namespace dorvane::tool::platform

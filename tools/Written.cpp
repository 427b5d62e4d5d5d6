// Telling whether the output of a run reached its reader.

#include "Written.h"

namespace dorvane::tool {

bool AllWritten(std::FILE* out, std::FILE* err, const char* what) {
    const bool flushed = std::fflush(out) == 0;
    if (flushed && !std::ferror(out)) {
        return true;
    }
    std::fprintf(err, "dorvane-resolve: cannot write %s\n", what);
    return false;
}

}  // namespace dorvane::tool

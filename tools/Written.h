#ifndef DORVANE_TOOLS_WRITTEN_H
#define DORVANE_TOOLS_WRITTEN_H

#include <cstdio>

namespace dorvane::tool {

// Whether everything written to out so far has reached it: flushes out and reads its
// error state, so that a full disk or a closed stream is never taken for success. When
// not, says so on err as "dorvane-resolve: cannot write WHAT".
bool AllWritten(std::FILE* out, std::FILE* err, const char* what);

}  // namespace dorvane::tool

#endif

#ifndef DORVANE_TESTS_SEARCHTRANSCRIPT_H
#define DORVANE_TESTS_SEARCHTRANSCRIPT_H

#include <Dorvane/Dorvane.h>

#include <string>
#include <vector>

namespace dorvane::test {

// Everything a host sees of one batch, one line each, in order: every progress call and
// every explanation as they came, then each path and its outcome afterwards. options'
// callbacks are replaced; its other settings (readers, limit) are kept. stopAt: the
// progress call that stops the search (0: none).
std::vector<std::string> SearchTranscript(const std::vector<std::string>& paths,
                                          const std::string& parent,
                                          DorvaneSearchOptions options,
                                          unsigned long stopAt = 0);

}  // namespace dorvane::test

#endif

#ifndef DORVANE_TOOLS_EXPLANATIONS_H
#define DORVANE_TOOLS_EXPLANATIONS_H

#include <Dorvane/Dorvane.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace dorvane::tool {

// A file that could stand for a path, with how close its directory lies to the path's
// own (DorvaneCandidateFile's figures).
struct ScoredFile {
    std::string path;
    std::size_t kept = 0;    // the path's directory names its directory keeps, in order
    std::size_t beyond = 0;  // its directory's own names beyond those
};

// Why each path found was found where it was, as the search told it. The search tells it
// when a path is found, place by place; the log keeps it until the path's result is
// written, so that the explanations come in the order of the paths. A block, for the
// request /p/old/table.dat with the parent /p/proj/index.lst:
//
//   explain: /p/old/table.dat
//     place      2, the parent's directory
//     directory  /p/proj/
//     candidate  table.dat    version 0
//     candidate  table.dat.9  version 9, cannot be read
//     chosen     table.dat.3  version 3
//
// The candidates are the files that stood for the path in the directory that answered,
// in the directory's order; a name without an extension has "no version". Under the
// closest choice the block ends with every file that could stand for the path, best
// first, with its score:
//
//     score      5 kept, 1 beyond  /p/Music/A/Artist/Album/01 Intro.mp3
//                4 kept, 2 beyond  /p/Music/B/Band/Album/01 Intro.mp3
class ExplanationLog {
public:
    // count: the paths of the search.
    explicit ExplanationLog(std::size_t count);

    // Keeps what the search told of one path: a DorvaneExplainCallback whose context is
    // the log. Throws nothing; when memory runs out, that path goes unexplained.
    static void Record(void* context, const DorvaneExplanation& explanation);

    // Writes the block of path index, when one was kept; request is the path as given,
    // scored (may be null) the path's candidates with their scores, best first.
    void Write(std::FILE* stream, std::size_t index, std::string_view request,
               const std::vector<ScoredFile>* scored) const;

private:
    struct Candidate {
        std::string name;
        bool readable;
        bool hasVersion;
        long version;
        bool chosen;
    };
    struct Explanation {
        bool kept = false;
        DorvanePlace place = DorvanePlace::OwnDirectory;
        std::string directory;
        std::vector<Candidate> candidates;
    };

    std::vector<Explanation> m_Explanations;
};

}  // namespace dorvane::tool

#endif

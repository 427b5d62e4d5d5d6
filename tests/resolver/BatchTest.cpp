// Many paths in one call, on real directories: each answered as one ResolveFile of it
// would answer it, where paths share directories, names and bases. How often the batch
// reads each directory is counted on a stand-in, in BatchListingTest.cpp.

#include <Dorvane/Dorvane.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DorvaneProbe.h"
#include "TempTree.h"

namespace {

using dorvane::test::Resolve;
using dorvane::test::ScopedCurrentDirectory;
using dorvane::test::TempTree;

// The batch's answer for one path: its outcome and the path afterwards.
struct Answer {
    DorvaneOutcome outcome;
    std::string path;
    // Two answers match only when both the outcome and the path left after the call agree, so a
    // batch that finds the right file but reports it wrongly still fails.
    friend bool operator==(const Answer& a, const Answer& b) {
        return a.outcome == b.outcome && a.path == b.path;
    }
};

// Lets gtest print a mismatched answer as its outcome number and path.
std::ostream& operator<<(std::ostream& out, const Answer& answer) {
    return out << static_cast<int>(answer.outcome) << " " << answer.path;
}

// A fresh resolver for each call, so nothing from an earlier row or call carries over; each path
// is handed over as a CVeskString that the call may rewrite in place.
std::vector<Answer> ResolveBatch(const std::vector<std::string>& paths, const std::string& parent,
                                 const DorvaneSearchOptions& options = DorvaneSearchOptions()) {
    CDorvane resolver;
    resolver.SetParentFilename(CVeskString(parent.c_str()));
    std::vector<CVeskString> batch;
    for (const std::string& path : paths) {
        batch.emplace_back(path.c_str());
    }
    // Outcomes start as Stopped: a path the batch never reports keeps it and so can never equal
    // the Found or NotFound that ResolveOneByOne produces.
    std::vector<DorvaneOutcome> outcomes(paths.size(), DorvaneOutcome::Stopped);
    // EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions that return
    // void.
    EXPECT_TRUE(
        DorvaneResolveFiles(resolver, batch.data(), batch.size(), outcomes.data(), options));
    std::vector<Answer> answers;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        // Reads each path back after the call: a found path now holds the file's path, and one not
        // found holds what it held before.
        answers.push_back(Answer{outcomes[i], std::string(batch[i])});
    }
    return answers;
}

// What one ResolveFile per path gives.
std::vector<Answer> ResolveOneByOne(const std::vector<std::string>& paths,
                                    const std::string& parent) {
    std::vector<Answer> answers;
    for (const std::string& path : paths) {
        // Resolves each path on its own, so no listing or walk is shared between paths; the found
        // flag maps onto the same two outcomes the batch uses.
        const auto resolution = Resolve(path, parent);
        answers.push_back(Answer{
            resolution.found ? DorvaneOutcome::Found : DorvaneOutcome::NotFound, resolution.path});
    }
    return answers;
}

// Fixtures where sharing listings and walks between paths could go wrong. Each row's
// batch must give, path by path, what one ResolveFile per path gives, and the expected
// results (relative to the tree, "-" for a path left as it was).
TEST(Batch, SharedDirectoriesAndWalksAnswerEachPathAsAlone) {
    struct Row {
        const char* row;
        std::vector<std::string> files;
        std::string parent;  // relative; empty for none
        std::vector<std::string> paths;
        std::vector<std::string> expected;
    };
    const Row rows[] = {
        {"one name, two own directories: each path keeps its own",
         {"a/report.txt.1", "b/report.txt.2", "proj/index.lst", "proj/report.txt.9"},
         "proj/index.lst",
         {"a/report.txt", "b/report.txt", "gone/report.txt"},
         {"a/report.txt.1", "b/report.txt.2", "proj/report.txt.9"}},
        {"a name settled in the parent's directory, and below it a file that stands for it "
         "and for another path's name, still open",
         {"proj/index.lst", "proj/report.txt", "proj/sub/deeper/report.txt.4", "a/other.txt"},
         "proj/index.lst",
         {"gone/report.txt", "gone/report.txt.4", "a/other.txt"},
         {"proj/report.txt", "proj/sub/deeper/report.txt.4", "a/other.txt"}},
        {"one path found at once, another only at the end of the walk",
         {"proj/index.lst", "proj/early.txt", "proj/a/x/filler", "proj/b/y/filler",
          "proj/c/z/late.txt.2"},
         "proj/index.lst",
         {"gone/late.txt", "gone/early.txt", "gone/absent.txt"},
         {"proj/c/z/late.txt.2", "proj/early.txt", "-"}},
        {"names in several subtrees: the first in the walk's order wins for every path",
         {"proj/index.lst", "proj/a/report.txt.1", "proj/b/report.txt.7"},
         "proj/index.lst",
         {"gone/report.txt", "old/report.txt", "gone/report.txt"},
         {"", "", ""}},  // computed from one ResolveFile: the listing order decides
        {"without a parent, each path walks below its own directory",
         {"a/sub/report.txt", "b/deep/er/report.txt.3", "a/sub2/other.txt"},
         "",
         {"a/report.txt", "b/report.txt", "a/other.txt", "a/missing.txt"},
         {"a/sub/report.txt", "b/deep/er/report.txt.3", "a/sub2/other.txt", "-"}},
        {"repeated, empty and differently cased paths",
         {"proj/index.lst", "proj/Table.DAT.3", "proj/table.dat.1"},
         "proj/index.lst",
         {"gone/table.dat", "", "gone/TABLE.dat", "gone/table.dat", ""},
         {"proj/Table.DAT.3", "-", "proj/Table.DAT.3", "proj/Table.DAT.3", "-"}},
    };
    // Each row gets its own tree with an empty cwd as the current directory, so the third place
    // never holds an answer.
    for (const Row& r : rows) {
        TempTree tree;
        tree.Files(r.files);
        tree.Directory("cwd");
        const ScopedCurrentDirectory inside(tree.Root() / "cwd");
        // An empty parent stays empty instead of becoming a path inside the tree, so the resolver
        // has no parent directory.
        const std::string parent = r.parent.empty() ? "" : tree.Path(r.parent);
        std::vector<std::string> paths;
        for (const std::string& path : r.paths) {
            // Empty paths are kept empty for the same reason, to test how the call treats a path
            // with no text.
            paths.push_back(path.empty() ? "" : tree.Path(path));
        }
        const std::vector<Answer> answers = ResolveBatch(paths, parent);
        EXPECT_EQ(answers, ResolveOneByOne(paths, parent)) << r.row;
        for (std::size_t i = 0; i < paths.size(); ++i) {
            // A row whose answer depends on listing order leaves this empty and relies only on the
            // comparison with ResolveOneByOne above.
            if (r.expected[i].empty()) {
                continue;
            }
            // For example, "-" for gone/absent.txt expects the tree path of gone/absent.txt
            // itself, unchanged.
            const std::string expected = r.expected[i] == "-" ? paths[i] : tree.Path(r.expected[i]);
            EXPECT_EQ(answers[i].path, expected) << r.row << ", path " << i;
        }
    }
}

TEST(Batch, EdgesOfTheCall) {
    TempTree tree;
    tree.Files({"proj/index.lst", "proj/report.txt.2"});
    CDorvane resolver;
    resolver.SetParentFilename(CVeskString(tree.Path("proj/index.lst").c_str()));

    // A count of zero needs no paths and succeeds, while a count of one with a null array fails.
    EXPECT_TRUE(DorvaneResolveFiles(resolver, nullptr, 0, nullptr)) << "nothing to do";
    EXPECT_FALSE(DorvaneResolveFiles(resolver, nullptr, 1, nullptr)) << "no paths to read";

    CVeskString paths[] = {CVeskString(tree.Path("gone/report.txt").c_str()),
                           CVeskString(tree.Path("gone/absent.txt").c_str())};
    // A null outcomes array is accepted: report.txt is found as proj/report.txt.2 beside the
    // parent, and absent.txt stays as it was.
    EXPECT_TRUE(DorvaneResolveFiles(resolver, paths, 2, nullptr)) << "outcomes are optional";
    EXPECT_EQ(std::string(paths[0]), tree.Path("proj/report.txt.2"));
    EXPECT_EQ(std::string(paths[1]), tree.Path("gone/absent.txt"));

    // The same resolver, already used for batches, still answers a single ResolveFile the way the
    // batch answered that path.
    CVeskString one(tree.Path("gone/report.txt").c_str());
    EXPECT_EQ(DorvaneResolveFile(resolver, one), DorvaneOutcome::Found);
    EXPECT_EQ(std::string(one), tree.Path("proj/report.txt.2"));
}

}  // namespace

// Every candidate of a path, on real directories: each directory that holds a readable
// file for the path, once, in the order the places and the walk try them, with the file
// chosen there; the first is what ResolveFile answers.

#include <Dorvane/Dorvane.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "DorvaneProbe.h"
#include "TempTree.h"

namespace {

namespace fs = std::filesystem;
using dorvane::test::Resolve;
using dorvane::test::ScopedCurrentDirectory;
using dorvane::test::TempTree;

struct Found {
    int place;
    std::string path;
    friend bool operator==(const Found& a, const Found& b) {
        return a.place == b.place && a.path == b.path;
    }
};

std::ostream& operator<<(std::ostream& out, const Found& found) {
    return out << found.place << " " << found.path;
}

// What one call reported: each path's candidates in the order they came, and outcomes.
struct Report {
    std::vector<std::vector<Found>> candidates;
    std::vector<DorvaneOutcome> outcomes;
    bool ranksInOrder = true;  // each candidate's rank was its position in its path's list
};

void Collect(void* context, const DorvaneCandidateFile& candidate) {
    Report& report = *static_cast<Report*>(context);
    std::vector<Found>& list = report.candidates.at(candidate.Index);
    report.ranksInOrder = report.ranksInOrder && candidate.Rank == list.size();
    list.push_back(Found{static_cast<int>(candidate.Place), candidate.Path});
}

Report FindCandidates(const std::vector<std::string>& paths, const std::string& parent,
                      const DorvaneSearchOptions& options = DorvaneSearchOptions()) {
    CDorvane resolver;
    resolver.SetParentFilename(CVeskString(parent.c_str()));
    std::vector<CVeskString> requests;
    for (const std::string& path : paths) {
        requests.emplace_back(path.c_str());
    }
    Report report;
    report.candidates.resize(paths.size());
    report.outcomes.assign(paths.size(), DorvaneOutcome::Found);
    EXPECT_TRUE(DorvaneFindCandidates(resolver, requests.data(), requests.size(), &Collect, &report,
                                      report.outcomes.data(), options));
    for (std::size_t i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(std::string(requests[i]), paths[i]) << "the paths are left as they are";
    }
    return report;
}

// The directories below base (relative, ending in "/") in the walk's order: depth first,
// siblings as the file system lists them.
std::vector<std::string> WalkOrder(const TempTree& tree, const std::string& base) {
    std::vector<std::string> order;
    for (const std::string& name : tree.ListingOrder(base)) {
        const std::string directory = base + name + "/";
        if (fs::is_directory(tree.Root() / directory)) {
            order.push_back(directory);
            const std::vector<std::string> below = WalkOrder(tree, directory);
            order.insert(order.end(), below.begin(), below.end());
        }
    }
    return order;
}

// The expected candidates (relative) of place 4 come in the walk's order below base,
// whatever order the row lists them in.
void SortByWalk(const TempTree& tree, const std::string& base, std::vector<Found>& expected) {
    const std::vector<std::string> order = WalkOrder(tree, base);
    const auto key = [&](const Found& found) {
        const std::string directory = found.path.substr(0, found.path.rfind('/') + 1);
        const auto position = std::find(order.begin(), order.end(), directory) - order.begin();
        return std::make_pair(found.place, found.place == 4 ? position : 0);
    };
    std::stable_sort(expected.begin(), expected.end(),
                     [&](const Found& a, const Found& b) { return key(a) < key(b); });
}

TEST(Candidates, EveryDirectoryOnceInTheOrderOfThePlacesAndTheWalk) {
    struct Row {
        const char* row;
        std::vector<std::string> files;
        std::string parent;   // empty: none
        std::string current;  // the current directory
        std::string request;
        std::vector<Found> expected;  // relative to the tree
    };
    const Row rows[] = {
        {"each place holds the name, versions in some; a directory below the base holds only "
         "a directory of the name",
         {"old/data/table.dat", "old/data/table.dat.2", "proj/index.lst", "proj/table.dat",
          "proj/table.dat.5", "cwd/table.dat.1", "proj/a/table.dat", "proj/a/x/table.dat.1",
          "proj/a/x/table.dat.3", "proj/b/TABLE.DAT.9", "proj/d/table.dat.4/keep",
          "proj/a/x/y/other.dat"},
         "proj/index.lst",
         "cwd",
         "old/data/table.dat",
         {{1, "old/data/table.dat.2"},
          {2, "proj/table.dat.5"},
          {3, "cwd/table.dat.1"},
          {4, "proj/a/table.dat"},
          {4, "proj/a/x/table.dat.3"},
          {4, "proj/b/TABLE.DAT.9"}}},
        {"the own directory is the parent's and the current one: it reports once, at place 1",
         {"proj/index.lst", "proj/table.dat.1", "proj/table.dat.2", "proj/sub/table.dat"},
         "proj/index.lst",
         "proj",
         "proj/table.dat",
         {{1, "proj/table.dat.2"}, {4, "proj/sub/table.dat"}}},
        {"the own and the current directory lie below the base: the walk passes them and "
         "reports neither again",
         {"proj/index.lst", "proj/a/table.dat.1", "proj/b/table.dat", "proj/c/table.dat.8"},
         "proj/index.lst",
         "proj/b",
         "proj/a/table.dat",
         {{1, "proj/a/table.dat.1"}, {3, "proj/b/table.dat"}, {4, "proj/c/table.dat.8"}}},
        {"without a parent the walk runs below the path's own directory",
         {"a/table.dat", "a/s/table.dat.1", "a/s/t/table.dat.0", "b/table.dat.6"},
         "",
         "b",
         "a/table.dat",
         {{1, "a/table.dat"},
          {3, "b/table.dat.6"},
          {4, "a/s/table.dat.1"},
          {4, "a/s/t/table.dat.0"}}},
        {"the parent's directory reached again below the base through another spelling",
         {"proj/index.lst", "proj/table.dat.3", "proj/deep/table.dat"},
         "proj/index.lst",
         "proj/deep",
         "proj/deep/../table.dat",
         {{1, "proj/deep/../table.dat.3"}, {3, "proj/deep/table.dat"}}},
        {"found nowhere",
         {"proj/index.lst", "proj/a/other.dat"},
         "proj/index.lst",
         "proj",
         "gone/table.dat",
         {}},
    };
    for (const Row& r : rows) {
        TempTree tree;
        tree.Files(r.files);
        tree.Directory(r.current);
        const ScopedCurrentDirectory inside(tree.Root() / r.current);
        const std::string parent = r.parent.empty() ? "" : tree.Path(r.parent);
        const std::string request = tree.Path(r.request);
        std::vector<Found> expected = r.expected;
        const std::string base = r.parent.empty() ? r.request : r.parent;
        SortByWalk(tree, base.substr(0, base.rfind('/') + 1), expected);
        for (Found& found : expected) {
            found.path = tree.Path(found.path);
        }

        const Report report = FindCandidates({request}, parent);
        EXPECT_EQ(report.candidates[0], expected) << r.row;
        EXPECT_TRUE(report.ranksInOrder) << r.row;
        const auto alone = Resolve(request, parent);
        EXPECT_EQ(report.outcomes[0],
                  alone.found ? DorvaneOutcome::Found : DorvaneOutcome::NotFound)
            << r.row;
        if (alone.found && !report.candidates[0].empty()) {
            EXPECT_EQ(report.candidates[0].front().path, alone.path)
                << r.row << ": the first is ResolveFile's answer";
        }
    }
}

#if !defined(_WIN32)
// A link to a directory the walk enters anyway reports nothing twice; a dangling link and
// a link that leads back up the tree report nothing at all.
TEST(Candidates, LinksReportEachDirectoryOnce) {
    TempTree tree;
    tree.Files({"proj/index.lst", "proj/a/table.dat", "proj/b/table.dat.2"});
    fs::create_directory_symlink(tree.Root() / "proj/a", tree.Root() / "proj/b/to-a");
    fs::create_directory_symlink(tree.Root() / "proj", tree.Root() / "proj/a/up");
    fs::create_symlink(tree.Root() / "nowhere", tree.Root() / "proj/a/table.dat.9");
    const ScopedCurrentDirectory inside(tree.Root() / "proj/b/to-a");

    const Report report =
        FindCandidates({tree.Path("gone/table.dat")}, tree.Path("proj/index.lst"));
    ASSERT_EQ(report.candidates[0].size(), 2u) << ::testing::PrintToString(report.candidates[0]);
    EXPECT_EQ(report.candidates[0][0], (Found{3, fs::current_path().string() + "/table.dat"}));
    EXPECT_EQ(report.candidates[0][1], (Found{4, tree.Path("proj/b/table.dat.2")}));
}
#endif

// Several paths in one call: each gets its own list, whatever the others look for, and the
// tree below a base is walked once for all of them.
TEST(Candidates, ABatchWalksOnceAndAnswersEachPathAsAlone) {
    TempTree tree;
    tree.Files({"proj/index.lst", "proj/report.txt", "a/report.txt.1", "proj/x/report.txt.4",
                "proj/x/table.dat", "proj/y/z/table.dat.2", "proj/y/z/report.txt.3"});
    tree.Directory("cwd");
    const ScopedCurrentDirectory inside(tree.Root() / "cwd");
    const std::string parent = tree.Path("proj/index.lst");
    const std::vector<std::string> paths = {
        tree.Path("a/report.txt"),    tree.Path("gone/table.dat"), "",
        tree.Path("gone/absent.txt"), tree.Path("a/report.txt"),   tree.Path("gone/TABLE.DAT")};

    unsigned long directories = 0;
    DorvaneSearchOptions options;
    options.ProgressContext = &directories;
    options.Progress = [](void* context, const DorvaneProgress& progress) {
        *static_cast<unsigned long*>(context) = progress.Directories;
        return false;
    };
    const Report together = FindCandidates(paths, parent, options);
    EXPECT_TRUE(together.ranksInOrder);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        unsigned long directoriesAlone = 0;
        options.ProgressContext = &directoriesAlone;
        const Report alone = FindCandidates({paths[i]}, parent, options);
        EXPECT_EQ(together.candidates[i], alone.candidates[0]) << "path " << i;
        EXPECT_EQ(together.outcomes[i], alone.outcomes[0]) << "path " << i;
        if (!paths[i].empty()) {
            // Own directories a/ and gone/, the parent's, the current one, then proj/x/,
            // proj/y/, proj/y/z/: one more own directory than a path alone lists.
            EXPECT_EQ(directoriesAlone, 6u) << "path " << i;
        }
    }
    EXPECT_EQ(directories, 7u) << "one walk for the whole batch";
    EXPECT_EQ(together.candidates[0].size(), 4u);
    EXPECT_EQ(together.outcomes[2], DorvaneOutcome::NotFound) << "the empty path";
    EXPECT_EQ(together.outcomes[3], DorvaneOutcome::NotFound);
    EXPECT_TRUE(together.candidates[3].empty());
}

// A search stopped after any number of directories reports a beginning of the full list
// and marks the path stopped, unless its list was complete by then.
TEST(Candidates, AStoppedSearchReportsWhatItFoundInOrder) {
    TempTree tree;
    tree.Files({"own/report.txt", "proj/index.lst", "proj/report.txt.2", "proj/a/report.txt.1",
                "proj/a/x/keep", "proj/b/report.txt.4", "proj/c/keep"});
    tree.Directory("cwd");
    const ScopedCurrentDirectory inside(tree.Root() / "cwd");
    const std::string request = tree.Path("own/report.txt");
    const std::string parent = tree.Path("proj/index.lst");
    const Report full = FindCandidates({request}, parent);
    ASSERT_EQ(full.candidates[0].size(), 4u);

    struct StopAt {
        unsigned long after;
    };
    for (unsigned long after = 1; after <= 8; ++after) {
        StopAt stop{after};
        DorvaneSearchOptions options;
        options.ProgressContext = &stop;
        options.Progress = [](void* context, const DorvaneProgress& progress) {
            return progress.Directories == static_cast<StopAt*>(context)->after;
        };
        const Report stopped = FindCandidates({request}, parent, options);
        const std::vector<Found>& found = stopped.candidates[0];
        ASSERT_LE(found.size(), full.candidates[0].size()) << "stopped after " << after;
        EXPECT_TRUE(std::equal(found.begin(), found.end(), full.candidates[0].begin()))
            << "stopped after " << after;
        // Seven directories: own/, proj/, cwd/, proj/a/, proj/a/x/, proj/b/, proj/c/; a stop
        // after the last still comes before the walk knows that it is over.
        EXPECT_EQ(stopped.outcomes[0], after < 8 ? DorvaneOutcome::Stopped : DorvaneOutcome::Found)
            << "stopped after " << after;
    }
}

TEST(Candidates, EdgesOfTheCall) {
    CDorvane resolver;
    CVeskString path("x");
    const auto ignore = [](void*, const DorvaneCandidateFile&) {};
    DorvaneOutcome outcome = DorvaneOutcome::Found;
    EXPECT_TRUE(DorvaneFindCandidates(resolver, nullptr, 0, ignore, nullptr, nullptr));
    EXPECT_FALSE(DorvaneFindCandidates(resolver, nullptr, 1, ignore, nullptr, &outcome));
    EXPECT_EQ(outcome, DorvaneOutcome::NotFound);
    EXPECT_FALSE(DorvaneFindCandidates(resolver, &path, 1, nullptr, nullptr, nullptr))
        << "no callback";
}

}  // namespace

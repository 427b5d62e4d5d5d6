// The search below the base directory, on real trees.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DorvaneProbe.h"
#include "PosixForTests.h"
#include "TempTree.h"

namespace {

namespace fs = std::filesystem;
using dorvane::test::DorvaneProbe;
using dorvane::test::kSep;
using dorvane::test::TempTree;

// The depth-first pre-order of the directories below relative, computed from the order
// in which the file system lists each directory.
void PreOrder(const TempTree& tree, const std::string& relative, std::vector<std::string>& out) {
    // Walks the names in the order the file system lists them. Each directory is appended before
    // its own subtree is walked (pre-order), and files are skipped.
    for (const std::string& name : tree.ListingOrder(relative)) {
        // At the top level the name is used alone, so the path gets no leading "/".
        const std::string child = relative.empty() ? name : relative + "/" + name;
        if (fs::is_directory(tree.Root() / child)) {
            out.push_back(tree.Dir(child));
            PreOrder(tree, child, out);
        }
    }
}

// Returns the probe's whole list, including entries from earlier calls, and stores the call's own
// result through added when a pointer is given.
std::vector<std::string> Generate(DorvaneProbe& probe, const std::string& directory,
                                  bool* added = nullptr) {
    const bool result = probe.GenerateSubdirectoriesList(CVeskString(directory.c_str()));
    if (added != nullptr) {
        *added = result;
    }
    return probe.Subdirectories();
}

TEST(GenerateSubdirectoriesList, ListsTheTreeInDepthFirstPreOrder) {
    TempTree tree;
    for (const char* d : {"a/x/deep", "a/y", "b", "c/z", "docs.old/inner", ".cache", "e f"}) {
        tree.Directory(d);
    }
    tree.Files({"a/file.txt", "c/z/file", "top.txt"});
    std::vector<std::string> expected;
    PreOrder(tree, "", expected);
    // The 11 directories are a, a/x, a/x/deep, a/y, b, c, c/z, docs.old, docs.old/inner, .cache
    // and "e f"; the three files add none.
    ASSERT_EQ(expected.size(), 11u);

    DorvaneProbe probe;
    bool added = false;
    // Equality with PreOrder shows that the probe follows the file system's listing order and
    // descends into each directory right after listing it.
    EXPECT_EQ(Generate(probe, tree.Dir(), &added), expected);
    EXPECT_TRUE(added);
    // docs.old and .cache are listed with their whole names.
    EXPECT_NE(std::find(expected.begin(), expected.end(), tree.Dir("docs.old")), expected.end());
    EXPECT_NE(std::find(expected.begin(), expected.end(), tree.Dir(".cache")), expected.end());
}

TEST(GenerateSubdirectoriesList, AddsToTheListAndReportsOnlyItsOwnLevel) {
    TempTree tree;
    tree.Directory("leaf");
    tree.File("leaf/file.txt");
    tree.Directory("one/two");
    DorvaneProbe probe;
    bool added = true;
    // Only a file lies in leaf, so it yields no entries, and the call reports false.
    EXPECT_TRUE(Generate(probe, tree.Dir("leaf"), &added).empty());
    EXPECT_FALSE(added) << "a directory without subdirectories adds nothing";
    EXPECT_TRUE(Generate(probe, "", &added).empty());
    EXPECT_FALSE(added) << "an empty directory argument";
    EXPECT_TRUE(Generate(probe, tree.Dir("missing"), &added).empty());
    EXPECT_FALSE(added) << "a directory that cannot be listed";

    // An entry already in the list stays at the front, and the call's true result reflects only
    // the one directory it added itself.
    probe.AddSubdirectory("left over/");
    EXPECT_EQ(Generate(probe, tree.Dir("one"), &added),
              (std::vector<std::string>{"left over/", tree.Dir("one/two")}))
        << "the list is not emptied first";
    EXPECT_TRUE(added);
}

TEST(GenerateSubdirectoriesList, DriveOnlyDirectoryListsInThatDrivesForm) {
    // "C:" names the current directory of drive C; its subdirectories are spelled "C:sub"
    // followed by a separator. On Windows the tree's own drive serves; on POSIX the
    // prefix is the start of a relative name.
    TempTree tree;
#if defined(_WIN32)
    // On Windows the drive is the first two characters of the tree's root, such as a letter
    // followed by a colon.
    const std::string drive = tree.Root().string().substr(0, 2);
    tree.Directory("sub/deeper");
#else
    const std::string drive = "C:";
    // On POSIX the directory is literally named "C:sub", so "C:" can act as a relative prefix.
    tree.Directory("C:sub/deeper");
#endif
    const dorvane::test::ScopedCurrentDirectory inside(tree.Root());
    DorvaneProbe probe;
    const std::string sub = drive + "sub" + kSep;
    // Entries are spelled as the drive followed directly by the name, with no separator after the
    // colon: "C:sub/" and "C:sub/deeper/".
    EXPECT_EQ(Generate(probe, drive), (std::vector<std::string>{sub, sub + "deeper" + kSep}));
}

TEST(DetermineFileInSubdirectories, FirstSubdirectoryThatHoldsTheFileWins) {
    TempTree tree;
    tree.Directory("base/a/x");
    tree.Directory("base/b");
    tree.Files({"base/index.lst", "base/report.txt.9"});
    std::vector<std::string> order;
    PreOrder(tree, "base", order);
    // The copy in the earlier of a/x and b wins, although the other has a higher version.
    const bool axFirst = order[0] == tree.Dir("base/a");
    tree.Files({"base/a/x/report.txt.1", "base/b/report.txt.5"});
    const std::string expected =
        axFirst ? tree.Dir("base/a/x") + "report.txt.1" : tree.Dir("base/b") + "report.txt.5";

    DorvaneProbe probe;
    probe.SetParentFilename(CVeskString(tree.Path("base/index.lst").c_str()));
    // The request's own directory is ignored; only its file name, report.txt, is searched for
    // below the parent's directory.
    CVeskString path("somewhere/else/report.txt");
    EXPECT_TRUE(probe.DetermineFileInSubdirectories(path));
    EXPECT_EQ(std::string(path), expected);
    // The subdirectory list is emptied after the search.
    EXPECT_EQ(probe.GetNumberSubdirectories(), 0);
}

TEST(DetermineFileInSubdirectories, BaseChoiceAndQuietFailures) {
    TempTree tree;
    tree.Files({"base/report.txt", "base/sub/table.dat", "index.lst"});
    DorvaneProbe probe;
    // The parent is set on every call, the list must be empty after each search, and an unfound
    // path is reported together with its unchanged value.
    const auto search = [&](const std::string& request, const std::string& parent) {
        probe.SetParentFilename(CVeskString(parent.c_str()));
        CVeskString path(request.c_str());
        const bool found = probe.DetermineFileInSubdirectories(path);
        EXPECT_EQ(probe.GetNumberSubdirectories(), 0) << request;
        return found ? std::string(path) : "not found, left as " + std::string(path);
    };
    EXPECT_EQ(search(tree.Path("base/report.txt"), ""),
              "not found, left as " + tree.Path("base/report.txt"))
        << "a file directly in the base is not found here";
    EXPECT_EQ(search(tree.Path("base/table.dat"), ""), tree.Dir("base/sub") + "table.dat")
        << "without a parent the request's directory is the base";
    EXPECT_EQ(search("elsewhere/table.dat", tree.Path("base/index.lst")),
              tree.Dir("base/sub") + "table.dat")
        << "the parent's directory is the base";
    const dorvane::test::ScopedCurrentDirectory inside(tree.Root());
    EXPECT_EQ(search(tree.Path("base/table.dat"), "index.lst"),
              "not found, left as " + tree.Path("base/table.dat"))
        << "a parent without drive or directory gives an empty base";
    EXPECT_EQ(search("", ""), "not found, left as ");
}

TEST(DetermineFileInSubdirectories, LeftoversAreWalkedWhenTheWalkAddsAndKeptWhenNot) {
    TempTree tree;
    tree.Files({"other/report.txt.3", "base/sub/unrelated", "leaf/index.lst"});
    DorvaneProbe probe;
    // An entry added before the search is kept in the list ahead of anything the walk adds.
    probe.AddSubdirectory(tree.Dir("other"));
    probe.SetParentFilename(CVeskString(tree.Path("base/index.lst").c_str()));
    CVeskString path("report.txt");
    // base/sub gives the walk something to add, so the whole list is searched, and the leftover
    // "other" holds report.txt.3.
    EXPECT_TRUE(probe.DetermineFileInSubdirectories(path)) << "the leftover is walked first";
    EXPECT_EQ(std::string(path), tree.Dir("other") + "report.txt.3");
    EXPECT_EQ(probe.GetNumberSubdirectories(), 0);

    probe.AddSubdirectory(tree.Dir("other"));
    probe.SetParentFilename(CVeskString(tree.Path("leaf/index.lst").c_str()));
    path = "report.txt";
    // leaf has no subdirectories, so nothing is added, nothing is searched, and the leftover stays
    // untouched in the list.
    EXPECT_FALSE(probe.DetermineFileInSubdirectories(path)) << "no walk without new entries";
    EXPECT_EQ(probe.Subdirectories(), std::vector<std::string>{tree.Dir("other")});
}

TEST(ResolveFile, LeftoverSubdirectoriesAreSearchedInTheLastPlaceAndCleared) {
    TempTree tree;
    tree.Files({"base/index.lst", "base/near.txt", "base/sub/report.txt.5", "other/report.txt.3",
                "cwd/keep"});
    const dorvane::test::ScopedCurrentDirectory inside(tree.Root() / "cwd");
    struct Row {
        const char* row;
        std::string request;
        std::string expected;  // empty: not found
        int listLeft;          // elements in the list afterwards
    };
    // The three rows cover a leftover that wins over base/sub's report.txt.5, a path found
    // nowhere, and a file beside the parent that is found before the subdirectory step.
    const Row rows[] = {
        {"the leftover is searched before the walk's own directories", tree.Path("gone/report.txt"),
         tree.Dir("other") + "report.txt.3", 0},
        {"found nowhere: the list is cleared all the same", tree.Path("gone/absent.txt"), "", 0},
        {"found beside the parent: the last place, and the list, are left alone",
         tree.Path("gone/near.txt"), tree.Dir("base") + "near.txt", 1},
    };
    for (const Row& r : rows) {
        DorvaneProbe probe;
        probe.SetParentFilename(CVeskString(tree.Path("base/index.lst").c_str()));
        probe.AddSubdirectory(tree.Dir("other"));
        CVeskString path(r.request.c_str());
        EXPECT_EQ(probe.ResolveFile(path), !r.expected.empty()) << r.row;
        // When nothing is found, ResolveFile leaves the path as requested.
        EXPECT_EQ(std::string(path), r.expected.empty() ? r.request : r.expected) << r.row;
        EXPECT_EQ(probe.GetNumberSubdirectories(), r.listLeft) << r.row;
    }
}

TEST(DirectoryIsDots, OnlyTheTwoDotEntries) {
    DorvaneProbe probe;
    EXPECT_TRUE(probe.DirectoryIsDots(CVeskString(".")));
    EXPECT_TRUE(probe.DirectoryIsDots(CVeskString("..")));
    // The empty name, "...", names that start or end with a dot, and "./" with its separator are
    // all rejected.
    for (const char* name : {"", "...", ".cache", "a.", " .", "./"}) {
        EXPECT_FALSE(probe.DirectoryIsDots(CVeskString(name))) << "'" << name << "'";
    }
}

#if !defined(_WIN32)

TEST(DetermineFileInSubdirectories, LinkCyclesEndAndTheFileIsFound) {
    TempTree tree;
    tree.Files({"base/index.lst", "base/a/keep", "base/b/deeper/report.txt.2"});
    // to-base points back at an ancestor, creating a cycle, and to-b is a second way into b.
    fs::create_directory_symlink(tree.Root() / "base", tree.Root() / "base/a/to-base");
    fs::create_directory_symlink(tree.Root() / "base/b", tree.Root() / "base/a/to-b");

    DorvaneProbe probe;
    probe.GenerateSubdirectoriesList(CVeskString(tree.Dir("base").c_str()));
    const std::vector<std::string> listed = probe.Subdirectories();
    // b is reached both directly and through to-b, yet it is listed once, under whichever path the
    // walk met first.
    EXPECT_EQ(listed.size(), 3u) << "a, b and deeper once each, under whichever path came first";
    probe.ClearSubdirectoriesList();

    const auto resolution = dorvane::test::Resolve("report.txt", tree.Path("base/index.lst"));
    EXPECT_TRUE(resolution.found);
    // The paths are compared in canonical form, because the found path may be spelled through a
    // link.
    EXPECT_EQ(fs::canonical(resolution.path),
              fs::canonical(tree.Path("base/b/deeper/report.txt.2")));
}

TEST(GenerateSubdirectoriesList, HundredsOfDirectoriesWithLinksBackAreEachEnteredOnce) {
    // Enough directories that the walk's table of entered ones grows several times: 20
    // groups of 15, each directory with a link back to the base and one to its group.
    // Every directory is listed once, however much the table grew since it was entered.
    constexpr int kGroups = 20;
    // 20 groups of 15 give 300 directories plus the 20 group directories, 320 entries in all, each
    // with two links leading to places already entered.
    constexpr int kPerGroup = 15;
    TempTree tree;
    tree.File("base/index.lst");
    std::vector<std::string> expected;
    for (int g = 0; g < kGroups; ++g) {
        const std::string group = "base/g" + std::to_string(100 + g);
        expected.push_back(group);
        for (int d = 0; d < kPerGroup; ++d) {
            const std::string directory = group + "/d" + std::to_string(100 + d);
            tree.Directory(directory);
            fs::create_directory_symlink(tree.Root() / "base", tree.Root() / directory / "back");
            fs::create_directory_symlink(tree.Root() / group, tree.Root() / directory / "group");
            expected.push_back(directory);
        }
    }
    // The file goes in g119/d114. After the sort that directory is still last, because its path
    // extends the largest group's path.
    tree.File(expected.back() + "/report.txt.2");

    DorvaneProbe probe;
    probe.GenerateSubdirectoriesList(CVeskString(tree.Dir("base").c_str()));
    std::vector<std::string> listed = probe.Subdirectories();
    for (std::string& directory : expected) {
        directory = tree.Dir(directory);
    }
    // The walk's order depends on how the file system lists entries, so both lists are sorted
    // before they are compared.
    std::sort(listed.begin(), listed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed.size(), expected.size());
    EXPECT_TRUE(listed == expected) << "a directory entered twice, or under a link's path";

    const auto resolution = dorvane::test::Resolve("report.txt", tree.Path("base/index.lst"));
    EXPECT_TRUE(resolution.found);
    EXPECT_EQ(resolution.path, expected.back() + "report.txt.2");
}

TEST(DetermineFileInSubdirectories, LinksToDirectoriesAreFollowed) {
    // The only way to the file leads through a link to a directory outside the base; a
    // link to a file is no subdirectory.
    TempTree tree;
    tree.Files({"base/index.lst", "base/plain/keep", "elsewhere/inner/report.txt.2", "file"});
    fs::create_directory_symlink(tree.Root() / "elsewhere", tree.Root() / "base/linked");
    // A link to a file does not count as a subdirectory, so file-link is missing from the expected
    // list.
    fs::create_symlink(tree.Root() / "file", tree.Root() / "base/file-link");
    const dorvane::test::ScopedCurrentDirectory inside(tree.Root());

    DorvaneProbe probe;
    std::vector<std::string> listed = Generate(probe, tree.Dir("base"));
    std::sort(listed.begin(), listed.end());
    // Directories reached through the link keep the link's spelling, base/linked/inner, rather
    // than their real location under elsewhere.
    EXPECT_EQ(listed,
              (std::vector<std::string>{tree.Dir("base/linked"), tree.Dir("base/linked/inner"),
                                        tree.Dir("base/plain")}));

    const auto resolution = dorvane::test::Resolve("gone/report.txt", tree.Path("base/index.lst"));
    EXPECT_TRUE(resolution.found);
    EXPECT_EQ(resolution.path, tree.Dir("base/linked/inner") + "report.txt.2")
        << "spelled through the link";
}

TEST(DetermineFileInSubdirectories, DirectoriesWhoseNameHoldsABackslashAreNeitherListedNorEntered) {
    // The resolver reads a backslash as a separator: a\b would name base/a/b.
    TempTree tree;
    tree.Files({"base/index.lst", "base/a\\b/report.txt.4", "base/a\\b/inner/report.txt.5",
                "base/ok/keep"});
    // This guards that POSIX created one directory whose name contains a backslash, not the nested
    // pair a/b.
    ASSERT_TRUE(fs::is_directory(tree.Root() / "base" / "a\\b"));
    const dorvane::test::ScopedCurrentDirectory inside(tree.Root());

    DorvaneProbe probe;
    EXPECT_EQ(Generate(probe, tree.Dir("base")), std::vector<std::string>{tree.Dir("base/ok")});

    const std::string request = "gone/report.txt";
    const auto resolution = dorvane::test::Resolve(request, tree.Path("base/index.lst"));
    // Neither copy is found, because the resolver would read a\b as base/a/b, which does not
    // exist.
    EXPECT_FALSE(resolution.found) << resolution.path;
    EXPECT_EQ(resolution.path, request);
}

TEST(DetermineFileInSubdirectories, DeepTreeOnASmallStackWithFewDescriptors) {
    TempTree tree;
    std::string deep = "base";
    // 1500 levels of "d" below base. The full path is too long to create in one call, so the
    // directories are made one at a time below.
    for (int level = 0; level < 1500; ++level) {
        deep += "/d";
    }
    // Directories one level at a time, relative to the last one, since the whole path
    // is longer than the system accepts in one call.
    {
        const dorvane::test::ScopedCurrentDirectory inside(tree.Root());
        fs::create_directory("base");
        fs::current_path("base");
        for (int level = 0; level < 1500; ++level) {
            fs::create_directory("d");
            fs::current_path("d");
        }
        // The file lies in the deepest directory, written relative to the current directory that
        // was moved there.
        std::ofstream("report.txt.4") << "deep\n";
    }
    // The parent lies at the tree's root, so the walk starts there and has to pass through base
    // and all 1500 levels.
    const std::string parent = tree.Path("index.lst");
    tree.File("index.lst");
    // With only 64 descriptors, a walk that kept one open per level could not reach level 1500.
    const dorvane::test::ScopedDescriptorLimit fewDescriptors(64);
    bool found = false;
    std::size_t length = 0;
    EXPECT_TRUE(dorvane::test::RunOnSmallStack(256 * 1024, [&] {
        CDorvane resolver;
        resolver.SetParentFilename(CVeskString(parent.c_str()));
        CVeskString path("report.txt");
        found = resolver.ResolveFile(path);
        length = static_cast<std::size_t>(path.GetLength());
        return found;
    }));
    EXPECT_TRUE(found);
    // The found path is the deepest directory's full spelling followed by "report.txt.4", so its
    // length is the sum of the two.
    EXPECT_EQ(length, tree.Dir(deep).size() + std::string("report.txt.4").size());
}

TEST(DetermineFileInSubdirectories, UnreadableSubdirectoryIsSkippedWhileSiblingsAreSearched) {
    TempTree tree;
    tree.Files(
        {"base/index.lst", "base/a/report.txt.9", "base/b/report.txt.1", "base/c/report.txt.2"});
    std::vector<std::string> order;
    PreOrder(tree, "base", order);
    // Removing every permission from base/a makes it unlistable while it still appears in base's
    // own listing.
    fs::permissions(tree.Root() / "base/a", fs::perms::none);
    // The first readable sibling in listing order holds the winner.
    const std::string first = order[0] == tree.Dir("base/a") ? order[1] : order[0];
    const std::string expected =
        first + (first == tree.Dir("base/b") ? "report.txt.1" : "report.txt.2");
    const std::string base = tree.Dir("base");
    const std::string unreadable = tree.Dir("base/a");
    const std::string parent = tree.Path("base/index.lst");
    // This runs without privileges, because a privileged process could still read base/a.
    EXPECT_TRUE(dorvane::test::RunUnprivileged([&] {
        DorvaneProbe probe;
        probe.GenerateSubdirectoriesList(CVeskString(base.c_str()));
        const std::vector<std::string> listed = probe.Subdirectories();
        const bool kept = std::find(listed.begin(), listed.end(), unreadable) != listed.end();
        const auto resolution = dorvane::test::Resolve("report.txt", parent);
        // The unreadable directory is still listed, so a, b and c make three entries, yet the
        // resolution skips it and takes the sibling's copy.
        return kept && listed.size() == 3 && resolution.found && resolution.path == expected;
    }));
}

#endif

}  // namespace

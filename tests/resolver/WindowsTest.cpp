// What only Windows can show: sharing modes and device names, drives and their current
// directories, upper-casing that follows the ANSI code page, directory links, and paths
// longer than MAX_PATH.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "DorvaneProbe.h"
#include "TempTree.h"
#include "WindowsForTests.h"

namespace {

namespace fs = std::filesystem;
using dorvane::test::DorvaneProbe;
using dorvane::test::Lookup;
using dorvane::test::Resolve;
using dorvane::test::ScopedCurrentDirectory;
using dorvane::test::TempTree;

// The drive of the tree's root, "C:".
std::string DriveOf(const TempTree& tree) {
    const std::string root = tree.Root().string();
    return root.size() >= 2 && root[1] == ':' ? root.substr(0, 2) : std::string();
}

// Creates a file through the runtime's narrow open, so that its name is spelt in the
// ANSI code page byte for byte.
bool CreateNarrowFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        return false;
    }
    std::fputs("x\n", file);
    return std::fclose(file) == 0;
}

TEST(WindowsOpen, CandidateHeldWithoutReadSharingIsIgnored) {
    TempTree tree;
    tree.Files({"d/report.txt", "d/report.txt.4", "only/report.txt.2"});
    const ScopedCurrentDirectory inside(tree.Root());
    const std::string request = tree.Dir("d") + "report.txt";
    {
        const dorvane::test::ScopedUnsharedOpen lock(tree.Dir("d") + "report.txt.4");
        ASSERT_TRUE(lock.IsOpen());
        const auto resolution = Resolve(request);
        EXPECT_TRUE(resolution.found);
        EXPECT_EQ(resolution.path, tree.Dir("d") + "report.txt") << "the older, readable file";
    }
    EXPECT_EQ(Resolve(request).path, tree.Dir("d") + "report.txt.4") << "readable again";

    const std::string onlyMatch = tree.Dir("only") + "report.txt";
    const dorvane::test::ScopedUnsharedOpen lock(tree.Dir("only") + "report.txt.2");
    ASSERT_TRUE(lock.IsOpen());
    const auto resolution = Resolve(onlyMatch);
    EXPECT_FALSE(resolution.found);
    EXPECT_EQ(resolution.path, onlyMatch) << "a failed call leaves the path as it was";
    DorvaneProbe probe;
    EXPECT_FALSE(probe.FileExists(CVeskString((tree.Dir("only") + "report.txt.2").c_str())));
}

TEST(WindowsOpen, DeviceNamesAreNoReadableFiles) {
    TempTree tree;
    tree.File("d/report.txt");
    DorvaneProbe probe;
    EXPECT_TRUE(probe.FileExists(CVeskString((tree.Dir("d") + "report.txt").c_str())));
    for (const std::string& device : {std::string("NUL"), tree.Dir("d") + "NUL"}) {
        EXPECT_FALSE(probe.FileExists(CVeskString(device.c_str()))) << device;
    }
}

TEST(WindowsDrives, DriveRelativeRequestLooksInThatDrivesCurrentDirectory) {
    // "Z:report.txt" names report.txt in the current directory of drive Z; the tree's own
    // drive serves, with the current directory in the tree and other versions elsewhere
    // on the drive.
    TempTree tree;
    tree.Files({"cwd/report.txt", "cwd/report.txt.3", "report.txt.9", "cwd/sub/report.txt.7"});
    const std::string drive = DriveOf(tree);
    ASSERT_FALSE(drive.empty()) << tree.Root();
    const ScopedCurrentDirectory inside(tree.Root() / "cwd");
    DorvaneProbe probe;
    EXPECT_EQ(Lookup(probe, drive + "report.txt"), drive + "report.txt.3");
    const auto resolution = Resolve(drive + "report.txt");
    EXPECT_TRUE(resolution.found);
    EXPECT_EQ(resolution.path, drive + "report.txt.3");
}

TEST(WindowsDrives, ParentWithADriveAndNoDirectoryMeansThatDrivesRoot) {
    // Place 2 for the parent "C:index.lst" looks in "C:\", not in C's current directory.
    TempTree tree;
    tree.Files({"cwd/placeholder", "cwd/index.lst"});
    const std::string name = tree.Root().filename().string() + ".dat";
    const std::string atRoot = std::string("C:\\") + name;
    if (!CreateNarrowFile(atRoot)) {
        GTEST_SKIP() << "cannot create " << atRoot;
    }
    struct RemoveAtEnd {
        std::string path;
        ~RemoveAtEnd() { std::remove(path.c_str()); }
    } removeAtEnd{atRoot};
    CreateNarrowFile(tree.Dir("cwd") + name + ".5");  // newer, where place 2 must not look
    const ScopedCurrentDirectory inside(tree.Root() / "cwd");
    const auto resolution = Resolve(tree.Dir("gone") + name, "C:index.lst");
    EXPECT_TRUE(resolution.found);
    EXPECT_EQ(resolution.path, atRoot);
}

TEST(WindowsCodePage, NamesDifferingInTheCaseOfCodePageLettersMatch) {
    if (dorvane::test::AnsiCodePage() != 1252) {
        GTEST_SKIP() << "the names are spelt in code page 1252, not "
                     << dorvane::test::AnsiCodePage();
    }
    struct Row {
        const char* row;
        std::string onDisk;
        std::string request;
        bool matches;
    };
    const Row rows[] = {
        {"upper on disk, lower asked", "\xC4RGER.TXT", "\xE4rger.txt", true},
        {"lower on disk, upper asked", "\xE9t\xE9.doc", "\xC9T\xC9.DOC", true},
        {"a letter of the extension", "notes.\xC4NDERUNG", "notes.\xE4nderung", true},
        {"a version of it", "\xD6L.txt.4", "\xF6l.txt", true},
        {"another letter", "\xD6RGER.TXT", "\xE4rger.txt", false},
    };
    for (const Row& r : rows) {
        TempTree tree;
        tree.Directory("d");
        ASSERT_TRUE(CreateNarrowFile(tree.Dir("d") + r.onDisk)) << r.row;
        DorvaneProbe probe;
        EXPECT_EQ(Lookup(probe, tree.Dir("d") + r.request),
                  r.matches ? tree.Dir("d") + r.onDisk : std::string())
            << r.row;
    }
}

// The base of a tree whose directory links form cycles: base\index.lst, base\a\keep,
// base\b\deeper\report.txt.2, and in base\a the links to-base and to-b. Under Wine, which
// cannot make links, the build lays it out natively and names it in DORVANE_LINKED_TREE;
// elsewhere the test makes it, when the system lets it make links.
std::string LinkedTreeBase(const TempTree& tree) {
    if (const char* prepared = std::getenv("DORVANE_LINKED_TREE")) {
        return std::string(prepared) + "\\base\\";
    }
    tree.Files({"base/index.lst", "base/a/keep", "base/b/deeper/report.txt.2"});
    std::error_code error;
    fs::create_directory_symlink(tree.Root() / "base", tree.Root() / "base/a/to-base", error);
    if (!error) {
        fs::create_directory_symlink(tree.Root() / "base/b", tree.Root() / "base/a/to-b", error);
    }
    return error ? std::string() : tree.Dir("base");
}

TEST(WindowsLinks, CyclesThroughDirectoryLinksEndAndTheFileIsFound) {
    TempTree tree;
    const std::string base = LinkedTreeBase(tree);
    if (base.empty()) {
        GTEST_SKIP() << "this system makes no directory links";
    }
    // In the verbatim form the directories' identities are read without the "." that
    // names a directory in the plain form; the cycles end there too.
    for (const std::string& spelling : {base, "\\\\?\\" + base}) {
        DorvaneProbe probe;
        probe.GenerateSubdirectoriesList(CVeskString(spelling.c_str()));
        EXPECT_EQ(probe.Subdirectories().size(), 3u)
            << spelling << ": a, b and deeper once each, under whichever path came first";
        probe.ClearSubdirectoriesList();

        const auto resolution = Resolve("report.txt", spelling + "index.lst");
        EXPECT_TRUE(resolution.found) << spelling;
        EXPECT_TRUE(fs::equivalent(resolution.path, base + "b\\deeper\\report.txt.2"))
            << resolution.path;
    }
}

// The tree of paths longer than MAX_PATH that the build lays out natively (see
// tests/windows/MakeLongTree.cmake) and names in DORVANE_LONG_TREE; empty without it.
std::string LongTree() {
    const char* prepared = std::getenv("DORVANE_LONG_TREE");
    return prepared != nullptr ? prepared : std::string();
}

// The long tree's directory of about 400 characters, below root (the tree's name on a
// drive or a share), ending in "\".
std::string DeepIn(const std::string& root) {
    std::string deep = root + "\\long\\";
    for (int level = 0; level < 6; ++level) {
        deep += std::string(60, 'd') + "\\";
    }
    return deep;
}

std::string WithSlashes(std::string path) {
    for (char& c : path) {
        if (c == '\\') {
            c = '/';
        }
    }
    return path;
}

constexpr std::size_t kMaxPath = 260;  // MAX_PATH, the terminator included

TEST(WindowsLongPaths, PlacesOneTwoAndFourReachALongDirectory) {
    const std::string tree = LongTree();
    if (tree.empty()) {
        GTEST_SKIP() << "the long tree is laid out by the build under Wine (DORVANE_LONG_TREE)";
    }
    // The current directory holds none of the names, so place 3 finds nothing.
    TempTree elsewhere;
    const ScopedCurrentDirectory inside(elsewhere.Root());
    struct Row {
        std::string row;
        std::string request;
        std::string parent;
        std::string expected;
    };
    std::vector<Row> rows;
    // Every result keeps the caller's spelling: the verbatim form only where the caller
    // wrote it, "/", "." and ".." where the caller wrote them.
    const auto addRows = [&rows](const std::string& form, const std::string& deep) {
        rows.push_back({form + ", place 1", deep + "report.txt", "", deep + "report.txt.3"});
        rows.push_back(
            {form + ", place 2", "gone\\report.txt", deep + "index.lst", deep + "report.txt.3"});
        rows.push_back({form + ", place 4", "notes.txt", deep + "index.lst",
                        deep + "sub\\deeper\\notes.txt.2"});
    };
    const std::string deep = DeepIn(tree);
    addRows("on a drive", deep);
    const std::string spelt = WithSlashes(deep) + "./sub/../";
    addRows("spelt with '/', '.' and '..'", spelt);
    addRows("in the verbatim form", "\\\\?\\" + deep);
    if (const char* share = std::getenv("DORVANE_LONG_TREE_SHARE")) {
        addRows("on a share", DeepIn(share));
    }
    ASSERT_GT(deep.size(), 390u);
    for (const Row& r : rows) {
        const auto resolution = Resolve(r.request, r.parent);
        EXPECT_TRUE(resolution.found) << r.row;
        EXPECT_EQ(resolution.path, r.expected) << r.row;
        EXPECT_GT(resolution.path.size(), kMaxPath) << r.row;
    }
}

TEST(WindowsLongPaths, PathsAroundMaxPathAreFound) {
    // For each length N the build made <tree>\edge\<p...>\ab.txt of N characters, in a
    // directory whose search pattern <directory>*.txt* has N characters too.
    const std::string tree = LongTree();
    if (tree.empty()) {
        GTEST_SKIP() << "the long tree is laid out by the build under Wine (DORVANE_LONG_TREE)";
    }
    const std::string edge = tree + "\\edge\\";
    for (const std::size_t length : {kMaxPath - 1, kMaxPath, kMaxPath + 1}) {
        if (length < edge.size() + 8 || length - edge.size() - 7 > 255) {
            GTEST_SKIP() << "the build folder's path is too long for a path of " << length;
        }
        const std::string directory = edge + std::string(length - edge.size() - 7, 'p') + "\\";
        const std::string path = directory + "ab.txt";
        ASSERT_EQ(path.size(), length);
        DorvaneProbe probe;
        EXPECT_TRUE(probe.FileExists(CVeskString(path.c_str()))) << length;
        EXPECT_EQ(Lookup(probe, path), path) << length;
    }
}

TEST(WindowsCodePage, CodePage1252NamesInALongDirectory) {
    const std::string tree = LongTree();
    if (tree.empty() || dorvane::test::AnsiCodePage() != 1252) {
        GTEST_SKIP() << "needs the long tree (DORVANE_LONG_TREE) and code page 1252, not "
                     << dorvane::test::AnsiCodePage();
    }
    const std::string deep = DeepIn(tree);
    DorvaneProbe probe;
    EXPECT_EQ(Lookup(probe, deep + "\xC4RGER.TXT"), deep + "\xE4rger.txt");
    // Code page 1252 cannot spell the directories \u03C9mega, \u8868 and \u30FBd; a
    // best-fit stand-in (\xB7d for the last) would name a directory that is not there.
    probe.GenerateSubdirectoriesList(CVeskString(deep.c_str()));
    EXPECT_EQ(probe.Subdirectories(),
              (std::vector<std::string>{deep + "sub\\", deep + "sub\\deeper\\"}));
}

TEST(WindowsCodePage, CodePage932NamesAndInvalidBytesInALongDirectory) {
    const std::string tree = LongTree();
    if (tree.empty() || dorvane::test::AnsiCodePage() != 932) {
        GTEST_SKIP() << "no code page 932 here (the ANSI code page is "
                     << dorvane::test::AnsiCodePage() << "), or no long tree (DORVANE_LONG_TREE)";
    }
    const std::string deep = DeepIn(tree);
    // \u8868 is 0x95 0x5C: its second byte is a backslash, which must not separate.
    const std::string table = deep + "\x95\x5C\\report.txt";
    const auto doubleByte = Resolve(table);
    EXPECT_TRUE(doubleByte.found);
    EXPECT_EQ(doubleByte.path, table + ".1");

    // 0x81 0x45 spells \u30FB; 0x81 0x20 spells nothing, and the system's own guess
    // would read it as \u30FB and reach the same directory.
    const std::string spelt = deep + "\x81\x45" + "d\\report.txt";
    const std::string invalid = deep + "\x81\x20" + "d\\report.txt";
    DorvaneProbe probe;
    EXPECT_TRUE(probe.FileExists(CVeskString(spelt.c_str())));
    const auto refused = Resolve(invalid);
    EXPECT_FALSE(refused.found);
    EXPECT_EQ(refused.path, invalid);
    EXPECT_FALSE(probe.FileExists(CVeskString(invalid.c_str())));
}

}  // namespace

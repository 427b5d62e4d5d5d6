// Paths longer than the system takes in one call (PATH_MAX, 4,096 bytes on Linux): a
// current directory, a directory below the base and a path's own directory far down a
// chain of directories. Each is reached all the same, the path found keeps the spelling
// the resolver built, and no descriptor is left open, whichever way a lookup ends.

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "DorvaneProbe.h"
#include "PosixForTests.h"
#include "TempTree.h"

#if !defined(_WIN32)

namespace {

using dorvane::test::OpenDescriptorCount;
using dorvane::test::Resolve;
using dorvane::test::ScopedCurrentDirectory;
using dorvane::test::ScopedDeepDirectory;
using dorvane::test::TempTree;

// Two bytes a level ("/d"): 2,600 levels make about 5,200 bytes, 2,100 about 4,200.
constexpr std::size_t kFarBeyondTheLimit = 2600;
constexpr std::size_t kJustBeyondTheLimit = 2100;
// 5,100 levels, about 10,200 bytes: more than two calls' worth, so it takes several steps.
constexpr std::size_t kTwiceBeyondTheLimit = 5100;

// Where the trees of these tests are made: in memory where the system offers a file
// system there, since removing thousands of nested directories takes seconds on some
// disks and milliseconds there.
std::filesystem::path TreeBase() {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path memory("/dev/shm");
    const fs::file_status status = fs::status(memory, error);
    const bool everyoneWrites = (status.permissions() & fs::perms::others_write) != fs::perms::none;
    return fs::is_directory(status) && everyoneWrites ? memory : fs::temp_directory_path();
}

// path with every separator doubled.
std::string Doubled(const std::string& path) {
    std::string doubled;
    for (const char c : path) {
        doubled += c == '/' ? "//" : std::string(1, c);
    }
    return doubled;
}

// A long path as a failure message shows it: its length and its last bytes.
std::string Shown(const std::string& path) {
    constexpr std::size_t kTail = 48;
    return std::to_string(path.size()) + " bytes, ..." +
           (path.size() > kTail ? path.substr(path.size() - kTail) : path);
}

TEST(LongPaths, BareNameIsFoundInACurrentDirectoryBeyondTheLimit) {
    TempTree tree(TreeBase());
    ScopedDeepDirectory deep(tree.Root().string(), "d", kFarBeyondTheLimit);
    ASSERT_TRUE(deep.Complete());
    ASSERT_GT(deep.Path().size(), std::size_t{PATH_MAX});
    ASSERT_TRUE(deep.MakeFile("report.txt"));
    ASSERT_TRUE(deep.MakeFile("report.txt.2"));
    ASSERT_TRUE(deep.Enter());
    const int descriptorsBefore = OpenDescriptorCount();

    const auto found = Resolve("report.txt");
    EXPECT_TRUE(found.found);
    EXPECT_EQ(Shown(found.path), Shown(deep.Path() + "/report.txt.2"));
    const auto absent = Resolve("absent.txt");
    EXPECT_FALSE(absent.found);
    EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore);
}

TEST(LongPaths, WalkBelowTheBaseEntersDirectoriesBeyondTheLimit) {
    TempTree tree(TreeBase());
    tree.Files({"proj/index.lst", "proj/a/keep"});
    ScopedDeepDirectory deep(tree.Path("proj"), "d", kJustBeyondTheLimit);
    ASSERT_TRUE(deep.Complete());
    ASSERT_GT(deep.Path().size(), std::size_t{PATH_MAX});
    ASSERT_TRUE(deep.MakeFile("report.txt.4"));
    const ScopedCurrentDirectory inside(tree.Root() / "proj/a");
    const int descriptorsBefore = OpenDescriptorCount();

    const auto found = Resolve(tree.Path("gone/report.txt"), tree.Path("proj/index.lst"));
    EXPECT_TRUE(found.found);
    EXPECT_EQ(Shown(found.path), Shown(deep.Path() + "/report.txt.4"));
    const auto absent = Resolve(tree.Path("gone/absent.txt"), tree.Path("proj/index.lst"));
    EXPECT_FALSE(absent.found);

    // The same walk with reader threads listing ahead of the search.
    CDorvane resolver;
    resolver.SetParentFilename(CVeskString(tree.Path("proj/index.lst").c_str()));
    CVeskString paths[] = {CVeskString(tree.Path("gone/report.txt").c_str()),
                           CVeskString(tree.Path("gone/absent.txt").c_str())};
    DorvaneOutcome outcomes[2];
    DorvaneSearchOptions options;
    options.Readers = 4;
    ASSERT_TRUE(DorvaneResolveFiles(resolver, paths, 2, outcomes, options));
    EXPECT_EQ(outcomes[0], DorvaneOutcome::Found);
    EXPECT_EQ(Shown(std::string(paths[0])), Shown(deep.Path() + "/report.txt.4"));
    EXPECT_EQ(outcomes[1], DorvaneOutcome::NotFound);
    EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore);
}

TEST(LongPaths, OwnDirectoryBeyondTheLimitIsListedAndItsFilesOpened) {
    TempTree tree(TreeBase());
    tree.Directory("cwd");
    ScopedDeepDirectory deep(tree.Root().string(), "d", kFarBeyondTheLimit);
    ASSERT_TRUE(deep.Complete());
    // Version 9 is a named pipe, which is no file and must not hang the open test.
    ASSERT_TRUE(deep.MakeFile("report.txt"));
    ASSERT_TRUE(deep.MakeFile("report.txt.3"));
    ASSERT_TRUE(deep.MakeNamedPipe("report.txt.9"));
    ASSERT_TRUE(deep.MakeFile("plain"));
    const std::string below = deep.Path().substr(tree.Root().string().size() + 1);
    const std::string halfway = below.substr(0, below.size() / 2);
    struct Row {
        const char* row;
        std::string request;
        std::string expected;  // empty: not found
    };
    const Row rows[] = {
        {"absolute", deep.Path() + "/report.txt", deep.Path() + "/report.txt.3"},
        {"relative to the current directory", "../" + below + "/report.txt",
         "../" + below + "/report.txt.3"},
        {"doubled separators", Doubled(deep.Path()) + "//report.txt",
         Doubled(deep.Path()) + "//report.txt.3"},
        {"backslashes, and a dot-dot past the middle", deep.Path() + "\\..\\d\\REPORT.TXT",
         deep.Path() + "\\..\\d\\report.txt.3"},
        {"the pipe alone", deep.Path() + "/report.txt.9", ""},
        {"a level missing", tree.Path(halfway + "/x/" + below) + "/report.txt", ""},
        {"a file on the way", deep.Path() + "/plain/d/report.txt", ""},
    };
    const ScopedCurrentDirectory inside(tree.Root() / "cwd");
    const int descriptorsBefore = OpenDescriptorCount();
    for (const Row& r : rows) {
        const auto resolution = Resolve(r.request);
        EXPECT_EQ(resolution.found, !r.expected.empty()) << r.row;
        const std::string& expected = r.expected.empty() ? r.request : r.expected;
        EXPECT_TRUE(resolution.path == expected)
            << r.row << ": " << Shown(resolution.path) << " for " << Shown(expected);
    }
    EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore);
}

// A path more than twice as long as one call takes is reached in as many steps as it
// needs, from a current directory elsewhere: its own directory listed, its files opened,
// and the walk below a base in the middle of the chain.
TEST(LongPaths, APathOfMoreThanTwiceTheLimitIsReachedInSteps) {
    TempTree tree(TreeBase());
    tree.Directory("cwd");
    ScopedDeepDirectory deep(tree.Root().string(), "d", kTwiceBeyondTheLimit);
    ASSERT_TRUE(deep.Complete());
    ASSERT_GT(deep.Path().size(), 2 * std::size_t{PATH_MAX} + 1000);
    ASSERT_TRUE(deep.MakeFile("report.txt"));
    ASSERT_TRUE(deep.MakeFile("report.txt.7"));
    const std::string below = deep.Path().substr(tree.Root().string().size() + 1);
    const ScopedCurrentDirectory inside(tree.Root() / "cwd");
    const int descriptorsBefore = OpenDescriptorCount();

    const auto absolute = Resolve(deep.Path() + "/report.txt");
    EXPECT_TRUE(absolute.found);
    EXPECT_EQ(Shown(absolute.path), Shown(deep.Path() + "/report.txt.7"));
    const auto relative = Resolve("../" + below + "/report.txt");
    EXPECT_TRUE(relative.found);
    EXPECT_EQ(Shown(relative.path), Shown("../" + below + "/report.txt.7"));
    // Not in its own directory: found by the walk below a base far up the chain.
    CDorvane resolver;
    CVeskString path((tree.Root().string() + "/gone/report.txt").c_str());
    DorvaneSearchOptions options;
    options.Base = tree.Root().c_str();
    EXPECT_EQ(DorvaneResolveFile(resolver, path, options), DorvaneOutcome::Found);
    EXPECT_EQ(Shown(std::string(path)), Shown(deep.Path() + "/report.txt.7"));
    EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore);
}

// Long paths resolved on several threads while another resolves bare names in the
// current directory: reaching a long path must not move the process's current
// directory, nor share anything between the threads.
TEST(LongPaths, ThreadsResolveLongPathsBesideBareNames) {
    TempTree tree(TreeBase());
    tree.Files({"cwd/local.txt.1"});
    ScopedDeepDirectory deep(tree.Root().string(), "d", kFarBeyondTheLimit);
    ASSERT_TRUE(deep.Complete());
    ASSERT_TRUE(deep.MakeFile("report.txt.5"));
    const ScopedCurrentDirectory inside(tree.Root() / "cwd");
    const std::string local = tree.Dir("cwd") + "local.txt.1";
    constexpr int kRounds = 40;
    std::vector<int> failures(4, 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < failures.size(); ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                const bool bare = t == 0;
                const auto resolution = Resolve(bare ? "local.txt" : deep.Path() + "/report.txt");
                const std::string expected = bare ? local : deep.Path() + "/report.txt.5";
                failures[t] += resolution.found && resolution.path == expected ? 0 : 1;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures, std::vector<int>(failures.size(), 0));
}

}  // namespace

#endif

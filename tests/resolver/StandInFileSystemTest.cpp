// The stand-in file system keeps the contract of the platform's FileSystem: tests that
// use it believe what it lists and opens, so a fault here would make them lie.

#include <gtest/gtest.h>

#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ScopedFileSystem.h"
#include "StandInFileSystem.h"
#include "platform/Platform.h"

namespace {

using dorvane::platform::DirectoryListing;
using dorvane::platform::EntryKind;
using dorvane::test::StandInFileSystem;

// Keeps every entry whose kind is Directory and ignores the name, so the dot entries pass it too,
// as the "./ ../ sub/" results show.
class KeepDirectories final : public dorvane::platform::EntryFilter {
public:
    bool Keep(std::string_view, EntryKind kind) const override {
        return kind == EntryKind::Directory;
    }
};

// The names of a listing, each with a mark for its kind: "/" for a directory, "?" for
// anything else that is not a file; "<failed>" when the listing failed.
std::string List(StandInFileSystem& fs, std::string_view directory,
                 std::string_view pattern = "*.*",
                 const dorvane::platform::EntryFilter* filter = nullptr) {
    // The seeded "left over" entry shows whether ListDirectory empties the listing: a failure that
    // keeps it yields "<failed, not emptied>", and a success must replace it, since no expected
    // result contains it.
    DirectoryListing listing;
    listing.Add("left over", EntryKind::File);
    if (!fs.ListDirectory(directory, pattern, listing, filter)) {
        return listing.Size() == 0 ? "<failed>" : "<failed, not emptied>";
    }
    std::string names;
    for (std::size_t i = 0; i < listing.Size(); ++i) {
        // Names are joined by single spaces, with none before the first, so each expected string
        // can be compared whole.
        names += (i == 0 ? "" : " ") + std::string(listing.Name(i));
        names += listing.Kind(i) == EntryKind::Directory ? "/"
                 : listing.Kind(i) == EntryKind::Other   ? "?"
                                                         : "";
    }
    return names;
}

// Lists the directory and returns its identity; a failed listing or a missing identity is recorded
// as a test failure, but whatever the listing holds is still returned.
dorvane::platform::FileIdentity IdentityOf(StandInFileSystem& fs, std::string_view directory) {
    DirectoryListing listing;
    EXPECT_TRUE(fs.ListDirectory(directory, "*.*", listing, nullptr)) << directory;
    EXPECT_TRUE(listing.HasIdentity()) << directory;
    return listing.Identity();
}

// Each List call reports dot entries first, then the other names in the order they were added, and
// leaves out any the pattern or the filter rejects.
TEST(StandInFileSystem, ListsInTheOrderGivenWithPatternAndFilter) {
    StandInFileSystem fs;
    fs.AddFiles({"/d/b.txt", "/d/a.txt.2", "/d/README"});
    fs.AddDirectory("/d/sub");
    fs.AddEntry("/d/pipe", EntryKind::Other);
    fs.AddFile("\\d\\sub\\deeper\\file");
    const KeepDirectories directoriesOnly;

    EXPECT_EQ(List(fs, "/d/"), "./ ../ b.txt a.txt.2 README sub/ pipe?");
    EXPECT_EQ(List(fs, "\\d\\", "*.txt*"), "b.txt a.txt.2") << "either separator";
    // The path is normalised as a system would read it: "//d/./sub/..\\" comes to /d/. The pattern
    // "*.TXT*" matching b.txt shows that patterns ignore case.
    EXPECT_EQ(List(fs, "//d/./sub/..\\", "*.TXT*"), "b.txt a.txt.2") << "as a system reads it";
    EXPECT_EQ(List(fs, "/d/", "*.*", &directoriesOnly), "./ ../ sub/");
    EXPECT_EQ(List(fs, "/"), "./ ../ d/") << "the root, with its own dot entries";
    // AddFile with backslashes created /d/sub/deeper, so the parents of an added path are made as
    // needed.
    EXPECT_EQ(List(fs, "/d/sub/"), "./ ../ deeper/") << "parents made on the way";

    fs.SetCurrentDirectory("/d");
    EXPECT_EQ(List(fs, "", "a*"), "a.txt.2") << "the empty prefix is the current directory";
    EXPECT_EQ(List(fs, "sub/", "*.*", &directoriesOnly), "./ ../ deeper/");
    // With the current directory at /d, "C:" is read as the start of a name in /d. Only entries
    // beginning with "C:" match; they are reported without that prefix and with no dot entries.
    fs.AddDirectory("/d/C:inner");
    EXPECT_EQ(List(fs, "C:"), "inner/") << "a bare drive starts the names, as on POSIX";

    // The false argument makes /d/locked unlistable, as the next expectations show.
    fs.AddDirectory("/d/locked", false);
    EXPECT_EQ(List(fs, "/missing/"), "<failed>");
    EXPECT_EQ(List(fs, "/d/locked/"), "<failed>");
    EXPECT_EQ(List(fs, "/d/b.txt/"), "<failed>") << "a file is no directory";
    EXPECT_EQ(List(fs, "/d/missing/../"), "<failed>") << "no way back from nowhere";

    // Identities tell apart different directories and match the same directory, even when it is
    // reached through "..".
    EXPECT_FALSE(IdentityOf(fs, "/d/") == IdentityOf(fs, "/d/sub/"));
    EXPECT_FALSE(IdentityOf(fs, "/") == IdentityOf(fs, "/d/"));
    EXPECT_TRUE(IdentityOf(fs, "/d/") == IdentityOf(fs, "/d/sub/../"));

    fs.AddFile("/d/b.txt", false);
    EXPECT_EQ(List(fs, "/d/", "*.txt*"), "b.txt a.txt.2") << "adding again changes no order";
    // A file cannot replace a directory, a file cannot have children, and the current directory
    // must be absolute; each of these throws std::logic_error.
    EXPECT_THROW(fs.AddFile("/d/sub"), std::logic_error);
    EXPECT_THROW(fs.AddFile("/d/README/inside"), std::logic_error);
    EXPECT_THROW(fs.SetCurrentDirectory("relative"), std::logic_error);
}

TEST(StandInFileSystem, OpensReadableFilesOnlyAndCountsWhatWasAsked) {
    StandInFileSystem fs;
    fs.AddFiles({"/d/report.txt", "/d/sub/inner"});
    fs.AddFile("/d/locked.txt", false);
    fs.AddEntry("/d/pipe", EntryKind::Other);
    fs.SetCurrentDirectory("/d");

    const std::pair<const char*, bool> opens[] = {
        {"/d/report.txt", true},
        {"\\d\\report.txt", true},
        {"report.txt", true},
        {"sub/../report.txt", true},
        {"/d/locked.txt", false},
        {"/d/pipe", false},
        {"/d/sub", false},
        {"/d/report.txt/", false},
        {"/d/missing", false},
        {"/nowhere/report.txt", false},
        {"/d/missing/../report.txt", false},
        {"", false},
    };
    for (const auto& [path, readable] : opens) {
        EXPECT_EQ(fs.CanOpenForReading(path), readable) << "'" << path << "'";
    }
    // Every CanOpenForReading call is counted, failed ones and the empty path included, so the
    // count equals the 12 rows.
    EXPECT_EQ(fs.OpenTests(), std::size(opens));

    std::string directory;
    EXPECT_TRUE(fs.CurrentDirectory(directory));
    EXPECT_EQ(directory, "/d");
    // Once the current directory is unreadable, CurrentDirectory fails. The read count of 2
    // includes that failed read, and relative listings still resolve against /d.
    fs.SetCurrentDirectoryUnreadable();
    EXPECT_FALSE(fs.CurrentDirectory(directory));
    EXPECT_EQ(fs.CurrentDirectoryReads(), 2u);
    EXPECT_EQ(List(fs, "sub/"), "./ ../ inner") << "relative paths still resolve";

    EXPECT_EQ(List(fs, "/missing/"), "<failed>");
    // Listings records each directory exactly as it was passed, unnormalised and even when the
    // listing fails.
    EXPECT_EQ(fs.Listings(), (std::vector<std::string>{"sub/", "/missing/"}))
        << "every listing, also a failed one, as asked";
}

TEST(StandInFileSystem, ClockMovesOnEveryListingAndTheHookSeesIt) {
    StandInFileSystem fs;
    fs.AddDirectory("/d");
    // The clock starts at 0. Each listing, failed ones too, advances it by the step before the
    // hook runs: 1000 + 250 = 1250 at the first hook call, then 1500.
    EXPECT_EQ(fs.MonotonicNanoseconds(), 0);
    fs.SetClock(1000);
    fs.SetClockStepPerListing(250);
    std::vector<std::pair<std::string, std::int64_t>> seen;
    fs.SetListingHook([&](std::string_view directory) {
        seen.emplace_back(directory, fs.MonotonicNanoseconds());
        // Because the hook runs before the entries are gathered, a file added here appears in the
        // same listing.
        fs.AddFile("/d/appeared");  // the listing under way already sees it
    });
    EXPECT_EQ(List(fs, "/d/", "app*"), "appeared");
    EXPECT_EQ(List(fs, "/gone/"), "<failed>");
    EXPECT_EQ(fs.MonotonicNanoseconds(), 1500);
    EXPECT_EQ(seen,
              (std::vector<std::pair<std::string, std::int64_t>>{{"/d/", 1250}, {"/gone/", 1500}}));
}

// Readers list and open from several threads while another grows the tree, as a search
// that reads ahead does: every call is counted and every listing is whole.
TEST(StandInFileSystem, ServesSeveralThreadsAtOnce) {
    StandInFileSystem fs;
    fs.AddFiles({"/d/report.txt", "/d/report.txt.2"});
    // With a step of 1, the clock must end at exactly the number of listings, 4 × 1000, which
    // checks that no step is lost under contention.
    fs.SetClockStepPerListing(1);
    constexpr int kReaders = 4;
    constexpr int kCalls = 1000;
    constexpr int kAdded = 300;
    std::vector<int> wrong(kReaders, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kReaders; ++t) {
        threads.emplace_back([&, t] {
            DirectoryListing listing;
            for (int call = 0; call < kCalls; ++call) {
                const bool listed = fs.ListDirectory("/d/", "report*", listing, nullptr);
                // A call counts as wrong if the listing fails, holds fewer than the two original
                // files, or the original file cannot be opened while the writer thread is adding
                // entries.
                wrong[t] +=
                    listed && listing.Size() >= 2 && fs.CanOpenForReading("/d/report.txt") ? 0 : 1;
            }
        });
    }
    threads.emplace_back([&] {
        for (int added = 0; added < kAdded; ++added) {
            fs.AddFile("/d/report.txt." + std::to_string(added + 3));
        }
    });
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong, std::vector<int>(kReaders, 0));
    EXPECT_EQ(fs.Listings().size(), std::size_t{kReaders * kCalls});
    EXPECT_EQ(fs.OpenTests(), std::size_t{kReaders * kCalls});
    EXPECT_EQ(fs.MonotonicNanoseconds(), kReaders * kCalls);
    DirectoryListing all;
    ASSERT_TRUE(fs.ListDirectory("/d/", "*", all, nullptr));
    // The pattern "*" also matches the dot entries: 2 dots + 2 original files + 300 added files =
    // 304.
    EXPECT_EQ(all.Size(), std::size_t{2 + 2 + kAdded}) << "the dots, two files, every one added";
}

// Installations nest: each ScopedFileSystem puts back whichever file system was active before it,
// ending with the native one.
TEST(ScopedFileSystem, InstallsForOneScopeAndRestoresTheOneBefore) {
    StandInFileSystem outer;
    StandInFileSystem inner;
    dorvane::platform::FileSystem& native = dorvane::platform::NativeFileSystem();
    ASSERT_EQ(&dorvane::platform::ActiveFileSystem(), &native);
    {
        const dorvane::test::ScopedFileSystem installOuter(outer);
        EXPECT_EQ(&dorvane::platform::ActiveFileSystem(), &outer);
        {
            const dorvane::test::ScopedFileSystem installInner(inner);
            EXPECT_EQ(&dorvane::platform::ActiveFileSystem(), &inner);
        }
        EXPECT_EQ(&dorvane::platform::ActiveFileSystem(), &outer);
    }
    EXPECT_EQ(&dorvane::platform::ActiveFileSystem(), &native);
}

}  // namespace

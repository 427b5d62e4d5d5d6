// How a batch reads the disk, counted on a stand-in file system: each directory of the
// first three places listed once for all the paths that look there, one walk per base
// that ends as soon as every path is settled, no listing or open test for a name that
// no path still wants, and nothing read where there is nothing to search.

#include <Dorvane/Dorvane.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "DorvaneProbe.h"
#include "ScopedFileSystem.h"
#include "StandInFileSystem.h"
#include "TempTree.h"

namespace {

using dorvane::test::kSep;
using dorvane::test::ScopedFileSystem;
using dorvane::test::StandInFileSystem;

std::vector<CVeskString> Batch(const std::vector<std::string>& paths) {
    std::vector<CVeskString> batch;
    for (const std::string& path : paths) {
        batch.emplace_back(path.c_str());
    }
    return batch;
}

// The listings of a search in order, by the prefix the resolver asked for with its
// separators made "/".
std::vector<std::string> ListingOrder(const StandInFileSystem& fs) {
    std::vector<std::string> order = fs.Listings();
    for (std::string& directory : order) {
        for (char& c : directory) {
            c = c == '\\' ? '/' : c;
        }
    }
    return order;
}

// How often each directory was listed.
std::map<std::string, int> ListingCounts(const StandInFileSystem& fs) {
    std::map<std::string, int> counts;
    for (const std::string& directory : ListingOrder(fs)) {
        ++counts[directory];
    }
    return counts;
}

TEST(BatchListing, EachDirectoryIsListedOnceForAllItsPaths) {
    StandInFileSystem fs;
    fs.AddFiles({"/proj/index.lst", "/proj/a/x/report.txt.2", "/proj/b/notes.txt",
                 "/proj/table.dat", "/own/other.dat", "/cwd/readme.txt"});
    fs.SetCurrentDirectory("/cwd");
    const ScopedFileSystem installed(fs);
    // Two own directories shared by several paths, one of them the parent's directory;
    // names found in each of the four places; names found nowhere; a repeated path.
    std::vector<CVeskString> paths = Batch({
        "/own/report.txt", "/own/other.dat", "/own/gone.txt",     // place 4, 1, nowhere
        "/proj/table.dat", "/proj/notes.txt",                     // place 1 (the parent's), 4
        "/gone/readme.txt", "/gone/table.dat", "/gone/gone.txt",  // place 3, 2, nowhere
        "readme.txt", "/own/report.txt",                          // place 3, repeated
    });
    CDorvane resolver;
    resolver.SetParentFilename(CVeskString("/proj/index.lst"));
    std::vector<DorvaneOutcome> outcomes(paths.size());
    ASSERT_TRUE(DorvaneResolveFiles(resolver, paths.data(), paths.size(), outcomes.data()));

    const std::string sub = std::string(1, kSep);
    EXPECT_EQ(std::string(paths[0]), "/proj/a" + sub + "x" + sub + "report.txt.2");
    EXPECT_EQ(std::string(paths[1]), "/own/other.dat");
    EXPECT_EQ(outcomes[2], DorvaneOutcome::NotFound);
    EXPECT_EQ(std::string(paths[3]), "/proj/table.dat");
    EXPECT_EQ(std::string(paths[4]), "/proj/b" + sub + "notes.txt");
    EXPECT_EQ(std::string(paths[5]), "/cwd" + sub + "readme.txt");
    EXPECT_EQ(std::string(paths[6]), "/proj/table.dat");
    EXPECT_EQ(outcomes[7], DorvaneOutcome::NotFound);
    EXPECT_EQ(std::string(paths[8]), "/cwd" + sub + "readme.txt");
    EXPECT_EQ(std::string(paths[9]), std::string(paths[0]));

    // One ResolveFile per path would list /proj/ twice for each path; the batch lists it
    // once, for the first three places and as the start of the one walk below it.
    const std::map<std::string, int> expected{
        {"/own/", 1},    {"/proj/", 1},     {"/gone/", 1},   {"/cwd/", 1},
        {"/proj/a/", 1}, {"/proj/a/x/", 1}, {"/proj/b/", 1},
    };
    EXPECT_EQ(ListingCounts(fs), expected);
}

TEST(BatchListing, NamesNoLongerWantedCostNoOpenTest) {
    StandInFileSystem fs;
    // report.txt is settled beside the parent; the walk for notes.txt then passes
    // directories full of its versions, which nobody wants any more.
    fs.AddFiles({"/proj/index.lst", "/proj/report.txt", "/proj/a/report.txt.1",
                 "/proj/a/report.txt.2", "/proj/b/report.txt.3", "/proj/c/notes.txt"});
    fs.SetCurrentDirectory("/cwd");
    fs.AddDirectory("/cwd");
    const ScopedFileSystem installed(fs);
    std::vector<CVeskString> paths = Batch({"/gone/report.txt", "/gone/notes.txt"});
    CDorvane resolver;
    resolver.SetParentFilename(CVeskString("/proj/index.lst"));
    ASSERT_TRUE(DorvaneResolveFiles(resolver, paths.data(), paths.size(), nullptr));
    EXPECT_EQ(std::string(paths[0]), "/proj/report.txt");
    EXPECT_EQ(std::string(paths[1]), "/proj/c" + std::string(1, kSep) + "notes.txt");
    EXPECT_EQ(fs.OpenTests(), 2u) << "proj/report.txt and proj/c/notes.txt alone";
}

TEST(BatchListing, WalkBelowTheBaseEndsOnceEveryPathIsSettled) {
    // Below /proj/ the walk meets a/, a/x/, b/, c/, c/y/ and d/ in this order.
    const auto build = [](StandInFileSystem& fs) {
        fs.AddFiles({"/proj/index.lst", "/proj/a/x/report.txt", "/proj/b/notes.txt",
                     "/proj/c/y/keep", "/proj/d/keep", "/cwd/keep"});
        fs.SetCurrentDirectory("/cwd");
    };
    const std::vector<std::string> firstThree{"/gone/", "/proj/", "/cwd/"};
    const std::vector<std::string> toB{"/proj/a/", "/proj/a/x/", "/proj/b/"};
    struct Row {
        const char* row;
        std::vector<std::string> paths;
        std::vector<std::string> walk;  // the listings after the first three places
    };
    const Row rows[] = {
        {"both found: the walk ends in b/", {"/gone/report.txt", "/gone/notes.txt"}, toB},
        {"the later one first", {"/gone/notes.txt", "/gone/report.txt"}, toB},
        {"found twice, the second in a/x/",
         {"/gone/report.txt", "/gone/REPORT.TXT"},
         {"/proj/a/", "/proj/a/x/"}},
        {"one absent: the whole tree",
         {"/gone/report.txt", "/gone/absent.txt"},
         {"/proj/a/", "/proj/a/x/", "/proj/b/", "/proj/c/", "/proj/c/y/", "/proj/d/"}},
    };
    for (const Row& r : rows) {
        StandInFileSystem fs;
        build(fs);
        const ScopedFileSystem installed(fs);
        std::vector<CVeskString> paths = Batch(r.paths);
        CDorvane resolver;
        resolver.SetParentFilename(CVeskString("/proj/index.lst"));
        ASSERT_TRUE(DorvaneResolveFiles(resolver, paths.data(), paths.size(), nullptr)) << r.row;
        std::vector<std::string> expected = firstThree;
        expected.insert(expected.end(), r.walk.begin(), r.walk.end());
        EXPECT_EQ(ListingOrder(fs), expected) << r.row;
    }

    // ResolveFile's own walk ends at the directory that holds its file, too.
    StandInFileSystem fs;
    build(fs);
    const ScopedFileSystem installed(fs);
    const dorvane::test::Resolution alone =
        dorvane::test::Resolve("/gone/report.txt", "/proj/index.lst");
    EXPECT_TRUE(alone.found);
    const std::vector<std::string> order = ListingOrder(fs);
    EXPECT_EQ(order.back(), "/proj/a/x/");
    for (const char* later : {"/proj/b/", "/proj/c/", "/proj/c/y/", "/proj/d/"}) {
        EXPECT_EQ(std::count(order.begin(), order.end(), later), 0) << later;
    }
}

TEST(BatchListing, NameFoundInItsOwnDirectoryIsNoLongerLookedFor) {
    StandInFileSystem fs;
    // report.txt is settled in its own directory. Versions of it lie beside the parent,
    // in the current directory and in c/, past the directory that settles notes.txt: a
    // report.txt still wanted would cost open tests, and a walk on to c/.
    fs.AddFiles({"/own/report.txt", "/proj/index.lst", "/proj/report.txt.1", "/cwd/report.txt.2",
                 "/proj/a/keep", "/proj/b/notes.txt", "/proj/c/report.txt.4"});
    fs.SetCurrentDirectory("/cwd");
    const ScopedFileSystem installed(fs);
    std::vector<CVeskString> paths = Batch({"/own/report.txt", "/own/notes.txt"});
    std::vector<DorvaneOutcome> outcomes(paths.size());
    CDorvane resolver;
    resolver.SetParentFilename(CVeskString("/proj/index.lst"));
    ASSERT_TRUE(DorvaneResolveFiles(resolver, paths.data(), paths.size(), outcomes.data()));
    EXPECT_EQ(std::string(paths[0]), "/own/report.txt");
    EXPECT_EQ(std::string(paths[1]), "/proj/b" + std::string(1, kSep) + "notes.txt");
    EXPECT_EQ(ListingOrder(fs),
              (std::vector<std::string>{"/own/", "/proj/", "/cwd/", "/proj/a/", "/proj/b/"}));
    EXPECT_EQ(fs.OpenTests(), 2u) << "own/report.txt and proj/b/notes.txt alone";
}

TEST(BatchListing, ParentWithoutDirectoryLeavesNothingBelowToSearch) {
    StandInFileSystem fs;
    // Place 2 of a bare parent is the root, which holds nothing of use; the copies
    // below the paths' own directory and below the root are where a walk would look if
    // the base fell back on them.
    fs.AddFiles({"/own/sub/report.txt", "/cwd/keep", "/deep/notes.txt"});
    fs.SetCurrentDirectory("/cwd");
    const ScopedFileSystem installed(fs);
    std::vector<CVeskString> paths = Batch({"/own/report.txt", "/own/notes.txt", "report.txt"});
    std::vector<DorvaneOutcome> outcomes(paths.size());
    CDorvane resolver;
    resolver.SetParentFilename(CVeskString("index.lst"));
    ASSERT_TRUE(DorvaneResolveFiles(resolver, paths.data(), paths.size(), outcomes.data()));
    EXPECT_EQ(outcomes, std::vector<DorvaneOutcome>(paths.size(), DorvaneOutcome::NotFound));
    EXPECT_EQ(ListingOrder(fs), (std::vector<std::string>{"/own/", "/", "/cwd/"}))
        << "places 1 to 3, and no walk";

    for (const char* path : {"/own/report.txt", "/own/notes.txt", "report.txt"}) {
        StandInFileSystem alone;
        alone.AddFiles({"/own/sub/report.txt", "/cwd/keep", "/deep/notes.txt"});
        alone.SetCurrentDirectory("/cwd");
        const ScopedFileSystem installedAlone(alone);
        EXPECT_FALSE(dorvane::test::Resolve(path, "index.lst").found) << path;
    }
}

TEST(BatchListing, NullPathsReadNothingAndEveryOutcomeIsNotFound) {
    StandInFileSystem fs;
    fs.AddFiles({"/proj/index.lst", "/cwd/report.txt"});
    fs.SetCurrentDirectory("/cwd");
    const ScopedFileSystem installed(fs);
    CDorvane resolver;
    resolver.SetParentFilename(CVeskString("/proj/index.lst"));
    std::vector<DorvaneOutcome> outcomes{DorvaneOutcome::Found, DorvaneOutcome::Stopped,
                                         static_cast<DorvaneOutcome>(-7)};
    EXPECT_FALSE(DorvaneResolveFiles(resolver, nullptr, outcomes.size(), outcomes.data()));
    EXPECT_EQ(outcomes, std::vector<DorvaneOutcome>(outcomes.size(), DorvaneOutcome::NotFound));
    EXPECT_TRUE(fs.Listings().empty());
    EXPECT_EQ(fs.CurrentDirectoryReads(), 0u);
}

// The progress count is the number of listings: a directory that several places share
// (here the parent's, which is also the current one and the walk's start) is listed once
// and counted once.
TEST(BatchListing, TheProgressCountIsTheNumberOfListings) {
    StandInFileSystem fs;
    fs.AddFiles({"/proj/index.lst", "/proj/a/keep"});
    fs.SetCurrentDirectory("/proj");
    const ScopedFileSystem installed(fs);
    std::vector<unsigned long> counts;
    DorvaneSearchOptions options;
    options.Progress = [](void* context, const DorvaneProgress& progress) {
        static_cast<std::vector<unsigned long>*>(context)->push_back(progress.Directories);
        return false;
    };
    options.ProgressContext = &counts;
    std::vector<CVeskString> paths = Batch({"/gone/report.txt"});
    CDorvane resolver;
    // Spelled as the search spells the current directory, with the system's separator.
    const std::string parent = "/proj" + std::string(1, kSep) + "index.lst";
    resolver.SetParentFilename(CVeskString(parent.c_str()));
    ASSERT_TRUE(DorvaneResolveFiles(resolver, paths.data(), paths.size(), nullptr, options));
    EXPECT_EQ(ListingOrder(fs), (std::vector<std::string>{"/gone/", "/proj/", "/proj/a/"}));
    EXPECT_EQ(counts, (std::vector<unsigned long>{1, 2, 3}));
}

// A host that resolves on behalf of a document leaves the current directory out: the
// file there is no answer, and the directory is not even listed.
TEST(BatchListing, TheCurrentDirectoryCanBeLeftOut) {
    for (const bool use : {true, false}) {
        StandInFileSystem fs;
        fs.AddFiles({"/proj/index.lst", "/cwd/readme.txt"});
        fs.SetCurrentDirectory("/cwd");
        const ScopedFileSystem installed(fs);
        DorvaneSearchOptions options;
        options.UseCurrentDirectory = use;
        std::vector<CVeskString> paths = Batch({"/gone/readme.txt"});
        std::vector<DorvaneOutcome> outcomes(paths.size());
        CDorvane resolver;
        resolver.SetParentFilename(CVeskString("/proj/index.lst"));
        ASSERT_TRUE(
            DorvaneResolveFiles(resolver, paths.data(), paths.size(), outcomes.data(), options));
        EXPECT_EQ(outcomes[0], use ? DorvaneOutcome::Found : DorvaneOutcome::NotFound) << use;
        const std::vector<std::string> listed = ListingOrder(fs);
        EXPECT_EQ(std::count(listed.begin(), listed.end(), "/cwd/"), use ? 1 : 0) << use;
        EXPECT_EQ(fs.CurrentDirectoryReads(), use ? 1u : 0u) << use;
    }
}

// A directory that is there and cannot be read is told, with its reason, whoever lists
// it; one that is not there (a stale path's own) is not.
TEST(BatchListing, DirectoriesThatCouldNotBeListedAreTold) {
    using Told = std::vector<std::pair<std::string, std::string>>;
    for (const unsigned readers : {0u, 4u}) {
        StandInFileSystem fs;
        fs.AddFiles({"/proj/index.lst", "/proj/a/keep", "/proj/c/keep", "/cwd/keep"});
        fs.AddDirectory("/proj/b", false);
        fs.AddDirectory("/proj/c/d", false);
        fs.SetCurrentDirectory("/cwd");
        const ScopedFileSystem installed(fs);
        Told told;
        DorvaneSearchOptions options;
        options.Readers = readers;
        options.Unlisted = [](void* context, const char* directory, const char* reason) {
            std::string shown(directory);
            std::replace(shown.begin(), shown.end(), '\\', '/');
            static_cast<Told*>(context)->emplace_back(shown, reason);
        };
        options.UnlistedContext = &told;
        std::vector<CVeskString> paths = Batch({"/gone/report.txt", "/proj/b/notes.txt"});
        CDorvane resolver;
        resolver.SetParentFilename(CVeskString("/proj/index.lst"));
        ASSERT_TRUE(DorvaneResolveFiles(resolver, paths.data(), paths.size(), nullptr, options));
        // The walk meets a/, c/, c/d/ and b/ in this order.
        EXPECT_EQ(told, (Told{{"/proj/b/", "Permission denied"},
                              {"/proj/c/d/", "Permission denied"},
                              {"/proj/b/", "Permission denied"}}))
            << readers << " readers: place 1 of notes.txt, then the walk";
    }
}

}  // namespace

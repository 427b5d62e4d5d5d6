// How a batch reads the disk, counted on a stand-in file system: each directory of the
// first three places listed once for all the paths that look there, one walk per base,
// and no open test for a name that no path still wants.

#include <Dorvane/Dorvane.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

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

// How often each directory was listed, by the prefix the resolver asked for with its
// separators made "/".
std::map<std::string, int> ListingCounts(const StandInFileSystem& fs) {
    std::map<std::string, int> counts;
    for (std::string directory : fs.Listings()) {
        for (char& c : directory) {
            c = c == '\\' ? '/' : c;
        }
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

}  // namespace

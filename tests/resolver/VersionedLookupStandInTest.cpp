// Which candidate wins where the directory's listing order decides it. A real file
// system chooses that order itself, so the cases on real directories
// (VersionedLookupTest.cpp) hold only for whatever order it happens to give; here a
// stand-in lists the entries in the order each row names.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DorvaneProbe.h"
#include "ScopedFileSystem.h"
#include "StandInFileSystem.h"
#include "TempTree.h"

namespace {

using dorvane::test::DorvaneProbe;
using dorvane::test::kSep;
using dorvane::test::StandInFileSystem;

struct OrderCase {
    const char* row;
    std::vector<std::string> listed;  // in the directory's order
    std::string request;
    std::string winner;
};

// Both the lookup in one directory and the walk below a base choose among the
// directory's candidates in listing order: the one with the highest version, of two
// equal versions the one listed first, and the first listed when no candidate reaches
// version 0. A name without extension carries no version at all, so even a version 0
// beats it.
TEST(DetermineIfFileExists, ListingOrderDecidesOnlyBetweenEqualVersions) {
    const OrderCase cases[] = {
        {"no extension: version 0 beats no version listed before it",
         {"README", "README.txt"},
         "README",
         "README.txt"},
        {"no extension: version 0 beats no version listed after it",
         {"README.txt", "README"},
         "README",
         "README.txt"},
        {"no extension: no version 0 or more, the file listed first wins",
         {"README", "README.-3"},
         "README",
         "README"},
        {"no extension: no version 0 or more, the version listed first wins",
         {"README.-3", "README"},
         "README",
         "README.-3"},
        {"equal versions: the file listed first wins",
         {"report.txt", "report.txt.0"},
         "report.txt",
         "report.txt"},
        {"equal versions: the version listed first wins",
         {"report.txt.0", "report.txt"},
         "report.txt",
         "report.txt.0"},
        {"a greater version wins wherever it is listed",
         {"report.txt.2", "report.txt", "report.txt.10", "report.txt.9"},
         "report.txt",
         "report.txt.10"},
    };
    for (const OrderCase& c : cases) {
        StandInFileSystem fs;
        fs.AddFiles({"/base/index.lst", "/cwd/placeholder"});
        for (const std::string& name : c.listed) {
            fs.AddFile("/base/sub/" + name);
        }
        fs.SetCurrentDirectory("/cwd");
        const dorvane::test::ScopedFileSystem installed(fs);

        DorvaneProbe probe;
        EXPECT_EQ(dorvane::test::Lookup(probe, "/base/sub/" + c.request), "/base/sub/" + c.winner)
            << c.row << ": in the directory itself";
        const auto below = dorvane::test::Resolve("gone/" + c.request, "/base/index.lst");
        EXPECT_TRUE(below.found) << c.row << ": below the parent";
        EXPECT_EQ(below.path, std::string("/base/sub") + kSep + c.winner)
            << c.row << ": below the parent";
    }
}

}  // namespace

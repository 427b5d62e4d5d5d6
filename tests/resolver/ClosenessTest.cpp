// The measure of the closest choice: directory names made whole, and the longest common
// subsequence of two lists of them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/Closeness.h"

namespace {

using dorvane::search::CloseHow;
using dorvane::search::Closeness;
using dorvane::search::DirectoryNames;
using dorvane::search::WholeDirectoryNames;

#if defined(_WIN32)
// The root as each platform spells it, so that the absolute rows stay absolute on Windows and
// elsewhere alike.
constexpr const char* kRoot = "C:\\";
#else
constexpr const char* kRoot = "/";
#endif

TEST(Closeness, DirectoryNamesAreMadeWholeOnTheText) {
    struct Row {
        const char* row;
        std::string directory;
        std::string base;
        DirectoryNames expected;  // without the drive
    };
    const std::string root = kRoot;
    const Row rows[] = {
        {"absolute, upper-cased", root + "home/ann/Music/", root + "x/", {"HOME", "ANN", "MUSIC"}},
        {"both separators", root + "home\\ann/Music\\", "", {"HOME", "ANN", "MUSIC"}},
        {"relative after the base", "Music/A/", root + "home/ann", {"HOME", "ANN", "MUSIC", "A"}},
        {"dots worked out",
         "../Music/./B/",
         root + "home/ann/lists/",
         {"HOME", "ANN", "MUSIC", "B"}},
        {"no step above the root", root + "../../a/", "", {"A"}},
        {"the base itself", "", root + "home/", {"HOME"}},
        {"relative without a base keeps its steps", "../a/", "", {"..", "A"}},
        {"repeated separators", root + "a//b///", "", {"A", "B"}},
    };
    for (const Row& row : rows) {
        DirectoryNames names = WholeDirectoryNames(row.directory, row.base);
#if defined(_WIN32)
        // On Windows an absolute result begins with the drive name "C:", which the expected lists
        // leave out, so it is dropped before the lists are compared.
        if (!names.empty() && names.front() == "C:") {
            names.erase(names.begin());
        }
#endif
        EXPECT_EQ(names, row.expected) << row.row;
    }
}

// The expected value pairs the names kept, the length of the longest common subsequence, with the
// candidate's names beyond them, its size less that length: for A A B against A B A B, A A B is
// kept, 3, and one B is beyond.
TEST(Closeness, KeptIsTheLongestCommonSubsequence) {
    struct Row {
        const char* row;
        DirectoryNames request;
        DirectoryNames candidate;
        Closeness expected;
    };
    const Row rows[] = {
        {"a level inserted",
         {"HOME", "ANN", "OLD", "MUSIC", "ARTIST", "ALBUM"},
         {"HOME", "ANN", "MUSIC", "A", "ARTIST", "ALBUM"},
         {5, 1}},
        {"another artist",
         {"HOME", "ANN", "OLD", "MUSIC", "ARTIST", "ALBUM"},
         {"HOME", "ANN", "MUSIC", "B", "BAND", "ALBUM"},
         {4, 2}},
        {"the same directory", {"A", "B"}, {"A", "B"}, {2, 0}},
        {"order counts", {"A", "B"}, {"B", "A"}, {1, 1}},
        {"nothing in common", {"A"}, {"B", "C"}, {0, 2}},
        {"the root", {"A", "B"}, {}, {0, 0}},
        {"a name twice", {"A", "A", "B"}, {"A", "B", "A", "B"}, {3, 1}},
    };
    // In the first row HOME ANN MUSIC ARTIST ALBUM are kept, 5 of the request's 6, and the
    // candidate's inserted A is the 1 beyond; the request's own extra OLD adds nothing to either
    // count.
    for (const Row& row : rows) {
        EXPECT_EQ(CloseHow(row.request, row.candidate), row.expected) << row.row;
    }
}

}  // namespace

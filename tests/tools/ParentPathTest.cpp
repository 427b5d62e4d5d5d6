// The directory dorvane-resolve gives a bare parent, for both ways of spelling paths.

#include <gtest/gtest.h>

#include <string>

#include "ParentPath.h"

namespace {

using dorvane::tool::DriveLetters;
using dorvane::tool::GiveParentItsDirectory;

// A parent with no slash or backslash gains the current directory in front, while one that holds
// any separator or a leading root comes back as it was.
TEST(GiveParentItsDirectory, ABareNameGetsTheCurrentDirectoryAndNothingElseChanges) {
    struct Row {
        const char* parent;
        const char* withoutDrives;  // POSIX: "C:" is part of a name
        const char* withDrives;     // Windows: "C:" is a drive
    };
    // When drive letters are read, the drive stays in front, so "C:index.lst" becomes
    // "C:.\index.lst", and a bare "C:" already names a directory and is returned unchanged. An
    // empty parent stays empty in both modes.
    const Row rows[] = {
        {"", "", ""},
        {"index.lst", "./index.lst", ".\\index.lst"},
        {"-", "./-", ".\\-"},
        {"C:index.lst", "./C:index.lst", "C:.\\index.lst"},
        {"C:", "./C:", "C:"},
        {"C:\\index.lst", "C:\\index.lst", "C:\\index.lst"},
        {"C:/proj/index.lst", "C:/proj/index.lst", "C:/proj/index.lst"},
        {"proj/index.lst", "proj/index.lst", "proj/index.lst"},
        {"proj\\index.lst", "proj\\index.lst", "proj\\index.lst"},
        {"/index.lst", "/index.lst", "/index.lst"},
        {"./index.lst", "./index.lst", "./index.lst"},
        {"\\\\server\\share\\index.lst", "\\\\server\\share\\index.lst",
         "\\\\server\\share\\index.lst"},
    };
    for (const Row& r : rows) {
        // Streaming the parent into each check names the failing row, since every row runs under
        // one test.
        EXPECT_EQ(GiveParentItsDirectory(r.parent, DriveLetters::PartOfTheName), r.withoutDrives)
            << r.parent;
        EXPECT_EQ(GiveParentItsDirectory(r.parent, DriveLetters::Read), r.withDrives) << r.parent;
    }
}

}  // namespace

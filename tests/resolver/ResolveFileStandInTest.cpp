// The order of places where a real disk cannot serve the test: a root as the current
// directory or as the parent's directory (tests cannot write there), and a count of
// every call that reaches the file system. The cases on real directories are in
// ResolveFileTest.cpp.

#include <Dorvane/Dorvane.h>

#include <gtest/gtest.h>

#include <string>

#include "DorvaneProbe.h"
#include "ScopedFileSystem.h"
#include "StandInFileSystem.h"
#include "TempTree.h"

namespace {

using dorvane::test::kSep;
using dorvane::test::Resolve;
using dorvane::test::ScopedFileSystem;
using dorvane::test::StandInFileSystem;

// A root as the system spells a current directory there.
#if defined(_WIN32)
const std::string kRoot = "C:\\";
#else
const std::string kRoot = "/";
#endif

TEST(ResolveFile, CurrentDirectoryAtARootGetsNoSecondSeparator) {
    StandInFileSystem fs;
    fs.AddFiles({kRoot + "report.txt", kRoot + "report.txt.2"});
    fs.SetCurrentDirectory(kRoot);
    const ScopedFileSystem installed(fs);
    const auto resolution = Resolve("report.txt");
    EXPECT_TRUE(resolution.found);
    EXPECT_EQ(resolution.path, kRoot + "report.txt.2");
}

TEST(ResolveFile, ParentWithoutDirectoryMakesThePlaceBesideItTheRoot) {
    StandInFileSystem fs;
    // The copy in the current directory shows a parent's place that missed the root.
    fs.AddFiles({"/report.txt.2", "/cwd/report.txt.9"});
    fs.SetCurrentDirectory("/cwd");
    const ScopedFileSystem installed(fs);
    const auto resolution = Resolve("gone/report.txt", "index.lst");
    EXPECT_TRUE(resolution.found);
    EXPECT_EQ(resolution.path, std::string(1, kSep) + "report.txt.2");
}

TEST(ResolveFile, EmptyPathTouchesNothing) {
    StandInFileSystem fs;
    // Names that are all extension, which a lookup of an empty name would take.
    fs.AddFiles({"/proj/index.lst", "/proj/.profile", "/proj/sub/.profile", "/cwd/.profile"});
    fs.SetCurrentDirectory("/cwd");
    const ScopedFileSystem installed(fs);
    CDorvane resolver;
    resolver.SetParentFilename(CVeskString("/proj/index.lst"));
    CVeskString path("");
    EXPECT_FALSE(resolver.ResolveFile(path));
    EXPECT_EQ(std::string(path), "");
    EXPECT_TRUE(fs.Listings().empty()) << "first listing: " << fs.Listings().front();
    EXPECT_EQ(fs.OpenTests(), 0u);
    EXPECT_EQ(fs.CurrentDirectoryReads(), 0u);
}

}  // namespace

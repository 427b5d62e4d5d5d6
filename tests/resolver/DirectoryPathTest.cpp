// A path that ends in a separator or a drive names a directory, not a file: every entry
// point leaves it unfound, however many dotfiles (whose name part is empty) the places
// hold.

#include <Dorvane/Dorvane.h>
#include <dorvane.h>

#include <gtest/gtest.h>

#include <string>

#include "TempTree.h"

namespace {

using dorvane::test::ScopedCurrentDirectory;
using dorvane::test::TempTree;

TEST(DirectoryPath, NamesNoFileInAnyEntryPoint) {
    TempTree tree;
    // A dotfile in every place: the path's own directory, beside the parent, the current
    // directory and below the base.
    tree.Files({"own/.profile", "proj/index.lst", "proj/.cache", "proj/sub/.config",
                "cwd/.bashrc"});
    const ScopedCurrentDirectory inside(tree.Root() / "cwd");
    const std::string parent = tree.Path("proj/index.lst");
    const struct {
        const char* row;
        std::string path;
    } rows[] = {
        {"slash", tree.Dir("own")},
        {"backslash", tree.Dir("own").substr(0, tree.Dir("own").size() - 1) + "\\"},
        {"relative directory", "own/"},
        {"dot dot directory", "own/../own/"},
        {"a drive alone", "C:"},
    };
    for (const auto& r : rows) {
        for (const std::string& withParent : {std::string(), parent}) {
            const std::string row = std::string(r.row) + (withParent.empty() ? "" : ", parent");
            CDorvane resolver;
            resolver.SetParentFilename(CVeskString(withParent.c_str()));
            CVeskString path(r.path.c_str());
            EXPECT_FALSE(resolver.ResolveFile(path)) << row;
            EXPECT_EQ(std::string(path), r.path) << row;

            CVeskString batch[] = {CVeskString(r.path.c_str()), CVeskString("index.lst")};
            DorvaneOutcome outcomes[2];
            ASSERT_TRUE(DorvaneResolveFiles(resolver, batch, 2, outcomes)) << row;
            EXPECT_EQ(outcomes[0], DorvaneOutcome::NotFound) << row;
            EXPECT_EQ(std::string(batch[0]), r.path) << row;

            dorvane_resolver* c = dorvane_resolver_new();
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(dorvane_set_parent(c, withParent.c_str()), DORVANE_OK);
            char* found = nullptr;
            EXPECT_EQ(dorvane_resolve(c, r.path.c_str(), &found), DORVANE_NOT_FOUND) << row;
            EXPECT_EQ(found, nullptr) << row;
            dorvane_resolver_free(c);
        }
    }
}

}  // namespace

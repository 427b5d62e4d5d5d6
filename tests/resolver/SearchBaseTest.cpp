// A base given with a search: the last place searches it and everything below it instead
// of the tree below the parent's directory; the first three places are as before.

#include <Dorvane/Dorvane.h>

#include <gtest/gtest.h>

#include <string>

#include "TempTree.h"

namespace {

using dorvane::test::ScopedCurrentDirectory;
using dorvane::test::TempTree;

// What one resolution reported: the outcome, the request as it stood after the call, and the place
// named by the last explanation received.
struct Answer {
    DorvaneOutcome outcome;
    std::string path;
    DorvanePlace place;
};

// Explanation callback: it stores the answering place into the DorvanePlace that context points
// at, overwriting any earlier one, so the last explanation of a search wins.
void RecordPlace(void* context, const DorvaneExplanation& explanation) {
    *static_cast<DorvanePlace*>(context) = explanation.Place;
}

Answer ResolveWithBase(const std::string& path, const std::string& parent, const char* base) {
    CDorvane resolver;
    resolver.SetParentFilename(CVeskString(parent.c_str()));
    CVeskString request(path.c_str());
    // Starts as Stopped and OwnDirectory so that fields the search never sets are predictable; a
    // path that is not found brings no explanation, which is why the NotFound rows expect
    // OwnDirectory.
    Answer answer{DorvaneOutcome::Stopped, "", DorvanePlace::OwnDirectory};
    DorvaneSearchOptions options;
    // A null or an empty base behaves as no base at all; the rows below check both.
    options.Base = base;
    options.Explain = &RecordPlace;
    options.ExplainContext = &answer.place;
    // The request is rewritten in place when a file is found; when none is, the rows expect it
    // unchanged, so reading it back after the call covers both cases.
    answer.outcome = DorvaneResolveFile(resolver, request, options);
    answer.path = static_cast<const char*>(request);
    return answer;
}

TEST(SearchBase, ReplacesTheTreeBelowTheParent) {
    TempTree tree;
    // Playlists beside the music, not above it.
    tree.Files({"lists/road.m3u", "lists/beside.mp3", "music/top.mp3", "music/a/x/deep.mp3",
                "lists/sub/only-below-lists.mp3", "cwd/here.mp3"});
    // The current directory is tree/cwd, so here.mp3 there is reachable through the
    // current-directory place.
    const ScopedCurrentDirectory inCwd(tree.Root() / "cwd");
    const std::string parent = tree.Path("lists/road.m3u");
    // The base is given both without a trailing separator (music) and with one (musicDir, from
    // Dir), so both spellings are exercised; gone is never created.
    const std::string music = tree.Path("music");
    const std::string musicDir = tree.Dir("music");
    const std::string listsDir = tree.Dir("lists");
    const std::string goneDir = tree.Dir("gone");
    struct Row {
        const char* row;
        std::string path;
        std::string parent;
        const char* base;
        DorvaneOutcome outcome;
        std::string found;
        DorvanePlace place;
    };
    const Row rows[] = {
        {"below the base, spelled without its separator", tree.Path("old/deep.mp3"), parent,
         music.c_str(), DorvaneOutcome::Found, tree.Path("music/a/x/deep.mp3"),
         DorvanePlace::BelowBase},
        {"in the base itself, spelled with its separator", tree.Path("old/top.mp3"), parent,
         musicDir.c_str(), DorvaneOutcome::Found, tree.Path("music/top.mp3"),
         DorvanePlace::BelowBase},
        {"the parent's tree is no longer searched", tree.Path("old/only-below-lists.mp3"), parent,
         music.c_str(), DorvaneOutcome::NotFound, tree.Path("old/only-below-lists.mp3"),
         DorvanePlace::OwnDirectory},
        {"without a base it is", tree.Path("old/only-below-lists.mp3"), parent, nullptr,
         DorvaneOutcome::Found, tree.Path("lists/sub/only-below-lists.mp3"),
         DorvanePlace::BelowBase},
        {"the empty base is none", tree.Path("old/only-below-lists.mp3"), parent, "",
         DorvaneOutcome::Found, tree.Path("lists/sub/only-below-lists.mp3"),
         DorvanePlace::BelowBase},
        {"the parent's directory still comes first", tree.Path("old/beside.mp3"), parent,
         music.c_str(), DorvaneOutcome::Found, tree.Path("lists/beside.mp3"),
         DorvanePlace::ParentDirectory},
        {"the current directory still comes first", tree.Path("old/here.mp3"), parent,
         music.c_str(), DorvaneOutcome::Found, tree.Path("cwd/here.mp3"),
         DorvanePlace::CurrentDirectory},
        {"a base without a parent serves every path", tree.Path("old/top.mp3"), "", music.c_str(),
         DorvaneOutcome::Found, tree.Path("music/top.mp3"), DorvanePlace::BelowBase},
        {"the base may be the parent's directory", tree.Path("old/only-below-lists.mp3"), parent,
         listsDir.c_str(), DorvaneOutcome::Found, tree.Path("lists/sub/only-below-lists.mp3"),
         DorvanePlace::BelowBase},
        {"a base that does not exist finds nothing", tree.Path("old/top.mp3"), parent,
         goneDir.c_str(), DorvaneOutcome::NotFound, tree.Path("old/top.mp3"),
         DorvanePlace::OwnDirectory},
    };
    // Each row builds its own resolver and options through ResolveWithBase, so no row's parent or
    // base carries into the next.
    for (const Row& r : rows) {
        const Answer answer = ResolveWithBase(r.path, r.parent, r.base);
        EXPECT_EQ(answer.outcome, r.outcome) << r.row;
        EXPECT_EQ(answer.path, r.found) << r.row;
        EXPECT_EQ(answer.place, r.place) << r.row;
    }
}

TEST(SearchBase, OneBatchAnswersEveryPathBelowTheBase) {
    TempTree tree;
    tree.Files({"lists/road.m3u", "music/one.mp3", "music/a/two.mp3", "music/a/b/three.mp3"});
    const std::string base = tree.Path("music");
    // Readers listing ahead change no answer.
    for (const unsigned readers : {0u, 4u}) {
        CDorvane resolver;
        resolver.SetParentFilename(CVeskString(tree.Path("lists/road.m3u").c_str()));
        // The deepest file comes first and the missing one second; results are read back by index,
        // so each answer must land in its own slot.
        CVeskString paths[] = {CVeskString(tree.Path("old/three.mp3").c_str()),
                               CVeskString(tree.Path("old/gone.mp3").c_str()),
                               CVeskString(tree.Path("old/one.mp3").c_str()),
                               CVeskString(tree.Path("old/two.mp3").c_str())};
        // Outcomes are checked only for the missing path; found paths are checked through their
        // rewritten strings.
        DorvaneOutcome outcomes[4];
        DorvaneSearchOptions options;
        options.Base = base.c_str();
        options.Readers = readers;
        // The batch call returns true even though one path is not found; that path's outcome
        // reports NotFound and its string is left as given.
        ASSERT_TRUE(DorvaneResolveFiles(resolver, paths, 4, outcomes, options));
        EXPECT_EQ(std::string(paths[0]), tree.Path("music/a/b/three.mp3")) << readers;
        EXPECT_EQ(outcomes[1], DorvaneOutcome::NotFound) << readers;
        EXPECT_EQ(std::string(paths[1]), tree.Path("old/gone.mp3")) << readers;
        EXPECT_EQ(std::string(paths[2]), tree.Path("music/one.mp3")) << readers;
        EXPECT_EQ(std::string(paths[3]), tree.Path("music/a/two.mp3")) << readers;
    }
}

}  // namespace

// Files that changed format: a name that no place holds is looked for with its last
// extension replaced, the extensions in the order given, each searched through every place.

#include <Dorvane/Dorvane.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempTree.h"

namespace {

using dorvane::test::ScopedCurrentDirectory;
using dorvane::test::TempTree;

// The outcome and the request string as the call left it.
struct Answer {
    DorvaneOutcome outcome;
    std::string path;
};

// The options with extensions and base, which must outlive them.
DorvaneSearchOptions WithExtensions(const std::vector<const char*>& extensions,
                                    const std::string& base) {
    DorvaneSearchOptions options;
    // An empty list is passed as a null pointer with a count of 0; the row "without extensions
    // nothing changes" relies on this.
    options.TryExtensions = extensions.empty() ? nullptr : extensions.data();
    options.TryExtensionCount = extensions.size();
    options.Base = base.c_str();
    // options keeps pointers into extensions and base, not copies.
    return options;
}

std::vector<Answer> Resolve(const std::vector<std::string>& paths, const std::string& parent,
                            const DorvaneSearchOptions& options) {
    CDorvane resolver;
    resolver.SetParentFilename(CVeskString(parent.c_str()));
    std::vector<CVeskString> requests;
    for (const std::string& path : paths) {
        requests.emplace_back(path.c_str());
    }
    // Outcomes start as Stopped, so a slot the call never writes shows up as Stopped, not as
    // Found.
    std::vector<DorvaneOutcome> outcomes(paths.size(), DorvaneOutcome::Stopped);
    EXPECT_TRUE(
        DorvaneResolveFiles(resolver, requests.data(), requests.size(), outcomes.data(), options));
    std::vector<Answer> answers;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        // The request is read after the call, so a found path comes back rewritten and an unfound
        // one as it was.
        answers.push_back({outcomes[i], static_cast<const char*>(requests[i])});
    }
    return answers;
}

TEST(OtherExtensions, TheOwnNameFirstThenEachExtensionInTurn) {
    TempTree tree;
    tree.Files({"lists/a.cue", "lists/Near.flac", "music/x/Near.wav", "lists/First.flac",
                "music/y/First.ogg", "music/Both.flac", "lists/Both.flac", "music/z/Only.flac",
                "music/.wav", "cwd/keep"});
    const ScopedCurrentDirectory inCwd(tree.Root() / "cwd");
    const std::string parent = tree.Path("lists/a.cue");
    const std::string base = tree.Path("music");
    struct Row {
        const char* row;
        std::string path;
        std::vector<const char*> extensions;
        DorvaneOutcome outcome;
        std::string found;
    };
    // Near: the own name found below the base beats another extension beside the list. First:
    // "ogg" wins over a flac beside the list; after "mp3", ".flac" with its dot works like "flac".
    // Only.tar.wav becomes Only.tar.flac, which no place holds. ".flac" has no name part to keep,
    // so music/.wav is not tried.
    const Row rows[] = {
        {"the own name below the base beats another extension beside the list",
         tree.Path("old/Near.wav"),
         {"flac"},
         DorvaneOutcome::Found,
         tree.Path("music/x/Near.wav")},
        {"the first extension of the list wins, wherever its file is",
         tree.Path("old/First.wav"),
         {"ogg", "flac"},
         DorvaneOutcome::Found,
         tree.Path("music/y/First.ogg")},
        {"a later extension when the first finds nothing",
         tree.Path("old/First.wav"),
         {"mp3", ".flac"},
         DorvaneOutcome::Found,
         tree.Path("lists/First.flac")},
        {"among one extension's files the places choose as usual",
         tree.Path("old/Both.wav"),
         {"flac"},
         DorvaneOutcome::Found,
         tree.Path("lists/Both.flac")},
        {"only the last extension is replaced",
         tree.Path("old/Only.tar.wav"),
         {"flac"},
         DorvaneOutcome::NotFound,
         tree.Path("old/Only.tar.wav")},
        {"a name with a found extension below the base",
         tree.Path("old/Only.wav"),
         {"flac"},
         DorvaneOutcome::Found,
         tree.Path("music/z/Only.flac")},
        {"without extensions nothing changes",
         tree.Path("old/Only.wav"),
         {},
         DorvaneOutcome::NotFound,
         tree.Path("old/Only.wav")},
        {"a dot file's name is not an extension",
         tree.Path("old/.flac"),
         {"wav"},
         DorvaneOutcome::NotFound,
         tree.Path("old/.flac")},
    };
    for (const Row& r : rows) {
        const std::vector<Answer> answers =
            Resolve({r.path}, parent, WithExtensions(r.extensions, base));
        EXPECT_EQ(answers[0].outcome, r.outcome) << r.row;
        EXPECT_EQ(answers[0].path, r.found) << r.row;
    }
}

struct Watch {
    std::size_t mostSettled = 0;
    std::size_t total = 0;
    static bool After(void* context, const DorvaneProgress& progress) {
        auto* watch = static_cast<Watch*>(context);
        // Keeps the largest Settled seen, and the last Total.
        watch->mostSettled = std::max(watch->mostSettled, progress.Settled);
        watch->total = progress.Total;
        return false;
    }
};

struct Candidates {
    std::vector<std::vector<std::string>> files;
    static void Keep(void* context, const DorvaneCandidateFile& candidate) {
        // Files each candidate under its request's Index, so files must be sized to the batch
        // beforehand.
        static_cast<Candidates*>(context)->files[candidate.Index].emplace_back(candidate.Path);
    }
};

// In one batch each path keeps its index through the rounds, and the progress counts each
// path once.
TEST(OtherExtensions, ABatchKeepsEachPathsIndexAndCount) {
    TempTree tree;
    tree.Files(
        {"music/a/One.flac", "music/b/Two.ogg", "music/c/Two.flac", "music/Three.wav", "cwd/keep"});
    const ScopedCurrentDirectory inCwd(tree.Root() / "cwd");
    // One is found as flac in a; Gone is found nowhere; Two as ogg in b, though c holds a flac;
    // Three by its own name.
    const std::vector<std::string> paths = {tree.Path("old/One.wav"), tree.Path("old/Gone.wav"),
                                            tree.Path("old/Two.wav"), tree.Path("old/Three.wav")};
    const std::vector<const char*> extensions = {"ogg", "flac"};
    const std::string base = tree.Path("music");
    DorvaneSearchOptions options = WithExtensions(extensions, base);
    Watch watch;
    options.Progress = &Watch::After;
    options.ProgressContext = &watch;
    const std::vector<Answer> answers = Resolve(paths, "", options);
    EXPECT_EQ(answers[0].path, tree.Path("music/a/One.flac"));
    EXPECT_EQ(answers[1].outcome, DorvaneOutcome::NotFound);
    EXPECT_EQ(answers[2].path, tree.Path("music/b/Two.ogg"));
    EXPECT_EQ(answers[3].path, tree.Path("music/Three.wav"));
    // Total is 4: each path is counted once, however many extension rounds it goes through.
    EXPECT_EQ(watch.total, paths.size());
    EXPECT_LE(watch.mostSettled, paths.size());
    // Readers list ahead in every round; the answers are the same.
    options.Readers = 4;
    const std::vector<Answer> withReaders = Resolve(paths, "", options);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(withReaders[i].path, answers[i].path) << i;
        EXPECT_EQ(withReaders[i].outcome, answers[i].outcome) << i;
    }

    CDorvane resolver;
    std::vector<CVeskString> requests;
    for (const std::string& path : paths) {
        requests.emplace_back(path.c_str());
    }
    Candidates found;
    found.files.resize(paths.size());
    std::vector<DorvaneOutcome> outcomes(paths.size(), DorvaneOutcome::Stopped);
    // Uses the same options, extensions and base included, and reports every file considered under
    // its request's index.
    ASSERT_TRUE(DorvaneFindCandidates(resolver, requests.data(), requests.size(), &Candidates::Keep,
                                      &found, outcomes.data(), options));
    EXPECT_EQ(found.files[0], std::vector<std::string>{tree.Path("music/a/One.flac")});
    EXPECT_EQ(found.files[1], std::vector<std::string>{});
    EXPECT_EQ(found.files[2], std::vector<std::string>{tree.Path("music/b/Two.ogg")})
        << "the first extension with a file is the only one looked for";
    EXPECT_EQ(found.files[3], std::vector<std::string>{tree.Path("music/Three.wav")});
    EXPECT_EQ(outcomes[1], DorvaneOutcome::NotFound);
}

}  // namespace

namespace {

// Among the files of the extension that answers, the closest choice chooses as it always
// does: the directory that keeps the path's own directory names.
TEST(OtherExtensions, AmongOneExtensionsFilesTheClosestChoiceChooses) {
    TempTree tree;
    // The first choice would take the one in the current directory, a place before the walk.
    tree.Files({"music/a/Live/Album.flac", "music/b/Band/Live/Album.flac", "cwd/Album.flac"});
    const ScopedCurrentDirectory inCwd(tree.Root() / "cwd");
    const std::vector<const char*> extensions = {"flac"};
    const std::string base = tree.Path("music");
    DorvaneSearchOptions options = WithExtensions(extensions, base);
    // Closest must pass over the current directory's Album.flac and music/a for the deeper match
    // in music/b.
    options.Choice = DorvaneChoice::Closest;
    const std::vector<Answer> answers =
        Resolve({tree.Path("old/Band/Live/Album.wav")}, "", options);
    EXPECT_EQ(answers[0].path, tree.Path("music/b/Band/Live/Album.flac"));
}

}  // namespace

// The closest choice through the public interface, on real directories: which file of a
// directory stands for a path, how directories are scored against the path's own, how
// ties fall, and that a path whose own directory answers settles at once.

#include <gtest/gtest.h>

#include <Dorvane/Dorvane.h>

#include <string>
#include <vector>

#include "TempTree.h"

namespace {

using dorvane::test::kSep;
using dorvane::test::ScopedCurrentDirectory;
using dorvane::test::TempTree;

DorvaneSearchOptions Closest() {
    DorvaneSearchOptions options;
    options.Choice = DorvaneChoice::Closest;
    return options;
}

// The file the closest choice gives path, or "" when none.
std::string ClosestFile(const std::string& path, const std::string& parent = "",
                        DorvaneSearchOptions options = Closest()) {
    CDorvane resolver;
    resolver.SetParentFilename(CVeskString(parent.c_str()));
    CVeskString text(path.c_str());
    return DorvaneResolveFile(resolver, text, options) == DorvaneOutcome::Found ? std::string(text)
                                                                                : std::string();
}

// In one directory: only the name itself and NAME.DIGITS stand for NAME, the highest
// number first, the name itself below every number, the exact spelling before its case
// variants. The directory is the path's own, so nothing else is searched.
TEST(ClosestChoice, WhichFileOfADirectoryStandsForThePath) {
    struct Row {
        const char* row;
        std::vector<std::string> files;  // in the directory "own", made in this order
        const char* request;             // a file name in "own"
        const char* expected;            // "" for none
        bool caseSensitiveOnly;          // needs a file system that tells case apart
    };
    const Row rows[] = {
        {"Makefile beside Makefile.am and Makefile.in",
         {"Makefile.am", "Makefile.in", "Makefile"},
         "Makefile",
         "Makefile",
         false},
        {"README beside README.md", {"README.md", "README"}, "README", "README", false},
        {"only README.md: no version of README", {"README.md"}, "README", "", false},
        {"report.txt.3 beats report.txt",
         {"report.txt", "report.txt.3", "report.txt.1"},
         "report.txt",
         "report.txt.3",
         false},
        {"numbers compare by value, however long",
         {"r.txt.9", "r.txt.10", "r.txt.4294967297", "r.txt.0099"},
         "r.txt",
         "r.txt.4294967297",
         false},
        {"a numbered version, even 0, beats the name itself",
         {"t.dat", "t.dat.0"},
         "t.dat",
         "t.dat.0",
         false},
        {"signs, spaces and letters are no number",
         {"t.dat", "t.dat.-4", "t.dat.+3", "t.dat.7b"},
         "t.dat",
         "t.dat",
         false},
        {"a directory is no version", {"t.dat", "t.dat.5/"}, "t.dat", "t.dat", false},
        {"the name compares without regard to case",
         {"REPORT.TXT.2"},
         "report.txt",
         "REPORT.TXT.2",
         false},
        {"the exact spelling before its case variants",
         {"intro.mp3", "INTRO.mp3", "Intro.mp3"},
         "INTRO.mp3",
         "INTRO.mp3",
         true},
        {"each spelling gets its own",
         {"Intro.mp3", "INTRO.mp3", "intro.mp3"},
         "intro.mp3",
         "intro.mp3",
         true},
        {"a higher number before the spelling",
         {"Intro.mp3", "INTRO.MP3.2"},
         "Intro.mp3",
         "INTRO.MP3.2",
         true},
    };
    for (const Row& row : rows) {
#if defined(_WIN32)
        if (row.caseSensitiveOnly) {
            continue;
        }
#endif
        TempTree tree;
        for (const std::string& file : row.files) {
            if (file.back() == '/') {
                tree.Directory("own/" + file);
            } else {
                tree.File("own/" + file);
            }
        }
        const std::string expected = *row.expected == '\0' ? "" : tree.Dir("own") + row.expected;
        EXPECT_EQ(ClosestFile(tree.Dir("own") + row.request), expected) << row.row;
    }
}

// Across directories: the most names of the path's directory kept in order, then the
// fewest beyond them, then the place order.
TEST(ClosestChoice, TheDirectoryThatKeepsMostOfThePathsNames) {
    struct Row {
        const char* row;
        std::vector<std::string> files;  // below the tree's root
        const char* request;             // below the root; its directory is gone
        const char* expected;
    };
    const Row rows[] = {
        {"a level inserted: 5 names kept, 1 beyond, against 4",
         {"Music/B/Band/Album/01 Intro.mp3", "Music/A/Artist/Album/01 Intro.mp3"},
         "Old/Music/Artist/Album/01 Intro.mp3",
         "Music/A/Artist/Album/01 Intro.mp3"},
        {"a level dropped",
         {"Music/Other/Album/x.mp3", "Music/Artist/Album/x.mp3"},
         "Music/Artist/Disc 1/Album/x.mp3",
         "Music/Artist/Album/x.mp3"},
        {"as many kept: the fewest names beyond",
         {"Music/deep/er/Album/cover.jpg", "Music/d/Album/cover.jpg"},
         "Old/Album/cover.jpg",
         "Music/d/Album/cover.jpg"},
        {"names compare without regard to case",
         {"Sound/other/x.mp3", "MUSIC/ROCK/x.mp3"},
         "Old/music/Rock/x.mp3",
         "MUSIC/ROCK/x.mp3"},
        {"order counts: the names in the path's order",
         {"Album/Artist/x.mp3", "Artist/Album/x.mp3"},
         "Old/Artist/Album/x.mp3",
         "Artist/Album/x.mp3"},
        {"a first holder that keeps less loses",
         {"a/README", "src/lib/README"},
         "Old/src/lib/README",
         "src/lib/README"},
    };
    for (const Row& row : rows) {
        TempTree tree;
        tree.Files(row.files);
        DorvaneSearchOptions options = Closest();
        const std::string base = tree.Dir();
        options.Base = base.c_str();
        EXPECT_EQ(ClosestFile(tree.Path(row.request), "", options), tree.Path(row.expected))
            << row.row;
    }
}

// Equally close directories fall to the place order: the parent's directory before the
// current one, both before the walk.
TEST(ClosestChoice, EquallyCloseFallsToThePlaceOrder) {
    TempTree tree;
    tree.Files({"p/x.txt", "q/x.txt", "p/below/x.txt"});
    const ScopedCurrentDirectory inside(tree.Root() / "q");
    EXPECT_EQ(ClosestFile(tree.Path("gone/x.txt"), tree.Path("p/index.lst")), tree.Path("p/x.txt"));
    EXPECT_EQ(ClosestFile(tree.Path("gone/x.txt")), tree.Path("q/x.txt"))
        << "without a parent, the current directory";
}

// A relative path is made whole against the parent's directory, else the current one, its
// "." and ".." worked out on the text.
TEST(ClosestChoice, ARelativePathIsMadeWholeAgainstTheParentsDirectory) {
    TempTree tree;
    tree.Files({"lib/Music/A/x.mp3", "lib/Music/B/x.mp3", "lib/lists/sub/x.mp3"});
    tree.Directory("elsewhere/deep");
    const ScopedCurrentDirectory inside(tree.Root() / "elsewhere" / "deep");
    DorvaneSearchOptions options = Closest();
    const std::string base = tree.Dir("lib");
    options.Base = base.c_str();
    const std::string relative =
        std::string("..") + kSep + "Music" + kSep + "." + kSep + "B" + kSep + "x.mp3";
    EXPECT_EQ(ClosestFile(relative, tree.Path("lib/lists/index.lst"), options),
              tree.Path("lib/Music/B/x.mp3"));
    // Without a parent, against the current directory: there the path's own directory
    // exists and answers, as the caller spelled it.
    const ScopedCurrentDirectory inLists(tree.Root() / "lib" / "lists");
    EXPECT_EQ(ClosestFile(relative, "", options), relative);
}

struct Counted {
    unsigned long directories = 0;
    static bool Count(void* context, const DorvaneProgress& progress) {
        static_cast<Counted*>(context)->directories = progress.Directories;
        return false;
    }
};

// A file in the path's own directory is as close as can be: the path settles there and
// nothing more is listed. Elsewhere the whole tree is searched, for every candidate.
TEST(ClosestChoice, APathItsOwnDirectoryAnswersSettlesAtOnce) {
    TempTree tree;
    tree.Files({"proj/own/x.txt", "proj/a/x.txt", "proj/b/c/x.txt", "proj/d/e/f/g.txt"});
    for (const bool inOwn : {true, false}) {
        Counted counted;
        DorvaneSearchOptions options = Closest();
        options.Progress = &Counted::Count;
        options.ProgressContext = &counted;
        const std::string request = inOwn ? tree.Path("proj/own/x.txt") : tree.Path("gone/x.txt");
        EXPECT_FALSE(ClosestFile(request, tree.Path("proj/index.lst"), options).empty());
        if (inOwn) {
            EXPECT_EQ(counted.directories, 1u) << "only the path's own directory";
        } else {
            // gone/, proj/ (place 2 and the walk's start), the current directory, and the
            // 8 directories below proj/.
            EXPECT_GE(counted.directories, 9u) << "the whole tree";
        }
    }
}

struct Found {
    std::string path;
    std::size_t kept;
    std::size_t beyond;
    bool tie;
};

void Collect(void* context, const DorvaneCandidateFile& candidate) {
    static_cast<std::vector<Found>*>(context)->push_back(
        Found{candidate.Path, candidate.Kept, candidate.Beyond, candidate.SpellingTie});
}

// Every candidate under the closest choice comes closest first, with its score; the first
// is the answer.
TEST(ClosestChoice, EveryCandidateComesClosestFirstWithItsScore) {
    TempTree tree;
    tree.Files(
        {"Music/B/Band/Album/01 Intro.mp3", "Music/A/Artist/Album/01 Intro.mp3", "01 Intro.mp3"});
    CDorvane resolver;
    const CVeskString request(tree.Path("Old/Music/Artist/Album/01 Intro.mp3").c_str());
    std::vector<Found> found;
    DorvaneOutcome outcome = DorvaneOutcome::Stopped;
    DorvaneSearchOptions options = Closest();
    const std::string base = tree.Dir();
    options.Base = base.c_str();
    ASSERT_TRUE(DorvaneFindCandidates(resolver, &request, 1, &Collect, &found, &outcome, options));
    EXPECT_EQ(outcome, DorvaneOutcome::Found);
    // The root's own names: the temporary directory's, and its drive where it has one.
    const std::size_t drive = base.size() > 1 && base[1] == ':' ? 1 : 0;
    const std::size_t rootNames =
        drive +
        static_cast<std::size_t>(
            std::count_if(base.begin(), base.end(), [](char c) { return c == '/' || c == '\\'; })) -
        1;
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].path, tree.Path("Music/A/Artist/Album/01 Intro.mp3"));
    EXPECT_EQ(found[0].kept, rootNames + 3);  // Music, Artist, Album
    EXPECT_EQ(found[0].beyond, 1u);
    EXPECT_EQ(found[1].path, tree.Path("Music/B/Band/Album/01 Intro.mp3"));
    EXPECT_EQ(found[1].kept, rootNames + 2);
    EXPECT_EQ(found[1].beyond, 2u);
    EXPECT_EQ(found[2].path, tree.Path("01 Intro.mp3"));
    EXPECT_EQ(found[2].kept, rootNames);
    EXPECT_EQ(found[2].beyond, 0u);
    EXPECT_FALSE(found[0].tie);
}

#if !defined(_WIN32)
// Case twins of one version, none spelled as the path, stand equally: the candidate says
// so, for a host that leaves such a path to a person.
TEST(ClosestChoice, CaseTwinsWithoutTheExactSpellingAreATie) {
    TempTree tree;
    tree.Files({"own/INTRO.mp3", "own/intro.mp3"});
    for (const char* name : {"Intro.mp3", "intro.mp3"}) {
        CDorvane resolver;
        const CVeskString request((tree.Dir("own") + name).c_str());
        std::vector<Found> found;
        ASSERT_TRUE(
            DorvaneFindCandidates(resolver, &request, 1, &Collect, &found, nullptr, Closest()));
        ASSERT_EQ(found.size(), 1u) << name;
        EXPECT_EQ(found[0].tie, std::string(name) == "Intro.mp3") << name;
    }
}
#endif

// The first choice stays ResolveFile's, whatever lies closer.
TEST(ClosestChoice, TheFirstChoiceIsResolveFiles) {
    TempTree tree;
    tree.Files({"proj/README.md", "proj/src/README"});
    const std::string request = tree.Path("old/src/README");
    const std::string parent = tree.Path("proj/index.lst");
    CDorvane resolver;
    resolver.SetParentFilename(CVeskString(parent.c_str()));
    CVeskString alone(request.c_str());
    ASSERT_TRUE(resolver.ResolveFile(alone));
    EXPECT_EQ(std::string(alone), tree.Path("proj/README.md"));
    EXPECT_EQ(ClosestFile(request, parent, DorvaneSearchOptions()), tree.Path("proj/README.md"));
    EXPECT_EQ(ClosestFile(request, parent), tree.Path("proj/src/README"));
}

}  // namespace

// The library against the plain reference resolver, request by request, on generated
// trees: random shapes, planted versions with ties, negative and wrapping numbers,
// names that only look like the target, links to files, dangling links, link cycles,
// named pipes and names holding a backslash.
//
// The normal suite runs a few dozen trees; DORVANE_DIFFERENTIAL_TREES=500 runs as many
// as it says (each tree has its own seed, printed with any difference).

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "DorvaneProbe.h"
#include "PosixForTests.h"
#include "ReferenceResolver.h"
#include "SearchTranscript.h"
#include "TempTree.h"

namespace {

namespace fs = std::filesystem;
using dorvane::test::DorvaneProbe;
using dorvane::test::ReferenceResolver;
using dorvane::test::SearchTranscript;
using dorvane::test::TempTree;

// The count comes from the environment only when it parses as a positive number; an unset
// variable, zero, a negative value or text that atoi reads as 0 all give the default of 40 trees.
int TreeCount() {
    const char* count = std::getenv("DORVANE_DIFFERENTIAL_TREES");
    return count != nullptr && std::atoi(count) > 0 ? std::atoi(count) : 40;
}

// Pick draws each entry with the same chance, so "report.txt" comes up twice as often as the other
// targets; the empty target yields a path that ends in a separator, or an empty path.
const char* const kTargets[] = {
    "report.txt", "report.txt", "Report.txt",  "REPORT.TXT", "report.txt.2", "README", "archive.7z",
    "readme.1st", "table.dat",  "missing.txt", "notes",      "sub",          ""};

// Files are drawn from this list: the exact name, case variants, numbered versions with leading
// zeros, signs, spaces, letters or a second dot after the number, names with extra characters
// before or after the target, and a name holding a backslash.
const char* const kFileNames[] = {"report.txt",
                                  "Report.TXT",
                                  "report.txt.1",
                                  "report.txt.10",
                                  "report.txt.2",
                                  "report.txt.0",
                                  "report.txt.-4",
                                  "report.txt.-9",
                                  "report.txt.4294967297",
                                  "report.txt.4294967295",
                                  "report.txt.abc",
                                  "report.txt.7b",
                                  "report.txt.3.bak",
                                  "xreport.txt",
                                  "report.txtx",
                                  "report.txt. 5",
                                  "report.txt.+3",
                                  "report.txt.2.1",
                                  "README",
                                  "README.2",
                                  "readme.txt",
                                  ".profile",
                                  "archive.7z",
                                  "archive.7z.3",
                                  "readme.1st",
                                  "readme.1st.0",
                                  "table.dat",
                                  "TABLE.dat.3",
                                  "notes",
                                  "notes.",
                                  "sub.1",
                                  "a\\report.txt",
                                  "index.lst"};

// Some directory names equal a target or one of its numbered versions, so a directory can sit
// where a file version would; "sub" and "Sub" are case twins.
const char* const kDirectoryNames[] = {"a",        "b",   "sub",  "docs.old",
                                       ".cache",   "x y", "deep", "report.txt",
                                       "README.7", "Sub", "c",    "table.dat.9"};

// Every draw comes from one mt19937_64 seeded once, so the same seed gives the same sequence of
// draws, and a reported seed rebuilds the same tree and requests.
class Dice {
public:
    explicit Dice(std::uint64_t seed) : m_Engine(seed) {}
    // The result lies in 0 to bound - 1; bound must be above zero, and every caller here passes
    // the size of a list that is never empty or a nonzero constant.
    std::size_t Below(std::size_t bound) { return static_cast<std::size_t>(m_Engine() % bound); }
    bool OneIn(std::size_t n) { return Below(n) == 0; }
    template <std::size_t N>
    const char* Pick(const char* const (&choices)[N]) {
        return choices[Below(N)];
    }

private:
    std::mt19937_64 m_Engine;
};

// A random tree below root; returns its directories (relative, "" for the root).
std::vector<std::string> BuildTree(Dice& dice, const TempTree& tree) {
    // The list is walked by index while it grows, breadth first: each directory added is visited
    // in turn as a parent, and no new parent is started once 60 directories are listed.
    std::vector<std::string> directories{""};
    // Depth limit between 1 and 4 for this tree.
    const std::size_t maxDepth = 1 + dice.Below(4);
    for (std::size_t i = 0; i < directories.size() && directories.size() < 60; ++i) {
        const std::string parent = directories[i];
        // The root has depth 0 and any other directory one more than its count of slashes, so
        // "a/b" has depth 2 and its children would be depth 3.
        const std::size_t depth =
            parent.empty()
                ? 0
                : static_cast<std::size_t>(std::count(parent.begin(), parent.end(), '/')) + 1;
        if (depth >= maxDepth) {
            continue;
        }
        const std::size_t children = dice.Below(4);
        for (std::size_t c = 0; c < children; ++c) {
            // A name already used in the same parent is skipped, so a parent can end up with fewer
            // children than drawn.
            const std::string child =
                (parent.empty() ? "" : parent + "/") + dice.Pick(kDirectoryNames);
            if (fs::exists(tree.Root() / child)) {
                continue;
            }
            tree.Directory(child);
            directories.push_back(child);
        }
    }
    for (const std::string& directory : directories) {
        // Each directory, the root included, gets 0 to 4 files; a drawn name that already exists,
        // as a file or as one of the directories made above, is left as it is.
        const std::size_t files = dice.Below(5);
        for (std::size_t f = 0; f < files; ++f) {
            const std::string name = dice.Pick(kFileNames);
            const std::string relative = (directory.empty() ? "" : directory + "/") + name;
            if (!fs::exists(tree.Root() / relative)) {
                tree.File(relative);
            }
        }
    }
    // Links, pipes: a few per tree, each in a random directory.
    const auto somewhere = [&](const std::string& name) {
        // The link or pipe goes into a random directory of the list; a name that already exists
        // there makes the create call fail, which the error code swallows.
        const std::string& directory = directories[dice.Below(directories.size())];
        return tree.Root() / ((directory.empty() ? "" : directory + "/") + name);
    };
    // Passing this error code keeps the filesystem calls below from throwing; a failed link is
    // simply not made and the tree is still used.
    std::error_code error;
    // Zero to three links to directories; the target can be the link's own directory or one above
    // it, which makes a cycle, and a link named "report.txt.8" puts a directory where a version of
    // report.txt would be.
    for (std::size_t i = dice.Below(4); i > 0; --i) {
        const std::string& target = directories[dice.Below(directories.size())];
        fs::create_directory_symlink(tree.Root() / target,
                                     somewhere(dice.OneIn(2) ? "link" : "report.txt.8"), error);
    }
    if (dice.OneIn(2)) {
        // The target "nowhere" is never created, so this link named as a version dangles.
        fs::create_symlink(tree.Root() / "nowhere", somewhere("report.txt.6"), error);
    }
    if (dice.OneIn(2)) {
        // The real file sits in "elsewhere", which is not in the returned list, so requests and
        // parents never name it; it is reached only through the link placed next to it.
        tree.File("elsewhere/report.txt.5");
        fs::create_symlink(tree.Root() / "elsewhere/report.txt.5", somewhere("report.txt.5"),
                           error);
    }
    if (dice.OneIn(3)) {
        // A named pipe under a version name, which a search has to pass over without treating it
        // as a regular file.
        dorvane::test::MakeNamedPipe(somewhere("report.txt.11").string());
    }
    // The returned list holds only the directories made in the first loop, never "elsewhere" or a
    // link.
    return directories;
}

// Both fields count: when nothing is found, the path is what the resolver left in the text, so a
// resolver that changes the text on failure shows up as a difference.
struct Outcome {
    bool found;
    std::string path;
    friend bool operator==(const Outcome& a, const Outcome& b) {
        return a.found == b.found && a.path == b.path;
    }
};

std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
    // Used by gtest to print both sides of a failed comparison.
    return out << (outcome.found ? "found " : "not found, left as ") << outcome.path;
}

Outcome ResolveWithLibrary(const std::string& path, const std::string& parent) {
    // A new resolver for each request, so nothing set or listed for one request carries over to
    // the next.
    CDorvane resolver;
    resolver.SetParentFilename(CVeskString(parent.c_str()));
    CVeskString text(path.c_str());
    const bool found = resolver.ResolveFile(text);
    // ResolveFile rewrites the text in place; the text is read back after the call, found or not.
    return Outcome{found, std::string(text)};
}

Outcome ResolveWithReference(const std::string& path, const std::string& parent) {
    // The reference gets the same inputs in the same order as the library above: parent first,
    // then the path resolved in place.
    ReferenceResolver reference;
    reference.SetParentFilename(parent);
    std::string text = path;
    const bool found = reference.ResolveFile(text);
    return Outcome{found, text};
}

// A request and a parent for one tree: the path's directory exists, is gone, or is
// missing, and the parent sits in one of the tree's directories, has no directory, or
// is absent.
struct Request {
    std::string path;
    std::string parent;
};

// The path takes one of five forms with equal chance and the parent one of three, drawn
// independently; the target and the directory are drawn first, so every form uses the same pair.
Request RandomRequest(Dice& dice, const TempTree& tree,
                      const std::vector<std::string>& directories) {
    const std::string target = dice.Pick(kTargets);
    const std::string& directory = directories[dice.Below(directories.size())];
    Request request;
    switch (dice.Below(5)) {
        case 0:
            // Absolute, in a directory that exists in the tree.
            request.path = tree.Dir(directory) + target;
            break;
        case 1:
            // Absolute, under a directory that is not in the tree, so the own directory is gone.
            request.path = "/gone/dorvane/" + target;
            break;
        case 2:
            // A bare file name with no directory.
            request.path = target;
            break;
        case 3:
            // Relative, spelled from the tree's root, so what it names depends on the current
            // directory.
            request.path = directory.empty() ? target : directory + "/" + target;
            break;
        default:
            // Absolute in a tree directory, then a "gone" directory joined by a backslash, so the
            // own directory is missing and the separator is the other kind.
            request.path = tree.Dir(directory) + "gone\\" + target;
            break;
    }
    switch (dice.Below(4)) {
        // One chance in four for no parent, one for a bare "index.lst" with no directory, two for
        // a parent in a random tree directory.
        case 0:
            break;
        case 1:
            request.parent = "index.lst";
            break;
        default:
            request.parent = tree.Dir(directories[dice.Below(directories.size())]) + "index.lst";
            break;
    }
    return request;
}

TEST(Differential, ResolveFileGivesWhatThePlainReferenceGives) {
    const int trees = TreeCount();
    // Trees are numbered by seed from 0, and each tree's dice come from that seed, so the seed in
    // a failure message is all it takes to rebuild the case.
    for (int seed = 0; seed < trees; ++seed) {
        Dice dice(static_cast<std::uint64_t>(seed));
        TempTree tree;
        const std::vector<std::string> directories = BuildTree(dice, tree);
        // The current directory is one of the tree's directories, picked with the same dice, for
        // all 25 requests on this tree.
        const dorvane::test::ScopedCurrentDirectory inside(
            tree.Root() / directories[dice.Below(directories.size())]);
        for (int i = 0; i < 25; ++i) {
            const Request request = RandomRequest(dice, tree, directories);
            // ASSERT stops at the first difference, so the message names one seed, one path and
            // one parent.
            ASSERT_EQ(ResolveWithLibrary(request.path, request.parent),
                      ResolveWithReference(request.path, request.parent))
                << "tree seed " << seed << ", path '" << request.path << "', parent '"
                << request.parent << "'";
        }
    }
}

// A batch answers every path as one ResolveFile per path would, in one process and one
// current directory: batches that mix the four places, repeated names, names in several
// subtrees, several bases (no parent), own directories that exist, absent and empty paths.
TEST(Differential, BatchGivesWhatOneResolveFilePerPathGives) {
    const int trees = TreeCount();
    for (int seed = 0; seed < trees; ++seed) {
        // The offset gives this test trees other than those of the test above for the same seed
        // number.
        Dice dice(static_cast<std::uint64_t>(seed) + 7000003u);
        TempTree tree;
        const std::vector<std::string> directories = BuildTree(dice, tree);
        const dorvane::test::ScopedCurrentDirectory inside(
            tree.Root() / directories[dice.Below(directories.size())]);
        // Each tree runs two batches: one with a parent in a random tree directory, one with none.
        for (const bool withParent : {true, false}) {
            const std::string parent =
                withParent ? tree.Dir(directories[dice.Below(directories.size())]) + "index.lst"
                           : "";
            std::vector<std::string> requests;
            // 1 to 60 requests; after each, one chance in five to append a copy of an earlier
            // request, possibly the one just added, so a batch can hold up to 120 paths with
            // repeats.
            for (std::size_t i = 0, count = 1 + dice.Below(60); i < count; ++i) {
                requests.push_back(RandomRequest(dice, tree, directories).path);
                if (dice.OneIn(5)) {
                    requests.push_back(requests[dice.Below(requests.size())]);  // repeated
                }
            }
            // The batch is built from copies, because DorvaneResolveFiles rewrites its entries in
            // place and requests must keep the spelling given to the single calls below.
            std::vector<CVeskString> batch;
            for (const std::string& request : requests) {
                batch.emplace_back(request.c_str());
            }
            // Every outcome starts as Stopped, so an entry still Stopped after the call is one the
            // batch never settled.
            std::vector<DorvaneOutcome> outcomes(batch.size(), DorvaneOutcome::Stopped);
            CDorvane resolver;
            // One resolver and one parent serve the whole batch, while each single call below
            // makes its own resolver.
            resolver.SetParentFilename(CVeskString(parent.c_str()));
            ASSERT_TRUE(DorvaneResolveFiles(resolver, batch.data(), batch.size(), outcomes.data()));
            for (std::size_t i = 0; i < requests.size(); ++i) {
                const Outcome alone = ResolveWithLibrary(requests[i], parent);
                ASSERT_NE(outcomes[i], DorvaneOutcome::Stopped);
                // The batch's outcome and rewritten text must match, path by path, what a single
                // ResolveFile gives for the same request and parent.
                ASSERT_EQ((Outcome{outcomes[i] == DorvaneOutcome::Found, std::string(batch[i])}),
                          alone)
                    << "tree seed " << seed << ", path '" << requests[i] << "' (" << i << " of "
                    << requests.size() << "), parent '" << parent << "'";
            }
        }
    }
}

// Readers listing ahead of the search change nothing a host can see: on the generated
// trees, single paths and batches give with 2, 3, 8 and 32 readers what they give with
// one, explanations and progress calls included, whatever order the reads finish in.
TEST(Differential, ReadAheadGivesWhatOneReaderGives) {
    const int trees = TreeCount();
    for (int seed = 0; seed < trees; ++seed) {
        Dice dice(static_cast<std::uint64_t>(seed) + 9000011u);
        TempTree tree;
        const std::vector<std::string> directories = BuildTree(dice, tree);
        const dorvane::test::ScopedCurrentDirectory inside(
            tree.Root() / directories[dice.Below(directories.size())]);
        // Rounds 0 and 2 use a parent in a tree directory, round 1 none and round 3 a bare
        // "index.lst"; rounds 0 and 1 send one path, rounds 2 and 3 a batch of 1 to 40.
        for (int round = 0; round < 4; ++round) {
            const std::string parent =
                round % 2 == 0 ? tree.Dir(directories[dice.Below(directories.size())]) + "index.lst"
                               : (round == 1 ? "" : "index.lst");
            std::vector<std::string> requests;
            const std::size_t count = round < 2 ? 1 : 1 + dice.Below(40);
            for (std::size_t i = 0; i < count; ++i) {
                requests.push_back(RandomRequest(dice, tree, directories).path);
            }
            DorvaneSearchOptions options;
            // The one-reader transcript is the baseline; each other reader count must produce
            // exactly the same list of lines.
            options.Readers = 1;
            const std::vector<std::string> sequential = SearchTranscript(requests, parent, options);
            for (const unsigned readers : {2u, 3u, 8u, 32u}) {
                options.Readers = readers;
                ASSERT_EQ(SearchTranscript(requests, parent, options), sequential)
                    << "tree seed " << seed << ", " << readers << " readers, " << requests.size()
                    << " paths from '" << requests.front() << "', parent '" << parent << "'";
            }
        }
    }
}

// The protected members as a derived class calls them: the list GenerateSubdirectoriesList
// leaves, and DetermineFileInSubdirectories with entries left in the list beforehand.
TEST(Differential, ProtectedMembersGiveWhatThePlainReferenceGives) {
    const int trees = TreeCount();
    for (int seed = 0; seed < trees; ++seed) {
        Dice dice(static_cast<std::uint64_t>(seed) + 1000003u);
        TempTree tree;
        const std::vector<std::string> directories = BuildTree(dice, tree);
        // The current directory is the tree's root for every base this test tries.
        const dorvane::test::ScopedCurrentDirectory inside(tree.Root());
        for (int i = 0; i < 10; ++i) {
            const std::string& base = directories[dice.Below(directories.size())];
            const std::string where = "tree seed " + std::to_string(seed) + ", base '" + base + "'";
            DorvaneProbe probe;
            ReferenceResolver reference;
            // The list is built from a tree directory as the base; both the return value and the
            // whole list must agree with the reference, entry by entry and in order.
            const bool added =
                probe.GenerateSubdirectoriesList(CVeskString(tree.Dir(base).c_str()));
            ASSERT_EQ(added, reference.GenerateSubdirectoriesList(tree.Dir(base))) << where;
            ASSERT_EQ(probe.Subdirectories(), reference.SubdirectoriesList()) << where;

            // Leftovers, then a search with the base as the parent's directory.
            probe.ClearSubdirectoriesList();
            reference.SubdirectoriesList().clear();
            for (std::size_t left = dice.Below(3); left > 0; --left) {
                const std::string leftover = tree.Dir(directories[dice.Below(directories.size())]);
                probe.AddSubdirectory(leftover);
                reference.SubdirectoriesList().push_back(leftover);
            }
            // The parent sits in the base, so the search works from the same directory whose list
            // was just compared.
            const std::string parent = tree.Dir(base) + "index.lst";
            probe.SetParentFilename(CVeskString(parent.c_str()));
            reference.SetParentFilename(parent);
            // The request lives under "/gone", so the own directory never exists and any answer
            // has to come from the parent's directory, the current one or the list.
            const std::string request = std::string("/gone/") + dice.Pick(kTargets);
            CVeskString libraryPath(request.c_str());
            std::string referencePath = request;
            const bool libraryFound = probe.DetermineFileInSubdirectories(libraryPath);
            ASSERT_EQ(
                (Outcome{libraryFound, std::string(libraryPath)}),
                (Outcome{reference.DetermineFileInSubdirectories(referencePath), referencePath}))
                << where << ", request " << request;
            // The list left after the search is compared too, so leftovers kept, dropped or added
            // must match the reference.
            ASSERT_EQ(probe.Subdirectories(), reference.SubdirectoriesList()) << where;
        }
    }
}

// Every candidate of a path, found here one directory at a time with the reference: the
// lookup of the path's own directory, the parent's, the current one, then of every
// directory of the reference's subdirectory list, each directory once (by device and
// inode) at its first place.
std::vector<std::string> CandidatesByReference(const std::string& path, const std::string& parent) {
    // An empty path has no candidates.
    std::vector<std::string> candidates;
    if (path.empty()) {
        return candidates;
    }
    // Identities of directories that already gave a candidate; a directory reached again under
    // another spelling or through a link is not reported a second time.
    std::vector<std::pair<dev_t, ino_t>> seen;
    ReferenceResolver reference;
    const auto lookIn = [&](const std::string& directory, const std::string& fileName) {
        std::string choice;
        // Nothing is recorded for a directory where the reference finds no file, so only
        // directories that gave a candidate take up an identity.
        if (!reference.DetermineIfFileExists(directory + fileName, choice)) {
            return;
        }
        // Backslashes become slashes only for stat; the candidate keeps the reference's own
        // spelling.
        std::string native = directory;
        std::replace(native.begin(), native.end(), '\\', '/');
        struct stat status {};
        // A directory that stat cannot read gets no identity and is always reported, so it cannot
        // be matched against a later spelling.
        if (stat(native.c_str(), &status) == 0) {
            const std::pair<dev_t, ino_t> identity(status.st_dev, status.st_ino);
            if (std::find(seen.begin(), seen.end(), identity) != seen.end()) {
                return;
            }
            seen.push_back(identity);
        }
        candidates.push_back(choice);
    };
    // The text up to and including the last slash or backslash, or "" when there is none:
    // "a\\b/c.txt" gives "a\\b/".
    const auto directoryOf = [](const std::string& text) {
        const std::size_t separator = text.find_last_of("\\/");
        return separator == std::string::npos ? std::string() : text.substr(0, separator + 1);
    };
    const std::string own = directoryOf(path);
    const std::string fileName = path.substr(own.size());
    if (fileName.empty()) {
        return candidates;  // a path ending in a separator names a directory, no file
    }
    // The own directory is tried only when the path names one; a bare file name starts at the
    // parent's directory.
    if (!own.empty()) {
        lookIn(own, fileName);
    }
    if (!parent.empty()) {
        const std::string directory = directoryOf(parent);
        // A parent with no directory part, such as a bare "index.lst", is looked up in "/".
        lookIn(directory.empty() ? "/" : directory, fileName);
    }
    // The current directory is always tried, with a slash appended so the file name can be joined
    // to it.
    lookIn(fs::current_path().string() + "/", fileName);
    // The walk starts at the parent's directory, or at the own directory when there is no parent,
    // and its directories come after the three places above.
    const std::string base = parent.empty() ? own : directoryOf(parent);
    if (reference.GenerateSubdirectoriesList(base)) {
        for (const std::string& subdirectory : reference.SubdirectoriesList()) {
            lookIn(subdirectory, fileName);
        }
    }
    return candidates;
}

// at() throws on an Index outside the list, so a candidate reported for a path the batch does not
// hold fails the test instead of writing past the end.
void CollectCandidate(void* context, const DorvaneCandidateFile& candidate) {
    (*static_cast<std::vector<std::vector<std::string>>*>(context))
        .at(candidate.Index)
        .push_back(candidate.Path);
}

// Batches of every candidate on the generated trees, every other tree with reader threads:
// each path's list is the one found here directory by directory, and its first is
// ResolveFile's answer.
TEST(Differential, EveryCandidateIsWhatADirectoryByDirectorySearchFinds) {
    const int trees = TreeCount();
    for (int seed = 0; seed < trees; ++seed) {
        Dice dice(static_cast<std::uint64_t>(seed) + 9000011u);
        TempTree tree;
        const std::vector<std::string> directories = BuildTree(dice, tree);
        const dorvane::test::ScopedCurrentDirectory inside(
            tree.Root() / directories[dice.Below(directories.size())]);
        // Each tree runs three batches: a parent in a tree directory, no parent and a bare
        // "index.lst".
        for (const std::string& parent :
             {tree.Dir(directories[dice.Below(directories.size())]) + "index.lst", std::string(),
              std::string("index.lst")}) {
            std::vector<std::string> requests;
            std::vector<CVeskString> batch;
            for (std::size_t i = 0, count = 1 + dice.Below(30); i < count; ++i) {
                requests.push_back(RandomRequest(dice, tree, directories).path);
                batch.emplace_back(requests.back().c_str());
            }
            CDorvane resolver;
            resolver.SetParentFilename(CVeskString(parent.c_str()));
            std::vector<std::vector<std::string>> found(requests.size());
            std::vector<DorvaneOutcome> outcomes(requests.size(), DorvaneOutcome::Stopped);
            // Reader threads listing ahead change nothing of what is found, nor its order.
            DorvaneSearchOptions options;
            // Even seeds pass 0 readers and odd seeds 4, so half the trees run with reader
            // threads.
            options.Readers = seed % 2 == 0 ? 0 : 4;
            ASSERT_TRUE(DorvaneFindCandidates(resolver, batch.data(), batch.size(),
                                              &CollectCandidate, &found, outcomes.data(), options));
            for (std::size_t i = 0; i < requests.size(); ++i) {
                const std::string where = "tree seed " + std::to_string(seed) + ", path '" +
                                          requests[i] + "', parent '" + parent + "'";
                const std::vector<std::string> expected =
                    CandidatesByReference(requests[i], parent);
                ASSERT_EQ(found[i], expected) << where;
                // A path counts as Found exactly when the directory-by-directory search gave it at
                // least one candidate.
                ASSERT_EQ(outcomes[i],
                          expected.empty() ? DorvaneOutcome::NotFound : DorvaneOutcome::Found)
                    << where;
                const Outcome alone = ResolveWithLibrary(requests[i], parent);
                ASSERT_EQ(alone.found, !found[i].empty()) << where;
                if (alone.found) {
                    // The first candidate must be the file a single ResolveFile picks.
                    ASSERT_EQ(found[i].front(), alone.path) << where;
                }
            }
        }
    }
}

// The closest choice by brute force. Every directory that could answer a path is tried in
// the order of the places and the walk (each directory once, by device and inode); in each,
// the file is picked from the directory's whole listing by the numbered-version rule; then
// every candidate is scored against the request and the best taken. Written from the rule,
// not from the library: whole paths are made by hand, the subsequence counted by table.

std::string Upper(std::string text) {
    // Each char goes through unsigned char, since std::toupper is undefined for negative values
    // other than EOF.
    for (char& c : text) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

// The names of a directory spelled as text, made whole against base (an absolute path).
std::vector<std::string> WholeNames(std::string text, const std::string& base) {
    // Both separators become "/", and text that does not start with "/" is joined to base, so an
    // empty text gives the base's own names.
    std::replace(text.begin(), text.end(), '\\', '/');
    if (text.empty() || text.front() != '/') {
        text = base + "/" + text;
    }
    std::vector<std::string> names;
    std::size_t start = 0;
    // The bound is <= so the part after the last slash is read too; when find gives npos, end is
    // capped at the text's size.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('/', start), text.size());
        const std::string part = text.substr(start, end - start);
        // ".." takes off the last name and never goes above the root: "/../../a/" gives just A,
        // and "/home/ann/lists" with "../Music/./B/" gives HOME ANN MUSIC B.
        if (part == "..") {
            if (!names.empty()) {
                names.pop_back();
            }
        } else if (!part.empty() && part != ".") {
            names.push_back(Upper(part));
        }
        start = end + 1;
    }
    return names;
}

// table[i][j] holds the longest common subsequence of the first i names of a and the first j of b;
// row and column 0 stay 0, so an empty list keeps nothing. For A B against B A the result is 1.
std::size_t LongestCommonSubsequence(const std::vector<std::string>& a,
                                     const std::vector<std::string>& b) {
    std::vector<std::vector<std::size_t>> table(a.size() + 1,
                                                std::vector<std::size_t>(b.size() + 1, 0));
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            table[i][j] = a[i - 1] == b[j - 1] ? table[i - 1][j - 1] + 1
                                               : std::max(table[i - 1][j], table[i][j - 1]);
        }
    }
    return table[a.size()][b.size()];
}

bool OpensForReading(const std::string& path) {
    struct stat status {};
    // stat follows links, so a link to a regular file counts and a dangling link fails;
    // directories and pipes fail S_ISREG before any open.
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return false;
    }
    // The descriptor is closed right away: only whether the open succeeds matters.
    const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (descriptor < 0) {
        return false;
    }
    close(descriptor);
    return true;
}

// The file one directory gives for fileName under the numbered-version rule, or "".
std::string NumberedChoiceIn(const std::string& directory, const std::string& fileName) {
    // Backslashes become slashes for the listing and the open; the returned path keeps the
    // directory as it was spelled.
    std::string native = directory;
    std::replace(native.begin(), native.end(), '\\', '/');
    const std::string wanted = Upper(fileName);
    std::string best;
    std::string bestNumber;  // without leading zeros; "" with bestNumbered false: the name itself
    bool bestNumbered = false;
    bool bestExact = false;
    std::error_code error;
    // With an error code, a directory that is missing or cannot be listed gives no entries and so
    // no file; an empty directory string lists ".".
    for (const fs::directory_entry& entry :
         fs::directory_iterator(native.empty() ? "." : native, error)) {
        const std::string name = entry.path().filename().string();
        // The target must begin the name without regard to case, and names holding a backslash are
        // skipped outright.
        if (name.find('\\') != std::string::npos ||
            Upper(name.substr(0, wanted.size())) != wanted) {
            continue;
        }
        const std::string rest = name.substr(wanted.size());
        // After the target, only nothing, the name itself, or a dot followed by one or more digits
        // is accepted: ".7b", ".-4", ". 5" and "." are all refused.
        const bool numbered = rest.size() > 1 && rest[0] == '.' &&
                              rest.find_first_not_of("0123456789", 1) == std::string::npos;
        if ((!numbered && !rest.empty()) || !OpensForReading(native + name)) {
            continue;
        }
        // Leading zeros are cut off, so ".0099" gives "99" and ".0" gives "", which still counts
        // as numbered and so beats the plain name.
        std::string number = numbered
                                 ? rest.substr(rest.find_first_not_of('0', 1) == std::string::npos
                                                   ? rest.size()
                                                   : rest.find_first_not_of('0', 1))
                                 : std::string();
        // Exact means the name begins with the target spelled as the request spells it, case
        // included.
        const bool exact = name.substr(0, fileName.size()) == fileName;
        // The first match always wins, since order starts at 1; later ones are ranked against the
        // best so far.
        int order = 1;
        if (!best.empty()) {
            // Any numbered version beats the plain name; between numbers, the longer digit string
            // is the larger, so "10" beats "9", and digit strings of equal length compare as text.
            if (numbered != bestNumbered) {
                order = numbered ? 1 : -1;
            } else if (number.size() != bestNumber.size()) {
                order = number.size() > bestNumber.size() ? 1 : -1;
            } else {
                order = number.compare(bestNumber) > 0 ? 1 : (number == bestNumber ? 0 : -1);
            }
            // When the numbers are equal, the exact spelling replaces a case variant; otherwise
            // the name listed first stays, which is why the listing order of case twins matters.
            if (order == 0) {
                order = exact && !bestExact ? 1 : 0;
            }
        }
        if (order > 0) {
            best = name;
            bestNumber = number;
            bestNumbered = numbered;
            bestExact = exact;
        }
    }
    // The directory is joined as the caller spelled it, or "" is returned when no name qualified.
    return best.empty() ? best : directory + best;
}

Outcome ClosestByReference(const std::string& path, const std::string& parent) {
    const auto directoryOf = [](const std::string& text) {
        const std::size_t separator = text.find_last_of("\\/");
        return separator == std::string::npos ? std::string() : text.substr(0, separator + 1);
    };
    const std::string own = directoryOf(path);
    const std::string fileName = path.substr(own.size());
    // A path that ends in a separator names no file and is left unchanged.
    if (fileName.empty()) {
        return Outcome{false, path};
    }
    const std::string cwd = fs::current_path().string();
    const std::string parentsDirectory = directoryOf(parent);
    // The request's own directory is made whole against the parent's directory when that is
    // absolute, against the current directory joined with it when relative, and against the
    // current directory alone when the parent has no directory.
    const std::string relativeTo =
        parentsDirectory.empty()
            ? cwd
            : (parentsDirectory.front() == '/' ? parentsDirectory : cwd + "/" + parentsDirectory);
    const std::vector<std::string> request = WholeNames(own, relativeTo);

    // The order of the places: own directory, the parent's directory (or "/" when it has none),
    // the current one, then the walk below the parent's directory, or below the own directory when
    // there is no parent.
    std::vector<std::string> directories;
    if (!own.empty()) {
        directories.push_back(own);
    }
    if (!parent.empty()) {
        directories.push_back(parentsDirectory.empty() ? "/" : parentsDirectory);
    }
    directories.push_back(cwd + "/");
    ReferenceResolver reference;
    if (reference.GenerateSubdirectoriesList(parent.empty() ? own : parentsDirectory)) {
        for (const std::string& subdirectory : reference.SubdirectoriesList()) {
            directories.push_back(subdirectory);
        }
    }
    std::vector<std::pair<dev_t, ino_t>> seen;
    Outcome best{false, path};
    std::size_t bestKept = 0;
    std::size_t bestBeyond = 0;
    for (const std::string& directory : directories) {
        // A directory with no qualifying file is skipped before its identity is taken, so it does
        // not shadow a later spelling of itself.
        const std::string file = NumberedChoiceIn(directory, fileName);
        if (file.empty()) {
            continue;
        }
        std::string native = directory;
        std::replace(native.begin(), native.end(), '\\', '/');
        struct stat status {};
        if (stat(native.c_str(), &status) == 0) {
            const std::pair<dev_t, ino_t> identity(status.st_dev, status.st_ino);
            if (std::find(seen.begin(), seen.end(), identity) != seen.end()) {
                continue;
            }
            seen.push_back(identity);
        }
        // The candidate's names are made whole against the current directory; beyond cannot go
        // below zero, since the common subsequence is never longer than either list.
        const std::vector<std::string> names = WholeNames(directory, cwd);
        const std::size_t kept = LongestCommonSubsequence(request, names);
        const std::size_t beyond = names.size() - kept;
        // Only a strictly better score replaces the best, so among equally close directories the
        // earliest in place order stays: kept 5 with 1 beyond beats kept 4 with 2 beyond, and
        // beats kept 5 with 2 beyond.
        if (!best.found || kept > bestKept || (kept == bestKept && beyond < bestBeyond)) {
            best = Outcome{true, file};
            bestKept = kept;
            bestBeyond = beyond;
        }
    }
    return best;
}

// Requests for the closest choice: the path of a file as it was before its tree moved, a
// level dropped or inserted, or the whole tree elsewhere; and the other forms.
std::string MovedRequest(Dice& dice, const TempTree& tree,
                         const std::vector<std::string>& directories) {
    // The directory is split into its names; the root, "", gives none.
    const std::string target = dice.Pick(kTargets);
    std::string directory = directories[dice.Below(directories.size())];
    std::vector<std::string> names;
    for (std::size_t start = 0; start < directory.size();) {
        const std::size_t end = std::min(directory.find('/', start), directory.size());
        names.push_back(directory.substr(start, end - start));
        start = end + 1;
    }
    switch (dice.Below(4)) {
        case 0:
            // A level dropped: one random name taken out, when there is one.
            if (!names.empty()) {
                names.erase(names.begin() + static_cast<std::ptrdiff_t>(dice.Below(names.size())));
            }
            break;
        case 1:
            // A level inserted: "moved" put in at any position, the end included.
            names.insert(names.begin() + static_cast<std::ptrdiff_t>(dice.Below(names.size() + 1)),
                         "moved");
            break;
        case 2:
            // The whole tree elsewhere: the directory kept, but under a root that does not exist;
            // for the root itself, no slash is added before the target.
            return "/gone/dorvane/" + directory + (directory.empty() ? "" : "/") + target;
        default:
            return RandomRequest(dice, tree, directories).path;
    }
    // The changed names are joined below the tree's root with "/" after each.
    std::string path = tree.Root().string() + "/";
    for (const std::string& name : names) {
        path += name + "/";
    }
    return path + target;
}

// The closest choice against the brute force, on trees rich in repeated names (directories
// named alike at every depth, case twins, links): single paths, batches, and every
// candidate's first, with 1, 2 and 8 readers.
TEST(Differential, ClosestIsWhatABruteForceChoiceFinds) {
    const int trees = TreeCount();
    for (int seed = 0; seed < trees; ++seed) {
        // Its own seed offset, so these trees differ from those of the other tests for the same
        // seed number.
        Dice dice(static_cast<std::uint64_t>(seed) + 3000017u);
        TempTree tree;
        const std::vector<std::string> directories = BuildTree(dice, tree);
        // Copies of a file's place deeper and shallower in the tree, as a moved library
        // leaves them: equally many names kept, more or fewer beyond.
        for (int copy = 0; copy < 3; ++copy) {
            const std::string& directory = directories[dice.Below(directories.size())];
            const std::string file =
                (directory.empty() ? "" : directory + "/") + dice.Pick(kTargets);
            if (file.back() == '/') {
                continue;
            }
            // The same file is also made under "twin/" and "twin/deeper/", so the copies keep the
            // same names of the request and differ in the names beyond; an existing file is left
            // as it is.
            for (const char* above : {"", "twin/", "twin/deeper/"}) {
                if (!fs::exists(tree.Root() / (above + file))) {
                    tree.File(above + file);
                }
            }
            // And case twins beside it, made before or after it, so that either comes first.
            const std::string twin = (directory.empty() ? "" : directory + "/") +
                                     Upper(file.substr(file.rfind('/') + 1));
            // When the file sits in the root, rfind gives npos and npos + 1 wraps to 0, so the
            // whole name is taken.
            std::string lower = file.substr(file.rfind('/') + 1);
            for (char& c : lower) {
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            lower = (directory.empty() ? "" : directory + "/") + lower;
            const bool twinFirst = dice.OneIn(2);
            for (const std::string& name : {twinFirst ? twin : lower, twinFirst ? lower : twin}) {
                std::error_code error;
                if (!fs::exists(tree.Root() / name, error)) {
                    tree.File(name);
                }
            }
        }
        // The current directory is chosen only after all copies and twins exist, and it is the one
        // used both for the expected answers and for the library's calls.
        const dorvane::test::ScopedCurrentDirectory inside(
            tree.Root() / directories[dice.Below(directories.size())]);
        // Four parents per tree: one in a random tree directory, none, a bare "index.lst", and one
        // in the tree's root.
        for (const std::string& parent :
             {tree.Dir(directories[dice.Below(directories.size())]) + "index.lst", std::string(),
              std::string("index.lst"), tree.Dir("") + "index.lst"}) {
            std::vector<std::string> requests;
            std::vector<Outcome> expected;
            for (std::size_t i = 0, count = 1 + dice.Below(30); i < count; ++i) {
                requests.push_back(MovedRequest(dice, tree, directories));
                // Each expected answer is worked out once, before any library call, and then
                // serves every reader count.
                expected.push_back(ClosestByReference(requests.back(), parent));
            }
            // One resolver serves the batch, the single calls and the candidate search for every
            // reader count.
            CDorvane resolver;
            resolver.SetParentFilename(CVeskString(parent.c_str()));
            for (const unsigned readers : {1u, 2u, 8u}) {
                DorvaneSearchOptions options;
                options.Readers = readers;
                options.Choice = DorvaneChoice::Closest;
                std::vector<CVeskString> batch;
                for (const std::string& request : requests) {
                    batch.emplace_back(request.c_str());
                }
                std::vector<DorvaneOutcome> outcomes(batch.size(), DorvaneOutcome::Stopped);
                ASSERT_TRUE(DorvaneResolveFiles(resolver, batch.data(), batch.size(),
                                                outcomes.data(), options));
                std::vector<std::vector<std::string>> every(requests.size());
                std::vector<DorvaneOutcome> everyOutcomes(requests.size());
                // Fresh copies of the requests, since the batch above now holds rewritten paths
                // and the candidate search must start from the original spelling.
                std::vector<CVeskString> unchanged;
                for (const std::string& request : requests) {
                    unchanged.emplace_back(request.c_str());
                }
                ASSERT_TRUE(DorvaneFindCandidates(resolver, unchanged.data(), unchanged.size(),
                                                  &CollectCandidate, &every, everyOutcomes.data(),
                                                  options));
                for (std::size_t i = 0; i < requests.size(); ++i) {
                    const std::string where = "tree seed " + std::to_string(seed) + ", " +
                                              std::to_string(readers) + " readers, path '" +
                                              requests[i] + "', parent '" + parent + "'";
                    ASSERT_EQ(
                        (Outcome{outcomes[i] == DorvaneOutcome::Found, std::string(batch[i])}),
                        expected[i])
                        << where << ", in a batch of " << requests.size();
                    CVeskString alone(requests[i].c_str());
                    // The single call reuses the same resolver and options as the batch, so any
                    // state the batch left behind would show up here.
                    const DorvaneOutcome outcome = DorvaneResolveFile(resolver, alone, options);
                    ASSERT_EQ((Outcome{outcome == DorvaneOutcome::Found, std::string(alone)}),
                              expected[i])
                        << where << ", alone";
                    // With no candidate the first answer counts as not found with the request
                    // unchanged, the same form ClosestByReference gives.
                    const Outcome first = every[i].empty() ? Outcome{false, requests[i]}
                                                           : Outcome{true, every[i].front()};
                    ASSERT_EQ(first, expected[i]) << where << ", first of every candidate";
                }
            }
        }
    }
}

}  // namespace

// Lists in the styles players write, repaired by dorvane-resolve --relink against a tree
// whose music moved, and compared byte for byte with the lists expected. The same
// fixtures run on Windows (under Wine), where the roots are drive paths.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ListFileBytes.h"
#include "TempTree.h"

#if defined(_WIN32)
#include <process.h>
#else
#include "PosixForTests.h"
#endif

namespace {

namespace fs = std::filesystem;
using dorvane::test::ReadBytes;
using dorvane::test::ScopedCurrentDirectory;
using dorvane::test::TempTree;
using dorvane::test::WriteBytes;

// A path the build wrote down; under Wine a POSIX path is reached through drive Z:.
std::string BuildPath(std::string path) {
#if defined(_WIN32)
    if (!path.empty() && path[0] == '/') {
        path = "Z:" + path;
    }
#endif
    return path;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Runs dorvane-resolve with arguments in the current directory; its exit status.
int RunProgram(const std::vector<std::string>& arguments) {
    const std::string program = BuildPath(DORVANE_RESOLVE_PROGRAM);
#if defined(_WIN32)
    // The runtime joins the arguments with spaces: each is quoted.
    std::vector<std::string> quoted{"\"" + program + "\""};
    for (const std::string& argument : arguments) {
        quoted.push_back("\"" + argument + "\"");
    }
    std::vector<const char*> argv;
    for (const std::string& argument : quoted) {
        argv.push_back(argument.c_str());
    }
    argv.push_back(nullptr);
    return static_cast<int>(_spawnv(_P_WAIT, program.c_str(), argv.data()));
#else
    std::vector<std::string> command{program};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return dorvane::test::RunProgram(command).exitStatus;
#endif
}

// Bytes shown so that line ends and odd bytes can be told apart in a failure.
std::string Shown(const std::string& bytes) {
    std::string shown;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\r') {
            shown += "\\r";
        } else if (c == '\n') {
            shown += "\\n\n";
        } else if (byte < 0x20 || byte > 0x7E) {
            const char* digits = "0123456789abcdef";
            shown += std::string("\\x") + digits[byte >> 4] + digits[byte & 15];
        } else {
            shown += c;
        }
    }
    return shown;
}

// The music once lay in old/ and old music/; it now lies in library/music/, beside the
// playlists in library/playlists/.
class RelinkFixtures : public ::testing::Test {
protected:
    RelinkFixtures() {
        for (const char* name : {"library/playlists/here.mp3", "library/music/top.mp3",
                                 "library/music/Artist A/Album 1/01 Intro.mp3",
                                 "library/music/Artist A/Album 1/02 Caf\xc3\xa9.mp3",
                                 "library/music/B/two.flac", "library/music/B/three.ogg"}) {
            WriteBytes(tree.Root() / fs::u8path(name), "music\n");
        }
        fs::create_directories(tree.Root() / "cwd");
    }

    // The fixture's text with the tree's root put in: @ROOT@ with "/" between the parts,
    // @WINROOT@ with "\", @URIROOT@ as a file URI's path spells it.
    std::string WithRoot(const std::string& text) const {
        const std::string root = tree.Root().generic_string();
        const std::string uriRoot = root[0] == '/' ? root : "/" + root;
        return Replaced(
            Replaced(Replaced(text, "@ROOT@", root), "@WINROOT@", Replaced(root, "/", "\\")),
            "@URIROOT@", uriRoot);
    }

    // Copies the fixture list name into directory below the tree; its path.
    fs::path Lay(const std::string& name, const std::string& directory) const {
        const fs::path list = tree.Root() / directory / name;
        WriteBytes(list, WithRoot(ReadBytes(fs::path(BuildPath(DORVANE_RELINK_LISTS)) / name)));
        return list;
    }

    std::string Expected(const std::string& name) const {
        return WithRoot(
            ReadBytes(fs::path(BuildPath(DORVANE_RELINK_LISTS)) / (name + ".expected")));
    }

    // The names in directory that no fixture put there: a new file left behind.
    std::vector<std::string> StrayFiles(const std::string& directory,
                                        const std::vector<std::string>& expected) const {
        std::vector<std::string> stray;
        for (const auto& entry : fs::directory_iterator(tree.Root() / directory)) {
            const std::string name = entry.path().filename().string();
            if (std::find(expected.begin(), expected.end(), name) == expected.end()) {
                stray.push_back(name);
            }
        }
        return stray;
    }

    TempTree tree;
};

TEST_F(RelinkFixtures, EachListIsRepairedAndKeepsEveryOtherByte) {
    std::vector<std::string> lists = {"extended.m3u", "bom.m3u8",  "crlf-backslash.m3u",
                                      "uris.m3u",     "mixed.m3u", "old-mac.m3u"};
#if defined(_WIN32)
    lists.push_back("windows.m3u");
#endif
    std::vector<std::string> arguments{"--relink", "--base",
                                       (tree.Root() / "library" / "music").string()};
    for (const std::string& name : lists) {
        arguments.push_back(Lay(name, "library/playlists").string());
    }
    const ScopedCurrentDirectory elsewhere(tree.Root() / "cwd");
    // extended.m3u keeps an entry that is found nowhere.
    EXPECT_EQ(RunProgram(arguments), 1);
    for (const std::string& name : lists) {
        EXPECT_EQ(Shown(ReadBytes(tree.Root() / "library/playlists" / name)), Shown(Expected(name)))
            << name;
    }
    std::vector<std::string> present = lists;
    present.push_back("here.mp3");
    EXPECT_EQ(StrayFiles("library/playlists", present), std::vector<std::string>{});

    // Repaired once, a list has nothing left to change.
    for (const std::string& name : lists) {
        const std::string before = ReadBytes(tree.Root() / "library/playlists" / name);
        EXPECT_EQ(RunProgram({"--relink", "--base", arguments[2],
                              (tree.Root() / "library/playlists" / name).string()}),
                  name == "extended.m3u" ? 1 : 0)
            << name;
        EXPECT_EQ(ReadBytes(tree.Root() / "library/playlists" / name), before) << name;
    }
}

TEST_F(RelinkFixtures, WithoutABaseTheListsOwnTreeIsSearched) {
    const fs::path list = Lay("above.m3u", "library");
    const ScopedCurrentDirectory inLibrary(tree.Root() / "library");
    // Named as the user in the list's directory names it.
    EXPECT_EQ(RunProgram({"--relink", "above.m3u"}), 0);
    EXPECT_EQ(Shown(ReadBytes(list)), Shown(Expected("above.m3u")));
}

TEST_F(RelinkFixtures, DryRunAndTheBackupLeaveTheOriginal) {
    const fs::path list = Lay("extended.m3u", "library/playlists");
    const std::string original = ReadBytes(list);
    const std::string base = (tree.Root() / "library" / "music").string();
    const ScopedCurrentDirectory elsewhere(tree.Root() / "cwd");

    EXPECT_EQ(RunProgram({"--relink", "--dry-run", "--base", base, list.string()}), 1);
    EXPECT_EQ(ReadBytes(list), original) << "a dry run writes nothing";
    EXPECT_EQ(StrayFiles("library/playlists", {"extended.m3u", "here.mp3"}),
              std::vector<std::string>{});

    EXPECT_EQ(RunProgram({"--relink", "--backup=.orig", "--base", base, list.string()}), 1);
    EXPECT_EQ(ReadBytes(list), Expected("extended.m3u"));
    EXPECT_EQ(ReadBytes(list.string() + ".orig"), original);
}

// A list whose path is longer than Windows' old limit of 259 characters (MAX_PATH): read,
// replaced and backed up where it lies. Its entries are file URIs, which mean the same
// from any directory.
TEST_F(RelinkFixtures, AListBeyondTheOldPathLimitIsRepairedWhereItLies) {
    std::string deep = "library/playlists";
    for (int level = 0; level < 5; ++level) {
        deep += "/" + std::string(60, 'p');
    }
    fs::create_directories(tree.Root() / deep);
    const fs::path list = Lay("uris.m3u", deep);
    ASSERT_GT(list.string().size(), 300u);
    const std::string original = ReadBytes(list);
    const ScopedCurrentDirectory elsewhere(tree.Root() / "cwd");

    EXPECT_EQ(RunProgram({"--relink", "--backup", "--base",
                          (tree.Root() / "library" / "music").string(), list.string()}),
              0);
    EXPECT_EQ(Shown(ReadBytes(list)), Shown(Expected("uris.m3u")));
    EXPECT_EQ(ReadBytes(list.string() + "~"), original);
    EXPECT_EQ(StrayFiles(deep, {"uris.m3u", "uris.m3u~"}), std::vector<std::string>{});
}

}  // namespace

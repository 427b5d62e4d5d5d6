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

// Runs dorvane-resolve with arguments in the current directory; its exit status. On POSIX
// err, when given, receives what it wrote on standard error.
int RunProgram(const std::vector<std::string>& arguments, std::string* err = nullptr) {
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
    (void)err;
    return static_cast<int>(_spawnv(_P_WAIT, program.c_str(), argv.data()));
#else
    std::vector<std::string> command{program};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const dorvane::test::ProgramRun run = dorvane::test::RunProgram(command);
    if (err != nullptr) {
        *err = run.err;
    }
    return run.exitStatus;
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
                                 "library/music/B/two.flac", "library/music/B/three.ogg",
                                 "library/music/B/Rock & Roll.mp3", "library/music/B/Live.flac"}) {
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

// PLS, XSPF, WPL and ASX as players write them: only the paths change, each in its own
// form (a key kept, URI escapes, XML escapes, Windows separators, the quotes).
TEST_F(RelinkFixtures, EachFormatIsRepairedAndKeepsEveryOtherByte) {
    const std::vector<std::string> lists = {"road.pls", "road.xspf", "road.wpl", "road.asx"};
    const std::string base = (tree.Root() / "library" / "music").string();
    const ScopedCurrentDirectory elsewhere(tree.Root() / "cwd");
    for (const std::string& name : lists) {
        const fs::path list = Lay(name, "library/playlists");
        EXPECT_EQ(RunProgram({"--relink", "--base", base, list.string()}), 0) << name;
        EXPECT_EQ(Shown(ReadBytes(list)), Shown(Expected(name))) << name;
        // Repaired once, a list has nothing left to change.
        EXPECT_EQ(RunProgram({"--relink", "--base", base, list.string()}), 0) << name;
        EXPECT_EQ(Shown(ReadBytes(list)), Shown(Expected(name))) << name;
    }
    std::vector<std::string> present = lists;
    present.push_back("here.mp3");
    EXPECT_EQ(StrayFiles("library/playlists", present), std::vector<std::string>{});
}

// The audio of a CUE sheet and of an M3U list was converted: Live.wav is now Live.flac
// (the sheet's type word WAVE stays), three.wav three.ogg.
TEST_F(RelinkFixtures, TryExtensionsFindsFilesThatChangedFormat) {
    const std::string base = (tree.Root() / "library" / "music").string();
    const ScopedCurrentDirectory elsewhere(tree.Root() / "cwd");
    for (const std::string name : {"live.cue", "converted.m3u"}) {
        const fs::path list = Lay(name, "library/playlists");
        const std::string original = ReadBytes(list);
        EXPECT_EQ(RunProgram({"--relink", "--dry-run", "--base", base, list.string()}), 1) << name;
        EXPECT_EQ(ReadBytes(list), original) << name;
        // here.wav in converted.m3u stays not found.
        EXPECT_EQ(
            RunProgram({"--relink", "--try-extensions", "ogg,flac", "--base", base, list.string()}),
            name == "live.cue" ? 0 : 1)
            << name;
        EXPECT_EQ(Shown(ReadBytes(list)), Shown(Expected(name))) << name;
    }
}

// Lists that are not what their names say, or not text this program reads: refused with
// the list's name and line, left byte for byte as they were, and no new file beside them.
TEST_F(RelinkFixtures, AListThatIsNotItsFormatIsLeftAsItWas) {
    struct Row {
        const char* name;
        std::string content;
        const char* message;  // what standard error says
    };
    const std::string utf16 = std::string("\xFF\xFE#\0E\0X\0T\0\r\0\n\0", 14) +
                              std::string("o\0l\0d\0/\0t\0o\0p\0.\0m\0p\0\x33\0\r\0\n\0", 26);
    const Row rows[] = {
        {"pls.m3u", "[playlist]\r\nFile1=../old/top.mp3\r\nNumberOfEntries=1\r\n",
         "pls.m3u:1: a PLS playlist"},
        {"xml.m3u8", "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<playlist/>\n", "xml.m3u8:1: XML"},
        {"unclosed.xspf",
         "<?xml version=\"1.0\"?>\n<playlist>\n <trackList>\n  <track><location>../old/top.mp3"
         "</location>\n </trackList>\n</playlist>\n",
         "unclosed.xspf:5: XML that is not well-formed"},
        {"latin1.xspf",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<playlist><trackList><track>"
         "<location>../old/caf\xe9.mp3</location></track></trackList></playlist>\n",
         "latin1.xspf:1: the XML declares the encoding ISO-8859-1"},
        {"bare-amp.wpl",
         "<smil><body><seq>\r\n<media src=\"../old/a&b.mp3\"/>\r\n</seq></body></smil>",
         "bare-amp.wpl:2: XML that is not well-formed"},
        {"m3u.pls", "#EXTM3U\n../old/top.mp3\n", "m3u.pls:1: not a PLS playlist"},
        {"html.xspf", "<html><body>../old/top.mp3</body></html>", "html.xspf:1: not an XSPF"},
        {"m3u.cue", "../old/top.mp3\n", "m3u.cue:1: not a CUE sheet"},
        {"utf16.m3u", utf16, "utf16.m3u:1: UTF-16"},
        {"utf16-no-mark.m3u", utf16.substr(2), "utf16-no-mark.m3u:1: UTF-16"},
    };
    const std::string base = (tree.Root() / "library" / "music").string();
    const ScopedCurrentDirectory elsewhere(tree.Root() / "cwd");
    for (const Row& r : rows) {
        const fs::path list = tree.Root() / "refused" / r.name;
        WriteBytes(list, r.content);
        std::string err;
        EXPECT_EQ(RunProgram({"--relink", "--base", base, list.string()}, &err), 1) << r.name;
        EXPECT_EQ(Shown(ReadBytes(list)), Shown(r.content)) << r.name;
        EXPECT_EQ(StrayFiles("refused", {r.name}), std::vector<std::string>{}) << r.name;
#if !defined(_WIN32)
        EXPECT_NE(err.find(r.message), std::string::npos) << r.name << ": " << err;
        EXPECT_NE(err.find("left as it was"), std::string::npos) << r.name << ": " << err;
#endif
        fs::remove(list);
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

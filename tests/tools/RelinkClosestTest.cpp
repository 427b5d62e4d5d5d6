// The closest choice as dorvane-resolve's users meet it: a music library moved into letter
// folders, its playlist repaired with the file each entry meant; a source tree whose
// Makefile and README have siblings; --unique, --all and --explain under it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ListFileBytes.h"
#include "PosixForTests.h"
#include "TempTree.h"

namespace {

namespace fs = std::filesystem;
using dorvane::test::ProgramRun;
using dorvane::test::ReadBytes;
using dorvane::test::RunProgram;
using dorvane::test::ScopedCurrentDirectory;
using dorvane::test::TempTree;
using dorvane::test::WriteBytes;

ProgramRun RunIn(const fs::path& where, std::vector<std::string> arguments) {
    const ScopedCurrentDirectory inside(where);
    arguments.insert(arguments.begin(), DORVANE_RESOLVE_PROGRAM);
    return RunProgram(arguments);
}

// Every album holds the same file names; the library moves from Music/ARTIST/ALBUM to
// Music/LETTER/ARTIST/ALBUM, and the playlist beside it keeps its relative entries.
TEST(RelinkClosest, AMovedMusicLibraryGetsTheFilesItsEntriesMeant) {
    TempTree tree;
    const std::vector<std::string> artists = {"Abba", "Air", "Beck", "Blur", "Cher"};
    const std::vector<std::string> albums = {"Live", "Gold", "First"};
    const std::vector<std::string> files = {"01 Intro.mp3", "02 Song.mp3", "cover.jpg"};
    std::string playlist = "#EXTM3U\r\n";
    std::string expected = playlist;
    for (const std::string& artist : artists) {
        for (const std::string& album : albums) {
            for (const std::string& file : files) {
                const std::string moved = artist.substr(0, 1) + "/" + artist + "/" + album;
                tree.File("Music/" + moved + "/" + file);
                playlist += "../" + artist + "/" + album + "/" + file + "\r\n";
                expected += "../" + moved + "/" + file + "\r\n";
            }
        }
    }
    WriteBytes(tree.Root() / "Music" / "Playlists" / "all.m3u8", playlist);
    const fs::path lists = tree.Root() / "Music" / "Playlists";
    const std::string base = (tree.Root() / "Music").string();

    // The first choice writes whichever album the walk reaches first: most entries wrong.
    const ProgramRun first =
        RunIn(lists, {"--relink", "--dry-run", "--choose", "first", "--base", base, "all.m3u8"});
    std::size_t wrong = 0;
    for (std::size_t at = first.out.find(": - "); at != std::string::npos;
         at = first.out.find(": - ", at + 1)) {
        // "all.m3u8:N: - OLD" then "all.m3u8:N: + NEW": right when the list expected NEW
        // on the line where it had OLD.
        const std::size_t end = first.out.find('\n', at);
        const std::string old = first.out.substr(at + 4, end - at - 4);
        const std::size_t plus = first.out.find(": + ", end);
        const std::string now = first.out.substr(plus + 4, first.out.find('\n', plus) - plus - 4);
        const std::size_t line = playlist.find("\n" + old + "\r\n");
        const std::size_t row = std::count(
            playlist.begin(), playlist.begin() + static_cast<std::ptrdiff_t>(line), '\n');
        std::size_t expectedAt = 0;
        for (std::size_t i = 0; i <= row; ++i) {
            expectedAt = expected.find('\n', expectedAt) + 1;
        }
        wrong += expected.compare(expectedAt, now.size() + 2, now + "\r\n") != 0 ? 1 : 0;
    }
    EXPECT_GT(wrong, 20u) << "the fixture repeats names, as libraries do";

    const ProgramRun closest = RunIn(lists, {"--relink", "--base", base, "all.m3u8"});
    EXPECT_EQ(closest.exitStatus, 0) << closest.err;
    EXPECT_EQ(ReadBytes(lists / "all.m3u8"), expected);
    EXPECT_EQ(closest.err, "all.m3u8: 45 relinked, 0 not found, 0 kept\n");
}

// In a source tree Makefile has Makefile.am and Makefile.in beside it and README has
// README.md; only NAME.DIGITS is a version of NAME, and the directory that keeps the
// entry's own names answers.
TEST(RelinkClosest, ASourceTreesMakefilesAndReadmes) {
    TempTree tree;
    tree.Files({"proj/Makefile.am", "proj/Makefile.in", "proj/Makefile", "proj/README.md",
                "proj/README", "proj/src/Makefile.in", "proj/src/Makefile", "proj/src/README.md",
                "proj/doc/README", "proj/doc/README.2"});
    const std::string old = "/gone/home/ann/proj/";
    WriteBytes(tree.Root() / "build.lst", old + "Makefile\n" + old + "src/Makefile\n" + old +
                                              "README\n" + old + "src/README.md\n" + old +
                                              "doc/README\n");
    const std::string now = (tree.Root() / "proj").string() + "/";
    const ProgramRun run = RunIn(tree.Root(), {"--relink", "--base", now, "build.lst"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(ReadBytes(tree.Root() / "build.lst"), now + "Makefile\n" + now + "src/Makefile\n" +
                                                        now + "README\n" + now + "src/README.md\n" +
                                                        now + "doc/README.2\n");
}

// --unique under the closest choice: repeated names in distinct folders are sure answers;
// two directories equally close, or case twins none spelled as the entry, are left to a
// person, with the candidates that tie.
TEST(RelinkClosest, UniqueRefusesOnlyTrueTies) {
    TempTree tree;
    tree.Files({"Music/A/Abba/Gold/cover.jpg", "Music/B/Beck/Gold/cover.jpg",
                "Music/X/Live/song.mp3", "Music/Y/Live/song.mp3", "Music/Z/Solo/Song.MP3",
                "Music/Z/Solo/SONG.mp3"});
    WriteBytes(tree.Root() / "Music" / "list.m3u",
               "Abba/Gold/cover.jpg\nLive/song.mp3\nSolo/song.mp3\n");
    const fs::path music = tree.Root() / "Music";
    const ProgramRun run = RunIn(music, {"--relink", "--unique", "list.m3u"});
    EXPECT_EQ(run.exitStatus, 1);
    const std::string x = (music / "X" / "Live" / "song.mp3").string();
    const std::string y = (music / "Y" / "Live" / "song.mp3").string();
    const std::size_t ambiguous = run.err.find("ambiguous: list.m3u:2: Live/song.mp3\n");
    ASSERT_NE(ambiguous, std::string::npos) << run.err;
    EXPECT_NE(run.err.find("  " + x + "\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("  " + y + "\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("ambiguous: list.m3u:3: Solo/song.mp3\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("list.m3u: 1 relinked, 0 not found, 0 kept, 2 ambiguous\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(ReadBytes(music / "list.m3u"),
              "A/Abba/Gold/cover.jpg\nLive/song.mp3\nSolo/song.mp3\n");
}

// --all lists the candidates best first, and --explain shows each one's score.
TEST(RelinkClosest, AllAndExplainShowTheCandidatesBestFirst) {
    TempTree tree;
    tree.Files({"Music/B/Band/Album/01 Intro.mp3", "Music/A/Artist/Album/01 Intro.mp3"});
    const std::string request = tree.Path("Old/Music/Artist/Album/01 Intro.mp3");
    const std::string base = tree.Dir("Music");
    const std::string a = tree.Path("Music/A/Artist/Album/01 Intro.mp3");
    const std::string b = tree.Path("Music/B/Band/Album/01 Intro.mp3");
    const ProgramRun all = RunIn(tree.Root(), {"--all", "--base", base, request});
    EXPECT_EQ(all.out, a + "\n" + b + "\n");
    const ProgramRun explain = RunIn(tree.Root(), {"--explain", "--base", base, request});
    EXPECT_EQ(explain.out, a + "\n");
    const std::size_t root = static_cast<std::size_t>(std::count(base.begin(), base.end(), '/')) -
                             2;  // the names above Music
    EXPECT_EQ(explain.err, "explain: " + request +
                               "\n"
                               "  place      4, a directory below the base\n"
                               "  directory  " +
                               tree.Dir("Music/A/Artist/Album") +
                               "\n"
                               "  chosen     01 Intro.mp3  no version\n"
                               "  score      " +
                               std::to_string(root + 3) + " kept, 1 beyond  " + a +
                               "\n"
                               "             " +
                               std::to_string(root + 2) + " kept, 2 beyond  " + b + "\n");
}

}  // namespace

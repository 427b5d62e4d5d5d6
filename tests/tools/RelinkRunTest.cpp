// dorvane-resolve --relink as a careful user runs it: where it stands, links on the way,
// runs killed or run twice at once, backups, --newest, and what it says when something
// stands in its way. POSIX only: it stages links, signals and permissions.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "ListFileBytes.h"
#include "PosixForTests.h"
#include "TempTree.h"

namespace {

namespace fs = std::filesystem;
using dorvane::test::BackgroundProgram;
using dorvane::test::ProgramRun;
using dorvane::test::ReadBytes;
using dorvane::test::RunProgram;
using dorvane::test::ScopedCurrentDirectory;
using dorvane::test::TempTree;
using dorvane::test::WriteBytes;

const std::string kProgram = DORVANE_RESOLVE_PROGRAM;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::vector<std::string> Names(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The lines of a list, without their line ends.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

int OpenHold(const std::string& pipe, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        const int descriptor = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (descriptor >= 0 || errno != ENXIO) {
            return descriptor;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
}

// --newest moves an entry that opens only to a version of it with a higher number: a
// sibling such as a.mp3.bak reads as the same version 0 as a.mp3, and the directory's
// order must not decide between them.
TEST(RelinkNewest, MovesOnlyToAHigherNumberedVersion) {
    TempTree tree;
    struct Row {
        const char* entry;
        std::vector<const char*> beside;
        const char* written;
    };
    const Row rows[] = {
        {"a.mp3", {"a.mp3.bak"}, "a.mp3"},
        {"b.mp3", {"b.mp3.part"}, "b.mp3"},
        {"c.mp3", {"c.mp3.tmp"}, "c.mp3"},
        {"d.mp3", {"d.mp3.orig"}, "d.mp3"},
        {"e.mp3", {"e.mp3.old"}, "e.mp3"},
        {"f.mp3", {"f.mp3.new"}, "f.mp3"},
        {"g.mp3", {"g.mp3.save"}, "g.mp3"},
        {"h.mp3", {"h.mp3.copy"}, "h.mp3"},
        {"i.mp3", {"i.mp3.prev"}, "i.mp3"},
        {"j.mp3", {"j.mp3.last"}, "j.mp3"},
        {"zero.mp3", {"zero.mp3.0", "zero.mp3.00"}, "zero.mp3"},
        {"digits.mp3", {"digits.mp3.2x"}, "digits.mp3"},
        {"song.mp3", {"song.mp3.2", "song.mp3.3", "song.mp3.bak"}, "song.mp3.3"},
        {"v.mp3.2", {"v.mp3.2.1"}, "v.mp3.2"},
        {"w.mp3.2", {"w.mp3.2.5"}, "w.mp3.2.5"},
        {"sub/x.ogg", {"sub/x.ogg.12", "sub/x.ogg.9"}, "sub/x.ogg.12"},
    };
    std::string list;
    std::string expected;
    for (const Row& r : rows) {
        tree.File(std::string("lists/") + r.entry);
        for (const char* name : r.beside) {
            tree.File(std::string("lists/") + name);
        }
        list += std::string(r.entry) + "\n";
        expected += std::string(r.written) + "\n";
    }
    const fs::path path = tree.Root() / "lists" / "road.m3u";
    WriteBytes(path, list);
    const ProgramRun run = RunProgram({kProgram, "--relink", "--newest", path.string()});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    const std::vector<std::string> written = Lines(ReadBytes(path));
    ASSERT_EQ(written.size(), std::size(rows)) << run.err;
    for (std::size_t i = 0; i < written.size(); ++i) {
        EXPECT_EQ(written[i], rows[i].written) << rows[i].entry;
    }
    EXPECT_TRUE(Contains(run.err, "road.m3u: 3 relinked, 0 not found, 13 kept")) << run.err;
}

// The list's entries are answered in the list's setting: the entry's directory, the list's
// directory and the tree below the list (or the base). A file in the directory the user
// happens to run from is none of them.
TEST(RelinkSetting, TheCurrentDirectoryPlaysNoPart) {
    TempTree tree;
    tree.Files({"downloads/track01.mp3", "music/keep.mp3", "lists/x"});
    const fs::path list = tree.Root() / "lists" / "road.m3u";
    const std::string content = "old/track01.mp3\nold/keep.mp3\n";
    const ScopedCurrentDirectory inDownloads(tree.Root() / "downloads");
    for (const std::vector<std::string>& base :
         {std::vector<std::string>{"--base", "../music"}, std::vector<std::string>{}}) {
        WriteBytes(list, content);
        std::vector<std::string> command{kProgram, "--relink", "../lists/road.m3u"};
        command.insert(command.end(), base.begin(), base.end());
        const std::string row = ::testing::PrintToString(base);
        const ProgramRun run =
            RunProgram(command, "", {"PWD=" + (tree.Root() / "downloads").string()});
        EXPECT_EQ(run.exitStatus, 1) << row << run.err;
        EXPECT_TRUE(Contains(run.err, "not found: old/track01.mp3")) << row << run.err;
        EXPECT_EQ(ReadBytes(list), base.empty() ? content : "old/track01.mp3\n../music/keep.mp3\n")
            << row;
    }
}

// Through a link, ".." leads where the directory really lies: an entry worked out on one
// spelling of the list's directory and another of the file's does not open the file. Each
// relinked entry must open the file found from the list's directory as the user names it.
TEST(RelinkSetting, EveryRelinkedEntryOpensFromTheListsDirectoryThroughLinks) {
    TempTree tree;
    tree.Files({"data/Lib/lists/x", "data/Lib/new/y.mp3", "Other/x.mp3"});
    fs::create_directory_symlink(tree.Root() / "data" / "Lib", tree.Root() / "Music");
    const fs::path root = tree.Root();
    const fs::path logical = root / "Music" / "lists";
    const fs::path physical = root / "data" / "Lib" / "lists";
    struct Row {
        const char* row;
        fs::path cwd;  // where the run starts, as PWD names it
        std::string listArgument;
        fs::path listDirectory;  // as the user names it
        std::string base;
        std::string entry;
        fs::path file;  // what the new entry must open
    };
    const Row rows[] = {
        {"list through the link, base outside", root, (logical / "road.m3u").string(), logical,
         (root / "Other").string(), "old/x.mp3", root / "Other" / "x.mp3"},
        {"list really, base outside", root, (physical / "road.m3u").string(), physical,
         (root / "Other").string(), "old/x.mp3", root / "Other" / "x.mp3"},
        {"standing in the link", logical, "road.m3u", logical, (root / "Other").string(),
         "old/x.mp3", root / "Other" / "x.mp3"},
        {"standing above the link", root / "Music", "lists/road.m3u", logical,
         (root / "Other").string(), "old/x.mp3", root / "Other" / "x.mp3"},
        {"base through the link", logical, "road.m3u", logical, (root / "Music").string(),
         "old/y.mp3", root / "data" / "Lib" / "new" / "y.mp3"},
        {"base really, list through the link", root, (logical / "road.m3u").string(), logical,
         (root / "data" / "Lib").string(), "old/y.mp3", root / "data" / "Lib" / "new" / "y.mp3"},
    };
    for (const Row& r : rows) {
        const fs::path list = physical / "road.m3u";
        WriteBytes(list, r.entry + "\n");
        const ScopedCurrentDirectory at(r.cwd);
        const ProgramRun run = RunProgram({kProgram, "--relink", "--base", r.base, r.listArgument},
                                          "", {"PWD=" + r.cwd.string()});
        EXPECT_EQ(run.exitStatus, 0) << r.row << "\n" << run.err;
        const std::vector<std::string> lines = Lines(ReadBytes(list));
        ASSERT_EQ(lines.size(), 1u) << r.row;
        const fs::path opened =
            lines[0][0] == '/' ? fs::path(lines[0]) : r.listDirectory / lines[0];
        std::error_code error;
        EXPECT_TRUE(fs::equivalent(opened, r.file, error))
            << r.row << ": " << lines[0] << " opens " << opened << ", not " << r.file;
    }
}

class RelinkRuns : public ::testing::Test {
protected:
    RelinkRuns() {
        tree.Files({"library/music/B/two.flac", "library/playlists/here.mp3"});
        playlists = tree.Root() / "library" / "playlists";
        list = playlists / "road.m3u";
        WriteBytes(list, kList);
    }

    std::vector<std::string> Command(std::vector<std::string> options = {}) const {
        std::vector<std::string> command{kProgram, "--relink", "--base",
                                         (tree.Root() / "library" / "music").string()};
        command.insert(command.end(), options.begin(), options.end());
        command.push_back(list.string());
        return command;
    }

    const std::string kList = "#EXTM3U\n../old/B/two.flac\nhere.mp3\n";
    const std::string kRepaired = "#EXTM3U\n../music/B/two.flac\nhere.mp3\n";
    TempTree tree;
    fs::path playlists;
    fs::path list;
};

// A backup may have any suffix, that of the new file once among them: the run must still
// write the list and keep the original in the backup.
TEST_F(RelinkRuns, ABackupNamedLikeTheNewFileIsABackupAllTheSame) {
    for (const char* suffix : {".relinking", ".relinking-backup", "~"}) {
        WriteBytes(list, kList);
        const ProgramRun run = RunProgram(Command({std::string("--backup=") + suffix}));
        EXPECT_EQ(run.exitStatus, 0) << suffix << "\n" << run.err;
        EXPECT_EQ(ReadBytes(list), kRepaired) << suffix;
        EXPECT_EQ(ReadBytes(list.string() + suffix), kList) << suffix;
        EXPECT_EQ(Names(playlists), (std::vector<std::string>{"here.mp3", "road.m3u",
                                                              "road.m3u" + std::string(suffix)}))
            << suffix;
        fs::remove(list.string() + suffix);
    }
}

// A run killed while its new list is on the disk leaves the list as it was; the next run
// removes what it left, says so, and repairs the list; nothing of the killed run stays.
TEST_F(RelinkRuns, AKilledRunLeavesNothingThatStopsTheNext) {
    for (const bool backup : {false, true}) {
        WriteBytes(list, kList);
        const std::string hold = (tree.Root() / "hold").string();
        fs::remove(hold);
        ASSERT_TRUE(dorvane::test::MakeNamedPipe(hold));
        std::vector<std::string> options;
        if (backup) {
            options.push_back("--backup");
        }
        BackgroundProgram killed(Command(options), "", {"DORVANE_RESOLVE_TEST_HOLD=" + hold});
        const int held = OpenHold(hold, 30);
        ASSERT_GE(held, 0) << "the run never reached the hold";
        killed.Signal(SIGKILL);
        EXPECT_EQ(killed.Wait().signal, SIGKILL);
        ::close(held);
        EXPECT_EQ(ReadBytes(list), kList);
        EXPECT_GT(Names(playlists).size(), 2u) << "the killed run's new file is there";

        const ProgramRun next = RunProgram(Command(options));
        EXPECT_EQ(next.exitStatus, 0) << next.err;
        EXPECT_TRUE(std::regex_search(next.err, std::regex("removed .*road\\.m3u.*, left by a "
                                                           "relink that ended before it finished")))
            << next.err;
        EXPECT_EQ(ReadBytes(list), kRepaired);
        std::vector<std::string> expected{"here.mp3", "road.m3u"};
        if (backup) {
            expected.push_back("road.m3u~");
        }
        EXPECT_EQ(Names(playlists), expected) << "backup " << backup;
        fs::remove(playlists / "road.m3u~");
    }
}

TEST_F(RelinkRuns, ResultsThatCannotBeWrittenAreSaidToBe) {
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    std::vector<std::string> command{"/bin/sh", "-c", "exec \"$0\" \"$@\" >/dev/full"};
    for (const std::string& argument : Command({"--json"})) {
        command.push_back(argument);
    }
    const ProgramRun run = RunProgram(command);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_TRUE(Contains(run.err, "dorvane-resolve: cannot write the results\n")) << run.err;
}

// A base that is not there is named at once, in every mode, before any search.
TEST_F(RelinkRuns, ABaseThatIsNotThereIsAnError) {
    const std::string missing = (tree.Root() / "Musik").string();
    const std::string file = (playlists / "here.mp3").string();
    struct Row {
        const char* row;
        std::vector<std::string> arguments;
        std::string input;
        std::string reason;
    };
    const Row rows[] = {
        {"paths", {"--base", missing, "old/x.mp3"}, "", "no such directory"},
        {"standard input", {"--base=" + missing, "-"}, "old/x.mp3\n", "no such directory"},
        {"relink", {"--relink", "--base", missing, list.string()}, "", "no such directory"},
        {"a file", {"--relink", "--base", file, list.string()}, "", "not a directory"},
    };
    for (const Row& r : rows) {
        std::vector<std::string> command{kProgram};
        command.insert(command.end(), r.arguments.begin(), r.arguments.end());
        const ProgramRun run = RunProgram(command, r.input);
        EXPECT_EQ(run.exitStatus, 2) << r.row;
        const std::string named = r.row == std::string("a file") ? file : missing;
        EXPECT_EQ(run.err, "dorvane-resolve: --base " + named + ": " + r.reason + "\n") << r.row;
        EXPECT_EQ(run.out, "") << r.row;
    }
    EXPECT_EQ(ReadBytes(list), kList);
}

// A directory that exists and cannot be read may hold the answer: the run says how many
// could not be listed and the first with its reason, so that a missing answer is not taken
// for a missing file. A stale entry's own directory, which is gone, is no such directory.
TEST_F(RelinkRuns, DirectoriesThatCouldNotBeListedAreCounted) {
    tree.Files({"library/music/closed/x.flac", "library/music/shut/y.flac"});
    const fs::path closed = tree.Root() / "library" / "music" / "closed";
    const fs::path shut = tree.Root() / "library" / "music" / "shut";
    // An entry not found: the whole tree is searched for it.
    WriteBytes(list, "../old/B/two.flac\n../old/gone.flac\n");
    ::chmod(closed.c_str(), 0);
    ::chmod(shut.c_str(), 0);
    const std::vector<std::string> dry = Command({"--dry-run"});
    const std::vector<std::string> json = Command({"--dry-run", "--json"});
    const std::vector<std::string> paths{
        kProgram, "--base", (tree.Root() / "library" / "music").string(), "old/gone.flac"};
    const bool checked = dorvane::test::RunUnprivileged([&] {
        const ProgramRun text = RunProgram(dry);
        const ProgramRun lines = RunProgram(json);
        const std::regex said(
            "dorvane-resolve: .*road\\.m3u: 2 directories could not be listed, the first: "
            ".*/library/music/(closed|shut)/: Permission denied\n");
        const ProgramRun plain = RunProgram(paths);
        bool good = std::regex_search(text.err, said) && std::regex_search(lines.err, said);
        good = good && std::regex_search(plain.err, std::regex("not found: old/gone.flac\n"
                                                               "dorvane-resolve: 2 directories "
                                                               "could not be listed, the first: "));
        good = good && Contains(lines.out, "\"unlisted\":2");
        if (!good) {
            ADD_FAILURE() << text.err << "\n" << lines.err << "\n" << lines.out;
        }
        return good;
    });
    ::chmod(closed.c_str(), 0755);
    ::chmod(shut.c_str(), 0755);
    EXPECT_TRUE(checked);
    const ProgramRun readable = RunProgram(Command({"--dry-run"}));
    EXPECT_FALSE(Contains(readable.err, "could not be listed")) << readable.err;
}

// In a list whose entries use "\\", an entry with no separator of its own that moves into a
// directory takes the list's "\\" too: the list stays readable by the player that wrote it.
TEST(RelinkForm, ABareEntryTakesTheListsSeparator) {
    TempTree tree;
    tree.Files({"lists/music/a.mp3", "lists/sub/b.mp3"});
    const fs::path list = tree.Root() / "lists" / "road.m3u";
    WriteBytes(list, "old\\a.mp3\r\nb.mp3\r\n");
    const ProgramRun run = RunProgram({kProgram, "--relink", list.string()});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(ReadBytes(list), "music\\a.mp3\r\nsub\\b.mp3\r\n");
}

// The new list reaches the disk before it replaces the old one: a crash after the rename
// must not leave an empty list. Seen in a trace of the system calls.
TEST_F(RelinkRuns, TheNewListIsOnTheDiskBeforeTheRename) {
    if (::access("/usr/bin/strace", X_OK) != 0) {
        GTEST_SKIP() << "no strace";
    }
    const std::string trace = (tree.Root() / "trace").string();
    // LeakSanitizer cannot work in a traced process: an instrumented build leaves it out.
    std::vector<std::string> command{"/usr/bin/strace",
                                     "-E",
                                     "ASAN_OPTIONS=detect_leaks=0",
                                     "-f",
                                     "-o",
                                     trace,
                                     "-e",
                                     "trace=openat,open,fsync,fdatasync,rename,renameat,renameat2"};
    for (const std::string& argument : Command()) {
        command.push_back(argument);
    }
    const ProgramRun run = RunProgram(command);
    if (run.exitStatus != 0 && !fs::exists(trace)) {
        GTEST_SKIP() << "strace cannot trace here: " << run.err;
    }
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(ReadBytes(list), kRepaired);
    // The descriptor of the new file, its flush, and the rename over the list.
    const std::string text = ReadBytes(trace);
    std::smatch created;
    ASSERT_TRUE(std::regex_search(text, created,
                                  std::regex("open(at)?\\(.*\\.road\\.m3u\\.relinking-[0-9]+\", "
                                             "O_WRONLY\\|O_CREAT\\|O_EXCL[^)]*\\) = ([0-9]+)")))
        << text;
    const std::string descriptor = created[2];
    const std::size_t at = static_cast<std::size_t>(created.position(0));
    const std::size_t flushed = text.find("fsync(" + descriptor + ")", at);
    const std::size_t renamed = text.find("rename", at);
    ASSERT_NE(renamed, std::string::npos) << text;
    EXPECT_LT(flushed, renamed) << "the new file is flushed before the rename\n" << text;
}

// A backup that cannot be made stops the repair: the list stays as it was, nothing new is
// left beside it, and the run fails.
TEST_F(RelinkRuns, ABackupThatCannotBeMadeLeavesTheList) {
    fs::create_directories(playlists / "road.m3u~" / "in the way");
    const ProgramRun run = RunProgram(Command({"--backup"}));
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_TRUE(Contains(run.err, list.string() + ": not written, it is as it was: cannot rename"))
        << run.err;
    EXPECT_EQ(ReadBytes(list), kList);
    EXPECT_EQ(Names(playlists), (std::vector<std::string>{"here.mp3", "road.m3u", "road.m3u~"}));
}

// With --unique an ambiguous entry stays broken, also in a list with nothing else wrong.
TEST_F(RelinkRuns, AnAmbiguousEntryAloneFailsTheRun) {
    tree.File("library/music/A/two.flac");
    // Under the first choice any entry two directories hold is ambiguous (the closest
    // choice's true ties are RelinkClosest.UniqueRefusesOnlyTrueTies).
    const ProgramRun run = RunProgram(Command({"--unique", "--choose", "first"}));
    EXPECT_EQ(run.exitStatus, 1) << run.err;
    EXPECT_TRUE(Contains(run.err, "road.m3u: 0 relinked, 0 not found, 1 kept, 1 ambiguous"))
        << run.err;
    EXPECT_EQ(ReadBytes(list), kList);
}

// With --unique and the first choice, two files found make an entry ambiguous for certain
// (under the closest, a later directory may still be closer than both), even when the time
// limit stops the search before its end. The limit is tried from short to long until one
// stops the walk below the base after its first directories: x.mp3 lies beside the list
// and in the base itself, far.mp3 nowhere, below a tree that takes a while to walk.
TEST_F(RelinkRuns, AnEntryWithTwoFilesFoundIsAmbiguousThoughTheSearchStopped) {
    tree.Files({"library/playlists/x.mp3", "library/music/x.mp3"});
    std::vector<std::string> many;
    for (int i = 0; i < 3000; ++i) {
        many.push_back("library/music/d" + std::to_string(i) + "/e");
    }
    for (const std::string& directory : many) {
        fs::create_directories(tree.Root() / directory);
    }
    WriteBytes(list, "old/x.mp3\nold/far.mp3\n");
    bool stoppedInTheWalk = false;
    std::string seen;
    for (int milliseconds = 1; milliseconds <= 4096 && !stoppedInTheWalk; milliseconds *= 2) {
        const std::string seconds = std::to_string(milliseconds / 1000) + "." +
                                    std::to_string(1000 + milliseconds % 1000).substr(1);
        const ProgramRun run = RunProgram(
            Command({"--unique", "--choose", "first", "--dry-run", "--timeout", seconds}));
        seen += seconds + ": " + run.err;
        if (run.exitStatus != 3 || !Contains(run.err, "stopped: old/far.mp3")) {
            continue;  // the walk ended first
        }
        if (Contains(run.err, "stopped: old/x.mp3")) {
            // Stopped before both were found, or taken for stopped once they were.
            continue;
        }
        stoppedInTheWalk = true;
        EXPECT_TRUE(Contains(run.err, "ambiguous: " + list.string() + ":1: old/x.mp3\n"))
            << run.err;
    }
    EXPECT_TRUE(stoppedInTheWalk) << "no limit stopped the walk with x.mp3 reported ambiguous:\n"
                                  << seen;
}

}  // namespace

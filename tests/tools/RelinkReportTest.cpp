// What dorvane-resolve --relink says: the lines per entry, the summary per list, JSON,
// a dry run, --newest, the exit statuses, the usage errors; and --base for plain paths.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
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

// Fixture in which lists/road.m3u holds a header line and five entries: a stale path whose file
// now lies under music/B, a stale path with no file anywhere, a live path with a numbered sibling,
// a URL and a bare name beside the list.
class RelinkReport : public ::testing::Test {
protected:
    RelinkReport() {
        // lists/x.mp3 makes the bare entry open as it stands, so it is kept; song.mp3.2 is the
        // sibling that only --newest moves to.
        tree.Files({"music/B/two.flac", "music/B/song.mp3", "music/B/song.mp3.2", "lists/x.mp3",
                    "cwd/keep"});
        WriteBytes(tree.Root() / "lists" / "road.m3u",
                   "#EXTM3U\n../old/B/two.flac\n../old/gone.mp3\n../music/B/song.mp3\n"
                   "http://x/stream\nx.mp3\n");
    }

    ProgramRun Run(std::vector<std::string> arguments) {
        // Running from lists makes the argument road.m3u name the list there, and every report
        // line names the list by that same relative spelling.
        const ScopedCurrentDirectory inLists(tree.Root() / "lists");
        // The program's own path goes first, as the first argument of the run.
        arguments.insert(arguments.begin(), DORVANE_RESOLVE_PROGRAM);
        return RunProgram(arguments);
    }

    std::string List() const { return ReadBytes(tree.Root() / "lists" / "road.m3u"); }

    TempTree tree;
    // This must stay declared after tree: members are built in declaration order, and this one
    // reads tree.Root().
    const std::string music = (tree.Root() / "music").string();
};

TEST_F(RelinkReport, TextJsonAndDryRun) {
    const std::string original = List();
    const ProgramRun dry = Run({"--relink", "--dry-run", "--base", music, "road.m3u"});
    EXPECT_EQ(dry.exitStatus, 1);
    EXPECT_EQ(dry.out,
              "road.m3u:2: - ../old/B/two.flac\n"
              "road.m3u:2: + ../music/B/two.flac\n");
    EXPECT_EQ(dry.err,
              "not found: ../old/gone.mp3\n"
              "road.m3u: 1 to relink, 1 not found, 3 kept\n");
    EXPECT_EQ(List(), original);

    // With --newest, song.mp3 moves to song.mp3.2, so relinked rises to 2 and kept drops to 2 (the
    // URL and x.mp3).
    const ProgramRun json = Run({"--relink", "--json", "--newest", "--base", music, "road.m3u"});
    EXPECT_EQ(json.exitStatus, 1);
    EXPECT_EQ(json.out,
              "{\"list\":\"road.m3u\",\"line\":2,\"entry\":\"../old/B/two.flac\","
              "\"outcome\":\"relinked\",\"new\":\"../music/B/two.flac\"}\n"
              "{\"list\":\"road.m3u\",\"line\":3,\"entry\":\"../old/gone.mp3\","
              "\"outcome\":\"not found\",\"new\":null}\n"
              "{\"list\":\"road.m3u\",\"line\":4,\"entry\":\"../music/B/song.mp3\","
              "\"outcome\":\"relinked\",\"new\":\"../music/B/song.mp3.2\"}\n"
              "{\"list\":\"road.m3u\",\"line\":5,\"entry\":\"http://x/stream\","
              "\"outcome\":\"kept\",\"new\":null}\n"
              "{\"list\":\"road.m3u\",\"line\":6,\"entry\":\"x.mp3\","
              "\"outcome\":\"kept\",\"new\":null}\n");
    EXPECT_EQ(json.err, "road.m3u: 2 relinked, 1 not found, 2 kept\n")
        << "with --json no line per entry on standard error";
    EXPECT_EQ(List(),
              "#EXTM3U\n../music/B/two.flac\n../old/gone.mp3\n../music/B/song.mp3.2\n"
              "http://x/stream\nx.mp3\n");
}

// With --choose first and --unique, an entry that two directories could answer is left to
// a person: kept as it is, reported with every candidate (the one a plain relink would take
// first), counted.
TEST_F(RelinkReport, UniqueLeavesAnAmbiguousEntryAsItIs) {
    // music/A/two.flac next to music/B/two.flac gives the stale entry two candidates.
    tree.File("music/A/two.flac");
    const std::string original = List();
    const ProgramRun text =
        Run({"--relink", "--choose", "first", "--unique", "--base", music, "road.m3u"});
    EXPECT_EQ(text.exitStatus, 1) << "an ambiguous entry stays broken";
    EXPECT_EQ(List(), original);
    const ProgramRun json =
        Run({"--relink", "--choose", "first", "--unique", "--json", "--base", music, "road.m3u"});
    const ProgramRun plain =
        Run({"--relink", "--choose", "first", "--dry-run", "--base", music, "road.m3u"});
    // The text after "+ ../" starts with "music/A" or "music/B", depending on which file a plain
    // relink took. The expected order of candidates is read from it rather than fixed in the test.
    const std::string first = plain.out.substr(plain.out.find("+ ../") + 5);
    const std::string a = (fs::path(music) / "A" / "two.flac").string();
    const std::string b = (fs::path(music) / "B" / "two.flac").string();
    const bool aFirst = first.compare(0, 7, "music/A") == 0;
    const std::string firstFound = aFirst ? a : b;
    const std::string secondFound = aFirst ? b : a;
    // The ambiguous entry is counted on its own, not as kept: 3 kept is song.mp3, the URL and
    // x.mp3.
    EXPECT_EQ(text.err,
              "ambiguous: road.m3u:2: ../old/B/two.flac\n"
              "  " +
                  firstFound +
                  "\n"
                  "  " +
                  secondFound +
                  "\n"
                  "not found: ../old/gone.mp3\n"
                  "road.m3u: 0 relinked, 1 not found, 3 kept, 1 ambiguous\n");
    EXPECT_NE(json.out.find("{\"list\":\"road.m3u\",\"line\":2,\"entry\":\"../old/B/two.flac\","
                            "\"outcome\":\"ambiguous\",\"new\":null,\"candidates\":[\"" +
                            firstFound + "\",\"" + secondFound + "\"]}\n"),
              std::string::npos)
        << json.out;

    // One candidate is no choice: the entry is relinked as without --unique.
    fs::remove(tree.Root() / "music" / "A" / "two.flac");
    // Only music/B/two.flac is left, so --unique no longer holds the entry back.
    const ProgramRun single =
        Run({"--relink", "--choose", "first", "--unique", "--base", music, "road.m3u"});
    EXPECT_EQ(single.err,
              "not found: ../old/gone.mp3\nroad.m3u: 1 relinked, 1 not found, 3 kept\n");
}

TEST_F(RelinkReport, ExitStatuses) {
    WriteBytes(tree.Root() / "lists" / "good.m3u", "x.mp3\n../old/B/two.flac\n");
    // One case: a label shown on failure, the arguments after the program path, and the expected
    // status and standard error.
    struct Row {
        const char* row;
        std::vector<std::string> arguments;
        int exitStatus;
        std::string err;
    };
    // Rows run in order against the same files. The first repairs good.m3u, so the second finds
    // both of its entries already open: 0 relinked, 2 kept. Status 0 means every entry was found,
    // 1 that a list or an entry failed, 2 a usage error.
    const Row rows[] = {
        {"every entry found",
         {"--relink", "--base", music, "good.m3u"},
         0,
         "good.m3u: 1 relinked, 0 not found, 1 kept\n"},
        {"a list that cannot be read, the next one still done",
         {"--relink", "--base", music, "gone.m3u", "good.m3u"},
         1,
         "dorvane-resolve: gone.m3u: cannot read: No such file or directory\n"
         "good.m3u: 0 relinked, 0 not found, 2 kept\n"},
        {"a usage error: --parent",
         {"--relink", "--parent", "x", "good.m3u"},
         2,
         "dorvane-resolve: --relink takes no --parent: each LIST is the parent of its entries\n"},
        {"a usage error: no LIST", {"--relink"}, 2, "dorvane-resolve: no LIST given\n"},
        {"a usage error: standard input",
         {"--relink", "-"},
         2,
         "dorvane-resolve: --relink repairs LIST files, not standard input\n"},
        {"a usage error: --newest alone",
         {"--newest", "x.mp3"},
         2,
         "dorvane-resolve: --newest, --dry-run, --unique and --backup go with --relink\n"},
        {"a usage error: --unique alone",
         {"--unique", "x.mp3"},
         2,
         "dorvane-resolve: --newest, --dry-run, --unique and --backup go with --relink\n"},
        {"a usage error: a backup elsewhere",
         {"--relink", "--backup=/x", "good.m3u"},
         2,
         "dorvane-resolve: --backup=SUFFIX needs a SUFFIX without a separator\n"},
        {"a usage error: --base without DIR",
         {"x.mp3", "--base"},
         2,
         "dorvane-resolve: option --base needs a DIR\n"},
        {"a usage error: --explain",
         {"--relink", "--explain", "good.m3u"},
         2,
         "dorvane-resolve: --explain does not go with --relink\n"},
    };
    for (const Row& r : rows) {
        const ProgramRun run = Run(r.arguments);
        EXPECT_EQ(run.exitStatus, r.exitStatus) << r.row;
        // Only the text before "usage: " is compared, so the usage text that follows an error does
        // not take part. When "usage: " is absent, find gives npos and the whole of standard error
        // is compared.
        EXPECT_EQ(run.err.substr(0, run.err.find("usage: ")), r.err) << r.row;
    }
}

// Without --relink, old/two.flac is looked up beside the list named by --parent and below the
// base. The trailing slash on the base does not double in the answer.
TEST_F(RelinkReport, ABaseForPlainPaths) {
    const ProgramRun run = Run({"--base", music + "/", "--parent", "road.m3u", "old/two.flac"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, music + "/B/two.flac\n");
    const ProgramRun without = Run({"--parent", "road.m3u", "old/two.flac"});
    // Without a base, the search from lists cannot reach music/B, so the path is not found.
    EXPECT_EQ(without.exitStatus, 1);
}

}  // namespace

// dorvane-resolve run as a separate program: what it prints where, and its exit status.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "PosixForTests.h"
#include "TempTree.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using dorvane::test::BackgroundProgram;
using dorvane::test::ErrorStream;
using dorvane::test::MakeNamedPipe;
using dorvane::test::ProgramRun;
using dorvane::test::RunProgram;
using dorvane::test::ScopedCurrentDirectory;
using dorvane::test::StalledProgram;
using dorvane::test::TempTree;

// Path of the program under test, fixed at build time; every command line built here starts with
// it, and Shell passes it to the shell as $0.
const std::string kProgram = DORVANE_RESOLVE_PROGRAM;

// A project whose references went stale: old/ is gone, the files now lie in proj/.
class DorvaneResolve : public ::testing::Test {
protected:
    // Runs before each test of this fixture. No old/ directory is ever made, so every "@/old/..."
    // request is stale, and proj/ holds table.dat.1 and table.dat.3, of which the expected answers
    // pick table.dat.3.
    DorvaneResolve() {
        tree.Files({"proj/index.lst", "proj/table.dat.1", "proj/table.dat.3", "proj/other.dat",
                    "proj/sub/deep.txt", "a/report.txt", "a/with space.txt"});
    }

    // text with every "@" replaced by the tree's root.
    std::string At(const std::string& text) const {
        // Built one character at a time. Range-for over std::string also visits embedded zero
        // bytes, so inputs holding "\0" keep it. There is no escape, so a literal '@' cannot be
        // written.
        std::string result;
        for (char c : text) {
            // Each '@' becomes the whole root, e.g. "@/a/x" turns into root + "/a/x".
            result += c == '@' ? tree.Root().string() : std::string(1, c);
        }
        // Text without any '@' comes back unchanged, and "" gives "".
        return result;
    }

    // Expands '@' in every argument and in the input but not in kProgram, so expectations must
    // also go through At before they are compared.
    ProgramRun Run(const std::vector<std::string>& arguments, const std::string& input = "") {
        std::vector<std::string> command{kProgram};
        for (const std::string& argument : arguments) {
            command.push_back(At(argument));
        }
        // The input is given to the program as its standard input, and the result holds its exit
        // status, standard output and standard error.
        return RunProgram(command, At(input));
    }

    TempTree tree;
};

// Each row runs once per option set in sameResults: 10 rows times 8 sets is 80 runs, all of which
// must give the same status and the same bytes.
TEST_F(DorvaneResolve, ResolvesArgumentsAndStandardInputInOrder) {
    // "@" stands for the tree's root.
    struct Row {
        std::string row;
        std::vector<std::string> arguments;
        std::string input;
        // 0 when every request is found, 1 as soon as one is not, even if others were found.
        int exitStatus;
        // Answers on standard output, one per line and in request order, written with '@' for the
        // root.
        std::string out;
        // "not found:" lines on standard error, also written with '@'.
        std::string err;
    };
    const Row rows[] = {
        {"every path found, in argument order",
         {"--parent", "@/proj/index.lst", "@/old/deep.txt", "@/old/table.dat", "@/a/report.txt"},
         "",
         0,
         "@/proj/sub/deep.txt\n@/proj/table.dat.3\n@/a/report.txt\n",
         ""},
        {"--parent=FILE, and the same path twice",
         {"--parent=@/proj/index.lst", "@/old/table.dat", "@/old/table.dat"},
         "",
         0,
         "@/proj/table.dat.3\n@/proj/table.dat.3\n",
         ""},
        {"options after paths",
         {"@/old/table.dat", "--parent", "@/proj/index.lst"},
         "",
         0,
         "@/proj/table.dat.3\n",
         ""},
        {"without the parent the stale path is not found, the others still are",
         {"@/a/report.txt", "@/old/table.dat", "@/a/with space.txt"},
         "",
         1,
         "@/a/report.txt\n@/a/with space.txt\n",
         "not found: @/old/table.dat\n"},
        {"none found",
         {"@/a/gone.txt", "@/b/gone.txt"},
         "",
         1,
         "",
         "not found: @/a/gone.txt\nnot found: @/b/gone.txt\n"},
        {"after -- a path may begin with -",
         {"--", "-no-such-file"},
         "",
         1,
         "",
         "not found: -no-such-file\n"},
        {"standard input: blank lines skipped, CRLF accepted, order kept",
         {"--parent", "@/proj/index.lst", "-"},
         "@/old/deep.txt\n\n   \n@/old/gone.txt\r\n@/a/with space.txt\n\t\n@/old/table.dat",
         1,
         "@/proj/sub/deep.txt\n@/a/with space.txt\n@/proj/table.dat.3\n",
         "not found: @/old/gone.txt\n"},
        {"standard input, every line found",
         {"-"},
         "@/a/report.txt\r\n@/a/report.txt\n",
         0,
         "@/a/report.txt\n@/a/report.txt\n",
         ""},
        {"standard input, empty", {"-"}, "", 0, "", ""},
        {"a line holding a zero byte names no file, not the file before the zero",
         {"-"},
         "@/a/report.txt\0.bak\n"s,
         1,
         "",
         "not found: @/a/report.txt\0.bak\n"s},
    };
    // A generous time limit, and the options that only show more, change nothing here.
    const std::vector<std::vector<std::string>> sameResults = {
        {},
        {"--timeout", "60"},
        {"--timeout=0.5", "--progress"},
        {"--timeout", "4294967", "--no-progress"},
        {"--timeout", ".5"},
        {"--jobs", "auto"},
        {"-j1"},
        {"--jobs=64"}};
    // Options go first, then the row's own arguments, so each row also checks that the options may
    // precede --parent and the paths.
    for (const Row& r : rows) {
        for (const std::vector<std::string>& options : sameResults) {
            std::vector<std::string> arguments = options;
            arguments.insert(arguments.end(), r.arguments.begin(), r.arguments.end());
            // The label names the row and the option set, so a failure points to the exact
            // combination.
            const std::string row = r.row + " with " + ::testing::PrintToString(options);
            const ProgramRun run = Run(arguments, r.input);
            // Standard error is added to the message because it usually says why the status
            // differs.
            EXPECT_EQ(run.exitStatus, r.exitStatus) << row << "\n" << run.err;
            EXPECT_EQ(run.out, At(r.out)) << row;
            EXPECT_EQ(run.err, At(r.err)) << row;
        }
    }
}

// Every usage error must exit with 2, write nothing to standard output, and write
// "dorvane-resolve: PROBLEM" followed by the usage line, which must end standard error.
TEST_F(DorvaneResolve, UsageErrorsExitWithTwoAndTheUsageLine) {
    struct Row {
        std::vector<std::string> arguments;
        // Compared without the "dorvane-resolve: " prefix, which the check adds.
        std::string problem;  // the first line of standard error
    };
    // Not const: the loops below append generated rows for --try-extensions, --timeout and --jobs.
    std::vector<Row> rows = {
        {{}, "no PATH given"},
        {{"--parent", "@/proj/index.lst"}, "no PATH given"},
        {{"--frobnicate", "@/a/report.txt"}, "unknown option --frobnicate"},
        {{"@/a/report.txt", "-x"}, "unknown option -x"},
        {{"@/a/report.txt", "--parent"}, "option --parent needs a FILE"},
        {{"-", "@/a/report.txt"}, "\"-\" must be the only PATH"},
        {{"--demo", "@/a/report.txt"}, "--demo takes no parent and no paths"},
        {{"--demo", "--parent", "@/proj/index.lst"}, "--demo takes no parent and no paths"},
        {{"--demo", "--json"}, "--demo takes no other options"},
        {{"--explain", "--demo"}, "--demo takes no other options"},
        {{"--demo", "--all"}, "--demo takes no other options"},
        {{"@/a/report.txt", "--timeout"}, "option --timeout needs SECONDS"},
    };
    // Every bad list of extensions gets the same explanation.
    for (const char* extensions : {"", ".", "flac,", ",flac", "a,,b", "a/b", "a\\b", "tar.gz"}) {
        // All eight bad lists share this one message, including the empty list and a dotted
        // "tar.gz".
        const std::string problem = "option --try-extensions needs EXT[,EXT...], such as flac,ogg";
        // Each bad value is tried twice, first as a separate argument and then joined with '=';
        // the "" case thus also covers a bare "--try-extensions=".
        rows.push_back({{"--try-extensions", extensions, "@/a/report.txt"}, problem});
        rows.push_back({{"--try-extensions="s + extensions, "@/a/report.txt"}, problem});
    }
    // The option given last with no value at all gets the same message as a bad value.
    rows.push_back({{"@/a/report.txt", "--try-extensions"},
                    "option --try-extensions needs EXT[,EXT...], such as flac,ogg"});
    // Every bad SECONDS gets the same explanation.
    for (const char* seconds :
         {"0", "0.000", "-1", "abc", "1e3", "nan", "inf", "0x10", "1,5", " 1", "1 ", "+1", ".", "",
          "1.2.3", "4294968", "4294967.0001", "99999999999999999999999"}) {
        // The message quotes the value exactly as given, e.g. not "1e3" or not " 1". The rows
        // cover zero, signs, exponents, hex, padding and values just past the bound 4294967.
        const std::string problem =
            "--timeout needs SECONDS above 0 and at most 4294967, "
            "such as 2 or 0.5, not \""s +
            seconds + "\"";
        rows.push_back({{"--timeout", seconds, "@/a/report.txt"}, problem});
        rows.push_back({{"--timeout="s + seconds, "@/a/report.txt"}, problem});
    }
    // "auto" is matched exactly, so "Auto" and "auto4" fail, and the range is 1..256, so "0" and
    // "257" fail as well.
    for (const char* jobs : {"0", "257", "", "Auto", "auto4", "-1", "1.5"}) {
        const std::string problem = "--jobs needs auto or N from 1 to 256, not \""s + jobs + "\"";
        rows.push_back({{"--jobs", jobs, "@/a/report.txt"}, problem});
        rows.push_back({{"--jobs="s + jobs, "@/a/report.txt"}, problem});
    }
    // Each row runs with no input, through Run, so '@' in its arguments is expanded.
    for (const Row& r : rows) {
        const std::string row = "arguments: " + ::testing::PrintToString(r.arguments);
        const ProgramRun run = Run(r.arguments);
        EXPECT_EQ(run.exitStatus, 2) << row;
        EXPECT_EQ(run.out, "") << row;
        const std::string usage =
            "usage: dorvane-resolve [--parent FILE] [OPTION...] (PATH... | -)";
        // Everything before the usage line must be exactly the problem line. If the usage line is
        // missing, find gives npos and substr takes all of standard error, so this check fails
        // too.
        EXPECT_EQ(run.err.substr(0, run.err.find(usage)), "dorvane-resolve: " + r.problem + "\n")
            << row;
        // The first newline at or after the usage line must be the last byte. That holds only if
        // the usage text is a single line and nothing follows it; if it is absent, find gives
        // npos, which never equals size - 1.
        EXPECT_EQ(run.err.find('\n', run.err.find(usage)), run.err.size() - 1)
            << row << ": the usage text is one line at the end\n"
            << run.err;
    }
}

// --all: every file that could stand for each path, the answer first, from the arguments
// or standard input, as text lines or in each JSON line's "all" array.
TEST_F(DorvaneResolve, AllWritesEveryCandidateTheAnswerFirst) {
    // Adds a table.dat in proj/sub, one in upper case further down, and a versioned one in a/. The
    // upper-case name is expected among the candidates.
    tree.Files({"proj/sub/table.dat", "proj/sub/x/TABLE.DAT.2", "a/table.dat.9"});
    struct Row {
        std::string row;
        std::vector<std::string> arguments;
        std::string input;
        std::string out;
        std::string err;
    };
    // Candidates of "@/old/table.dat" with the parent given: proj/table.dat.3 first as the answer,
    // then the two others below proj/.
    const std::string tableDat =
        "@/proj/table.dat.3\n@/proj/sub/table.dat\n@/proj/sub/x/TABLE.DAT.2\n";
    // The same three candidates as they appear in a JSON line's "all" array.
    const std::string tableDatJson =
        "\"all\":[\"@/proj/table.dat.3\",\"@/proj/sub/table.dat\",\"@/proj/sub/x/TABLE.DAT.2\"]";
    const Row rows[] = {
        {"text: each path's candidates in turn, one not found on standard error",
         {"--all", "--parent", "@/proj/index.lst", "@/old/table.dat", "@/old/gone.txt",
          "@/a/table.dat"},
         "",
         tableDat + "@/a/table.dat.9\n@/proj/table.dat.3\n@/proj/sub/table.dat\n"
                    "@/proj/sub/x/TABLE.DAT.2\n",
         "not found: @/old/gone.txt\n"},
        {"standard input",
         {"--parent", "@/proj/index.lst", "--all", "-"},
         "@/old/table.dat\n@/old/gone.txt\n",
         tableDat,
         "not found: @/old/gone.txt\n"},
        {"JSON: the answer in \"path\", every candidate in \"all\"",
         {"--all", "--json", "--parent", "@/proj/index.lst", "@/old/table.dat", "@/old/gone.txt"},
         "",
         "{\"request\":\"@/old/table.dat\",\"outcome\":\"found\",\"path\":\"@/proj/table.dat.3\"," +
             tableDatJson +
             "}\n{\"request\":\"@/old/gone.txt\",\"outcome\":\"not found\",\"path\":null,"
             "\"all\":[]}\n",
         ""},
    };
    // Every row asks for "@/old/gone.txt", so every row expects exit status 1.
    for (const Row& r : rows) {
        const ProgramRun run = Run(r.arguments, r.input);
        EXPECT_EQ(run.exitStatus, 1) << r.row;
        EXPECT_EQ(run.out, At(r.out)) << r.row;
        EXPECT_EQ(run.err, At(r.err)) << r.row;
    }
}

TEST_F(DorvaneResolve, HelpAndVersionGoToStandardOutput) {
    // --help wins over the path before it and over the unknown option after it: exit 0, no usage
    // error.
    const ProgramRun help = Run({"@/a/report.txt", "--help", "--frobnicate"});
    EXPECT_EQ(help.exitStatus, 0);
    // rfind with position 0 only matches at the start, so this checks that the help text begins
    // with its usage line.
    EXPECT_EQ(help.out.rfind("usage: dorvane-resolve [--parent FILE] [OPTION...] PATH...\n", 0), 0u)
        << help.out;
    // Phrases the help text must contain somewhere, among them the outcome lines, exit codes 130
    // and 3, and the reading of escaped bytes in JSON.
    for (const char* mentioned :
         {"--parent FILE", "--demo", "not found: PATH", "stopped: PATH", "Exit status", "--json",
          "\\udcXY", "surrogateescape", "--explain", "--timeout SECONDS", "--progress",
          "--no-progress", "Ctrl-C", "130", " 3 "}) {
        EXPECT_NE(help.out.find(mentioned), std::string::npos) << mentioned;
    }
    EXPECT_EQ(help.err, "");

    const ProgramRun version = Run({"--version"});
    EXPECT_EQ(version.exitStatus, 0);
    // The version text comes from a build-time macro and must be the only line printed.
    EXPECT_EQ(version.out, "dorvane-resolve "s + DORVANE_VERSION + "\n");
    EXPECT_EQ(version.err, "");
}

TEST_F(DorvaneResolve, JsonPairsEveryRequestWithItsOutcomeAndEscapesWhatIsNotUtf8) {
    struct Row {
        const char* row;
        std::string name;  // a file in a/, requested and found as it is
        std::string json;  // how the name reads in JSON
    };
    const Row rows[] = {
        {"ASCII", "report.txt", "report.txt"},
        {"two-byte UTF-8 as it is", "caf\xc3\xa9.txt", "caf\xc3\xa9.txt"},
        {"three-byte UTF-8 as it is", "\xe2\x82\xac.txt", "\xe2\x82\xac.txt"},
        {"four-byte UTF-8 as it is", "\xf0\x9d\x84\x9e.txt", "\xf0\x9d\x84\x9e.txt"},
        {"a byte that never starts UTF-8", "bad\xff.txt", "bad\\udcff.txt"},
        {"a stray continuation byte", "x\x80y.txt", "x\\udc80y.txt"},
        {"a sequence cut short", "cut\xe2\x82.txt", "cut\\udce2\\udc82.txt"},
        {"an overlong form", "over\xc0\xaf.txt", "over\\udcc0\\udcaf.txt"},
        {"an overlong three-byte form", "over3\xe0\x80\xaf.txt", "over3\\udce0\\udc80\\udcaf.txt"},
        {"an encoded surrogate", "sur\xed\xa0\x80.txt", "sur\\udced\\udca0\\udc80.txt"},
        {"above U+10FFFF", "big\xf4\x90\x80\x80.txt", "big\\udcf4\\udc90\\udc80\\udc80.txt"},
        {"a lead byte at the very end", "end.txt\xc3", "end.txt\\udcc3"},
        {"a quote", "q\"b.txt", "q\\\"b.txt"},
        {"control characters",
         "t\tn\nr\rb\bf\fbel\x07"
         "esc\x1b"
         "del\x7f.txt",
         "t\\tn\\nr\\rb\\bf\\fbel\\u0007esc\\u001bdel\x7f.txt"},
    };
    // All rows go into one run. Each adds a file and its request, and the parent is given so that
    // "@/old/table.dat" is found too.
    std::vector<std::string> arguments{"--json", "--parent", "@/proj/index.lst"};
    std::string expected;
    for (const Row& r : rows) {
        // The file is made with the exact bytes of the name, and the request names it directly, so
        // request and path in the JSON line are the same text.
        tree.File("a/" + r.name);
        arguments.push_back("@/a/" + r.name);
        // Each found request yields one line of the form
        // {"request":...,"outcome":"found","path":...} with no spaces.
        expected += "{\"request\":\"@/a/" + r.json + "\",\"outcome\":\"found\",\"path\":\"@/a/" +
                    r.json + "\"}\n";
    }
    // A backslash separates, also on POSIX: a name holding one is never found.
    tree.File("a/back\\slash.txt");
    // The empty string argument is a request of its own; it is not found and is echoed as
    // "request":"".
    arguments.insert(arguments.end(), {"@/old/table.dat", "@/a/back\\slash.txt", ""});
    // In C++ source the backslash is written four times; the JSON holds it escaped as two.
    expected +=
        "{\"request\":\"@/old/table.dat\",\"outcome\":\"found\",\"path\":\"@/proj/table.dat.3\"}\n"
        "{\"request\":\"@/a/back\\\\slash.txt\",\"outcome\":\"not found\",\"path\":null}\n"
        "{\"request\":\"\",\"outcome\":\"not found\",\"path\":null}\n";

    const ProgramRun run = Run(arguments);
    // 1 because the backslash name and the empty request are not found.
    EXPECT_EQ(run.exitStatus, 1) << run.err;
    EXPECT_EQ(run.err, "") << "with --json every request is on standard output";
    // Line by line, so that a failure names its row.
    std::string out = run.out;
    std::string want = At(expected);
    for (const Row& r : rows) {
        const std::size_t gotEnd = out.find('\n');
        const std::size_t wantEnd = want.find('\n');
        EXPECT_EQ(out.substr(0, gotEnd), want.substr(0, wantEnd)) << r.row;
        // When the output has no more newline, the rest is dropped, so later rows compare empty
        // lines instead of reading past the end.
        out.erase(0, gotEnd == std::string::npos ? out.size() : gotEnd + 1);
        // Every expected line ends in '\n', so wantEnd is always found.
        want.erase(0, wantEnd + 1);
    }
    // What is left must be the three lines for the stale, backslash and empty requests.
    EXPECT_EQ(out, want) << "the lines after the rows";

    const ProgramRun lines =
        Run({"--json", "-"}, "@/a/report.txt\n@/a/report.txt\0.bak\r\n\n@/a/gone.txt\n"s);
    EXPECT_EQ(lines.exitStatus, 1);
    EXPECT_EQ(
        lines.out,
        At("{\"request\":\"@/a/report.txt\",\"outcome\":\"found\",\"path\":\"@/a/report.txt\"}\n"
           "{\"request\":\"@/a/report.txt\\u0000.bak\",\"outcome\":\"not found\","
           "\"path\":null}\n"
           "{\"request\":\"@/a/gone.txt\",\"outcome\":\"not found\",\"path\":null}\n"));
    EXPECT_EQ(lines.err, "");
}

std::string Hex(const std::string& bytes) {
    // Lower-case hex, two digits per byte, the same form Python's bytes.hex() prints, so the two
    // sides compare as plain strings.
    std::string hex;
    char pair[3];
    for (const char c : bytes) {
        // The cast to unsigned char keeps bytes above 0x7f at two digits instead of sign-extending
        // them. pair holds the two digits and the terminator.
        std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(c));
        hex += pair;
    }
    return hex;
}

TEST_F(DorvaneResolve, JsonReadBackInPythonGivesTheExactBytes) {
    const std::string python = DORVANE_PYTHON;
    // DORVANE_PYTHON is empty when the build found no python3; then there is nothing to read the
    // JSON back with.
    if (python.empty()) {
        GTEST_SKIP() << "no python3";
    }
    // The reading that --help shows, applied to every line.
    const std::string script =
        "import json, sys\n"
        "for line in sys.stdin.buffer:\n"
        "    o = json.loads(line)\n"
        "    path = o['path'].encode('utf-8', 'surrogateescape').hex() if o['path'] else '-'\n"
        "    print(o['request'].encode('utf-8', 'surrogateescape').hex(), o['outcome'], path)\n";
    const std::vector<std::string> names = {"plain.txt",
                                            "caf\xc3\xa9.txt",
                                            "bad\xff\xfe.txt",
                                            "cut\xe2\x82.txt",
                                            "sur\xed\xb2\x80.txt",
                                            "q\"\x01\n.txt",
                                            "\xf0\x9f\x98\x80\xf0\x9f.txt"};
    // The arguments are built by hand, without '@', and passed straight to RunProgram.
    std::vector<std::string> arguments{kProgram, "--json"};
    std::string expected;
    for (const std::string& name : names) {
        tree.File("a/" + name);
        // The name plus ".1" under old/, with no parent given.
        arguments.push_back(tree.Path("old/" + name) + ".1");  // found nowhere
        arguments.push_back(tree.Path("a/" + name));           // found as it is
        // arguments[size - 2] is the not-found path pushed just before the found one.
        expected += Hex(arguments[arguments.size() - 2]) + " not found -\n";
        expected += Hex(tree.Path("a/" + name)) + " found " + Hex(tree.Path("a/" + name)) + "\n";
    }
    const ProgramRun run = RunProgram(arguments);
    // ASSERT so that Python never reads output from a run that went wrong.
    ASSERT_EQ(run.exitStatus, 1) << run.err;
    // The program's standard output becomes Python's standard input, and the hex read back must
    // match the bytes given, request by request.
    const ProgramRun read = RunProgram({python, "-c", script}, run.out);
    EXPECT_EQ(read.exitStatus, 0) << read.err;
    EXPECT_EQ(read.out, expected);
}

TEST_F(DorvaneResolve, ADashAfterTheEndOfOptionsNamesAFile) {
    // A file named "-" in the current directory, and a path on standard input that
    // would be found, should the program read it.
    tree.File("-");
    // A relative "-" now names the file created just above.
    const ScopedCurrentDirectory inside(tree.Root());
    const std::string dash = tree.Path("-");
    struct Row {
        const char* row;
        std::vector<std::string> arguments;
        std::string out;
    };
    const Row rows[] = {
        {"-- -", {"--", "-"}, dash + "\n"},
        {"-- - and another path", {"--", "-", "@/a/report.txt"}, dash + "\n@/a/report.txt\n"},
        {"- before --, alone: standard input", {"-", "--"}, "@/a/report.txt\n"},
    };
    for (const Row& r : rows) {
        // Every row gets the same input, but only the third row reads it.
        const ProgramRun run = Run(r.arguments, "@/a/report.txt\n");
        EXPECT_EQ(run.exitStatus, 0) << r.row << "\n" << run.err;
        EXPECT_EQ(run.out, At(r.out)) << r.row;
    }
}

TEST_F(DorvaneResolve, ABareParentIsTheFileInTheCurrentDirectory) {
    // proj/table.dat.3 lies beside the parent, proj/sub/deep.txt below it. The current
    // directory is proj/, so the answers are spelled from there.
    const ScopedCurrentDirectory inside(tree.Path("proj"));
    // Only index.lst exists, yet the upper-case spelling is expected to give the same answers.
    for (const char* parent : {"index.lst", "INDEX.LST"}) {
        // Both the two-argument form and the "=" form of --parent.
        for (const std::vector<std::string>& option :
             {std::vector<std::string>{"--parent", parent}, {"--parent="s + parent}}) {
            std::vector<std::string> arguments = option;
            // One absolute stale request and one relative one.
            arguments.insert(arguments.end(), {"@/old/table.dat", "old/deep.txt"});
            const std::string row = ::testing::PrintToString(arguments);
            const ProgramRun run = Run(arguments);
            EXPECT_EQ(run.exitStatus, 0) << row << "\n" << run.err;
            // With a relative parent the answers come out relative to the current directory,
            // starting with "./".
            EXPECT_EQ(run.out, "./table.dat.3\n./sub/deep.txt\n") << row;
        }
    }
}

// A shell command line that runs the program with arguments after it ($@).
std::vector<std::string> Shell(const std::string& script, const std::vector<std::string>& after) {
    // sh -c takes the word after the script as $0 and the rest as $1...; the scripts use "$0" to
    // run the program.
    std::vector<std::string> command{"/bin/sh", "-c", script, kProgram};
    command.insert(command.end(), after.begin(), after.end());
    return command;
}

TEST_F(DorvaneResolve, OutputThatCannotBeWrittenExitsWithOne) {
    // /dev/full refuses every write, so any output the program writes fails.
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    struct Row {
        std::vector<std::string> arguments;
        std::string err;
    };
    const Row rows[] = {
        {{"--help"}, "dorvane-resolve: cannot write the help text\n"},
        {{"--version"}, "dorvane-resolve: cannot write the version\n"},
        {{"--demo"}, "dorvane-resolve: cannot write the demo\n"},
        // Every path found: only the writing failed.
        {{tree.Path("a/report.txt")}, "dorvane-resolve: cannot write the results\n"},
        {{"--json", tree.Path("a/report.txt")}, "dorvane-resolve: cannot write the results\n"},
    };
    for (const Row& r : rows) {
        const std::string row = ::testing::PrintToString(r.arguments);
        // exec makes the program replace the shell, so its exit status and standard error are the
        // program's own. Only standard output goes to /dev/full.
        const ProgramRun run = RunProgram(Shell("exec \"$0\" \"$@\" >/dev/full", r.arguments), "",
                                          {"TMPDIR=" + tree.Path("a")});
        EXPECT_EQ(run.exitStatus, 1) << row;
        EXPECT_EQ(run.err, r.err) << row;
    }
}

TEST_F(DorvaneResolve, ATimeoutThatPassedWhileInputWasReadStopsEveryPath) {
    // The paths arrive after the limit: none is searched for, the empty line is skipped.
    const std::vector<std::string> paths = {tree.Path("a/report.txt"), tree.Path("old/gone.txt")};
    // The subshell sleeps 0.5 s and then prints $1, an empty line and $2, so the input arrives
    // after either limit.
    const std::string late = "(sleep 0.5; printf '%s\\n\\n%s\\n' \"$1\" \"$2\") | ";
    for (const std::string timeout : {"0.05", "0.001"}) {
        // Both limits run out long before the input arrives; 0.001 s checks that a tiny limit is
        // still accepted.
        const ProgramRun run =
            RunProgram(Shell(late + "exec \"$0\" --timeout " + timeout + " -", paths));
        // 3 for a time limit that ran out, with no output and one "stopped:" line per request, the
        // empty line making none.
        EXPECT_EQ(run.exitStatus, 3) << timeout;
        EXPECT_EQ(run.out, "") << timeout;
        EXPECT_EQ(run.err, "stopped: " + paths[0] + "\nstopped: " + paths[1] + "\n") << timeout;
    }
}

std::size_t Lines(const std::string& text) {
    // Counts '\n' characters, i.e. complete lines of output.
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST_F(DorvaneResolve, AnInputLineTooLongForAPathIsReportedAndSkipped) {
    // 128 * 1024 = 131072, the number quoted in the message.
    const std::size_t longest = 128 * 1024;  // as --help says
    // Line numbers start at 1 and count blank lines too.
    const auto skipped = [](int line) {
        return "dorvane-resolve: line " + std::to_string(line) +
               " of standard input is longer than 131072 bytes; skipped\n";
    };
    // A line skipped is a request unanswered: the exit status is 1 at least.
    struct Row {
        const char* row;
        std::string input;
        std::string out;
        std::string skips;     // the lines skipped, reported while the input is read
        std::string notFound;  // then the requests not found
    };
    // A line of exactly the longest length, which must still be a request.
    const std::string fits(longest, 'y');
    const Row rows[] = {
        {"one byte too long, between paths found",
         "@/a/report.txt\n" + std::string(longest + 1, 'x') + "\n@/a/report.txt\n",
         "@/a/report.txt\n@/a/report.txt\n", skipped(2), ""},
        {"the longest line, also with a carriage return, is a request", fits + "\r\n" + fits + "\n",
         "", "", "not found: " + fits + "\nnot found: " + fits + "\n"},
        {"a carriage return does not make room for another byte",
         "\n" + fits + "y\r\n@/a/report.txt\r\n", "@/a/report.txt\n", skipped(2), ""},
        {"the last line without a line end, after blank lines",
         "@/a/report.txt\n\n\n" + std::string(3 * longest, 'z'), "@/a/report.txt\n", skipped(4),
         ""},
        {"megabytes of zero bytes, twice, the second without a line end",
         std::string(3 << 20, '\0') + "\n@/a/gone.txt\n" + std::string(1 << 20, '\0'), "",
         skipped(1) + skipped(3), "not found: @/a/gone.txt\n"},
    };
    for (const Row& r : rows) {
        // Every row expects 1, either from a skipped line or from a request not found.
        const ProgramRun run = Run({"-"}, r.input);
        EXPECT_EQ(run.exitStatus, 1) << r.row;
        EXPECT_EQ(run.out, At(r.out)) << r.row;
        // Skip messages come first, while the input is read, then the "not found" lines.
        EXPECT_EQ(run.err, At(r.skips + r.notFound)) << r.row;
        // With JSON the requests are lines of standard output; the skipped lines are none.
        const ProgramRun json = Run({"--json", "-"}, r.input);
        EXPECT_EQ(json.exitStatus, 1) << r.row;
        // One JSON line per request that was kept, found or not; skipped lines add none.
        EXPECT_EQ(Lines(json.out), Lines(r.out) + Lines(r.notFound)) << r.row;
        // The skip messages stay on standard error with --json; nothing else goes there.
        EXPECT_EQ(json.err, r.skips) << r.row;
    }
}

// --explain: every place that may answer, the candidates there in the directory's order.
class DorvaneResolveExplain : public DorvaneResolve {
protected:
    // Adds an unversioned table.dat and README plus README.2 to proj/, and here.txt to cwd/ for
    // the current-directory case.
    DorvaneResolveExplain() {
        tree.Files({"proj/table.dat", "proj/README", "proj/README.2", "cwd/here.txt"});
        tree.Directory("proj/table.dat.7");  // a directory is never a candidate
        // A named pipe stands for the file but cannot be read, also by root.
        EXPECT_TRUE(MakeNamedPipe(tree.Path("proj/table.dat.9")));
    }

    // The candidate lines for the files of names in directory, in its listing order.
    std::string Candidates(const std::string& directory,
                           const std::vector<std::pair<std::string, std::string>>& names) {
        // Walks the real listing order of directory and emits the line given for each entry named
        // in names. Entries not named, such as table.dat.7, add nothing, and names not listed are
        // skipped.
        std::string lines;
        for (const std::string& entry : tree.ListingOrder(directory)) {
            for (const auto& [name, line] : names) {
                // Names are unique, so each entry matches at most one pair.
                lines += entry == name ? line + "\n" : "";
            }
        }
        return lines;
    }

    // The explanation of "@/old/table.dat": the parent's directory answers.
    std::string TableDat() {
        // Place 2 answers. table.dat.3 is chosen, the named pipe table.dat.9 is listed but marked
        // as unreadable, and the table.dat.7 directory does not appear.
        return "explain: @/old/table.dat\n"
               "  place      2, the parent's directory\n"
               "  directory  @/proj/\n" +
               Candidates("proj",
                          {{"table.dat", "  candidate  table.dat    version 0"},
                           {"table.dat.1", "  candidate  table.dat.1  version 1"},
                           {"table.dat.3", "  chosen     table.dat.3  version 3"},
                           {"table.dat.9", "  candidate  table.dat.9  version 9, cannot be read"}});
    }
};

TEST_F(DorvaneResolveExplain, ShowsThePlaceAndTheCandidatesBeforeEachResult) {
    // Current directory cwd/, so "@/old/here.txt" is answered by place 3.
    const ScopedCurrentDirectory inside(tree.Root() / "cwd");
    // Standard error into standard output, so that the order of the two shows.
    const ProgramRun run =
        RunProgram({kProgram, "--explain", "--choose", "first", "--parent", At("@/proj/index.lst"),
                    At("@/old/deep.txt"), At("@/old/table.dat"), At("@/old/gone.txt"),
                    At("@/a/report.txt"), At("@/old/here.txt"), At("@/old/readme")},
                   "", {}, ErrorStream::Output);
    // 1 because "@/old/gone.txt" is not found; a request not found gets no explanation block, only
    // its "not found:" line.
    EXPECT_EQ(run.exitStatus, 1);
    const std::string expected =
        "explain: @/old/deep.txt\n"
        "  place      4, a directory below the base\n"
        "  directory  @/proj/sub/\n"
        "  chosen     deep.txt  version 0\n"
        "@/proj/sub/deep.txt\n" +
        TableDat() +
        "@/proj/table.dat.3\n"
        "not found: @/old/gone.txt\n"
        "explain: @/a/report.txt\n"
        "  place      1, the path's own directory\n"
        "  directory  @/a/\n"
        "  chosen     report.txt  version 0\n"
        "@/a/report.txt\n"
        "explain: @/old/here.txt\n"
        "  place      3, the current directory\n"
        "  directory  @/cwd/\n"
        "  chosen     here.txt  version 0\n"
        "@/cwd/here.txt\n"
        "explain: @/old/readme\n"
        "  place      2, the parent's directory\n"
        "  directory  @/proj/\n" +
        Candidates("proj", {{"README", "  candidate  README    no version"},
                            {"README.2", "  chosen     README.2  version 2"}}) +
        "@/proj/README.2\n";
    EXPECT_EQ(run.out, At(expected));

    // Apart, the results are those of a run without --explain.
    const std::vector<std::string> paths = {
        "--choose", "first", "--parent", "@/proj/index.lst", "@/old/table.dat", "@/old/gone.txt"};
    // The same requests without --explain, as a baseline.
    const ProgramRun plain = Run(paths);
    std::vector<std::string> explained = paths;
    explained.push_back("--explain");
    const ProgramRun apart = Run(explained);
    EXPECT_EQ(apart.exitStatus, plain.exitStatus);
    EXPECT_EQ(apart.out, plain.out);
    // On its own, standard error holds the explanation followed by the "not found:" line, in that
    // order.
    EXPECT_EQ(apart.err, At(TableDat() + "not found: @/old/gone.txt\n"));
}

// A search that takes seconds: 1,024 spellings of one directory of 1,056 directories
// (without a parent, each path's own directory is its base, walked on its own, one after
// the other), after one path that its own directory answers at once.
class SlowSearch {
public:
    explicit SlowSearch(const TempTree& tree) {
        // 32 d directories, each with 32 e directories: 32 + 1024 = 1056 directories under slow/.
        for (int i = 0; i < 32; ++i) {
            for (int j = 0; j < 32; ++j) {
                tree.Directory("slow/d" + std::to_string(i) + "/e" + std::to_string(j));
            }
        }
        tree.File("slow/found.txt");
        m_Paths.push_back(tree.Path("slow/found.txt"));
        // Ten bits give 1024 distinct spellings of slow/: spelling 0 adds ten "/", and spelling 1
        // starts with "/." and then nine "/". All name the same directory but differ as strings,
        // so each is searched on its own.
        for (int spelling = 0; spelling < 1024; ++spelling) {
            std::string path = tree.Path("slow");
            for (int bit = 0; bit < 10; ++bit) {
                path += (spelling >> bit) & 1 ? "/." : "/";
            }
            // With found.txt first, m_Paths holds 1025 requests, the number the progress line
            // counts.
            m_Paths.push_back(path + "/missing.txt");
        }
    }

    // The path found first, then those the search does not reach in time.
    std::vector<std::string> Command(std::vector<std::string> options) const {
        // Options first, then every path, the found one first.
        std::vector<std::string> command{kProgram};
        command.insert(command.end(), options.begin(), options.end());
        command.insert(command.end(), m_Paths.begin(), m_Paths.end());
        return command;
    }
    // The one request its own directory answers at once.
    const std::string& Found() const { return m_Paths.front(); }
    // The path whose own directory is spelled last in sorted order, and so walked last.
    const std::string& WalkedLast() const { return m_Paths[1]; }

    // Whether err reports every path but the first, in order, as stopped, or as not found
    // when its walk ended in time, most of them as stopped, and then holds only rest.
    ::testing::AssertionResult ReportsTheRestStopped(const std::string& err,
                                                     const std::string& rest = "") const {
        // at moves through err as each expected line is matched; stopped counts the "stopped:"
        // outcomes.
        std::size_t at = 0;
        std::size_t stopped = 0;
        for (std::size_t i = 1; i < m_Paths.size(); ++i) {
            bool reported = false;
            // "stopped: " is tried first, and reported keeps a second match from moving at again.
            for (const char* outcome : {"stopped: ", "not found: "}) {
                const std::string line = outcome + m_Paths[i] + "\n";
                if (!reported && err.compare(at, line.size(), line) == 0) {
                    at += line.size();
                    stopped += outcome[0] == 's' ? 1 : 0;
                    reported = true;
                }
            }
            if (!reported) {
                return ::testing::AssertionFailure() << "path " << i << " is not reported at " << at
                                                     << ": " << err.substr(at, 200);
            }
        }
        // At least 512 of the 1025 requests must have been stopped, not merely not found.
        if (stopped < m_Paths.size() / 2) {
            return ::testing::AssertionFailure() << "only " << stopped << " stopped";
        }
        // After the 1024 reports, err must hold exactly rest; the default "" means nothing more.
        if (err.substr(at) != rest) {
            return ::testing::AssertionFailure() << "then " << err.substr(at, 200);
        }
        return ::testing::AssertionSuccess() << stopped << " stopped";
    }

private:
    std::vector<std::string> m_Paths;
};

double SecondsSince(std::chrono::steady_clock::time_point start) {
    // Steady clock, so changes to the wall clock do not affect the measured time.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// What a terminal shows of text: a carriage return goes back to the start of the line,
// what follows overwrites it; blanks at the end of a line do not show.
std::string AsShown(const std::string& text) {
    // Starts with one empty line, so text without any '\n' still gives one line.
    std::vector<std::string> lines(1);
    std::size_t column = 0;
    for (const char c : text) {
        if (c == '\r') {
            // A carriage return moves only the column: e.g. "abc\rX" shows as "Xbc".
            column = 0;
        } else if (c == '\n') {
            lines.emplace_back();
            column = 0;
        } else {
            std::string& line = lines.back();
            // Inside the line a character overwrites, past its end it appends.
            if (column < line.size()) {
                line[column] = c;
            } else {
                line += c;
            }
            ++column;
        }
    }
    std::string shown;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // A line of blanks only, as an erased progress line leaves, shows as empty: npos leads to
        // length 0.
        const std::size_t end = lines[i].find_last_not_of(' ');
        shown += lines[i].substr(0, end == std::string::npos ? 0 : end + 1);
        // Lines are joined with '\n', so text ending in '\n' shows ending in '\n' too.
        shown += i + 1 < lines.size() ? "\n" : "";
    }
    return shown;
}

// The progress lines drawn into text, without the blanks that pad them: what lies between
// two carriage returns, since each line is followed by the next or by its erasure.
std::vector<std::string> ProgressLines(const std::string& text) {
    std::vector<std::string> drawn;
    // Text before the first carriage return is not a progress line and is skipped.
    std::size_t start = text.find('\r');
    while (start != std::string::npos) {
        const std::size_t end = text.find('\r', start + 1);
        if (end == std::string::npos) {
            // Text after the last carriage return ends no drawn line, so it is dropped.
            break;
        }
        std::string piece = text.substr(start + 1, end - start - 1);
        // For a piece of blanks only, npos + 1 wraps to 0 and the whole piece is erased, so the
        // check below drops it.
        piece.erase(piece.find_last_not_of(' ') + 1);
        if (!piece.empty()) {
            drawn.push_back(piece);
        }
        // The closing carriage return of one piece opens the next.
        start = end;
    }
    return drawn;
}

TEST_F(DorvaneResolve, TimeLimitStopsTheSearchWithExitStatusThree) {
    const SlowSearch slow(tree);
    const auto start = std::chrono::steady_clock::now();
    // An empty path is not found before any search: 3 still wins over 1.
    std::vector<std::string> command = slow.Command({"--timeout", "0.3"});
    // The empty request goes last; it is reported as not found, but the exit status is still 3.
    command.push_back("");
    const ProgramRun run = RunProgram(command);
    const double seconds = SecondsSince(start);
    EXPECT_EQ(run.exitStatus, 3) << run.err.substr(0, 500);
    EXPECT_EQ(run.out, slow.Found() + "\n");
    // The empty request's "not found: \n" must follow all 1024 reports.
    EXPECT_TRUE(slow.ReportsTheRestStopped(run.err, "not found: \n"));
    EXPECT_GE(seconds, 0.3);
    // The upper bound shows that the run stopped near its limit instead of finishing the whole
    // search.
    EXPECT_LT(seconds, 3.0) << "the whole search takes seconds";

    const ProgramRun json = RunProgram(slow.Command({"--json", "--timeout=0.1"}));
    EXPECT_EQ(json.exitStatus, 3);
    EXPECT_EQ(json.err, "");
    const std::string found = "{\"request\":\"" + slow.Found() +
                              "\",\"outcome\":\"found\",\"path\":\"" + slow.Found() + "\"}\n";
    const std::string stopped =
        "{\"request\":\"" + slow.WalkedLast() + "\",\"outcome\":\"stopped\",\"path\":null}\n";
    // Only the first two lines are checked: the found request, then m_Paths[1], which is walked
    // last and so is stopped however far the search got.
    EXPECT_EQ(json.out.substr(0, found.size() + stopped.size()), found + stopped);
}

// Waits, up to 5 s, until what program has written to standard error shows something.
template <typename Program>
bool WaitForError(Program& program, const std::function<bool(const std::string&)>& shows) {
    // 500 checks 10 ms apart, about 5 s in all; true as soon as shows accepts what standard error
    // holds so far.
    for (int waited = 0; waited < 500; ++waited) {
        if (shows(program.ErrorSoFar())) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Only the progress line holds " searched, ", so its first drawing means the search has started.
bool SearchUnderWay(const std::string& err) { return err.find(" searched, ") != std::string::npos; }

// The progress line was erased: the search is over, nothing was written after it yet.
bool LineErased(const std::string& err) {
    // The progress line is erased with blanks and a carriage return, so standard error ending in "
    // \r" means it was just erased and nothing followed.
    return err.size() > 2 && err.compare(err.size() - 2, 2, " \r") == 0;
}

TEST_F(DorvaneResolve, InterruptStopsTheSearchAndExitsWith130) {
    const SlowSearch slow(tree);
    // The progress line, forced on, tells that the search is under way.
    BackgroundProgram program(slow.Command({"--progress"}));
    ASSERT_TRUE(WaitForError(program, SearchUnderWay));
    const auto interrupted = std::chrono::steady_clock::now();
    program.Signal(SIGINT);
    const ProgramRun run = program.Wait();
    // Two seconds is the limit for stopping once the signal arrives.
    EXPECT_LT(SecondsSince(interrupted), 2.0) << "the search stops at the next directory";
    // 130 is 128 + SIGINT's number 2; the message shows the signal if the program was killed
    // instead.
    EXPECT_EQ(run.exitStatus, 130) << "signal " << run.signal;
    EXPECT_EQ(run.out, slow.Found() + "\n") << "what was settled is written";
    // AsShown drops the erased progress line, so the "stopped:" lines must be all that remains.
    EXPECT_TRUE(slow.ReportsTheRestStopped(AsShown(run.err))) << "and the line erased";
}

TEST_F(DorvaneResolve, ASecondInterruptEndsTheProgramAtOnce) {
    const SlowSearch slow(tree);
    // Standard output into a full pipe: after the first Ctrl-C the program stops the
    // search and waits to write its results, for the second.
    StalledProgram program(slow.Command({"--progress"}), {});
    // Waits for the progress line before the first interrupt, as above.
    ASSERT_TRUE(WaitForError(program, SearchUnderWay));
    program.Signal(SIGINT);
    // After the first Ctrl-C the erasure shows that the search ended; the program then blocks
    // writing to the full pipe.
    ASSERT_TRUE(WaitForError(program, LineErased));
    // A short pause before checking that it still runs, blocked rather than exited.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(program.Running()) << "waits to write the results";
    // The second SIGINT must end the program by the signal itself, with no exit status.
    EXPECT_EQ(program.EndWith(SIGINT).signal, SIGINT);
}

TEST_F(DorvaneResolve, ProgressLineOnATerminalOnlyUnlessForced) {
    const SlowSearch slow(tree);
    struct Row {
        const char* row;
        ErrorStream stream;
        std::vector<std::string> options;
        bool drawn;
    };
    // A terminal gets the line by default and a pipe does not; of --progress and --no-progress the
    // one given last wins.
    const Row rows[] = {
        {"a terminal", ErrorStream::Terminal, {}, true},
        {"a pipe", ErrorStream::Pipe, {}, false},
        {"a terminal, --no-progress",
         ErrorStream::Terminal,
         {"--progress", "--no-progress"},
         false},
        {"a pipe, --progress", ErrorStream::Pipe, {"--no-progress", "--progress"}, true},
    };
    const std::regex line(
        "[0-9]+ directories searched, [0-9]+ of 1025 paths settled, [0-9]+\\.[0-9] s");
    for (const Row& r : rows) {
        std::vector<std::string> options = r.options;
        // A second leaves room for several lines even when a loaded machine holds the
        // program back for a few tenths.
        options.insert(options.end(), {"--timeout", "1"});
        const auto start = std::chrono::steady_clock::now();
        const ProgramRun run = RunProgram(slow.Command(options), "", {}, r.stream);
        const double seconds = SecondsSince(start);
        EXPECT_EQ(run.exitStatus, 3) << r.row;
        EXPECT_EQ(run.out, slow.Found() + "\n") << r.row;
        if (!r.drawn) {
            // Without a progress line standard error holds only the reports, with no carriage
            // return or blank.
            EXPECT_TRUE(slow.ReportsTheRestStopped(run.err)) << r.row << ": not a byte more";
            continue;
        }
        EXPECT_TRUE(slow.ReportsTheRestStopped(AsShown(run.err)))
            << r.row << ": the line is erased";
        const std::vector<std::string> drawn = ProgressLines(run.err);
        // The first after 0.2 s, then at most every 0.1 s.
        EXPECT_GE(drawn.size(), 2u) << r.row;
        // First line at 0.2 s, then one every 0.1 s at most: e.g. 1.05 s gives (0.85 / 0.1) = 8,
        // plus 1, so at most 9 lines.
        EXPECT_LE(drawn.size(), static_cast<std::size_t>((seconds - 0.2) / 0.1) + 1) << r.row;
        for (const std::string& shown : drawn) {
            EXPECT_TRUE(std::regex_match(shown, line)) << r.row << ": " << shown;
        }
        // The numbers only grow; the first line is drawn after 0.2 s, when place 1 has
        // found the first path.
        const std::regex numbers("([0-9]+) director.*, ([0-9]+) of 1025 .*, ([0-9.]+) s");
        // Lower bounds for directories, settled paths and seconds: the first line already counts
        // found.txt as settled and shows at least 0.2 s.
        std::vector<double> previous{0, 1, 0.2};
        for (const std::string& shown : drawn) {
            std::smatch match;
            ASSERT_TRUE(std::regex_match(shown, match, numbers)) << r.row << ": " << shown;
            for (std::size_t i = 0; i < previous.size(); ++i) {
                // match[i + 1] is capture group i + 1, converted to a string for std::stod.
                const double number = std::stod(match[i + 1]);
                EXPECT_GE(number, previous[i]) << r.row << ": " << shown;
                previous[i] = number;
            }
        }
    }

    // A quick run draws nothing, even on a terminal.
    const ProgramRun quick =
        RunProgram({kProgram, tree.Path("a/report.txt")}, "", {}, ErrorStream::Terminal);
    EXPECT_EQ(quick.exitStatus, 0);
    EXPECT_EQ(quick.err, "");
}

// The demo gets a temporary directory of its own, so that what it leaves shows.
class DorvaneResolveDemo : public ::testing::Test {
protected:
    // TMPDIR points the demo at this fixture's empty root, so the folder it makes is the only
    // entry there.
    std::vector<std::string> Environment() const { return {"TMPDIR=" + tree.Root().string()}; }
    // Only the root's direct entries are listed, not recursively; an empty result means the demo
    // left nothing behind.
    std::vector<fs::path> LeftInTemp() const {
        std::vector<fs::path> left;
        for (const fs::directory_entry& entry : fs::directory_iterator(tree.Root())) {
            left.push_back(entry.path());
        }
        return left;
    }

    TempTree tree;
};

TEST_F(DorvaneResolveDemo, ShowsTheThreeCasesAndRemovesItsFolder) {
    // Files of the demo's names in the current directory must not change its results.
    TempTree current;
    // Files named like the demo's, in the current directory, which its answers must not pick up.
    current.Files({"table.dat.9", "legend.txt", "summary.dat"});
    const ScopedCurrentDirectory inside(current.Root());

    const ProgramRun run = RunProgram({kProgram, "--demo"}, "", Environment());
    EXPECT_EQ(run.exitStatus, 0) << run.out << run.err;
    EXPECT_EQ(run.err, "");
    // The demo folder's name starts with this prefix inside TMPDIR.
    const std::string folder = tree.Dir() + "dorvane-demo-";
    for (const std::string& shown : std::vector<std::string>{
             "request  " + folder, "parent   " + folder, "/proj/index.lst\n",
             "/old/data/table.dat\n", "/proj/table.dat.3\n", "/proj/archive/2019/legend.txt\n",
             "not found, path still " + folder}) {
        EXPECT_NE(run.out.find(shown), std::string::npos) << shown << " in\n" << run.out;
    }
    // No line of the demo may contain "UNEXPECTED".
    EXPECT_EQ(run.out.find("UNEXPECTED"), std::string::npos) << run.out;
    EXPECT_EQ(LeftInTemp(), std::vector<fs::path>{});
}

TEST_F(DorvaneResolveDemo, RemovesItsFolderWhenInterrupted) {
    // SIGPIPE as when the demo's reader goes away: dorvane-resolve --demo | head -1.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        const std::string row = "signal " + std::to_string(signal);
        // The demo shows its folder while it exists; with the pipe full it stops there.
        StalledProgram demo({kProgram, "--demo"}, Environment());
        // Up to 3000 polls 10 ms apart, about 30 s, ending as soon as the folder appears or the
        // demo exits.
        for (int waited = 0; waited < 3000 && demo.Running() && LeftInTemp().empty(); ++waited) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(LeftInTemp().size(), 1u) << row;
        // After 100 ms the demo must still be blocked on the full pipe, with its folder still
        // there.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_TRUE(demo.Running()) << row;
        ASSERT_EQ(LeftInTemp().size(), 1u) << row << ": the folder exists while the demo waits";

        const ProgramRun run = demo.EndWith(signal);
        // The demo removes its folder but still ends by the signal, not by exiting with a status.
        EXPECT_EQ(run.signal, signal) << row << ": the signal still ends the program";
        EXPECT_EQ(run.err, "") << row;
        EXPECT_EQ(LeftInTemp(), std::vector<fs::path>{}) << row;
    }
}

TEST_F(DorvaneResolveDemo, ReportsATemporaryDirectoryItCannotUse) {
    // TMPDIR names a directory that does not exist.
    const ProgramRun run = RunProgram({kProgram, "--demo"}, "", {"TMPDIR=" + tree.Path("missing")});
    EXPECT_EQ(run.exitStatus, 1);
    // The message starts with "dorvane-resolve: --demo: ", and the run exits with 1 while leaving
    // nothing in the fixture's root.
    EXPECT_EQ(run.err.rfind("dorvane-resolve: --demo: ", 0), 0u) << run.err;
    EXPECT_EQ(LeftInTemp(), std::vector<fs::path>{});
}

}  // namespace

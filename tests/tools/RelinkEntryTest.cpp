// The rules of the list repair that need no file: which lines hold entries, how file URIs
// read and are written back, and how a file found is written in the form of its entry.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EntryPath.h"
#include "FileUri.h"
#include "ListFormat.h"
#include "ListLines.h"

namespace {

using namespace dorvane::tool;

// SplitListLines yields one ListLine per line, and entryStart and entryLength mark the entry
// within the content. A line with no entry has an empty span, so substr yields "".
TEST(RelinkLines, EntriesAndTheBytesAroundThem) {
    struct Row {
        const char* row;
        std::string content;
        std::vector<std::string> entries;  // "" for a line that holds none
    };
    // CR, LF and CR LF each end a line. A byte-order mark is passed over before the first line.
    // Directives, blank lines and comments are lines without entries, and surrounding spaces and
    // tabs are cut off. An empty list has no lines, while "\r\n\r\n" has two.
    const Row rows[] = {
        {"LF, a directive, a blank line",
         "#EXTM3U\na.mp3\n\n  \t\nb.mp3\n",
         {"", "a.mp3", "", "", "b.mp3"}},
        {"CRLF, CR and a last line without its end",
         "a.mp3\r\nb.mp3\rc.mp3",
         {"a.mp3", "b.mp3", "c.mp3"}},
        {"a byte-order mark before the first line",
         "\xEF\xBB\xBF#EXTM3U\r\na.mp3\r\n",
         {"", "a.mp3"}},
        {"a byte-order mark before an entry",
         "\xEF\xBB\xBF"
         "a.mp3",
         {"a.mp3"}},
        {"spaces around an entry are not part of it", "  a b.mp3 \t\n", {"a b.mp3"}},
        {"a comment after spaces", "   # note\n", {""}},
        {"an empty list", "", {}},
        {"a CR LF pair split by nothing else", "\r\n\r\n", {"", ""}},
    };
    for (const Row& r : rows) {
        const std::vector<ListLine> lines = SplitListLines(r.content);
        std::vector<std::string> entries;
        for (const ListLine& line : lines) {
            entries.push_back(r.content.substr(line.entryStart, line.entryLength));
        }
        EXPECT_EQ(entries, r.entries) << r.row;
    }
}

// ApplyChanges replaces only the given spans and copies every other byte as it stood: the
// byte-order mark, the \xff byte, mixed line ends and the spaces around an entry.
TEST(RelinkLines, ChangingOneEntryKeepsEveryOtherByte) {
    const std::string content = "\xEF\xBB\xBF#EXTINF:1,\xff\r\n  old/a.mp3 \r\nb.mp3\rc.mp3";
    const std::vector<ListLine> lines = SplitListLines(content);
    // The four lines are the directive, the spaced entry, b.mp3 and c.mp3, so lines[1] and
    // lines[3] are the ones rewritten.
    ASSERT_EQ(lines.size(), 4u);
    // Changes are given in content order, and a replacement may differ in length: d.flac is one
    // byte longer than c.mp3.
    EXPECT_EQ(ApplyChanges(content, {{lines[1].entryStart, lines[1].entryLength, "new/a.mp3"},
                                     {lines[3].entryStart, lines[3].entryLength, "d.flac"}}),
              "\xEF\xBB\xBF#EXTINF:1,\xff\r\n  new/a.mp3 \r\nb.mp3\rd.flac");
    EXPECT_EQ(ApplyChanges(content, {}), content);
}

// DecodeFileUri fills both the path and a FileUriForm recording how the URI was spelled, and
// EncodeFileUri writes a new path back in that same spelling.
TEST(RelinkUris, ReadAndWrittenBackInTheirOwnForm) {
#if defined(_WIN32)
    // On Windows the drive follows the slash that ends the empty host, and the decoded path starts
    // at the drive.
    const std::string root = "/C:";  // a drive after the host's slash
    const std::string path = "C:";
#else
    // Elsewhere both prefixes are empty, so the same rows read as POSIX paths.
    const std::string root;
    const std::string path;
#endif
    struct Row {
        const char* row;
        std::string uri;
        std::string path;     // what it names
        std::string newPath;  // a path to write in its form
        std::string written;
    };
    // Even where raw spaces and raw UTF-8 stay raw, a "%" in the new path is written as %25 and a
    // "#" as %23, so the written URI still reads back as the new path.
    const Row rows[] = {
        {"escaped spaces, upper-case escapes", "file://" + root + "/m/old%20x/a%C3%A9.mp3",
         path + "/m/old x/a\xC3\xA9.mp3", path + "/m/new x/b\xC3\xA9#1.mp3",
         "file://" + root + "/m/new%20x/b%C3%A9%231.mp3"},
        {"lower-case escapes stay lower-case", "file://" + root + "/m/caf%c3%a9.mp3",
         path + "/m/caf\xC3\xA9.mp3", path + "/n/caf\xC3\xA9.mp3",
         "file://" + root + "/n/caf%c3%a9.mp3"},
        {"localhost is kept", "file://localhost" + root + "/m/a.mp3", path + "/m/a.mp3",
         path + "/n/a b.mp3", "file://localhost" + root + "/n/a%20b.mp3"},
        {"raw spaces and raw UTF-8 stay raw", "file://" + root + "/m/a b\xC3\xA9.mp3",
         path + "/m/a b\xC3\xA9.mp3", path + "/n/c d\xC3\xA9%.mp3",
         "file://" + root + "/n/c d\xC3\xA9%25.mp3"},
    };
    for (const Row& r : rows) {
        std::string decoded;
        FileUriForm form;
        ASSERT_TRUE(DecodeFileUri(r.uri, decoded, form)) << r.row;
        EXPECT_EQ(decoded, r.path) << r.row;
        EXPECT_EQ(EncodeFileUri(r.newPath, form), r.written) << r.row;
    }
    std::string decoded;
    FileUriForm form;
    // A host other than localhost, another scheme and an escaped NUL byte are all refused.
    for (const char* other : {"file://server/share/a.mp3", "http://x/a.mp3", "file:///a%00b"}) {
        EXPECT_FALSE(DecodeFileUri(other, decoded, form)) << other;
    }
}

TEST(RelinkUris, WhatIsAUrl) {
    for (const char* url : {"http://x/a.mp3", "file:///a", "rtsp+tcp://x", "ab://"}) {
        EXPECT_TRUE(IsUrl(url)) << url;
    }
    for (const char* path : {"C://x/a.mp3", "a.mp3", "../x://y", "1a://x", "dir/http://x"}) {
        EXPECT_FALSE(IsUrl(path)) << path;
    }
}

// RequestFor joins the entry to the list's directory, and RewriteEntry writes the found file in
// the entry's form. For example, "../old/a.mp3" found at /home/ann/music/x/a.mp3 becomes
// "../music/x/a.mp3", keeping the entry's own separator. A bare name shows none, so it takes the
// separator passed in, here a backslash.
TEST(RelinkEntries, AFoundFileIsWrittenInTheEntrysForm) {
    struct Row {
        const char* row;
        std::string entry;
        std::string found;
        std::string written;
    };
    // The list is /home/ann/lists/road.m3u.
    const std::string list = "/home/ann/lists/";
    // A file found in the entry's own directory changes only the last name and keeps the entry's
    // "./" and ".." steps. An absolute entry is written with the found path's steps resolved, and
    // a file on another share is written as found.
    const Row rows[] = {
        {"relative, a directory up", "../old/a.mp3", "/home/ann/music/x/a.mp3", "../music/x/a.mp3"},
        {"relative, below the list", "old/a.mp3", "/home/ann/lists/new/a.mp3", "new/a.mp3"},
        {"relative with backslashes", "..\\old\\a.mp3", "/home/ann/music/a.mp3",
         "..\\music\\a.mp3"},
        {"a bare name takes the list's separator", "a.mp3", "/home/ann/music/a.mp3",
         "..\\music\\a.mp3"},
        {"relative, far up", "a.mp3", "/srv/a.mp3", "..\\..\\..\\srv\\a.mp3"},
        {"the same directory: only the name changes", "./x/../old/a.mp3",
         "/home/ann/lists/./x/../old/a.mp3.2", "./x/../old/a.mp3.2"},
        {"absolute stays absolute, steps taken", "/home/ann/old/a.mp3",
         "/home/ann/lists/../music/./a.mp3", "/home/ann/music/a.mp3"},
        {"another share cannot be reached relatively", "x/a.mp3", "//server/music/a.mp3",
         "//server/music/a.mp3"},
    };
    for (const Row& r : rows) {
        const std::string request = RequestFor(list, r.entry);
        EXPECT_EQ(RewriteEntry(r.entry, request, r.found, list, '\\'), r.written) << r.row;
    }
}

// What --newest may move an entry that opens to: its own name with one more extension of
// digits, numbered above its own version, in its own directory.
TEST(RelinkEntries, AHigherVersionIsANumberAboveTheEntrysOwn) {
    // IsHigherVersion holds only when the found name is the request's name, compared without case,
    // in the same directory, plus one dot and digits whose value is above the request's own
    // trailing number. A request with no number takes neither .0 nor .000.
    struct Row {
        const char* request;
        const char* found;
        bool higher;
    };
    // Numbers compare by value whatever their length: .10 is above .9, and a twenty-digit number
    // is above 9.
    const Row rows[] = {
        {"/l/a.mp3", "/l/a.mp3.1", true},
        {"/l/a.mp3", "/l/A.MP3.12", true},
        {"/l/a.mp3", "/l/a.mp3.bak", false},
        {"/l/a.mp3", "/l/a.mp3.0", false},
        {"/l/a.mp3", "/l/a.mp3.000", false},
        {"/l/a.mp3", "/l/a.mp3.2x", false},
        {"/l/a.mp3", "/l/a.mp3.", false},
        {"/l/a.mp3", "/l/a.mp3", false},
        {"/l/a.mp3", "/m/a.mp3.3", false},
        {"/l/a.mp3", "/l/b.mp3.3", false},
        {"/l/a.mp3.2", "/l/a.mp3.2.3", true},
        {"/l/a.mp3.2", "/l/a.mp3.2.1", false},
        {"/l/a.mp3.2", "/l/a.mp3.2.02", false},
        {"/l/a.mp3.9", "/l/a.mp3.9.10", true},
        {"/l/a.9", "/l/a.9.99999999999999999999", true},
        {"/l/a.99999999999999999999", "/l/a.99999999999999999999.9", false},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(IsHigherVersion(r.request, r.found), r.higher) << r.request << " " << r.found;
    }
}

// On Windows, a file on another drive stays absolute even for a relative entry.
TEST(RelinkEntries, AbsoluteEntriesOnThisSystem) {
#if defined(_WIN32)
    const std::string list = "C:\\lists\\";
    const std::string found = "D:\\music\\a.mp3";
    EXPECT_EQ(RewriteEntry("a.mp3", list + "a.mp3", found, list, '\\'), found)
        << "another drive cannot be reached relatively";
    EXPECT_EQ(RewriteEntry("C:\\old\\a.mp3", "C:\\old\\a.mp3", found, list, '/'), found);
    // The found path differs from the list's directory only in case, yet it is written relative,
    // in the entry's own forward slashes.
    EXPECT_EQ(RewriteEntry("old/a.mp3", list + "old/a.mp3", "c:\\LISTS\\new\\a.mp3", list, '\\'),
              "new/a.mp3")
        << "names compare without regard to case";
#else
    // Only "/" separates the parts of a path that the system reads.
    EXPECT_EQ(RewriteEntry("C:\\old\\a.mp3", "C:\\old\\a.mp3", "/m/a.mp3", "/l/", '\\'),
              "/m/a.mp3");
#endif
}

}  // namespace

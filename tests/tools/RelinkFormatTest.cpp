// The list formats without files: which bytes of a list are an entry's path text, what
// path it names, how a new path is spelt back, and which documents the XML scanner
// refuses, at which line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ListFormat.h"
#include "XmlScanner.h"

namespace {

using namespace dorvane::tool;

// Holds one entry as a test sees it. The exact bytes that Read located, the path those bytes
// resolve to, and the line the entry was found on are reduced to plain values, so each table row
// can spell its expectation directly.
struct Found {
    std::string text;  // the entry's bytes in the list
    std::string path;  // what it names; "(kept)" for an entry left alone
    std::size_t line;
    // Needed so EXPECT_EQ can compare whole vectors of Found. Every field has to match, including
    // the line, so an entry reported on the wrong line fails even when its text and path are
    // right.
    bool operator==(const Found& other) const {
        return text == other.text && path == other.path && line == other.line;
    }
};

// Lets gtest print a mismatched Found as {text | path | line} instead of a dump of raw object
// bytes.
std::ostream& operator<<(std::ostream& out, const Found& found) {
    return out << "{" << found.text << " | " << found.path << " | " << found.line << "}";
}

// Reads content with the format chosen by name and reports through read whether Read accepted it.
// Refusal receives the line and reason when it did not. The returned vector may hold entries even
// when read is false; callers decide which of the three outputs they check.
std::vector<Found> EntriesOf(const std::string& name, const std::string& content, bool& read,
                             Refusal& refusal) {
    std::vector<FormatEntry> entries;
    // The UTF-8 flag comes from IsUtf8List on the same name and content, so these rows see the
    // flag the list itself would produce.
    read = FormatFor(name).Read(content, IsUtf8List(name, content), entries, refusal);
    std::vector<Found> found;
    for (const FormatEntry& entry : entries) {
        // text is cut from content at entry.start for entry.length bytes, so a wrong offset shows
        // as wrong text. path joins directory and path, so only the joined result is pinned; the
        // xml:base row expects sub/a.mp3 however Read splits it between the two.
        found.push_back({content.substr(entry.start, entry.length),
                         entry.kept ? "(kept)" : entry.directory + entry.path, entry.line});
    }
    return found;
}

// The file name alone picks the format, and "a.PLS" and "a.Cue" show its extension is matched in
// any case. Each row lists every entry expected, so anything extra, such as the PLS Title1, File=,
// Files3 or the empty File4, would fail the comparison.
TEST(RelinkFormats, EachFormatFindsItsEntriesAndNothingElse) {
    struct Row {
        const char* row;
        const char* name;
        std::string content;
        std::vector<Found> entries;
    };
    const Row rows[] = {
        {"PLS: FileN values in any case; titles and other keys are no entries",
         "a.PLS",
         "[Playlist]\r\nTitle1=x.mp3\r\n file1 = a b.mp3 \r\nFILE22=http://h/s\r\nFile=c.mp3\r\n"
         "Files3=d.mp3\r\nFile4=\r\n",
         {{"a b.mp3", "a b.mp3", 3}, {"http://h/s", "(kept)", 4}}},
        {"PLS: a file URI's path",
         "a.pls",
         "[playlist]\nFile1=file:///m/a%20b.mp3\n",
         {{"file:///m/a%20b.mp3", "/m/a b.mp3", 2}}},
        {"CUE: quoted and bare names, the type word and the commands around them",
         "a.Cue",
         "\xEF\xBB\xBFREM x\r\nFILE \"a b.wav\" WAVE\r\n  TRACK 01 AUDIO\r\nfile c d.flac  WAVE\r\n"
         "FILE \"\" WAVE\r\n",
         {{"a b.wav", "a b.wav", 2}, {"c d.flac", "c d.flac", 4}}},
        {"XSPF: a track's location, trimmed, references decoded, percent-escapes too",
         "a.xspf",
         "<playlist><location>self.xspf</location><trackList>\n<track>\n<location>\n  "
         "a%20&amp;&#x62;.mp3 </location></track>"
         "<track><location>file:///m/x.mp3</location><title>t</title></track>"
         "<track><location>https://h/x.mp3</location></track>"
         "<track><location><!-- c -->y.mp3</location></track>"
         "<track><location>z.mp3?q=1</location></track>"
         "</trackList></playlist>",
         {{"a%20&amp;&#x62;.mp3", "a &b.mp3", 4},
          {"file:///m/x.mp3", "/m/x.mp3", 4},
          {"https://h/x.mp3", "(kept)", 4},
          {"z.mp3?q=1", "(kept)", 4}}},
        {"XSPF: xml:base, relative to the list, to a file URI, to another scheme",
         "a.xspf",
         "<playlist xml:base=\"sub/\"><trackList>"
         "<track><location>a.mp3</location></track>"
         "<track xml:base=\"deeper/x.xspf\"><location>../b.mp3</location></track>"
         "<track xml:base=\"file:///m/d/\"><location>c.mp3</location></track>"
         "<track xml:base=\"http://h/\"><location>d.mp3</location></track>"
         "<track><location>/abs/e.mp3</location></track>"
         "<track><location>\\\\srv\\f.mp3</location></track>"
         "</trackList></playlist>",
         {{"a.mp3", "sub/a.mp3", 1},
          {"../b.mp3", "sub/deeper/../b.mp3", 1},
          {"c.mp3", "/m/d/c.mp3", 1},
          {"d.mp3", "(kept)", 1},
          {"/abs/e.mp3", "/abs/e.mp3", 1},
          {"\\\\srv\\f.mp3", "\\\\srv\\f.mp3", 1}}},
        {"WPL: media src only, escapes decoded",
         "a.wpl",
         "<?wpl version=\"1.0\"?>\n<smil><head><meta name=\"src\" content=\"x\"/></head><body>"
         "<seq>\n<media src=\"a &amp; b.wma\"/><ref src=\"no.wma\"/>\n<media\n  src='c.wma'/>"
         "</seq></body></smil>",
         {{"a &amp; b.wma", "a & b.wma", 3}, {"c.wma", "c.wma", 5}}},
        {"ASX: ref href in any case",
         "a.asx",
         "<Asx version=\"3.0\"><ENTRY><Ref Href=\"a.wma\"/></ENTRY><entryref href=\"n.asx\"/>"
         "</ASX>",
         {{"a.wma", "a.wma", 1}}},
        {"a plain list is read as M3U is",
         "list.txt",
         "# c\n a.mp3 \n\nhttp://h/x\n",
         {{"a.mp3", "a.mp3", 2}, {"http://h/x", "(kept)", 4}}},
    };
    // Read and the entries are checked separately. A refused list still reports whatever entries
    // it found, so a refusal shows both as a failed read and as a mismatch.
    for (const Row& r : rows) {
        bool read = false;
        Refusal refusal;
        const std::vector<Found> found = EntriesOf(r.name, r.content, read, refusal);
        // Prints the refusal's line and reason, so a failure shows where and why the reader
        // stopped.
        EXPECT_TRUE(read) << r.row << ": " << refusal.line << ": " << refusal.reason;
        EXPECT_EQ(found, r.entries) << r.row;
    }
}

// Write receives the first entry as Read produced it plus a new path, and returns false when the
// entry's form cannot carry that path. For "/m/c d " in an M3U file URI, the inner space stays raw
// as the entry had it and only the trailing one becomes %20.
TEST(RelinkFormats, ANewPathIsSpeltInTheEntrysForm) {
    struct Row {
        const char* row;
        const char* name;
        std::string content;
        std::string path;     // the new path of the list's first entry
        std::string written;  // what replaces the entry's text; "(refused)" when nothing can
    };
    const Row rows[] = {
        {"PLS: the path as it is", "a.pls", "[playlist]\nFile1=a.mp3\n", "b/c d.mp3", "b/c d.mp3"},
        {"M3U: a line end cannot be written", "a.m3u", "a.mp3\n", "b\nc.mp3", "(refused)"},
        {"M3U: a space at an end would be trimmed away", "a.m3u", "a.mp3\n", "b.mp3 ", "(refused)"},
        {"M3U: a file URI with raw spaces escapes those at its ends", "a.m3u",
         "file:///m/a b.mp3\n", "/m/c d ", "file:///m/c d%20"},
        {"CUE: a bare name with spaces is quoted", "a.cue", "FILE a.wav WAVE\n", "b c.flac",
         "\"b c.flac\""},
        {"CUE: a quote cannot be written", "a.cue", "FILE \"a.wav\" WAVE\n", "b\".wav",
         "(refused)"},
        {"XSPF: escaped for XML after percent-escaping, in the entry's hex case", "a.xspf",
         "<playlist><trackList><track><location>a%c3%a9.mp3</location></track></trackList>"
         "</playlist>",
         "../x/<&> \xC3\xA9.mp3", "../x/%3c&amp;%3e%20%c3%a9.mp3"},
        {"XSPF: a colon in a relative first part is escaped", "a.xspf",
         "<playlist><trackList><track><location>a.mp3</location></track></trackList>"
         "</playlist>",
         "bc:d.mp3", "bc%3Ad.mp3"},
        {"XSPF: bytes that are not UTF-8 cannot be written raw", "a.xspf",
         "<playlist><trackList><track><location>\xC3\xA9 b.mp3</location></track>"
         "</trackList>"
         "</playlist>",
         "caf\xE9.mp3", "(refused)"},
        {"XSPF: inside CDATA escaped as a URI, which never ends it", "a.xspf",
         "<playlist><trackList><track><location><![CDATA[a.mp3]]></location></track>"
         "</trackList></playlist>",
         "a]]>b.mp3", "a%5D%5D%3Eb.mp3"},
        {"WPL: the attribute's own quote escaped", "a.wpl",
         "<smil><body><seq><media src='a.wma'/></seq></body></smil>", "it's & \"so\".wma",
         "it&apos;s &amp; \"so\".wma"},
        {"ASX: a file URI stays one", "a.asx",
         "<asx><entry><ref href=\"file:///m/a.wma\"/>"
         "</entry></asx>",
         "/n/b c.wma", "file:///n/b%20c.wma"},
    };
    // Every row reads with the UTF-8 flag false, unlike EntriesOf. The written form therefore
    // depends only on the entry and the new path.
    for (const Row& r : rows) {
        std::vector<FormatEntry> entries;
        Refusal refusal;
        const ListFormat& format = FormatFor(r.name);
        // ASSERT rather than EXPECT, so a refused read ends the row before entries is used.
        ASSERT_TRUE(format.Read(r.content, false, entries, refusal)) << r.row;
        // Guards the entries[0] below; without it an empty result would index past the end.
        ASSERT_FALSE(entries.empty()) << r.row;
        std::string written;
        // In the XSPF row, "../x/<&> é.mp3" is first percent-escaped in the entry's lowercase hex,
        // giving %3c, %3e, %20 and %c3%a9. Only then is the remaining & turned into &amp;.
        const bool spelt = format.Write(entries[0], r.path, written);
        // A refusal folds into the string "(refused)", so one column covers both outcomes and
        // written is ignored whenever spelt is false.
        EXPECT_EQ(spelt ? written : "(refused)", r.written) << r.row;
    }
#if !defined(_WIN32)
    // A WPL path in Windows form is read with "/" here and written back with "\".
    std::vector<FormatEntry> entries;
    Refusal refusal;
    ASSERT_TRUE(FormatFor("a.wpl").Read("<smil><media src=\"..\\a\\b.wma\"/></smil>", false,
                                        entries, refusal));
    // The backslashes of the WPL source become "/" when read, so the path compares in POSIX form.
    EXPECT_EQ(entries[0].path, "../a/b.wma");
    std::string written;
    EXPECT_TRUE(FormatFor("a.wpl").Write(entries[0], "../c/b.wma", written));
    // Writing restores the backslashes the entry used, even though the new path was given with
    // "/".
    EXPECT_EQ(written, "..\\c\\b.wma");
#endif
}

TEST(RelinkFormats, XmlThatIsNotWellFormedIsRefusedAtItsLine) {
    struct Row {
        const char* row;
        std::string content;
        std::size_t line;  // 0: accepted
        const char* reason;
    };
    const Row rows[] = {
        {"well-formed, with every kind of markup",
         "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n"
         "<!DOCTYPE playlist>\n<?pi x?><!-- c -->\n<playlist a='1' b=\"&lt;&#65;&#x42;\">"
         "<x/><![CDATA[<&>]]>&amp;</playlist>\n<!-- after -->\n",
         0, ""},
        {"an element not closed", "<playlist>\n<track>\n</playlist>", 3, "closes no open"},
        {"the end of the document inside an element", "<playlist>\n<track>", 2, "not closed"},
        {"an unknown entity", "<playlist>\n&nbsp;</playlist>", 2, "reference"},
        {"a lone ampersand in an attribute", "<p\na=\"x&y\"/>", 2, "reference"},
        {"a character reference to a forbidden character", "<p>&#0;</p>", 1, "reference"},
        {"an attribute twice", "<p a=\"1\" a=\"2\"/>", 1, "twice"},
        {"an attribute without quotes", "<p a=1/>", 1, "quotes"},
        {"\"<\" in an attribute", "<p a=\"<\"/>", 1, "\"<\""},
        {"two roots", "<p/>\n<q/>", 2, "second root"},
        {"text outside the root", "<p/>\nx", 2, "outside"},
        {"no root at all", "<!-- only -->\n", 2, "no root"},
        {"\"--\" inside a comment", "<p><!-- a -- b --></p>", 1, "--"},
        {"a declaration not at the start", "\n<?xml version=\"1.0\"?><p/>", 2, "not at the start"},
        {"another encoding declared", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><p/>", 1,
         "encoding windows-1252"},
        {"a byte that is not UTF-8", "<p>\n\n caf\xE9</p>", 3, "UTF-8"},
        {"an overlong UTF-8 sequence", "<p>\xC0\xAF</p>", 1, "UTF-8"},
        {"a control character", "<p>\x01</p>", 1, "UTF-8"},
        {"a document type with declarations of its own",
         "<!DOCTYPE p [<!ENTITY e \"x\">]><p>&e;</p>", 1, "document type"},
        {"CDATA not closed", "<p><![CDATA[x</p>", 1, "CDATA"},
        {"\"]]>\" in text", "<p>a]]>b</p>", 1, "]]>"},
        {"a tag not closed", "<p a=\"1\"", 1, "not closed"},
        {"an end tag with attributes", "<p></p a=\"1\">", 1, "not closed"},
        {"a name that begins with a digit", "<1p/>", 1, "begins no tag"},
    };
    // Discards every callback, so only ScanXml's own verdict and refusal are under test, not what
    // a format does with the elements.
    struct Ignore final : XmlHandler {
        void StartElement(std::string_view, const std::vector<XmlAttribute>&,
                          std::size_t) override {}
        void EndElement() override {}
        void Text(std::size_t, std::size_t, bool, std::size_t) override {}
        void Markup() override {}
    } ignore;
    for (const Row& r : rows) {
        Refusal refusal;
        // The second argument is false here for every row, as in the Write rows above.
        const bool read = ScanXml(r.content, false, ignore, refusal);
        // Each row has to go the expected way: a refusal of well-formed XML fails here, and so
        // does acceptance of a faulty document.
        EXPECT_EQ(read, r.line == 0) << r.row << ": " << refusal.reason;
        if (!read && r.line != 0) {
            EXPECT_EQ(refusal.line, r.line) << r.row << ": " << refusal.reason;
            // Only a substring is required, so the message may add detail around the fragment
            // without breaking the row.
            EXPECT_NE(refusal.reason.find(r.reason), std::string::npos)
                << r.row << ": " << refusal.reason;
        }
    }
}

TEST(RelinkFormats, ListsOfAnotherKindAreRefused) {
    struct Row {
        const char* row;
        const char* name;
        std::string content;
        std::size_t line;
    };
    const Row rows[] = {
        {"a PLS named .m3u", "a.m3u", "\n\n[playlist]\nFile1=a.mp3\n", 3},
        {"XML named .m3u8", "a.m3u8", "<?xml version=\"1.0\"?><playlist/>", 1},
        {"an ASX named .txt", "a.txt", "  <asx version=\"3.0\"/>", 1},
        {"an M3U named .pls", "a.pls", "#EXTM3U\na.mp3\n", 1},
        {"an empty PLS", "a.pls", "\n\n", 1},
        {"an XSPF named .wpl", "a.wpl", "<playlist/>", 1},
        {"a WPL named .xspf", "a.xspf", "<smil/>", 1},
        {"an M3U named .cue", "a.cue", "\n#EXTM3U\nFILE.mp3\n", 2},
        {"a CUE name not closed", "a.cue", "REM x\nFILE \"a.wav WAVE\n", 2},
    };
    for (const Row& r : rows) {
        // Starts true, so the check below proves EntriesOf actually set it false rather than
        // leaving an initial false in place.
        bool read = true;
        Refusal refusal;
        // The entries are thrown away; only the verdict and the refusal's line matter for these
        // rows.
        EntriesOf(r.name, r.content, read, refusal);
        EXPECT_FALSE(read) << r.row;
        EXPECT_EQ(refusal.line, r.line) << r.row << ": " << refusal.reason;
    }
}

// Rows with and without a byte-order mark, in both byte orders, have to be told from eight-bit
// text.
TEST(RelinkFormats, Utf16TextIsToldFromEightBitText) {
    struct Row {
        const char* row;
        std::string content;
        bool eightBit;
    };
    // A single zero byte inside a longer text, blank lines only, and empty content all have to
    // count as eight-bit. Only the zero-byte pattern of the unmarked UTF-16 rows, spread across
    // the whole text, counts as UTF-16.
    const Row rows[] = {
        {"UTF-16LE with its mark",
         std::string("\xFF\xFE"
                     "a\0\n\0",
                     6),
         false},
        {"UTF-16BE with its mark", std::string("\xFE\xFF\0a\0\n", 6), false},
        {"UTF-16LE without a mark", std::string("a\0/\0b\0\r\0\n\0c\0\n\0", 14), false},
        {"UTF-16BE without a mark", std::string("\0a\0/\0b\0\n\0c", 10), false},
        {"UTF-8 with its mark",
         "\xEF\xBB\xBF"
         "a.mp3\n",
         true},
        {"blank lines only", "\n\n\r\n", true},
        {"one zero byte in one line of many", std::string("a\0b\nc.mp3\n", 10), true},
        {"empty", "", true},
    };
    for (const Row& r : rows) {
        Refusal refusal;
        // Only the return value is checked; what refusal holds after a false result is not
        // examined here.
        EXPECT_EQ(IsEightBitText(r.content, refusal), r.eightBit) << r.row;
    }
}

}  // namespace

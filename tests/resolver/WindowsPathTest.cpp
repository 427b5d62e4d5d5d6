// The forms in which paths reach the system's wide calls: which paths take the verbatim
// form and how they are made whole first, and the exact conversions to and from the ANSI
// code page. Making a path whole is string work that reads no disk, so drives and shares
// this machine lacks are shown as well as its own.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WindowsForTests.h"
#include "platform/WindowsPath.h"

namespace {

using dorvane::platform::NarrowToAnsiCodePage;
using dorvane::platform::ToSystemPath;
using dorvane::test::AnsiCodePage;

constexpr std::size_t kMaxPath = 260;  // MAX_PATH, the terminator included

// ASCII text as UTF-16.
std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

std::string WithSlashes(std::string path) {
    for (char& c : path) {
        if (c == '\\') {
            c = '/';
        }
    }
    return path;
}

// Six components of 50 characters, each followed by "\": 306 characters.
std::string Deep() {
    std::string deep;
    for (int level = 0; level < 6; ++level) {
        deep += std::string(50, static_cast<char>('a' + level)) + "\\";
    }
    return deep;
}

// "C:\" and two components, length characters in all (length > 155).
std::string DrivePathOfLength(std::size_t length) {
    return "C:\\" + std::string(150, 'a') + "\\" + std::string(length - 154, 'b');
}

TEST(WindowsPath, OnlyLongAbsolutePathsTakeTheVerbatimFormMadeWhole) {
    struct Row {
        const char* row;
        std::string path;
        std::wstring expected;
    };
    const std::string deep = Deep();
    const std::wstring verbatim = L"\\\\?\\";
    const std::wstring share = L"\\\\?\\UNC\\server\\share\\";
    const Row rows[] = {
        {"the current directory's prefix", "", L""},
        {"a short absolute path", "C:\\dir\\report.txt", L"C:\\dir\\report.txt"},
        {"MAX_PATH - 1 characters", DrivePathOfLength(kMaxPath - 1),
         Wide(DrivePathOfLength(kMaxPath - 1))},
        {"MAX_PATH characters", DrivePathOfLength(kMaxPath),
         verbatim + Wide(DrivePathOfLength(kMaxPath))},
        {"MAX_PATH + 1 characters", DrivePathOfLength(kMaxPath + 1),
         verbatim + Wide(DrivePathOfLength(kMaxPath + 1))},
        {"a long directory prefix", "C:\\" + deep, verbatim + Wide("C:\\" + deep)},
        {"a long search pattern", "C:\\" + deep + "*.txt*",
         verbatim + Wide("C:\\" + deep + "*.txt*")},
        {"a long directory itself, <dir>.", "C:\\" + deep + ".",
         verbatim + Wide("C:\\" + deep.substr(0, deep.size() - 1))},
        {"a long path with '/', '.' and '..'", WithSlashes("C:\\" + deep) + "./sub/../report.txt",
         verbatim + Wide("C:\\" + deep + "report.txt")},
        {"a long path on a share", "\\\\server\\share\\" + deep + "report.txt",
         share + Wide(deep + "report.txt")},
        {"a long path on a share with '/' and '..'",
         WithSlashes("\\\\server\\share\\" + deep) + "sub/../report.txt",
         share + Wide(deep + "report.txt")},
        {"a long relative path", deep + "report.txt", Wide(deep + "report.txt")},
        {"a long drive-relative path", "C:" + deep + "report.txt",
         Wide("C:" + deep + "report.txt")},
        {"a long rooted path", "\\" + deep + "report.txt", Wide("\\" + deep + "report.txt")},
        {"a long verbatim path from the host", "\\\\?\\C:\\" + deep + ".\\report.txt",
         Wide("\\\\?\\C:\\" + deep + ".\\report.txt")},
        {"a long device path", "\\\\.\\C:\\" + deep + "report.txt",
         Wide("\\\\.\\C:\\" + deep + "report.txt")},
    };
    for (const Row& r : rows) {
        std::wstring systemPath = L"untouched";
        ASSERT_TRUE(ToSystemPath(r.path, systemPath)) << r.row;
        EXPECT_EQ(systemPath, r.expected) << r.row;
    }
}

TEST(WindowsPath, ANulInsideNamesNothing) {
    const char nulInside[] = "C:\\dir\0report.txt";
    std::wstring systemPath;
    EXPECT_FALSE(ToSystemPath(std::string(nulInside, sizeof nulInside - 1), systemPath));
    EXPECT_FALSE(ToSystemPath("C:\\" + Deep() + std::string("\0x", 2), systemPath));
}

// Each row: a name in UTF-16 and its spelling in the code page, or no spelling (a
// best-fit stand-in is no spelling).
struct NameRow {
    const char* row;
    std::wstring wide;
    bool spelt;
    std::string narrow;
};

void ExpectNamesComeBackExactly(const std::vector<NameRow>& rows) {
    for (const NameRow& r : rows) {
        std::string narrow = "untouched";
        EXPECT_EQ(NarrowToAnsiCodePage(r.wide, narrow), r.spelt) << r.row;
        EXPECT_EQ(narrow, r.spelt ? r.narrow : std::string()) << r.row;
    }
}

TEST(WindowsPath, CodePage1252LettersConvertExactly) {
    if (AnsiCodePage() != 1252) {
        GTEST_SKIP() << "the names are spelt in code page 1252, not " << AnsiCodePage();
    }
    const std::string deep = Deep();
    std::wstring systemPath;
    ASSERT_TRUE(ToSystemPath("C:\\" + deep + "\xE4rger.txt", systemPath));
    EXPECT_EQ(systemPath, L"\\\\?\\" + Wide("C:\\" + deep) + L"\u00E4rger.txt");

    ExpectNamesComeBackExactly({
        {"a letter of the code page", L"\u00E4rger.txt", true, "\xE4rger.txt"},
        {"a letter whose best fit is a", L"\u0101rger.txt", false, ""},
        {"a fullwidth letter whose best fit is A", L"\uFF21.txt", false, ""},
        {"a letter of another script", L"\u05D0.txt", false, ""},
        {"half a surrogate pair", L"\xD800.txt", false, ""},
    });
}

TEST(WindowsPath, CodePage932DoubleByteCharactersConvertExactly) {
    if (AnsiCodePage() != 932) {
        GTEST_SKIP() << "no code page 932 here, but " << AnsiCodePage();
    }
    // 表 is 0x95 0x5C: its second byte is a backslash, which must not separate.
    const std::string deep = Deep();
    std::wstring systemPath;
    ASSERT_TRUE(ToSystemPath("C:\\" + deep + "\x95\x5C\\.\\report.txt", systemPath));
    EXPECT_EQ(systemPath, L"\\\\?\\" + Wide("C:\\" + deep) + L"\u8868\\report.txt");

    struct Row {
        const char* row;
        std::string path;
    };
    const Row refused[] = {
        {"a lead byte before a byte that cannot follow it", "C:\\dir\\\x81 d\\report.txt"},
        {"a lead byte at the end", "C:\\dir\\report\x81"},
        {"a long path with a lead byte before a space", "C:\\" + deep + "\x81 d\\report.txt"},
    };
    for (const Row& r : refused) {
        EXPECT_FALSE(ToSystemPath(r.path, systemPath)) << r.row;
    }

    ExpectNamesComeBackExactly({
        {"a double-byte character", L"\u8868.txt", true, "\x95\x5C.txt"},
        {"a fullwidth letter", L"\uFF21.txt", true, "\x82\x60.txt"},
        {"a letter whose best fit is a", L"\u00E4rger.txt", false, ""},
        {"half a surrogate pair", L"\xD800.txt", false, ""},
    });
}

}  // namespace

// The resolver on directories that someone else controls: names of every shape, entries
// it may not read, a directory of 100,000 entries, paths spelled in every odd way, and a
// tree that changes while it is walked. Whatever the disk holds, a call must end, and a
// success must name a file that is there.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "DorvaneProbe.h"
#include "PosixForTests.h"
#include "TempTree.h"

#if !defined(_WIN32)

namespace {

namespace fs = std::filesystem;
using dorvane::test::Resolve;
using dorvane::test::ScopedCurrentDirectory;
using dorvane::test::TempTree;

// Only the ASCII letters a to z change, byte by byte; every byte from 0x80 up passes through as it
// is. So "star*.txt" becomes "STAR*.TXT", and a name made of high bytes keeps them.
std::string AsciiUpper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

TEST(HostileFileSystem, NamesOfEveryShapeAreFoundAndWalked) {
    // Each row's name is used for a directory and for the file inside it. A row with a
    // version also gets the name with ".3" appended, which must win; the decoys match
    // the directory search's pattern but are other names.
    struct NameCase {
        const char* row;
        std::string name;
        // When true, the holder directory also gets the name with ".3" appended, and that
        // versioned file is the expected answer.
        bool hasVersion;
        std::vector<std::string> decoys;
    };
    // Holds the 128 bytes 0x80 through 0xFF in order, so with ".dat" the name is 132 bytes.
    std::string highBytes;
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        highBytes += static_cast<char>(byte);
    }
    // Lengths: 251 'n' plus ".txt" is 255 bytes; 249 'v' plus ".txt" is 253 bytes, and with ".3"
    // appended the version reaches 255.
    const NameCase cases[] = {
        {"255 bytes", std::string(251, 'n') + ".txt", false, {}},
        {"253 bytes and a 255-byte version", std::string(249, 'v') + ".txt", true, {}},
        {"every byte from 0x80 to 0xFF", highBytes + ".dat", true, {}},
        {"invalid UTF-8", "\xC3(\xFF\xFE\x80.txt", true, {}},
        {"overlong encoding of a slash",
         "a\xC0\xAF"
         "b.txt",
         true,
         {}},
        {"a newline", "line\nbreak.txt", true, {"line\nbreak.txt2"}},
        {"a star", "star*.txt", true, {"starlet.txt.9"}},
        {"question marks", "what?.t?t", true, {"what?.txt.9", "whatX.t?t.9"}},
        {"a star in the extension", "data.t*", true, {"data.tab.5", "data.t.5"}},
    };
    TempTree tree;
    tree.Directory("cwd");
    const ScopedCurrentDirectory inside(tree.Root() / "cwd");
    int index = 0;
    for (const NameCase& c : cases) {
        // Each case gets its own rows/N directory with its own index.lst, so cases never share
        // files; the first case uses rows/0.
        const std::string row = "rows/" + std::to_string(index++);
        // The holder directory carries the case's name too, so the directory part of every path
        // holds the same odd bytes as the file.
        const std::string holder = row + "/" + c.name;
        tree.File(row + "/index.lst");
        tree.File(holder + "/" + c.name);
        if (c.hasVersion) {
            tree.File(holder + "/" + c.name + ".3");
        }
        for (const std::string& decoy : c.decoys) {
            tree.File(holder + "/" + decoy);
        }
        // For example, the star row expects Dir(holder) + "star*.txt.3", while the 255-byte row,
        // which has no version, expects the name itself.
        const std::string expected = tree.Dir(holder) + c.name + (c.hasVersion ? ".3" : "");

        const auto own = Resolve(tree.Dir(holder) + c.name);
        EXPECT_TRUE(own.found) << c.row << ": in its own directory";
        EXPECT_EQ(own.path, expected) << c.row << ": in its own directory";
        // An upper-case spelling must land on the lower-case file on disk, whose path is the
        // expected answer.
        EXPECT_EQ(Resolve(tree.Dir(holder) + AsciiUpper(c.name)).path, expected)
            << c.row << ": spelled in upper case";
        // "gone/" does not exist, so the file can only be reached by the walk below the parent's
        // directory rows/N, which passes through holder.
        const auto below = Resolve("gone/" + c.name, tree.Path(row + "/index.lst"));
        EXPECT_TRUE(below.found) << c.row << ": below the parent";
        EXPECT_EQ(below.path, expected) << c.row << ": below the parent";
    }
}

TEST(HostileFileSystem, NamesBeyondTheSystemsLimitAreNotFound) {
    TempTree tree;
    tree.Files({"d/report.txt", "cwd/placeholder"});
    const ScopedCurrentDirectory inside(tree.Root() / "cwd");
    // Each request breaks a limit: a 256-byte name, a name of 4,004 bytes, and a directory name of
    // 300 bytes on the way to an existing file name.
    for (const std::string& request :
         {tree.Dir("d") + std::string(256, 'n'), tree.Dir("d") + std::string(4000, 'n') + ".txt",
          tree.Dir(std::string(300, 'x')) + "report.txt"}) {
        const auto resolution = Resolve(request);
        EXPECT_FALSE(resolution.found) << request.size() << " characters";
        // On failure the request comes back exactly as it was passed.
        EXPECT_EQ(resolution.path, request);
    }
}

TEST(HostileFileSystem, UnreadableDirectoriesAndFilesArePassedOver) {
    TempTree tree;
    tree.Files({"base/index.lst", "base/noread/report.txt.8", "base/nosearch/report.txt.7",
                "base/nosearch/deeper/report.txt.6", "base/ok/report.txt.1", "base/ok/report.txt.5",
                "base/ok/deeper/report.txt.9"});
    tree.Directory("cwd");
    // Listed but not entered; entered but not listed; a newer version nobody may read.
    fs::permissions(tree.Root() / "base/nosearch", fs::perms(0644));
    // Execute without read: noread can be entered but not listed, so its report.txt.8 is never
    // seen by a listing.
    fs::permissions(tree.Root() / "base/noread", fs::perms(0311));
    // Version 5 would outrank version 1, but it cannot be read, so version 1 is the expected
    // answer.
    fs::permissions(tree.Root() / "base/ok/report.txt.5", fs::perms::none);
    // Without any permission, deeper's report.txt.9 cannot be reached, so it cannot outrank the
    // versions in ok.
    fs::permissions(tree.Root() / "base/ok/deeper", fs::perms::none);
    const std::string parent = tree.Path("base/index.lst");
    const std::string ok = tree.Dir("base/ok");
    const std::string inNoRead = tree.Dir("base/noread") + "report.txt";
    const std::string inNoSearch = tree.Dir("base/nosearch") + "report.txt";
    const fs::path cwd = tree.Root() / "cwd";
    // All checks fold into the one boolean the callable returns. The lambda captures the prepared
    // strings by reference.
    EXPECT_TRUE(dorvane::test::RunUnprivileged([&] {
        const ScopedCurrentDirectory inside(cwd);
        // The walk below base must step over noread, nosearch and ok/deeper and settle on
        // ok/report.txt.1.
        const auto below = Resolve("report.txt", parent);
        const auto own = Resolve(ok + "report.txt");
        const auto noRead = Resolve(inNoRead);
        const auto noSearch = Resolve(inNoSearch);
        return below.found && below.path == ok + "report.txt.1" && own.found &&
               own.path == ok + "report.txt.1" && !noRead.found && noRead.path == inNoRead &&
               !noSearch.found && noSearch.path == inNoSearch;
    }));
}

// A memory file system where the system has one: the case is about the number of
// entries, not the speed of the disk.
fs::path MemoryBackedTemporaryDirectory() {
    // The error_code overload makes a missing /dev/shm yield false instead of throwing.
    std::error_code error;
    return fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
}

TEST(HostileFileSystem, HundredThousandEntriesInOneDirectory) {
    TempTree tree(MemoryBackedTemporaryDirectory());
    tree.Files({"base/index.lst", "cwd/placeholder"});
    tree.Directory("base/big");
    std::vector<std::string> names;
    names.reserve(100000);
    // The first 500 names are versions 1 to 500. The filler then starts at entry-500.dat, because
    // size() is 500 at that point, and runs to entry-99999.dat.
    for (int i = 1; i <= 500; ++i) {
        names.push_back("report.txt." + std::to_string(i));
    }
    while (names.size() < 100000) {
        names.push_back("entry-" + std::to_string(names.size()) + ".dat");
    }
    const dorvane::test::ScopedEmptyFiles entries(tree.Path("base/big"), std::move(names));
    // The lookups only count if every one of the 100,000 entries was made.
    ASSERT_TRUE(entries.Complete());
    const ScopedCurrentDirectory inside(tree.Root() / "cwd");

    // The expected answer is .500, not .99: a comparison of the text "500" against "99" would pick
    // 99, so versions must be compared as numbers.
    const auto own = Resolve(tree.Dir("base/big") + "REPORT.TXT");
    EXPECT_TRUE(own.found);
    EXPECT_EQ(own.path, tree.Dir("base/big") + "report.txt.500");
    const auto below = Resolve("gone/report.txt", tree.Path("base/index.lst"));
    EXPECT_TRUE(below.found);
    EXPECT_EQ(below.path, tree.Dir("base/big") + "report.txt.500");
    // The name is not among the entries, so the walk through the big directory must still end,
    // unfound.
    EXPECT_FALSE(Resolve("gone/missing.dat", tree.Path("base/index.lst")).found);
}

TEST(HostileFileSystem, PathsWithOddSeparatorsDotsAndLengths) {
    TempTree tree;
    tree.Files(
        {"a/b/report.txt", "a/b/report.txt.2", "p/index.lst", "p/report.txt.3", "cwd/placeholder"});
    tree.Directory("a/x");
    const ScopedCurrentDirectory inside(tree.Root() / "cwd");
    const std::string root = tree.Root().string();
    // Pads a spelling of the same place to 4,000 characters with "./" (or "\/").
    const auto padded = [](const std::string& head, const std::string& step,
                           const std::string& tail, std::size_t length) {
        std::string path = head;
        // Adds a step only while head, steps and tail stay within length. For example, a 20-byte
        // head, step "./", a 12-byte tail and length 4,000 take 1,984 steps, for exactly 4,000
        // bytes.
        while (path.size() + step.size() + tail.size() <= length) {
            path += step;
        }
        return path + tail;
    };
    const std::string longParent = padded(root + "/", "./", "p/index.lst", 4000);
    // Cuts the 9 bytes of "index.lst", keeping the padded directory with its trailing slash, so
    // the expected answer keeps the same long spelling.
    const std::string longParentDirectory = longParent.substr(0, longParent.size() - 9);
    struct PathCase {
        const char* row;
        std::string request;
        std::string parent;
        std::string expected;  // empty: not found
    };
    // A found path keeps the request's own spelling with the version appended. "a/missing/.." is
    // not folded away in the text, so that row is unfound. In the last row, the parent's dotted
    // spelling is kept with "b/" added below it.
    const PathCase cases[] = {
        {"backslashes", root + "\\a\\b\\report.txt", "", root + "\\a\\b\\report.txt.2"},
        {"both separators", root + "/a\\b/report.txt", "", root + "/a\\b/report.txt.2"},
        {"repeated separators", root + "//a\\\\//b///report.txt", "",
         root + "//a\\\\//b///report.txt.2"},
        {"dot components", root + "/./a/./b/./report.txt", "", root + "/./a/./b/./report.txt.2"},
        {"dot-dot components", root + "/a/x/../b/report.txt", "", root + "/a/x/../b/report.txt.2"},
        {"dot-dot through a missing directory", root + "/a/missing/../b/report.txt", "", ""},
        {"4,000 characters", padded(root + "/a/", "./", "b/report.txt", 4000), "",
         padded(root + "/a/", "./", "b/report.txt", 4000) + ".2"},
        {"4,000 characters of separators", padded(root + "/a", "\\/", "b/report.txt", 4000), "",
         padded(root + "/a", "\\/", "b/report.txt", 4000) + ".2"},
        {"beyond the system's path limit", padded(root + "/a/", "./", "b/report.txt", 6000), "",
         padded(root + "/a/", "./", "b/report.txt", 6000) + ".2"},
        {"parent with backslashes", "old/report.txt", root + "\\p\\index.lst",
         root + "\\p\\report.txt.3"},
        {"parent climbing with dot-dots", "old\\report.txt", root + "\\a\\x\\..\\..\\p//index.lst",
         root + "\\a\\x\\..\\..\\p//report.txt.3"},
        {"parent of 4,000 characters", "report.txt", longParent,
         longParentDirectory + "report.txt.3"},
        {"base with dots, searched below", "old/report.txt.2", root + "/./a//x/../index.lst",
         root + "/./a//x/../b/report.txt.2"},
    };
    for (const PathCase& c : cases) {
        const auto resolution = Resolve(c.request, c.parent);
        EXPECT_EQ(resolution.found, !c.expected.empty()) << c.row;
        // An unfound request must come back unchanged.
        EXPECT_EQ(resolution.path, c.expected.empty() ? c.request : c.expected) << c.row;
    }
}

// Changes a tree below base from another thread while the resolver walks it: creates,
// renames and deletes directories (each with a subdirectory "inner") and the files in
// them. It keeps its own picture of the tree, and records every path at which a file
// ever stood, before the change that puts it there.
class TreeChurn {
public:
    // Keeps a reference to tree, which must outlive this object; m_Base is relative to the tree's
    // root.
    TreeChurn(const TempTree& tree, std::string base) : m_Tree(tree), m_Base(std::move(base)) {}

    void Run(const std::atomic<bool>& stop) {
        // A fixed seed repeats the sequence of changes, though not how the changes interleave with
        // the resolver's thread.
        std::mt19937 random(20240607u);
        // stop is checked between steps, so a step in progress always completes.
        while (!stop.load()) {
            Step(random);
        }
    }

    bool Existed(const std::string& path) {
        // Locks out a Record running on the changer thread.
        const std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Existed.count(path) != 0;
    }

private:
    using Files = std::set<std::string>;  // names, "inner/" in front for the subdirectory

    void Step(std::mt19937& random) {
        // Only six directory names, c0 to c5, are used, so the same names keep coming back. The
        // first choice of a name absent from the picture only creates it with "inner" and an empty
        // file set.
        const std::string name = "c" + std::to_string(random() % 6);
        const fs::path directory = m_Tree.Root() / m_Base / name;
        // Each file system failure lands in error and is not checked.
        std::error_code error;
        const auto found = m_Directories.find(name);
        if (found == m_Directories.end()) {
            fs::create_directories(directory / "inner", error);
            m_Directories[name];
            return;
        }
        Files& files = found->second;
        const std::string version = "report.txt." + std::to_string(random() % 20);
        // The version is 0 to 19, placed in "inner" half the time.
        const std::string file = (random() % 2 == 0 ? "inner/" : "") + version;
        switch (random() % 5) {
            case 0:
            case 1:  // a file appears, or is renamed to another version
                // Recorded before the write or rename, so a path is already in m_Existed by the
                // time the resolver could see the file there.
                Record(name, file);
                if (files.empty() || random() % 2 == 0) {
                    std::ofstream(directory / file) << file << '\n';
                } else {
                    // Renames the first file in set order to the new version; the old name leaves
                    // the picture.
                    fs::rename(directory / *files.begin(), directory / file, error);
                    files.erase(files.begin());
                }
                files.insert(file);
                break;
            case 2:  // a file goes
                fs::remove(directory / file, error);
                files.erase(file);
                break;
            case 3: {  // the directory is renamed, with everything in it
                const std::string target = "c" + std::to_string(random() % 6);
                // A target name already in use is skipped, so two directories are never merged.
                if (m_Directories.count(target) != 0) {
                    break;
                }
                // Every file is recorded under the new name before the rename, for the same reason
                // as in cases 0 and 1.
                for (const std::string& each : files) {
                    Record(target, each);
                }
                fs::rename(directory, m_Tree.Root() / m_Base / target, error);
                // The set is moved out before erase, which destroys the element found points at.
                Files moved = std::move(files);
                m_Directories.erase(found);
                m_Directories[target] = std::move(moved);
                break;
            }
            default:  // the directory goes
                fs::remove_all(directory, error);
                m_Directories.erase(found);
                break;
        }
    }

    void Record(const std::string& directory, const std::string& file) {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        // "inner/" is 6 characters. For example, c2 with "inner/report.txt.4" records
        // Dir("base/c2/inner") + "report.txt.4".
        const bool inner = file.compare(0, 6, "inner/") == 0;
        const std::string relative = m_Base + "/" + directory + (inner ? "/inner" : "");
        m_Existed.insert(m_Tree.Dir(relative) + file.substr(inner ? 6 : 0));
    }

    const TempTree& m_Tree;
    const std::string m_Base;
    // Touched only by the changer thread, so it needs no lock.
    std::map<std::string, Files> m_Directories;
    std::mutex m_Mutex;
    std::set<std::string> m_Existed;
};

TEST(HostileFileSystem, TreeThatChangesDuringTheSearch) {
    TempTree tree;
    tree.Files({"base/index.lst", "base/stable/report.txt.1", "cwd/placeholder"});
    const ScopedCurrentDirectory inside(tree.Root() / "cwd");
    const std::string stable = tree.Dir("base/stable") + "report.txt.1";
    TreeChurn churn(tree, "base");
    std::atomic<bool> stop(false);
    // The changer starts before the first round and runs through all 300.
    std::thread changer([&] { churn.Run(stop); });

    std::vector<std::string> successes;
    int misses = 0;
    for (int round = 0; round < 300; ++round) {
        // Below the parent, where the stable copy is always there to be found; and in a
        // directory that comes and goes, with its own subdirectories below.
        const auto below = Resolve("report.txt", tree.Path("base/index.lst"));
        // base/stable never changes, so each walk below the parent has at least stable's
        // report.txt.1 to find; any miss counts.
        misses += below.found ? 0 : 1;
        if (below.found) {
            successes.push_back(below.path);
        }
        const auto own = Resolve(tree.Dir("base/c" + std::to_string(round % 6)) + "report.txt");
        if (own.found) {
            successes.push_back(own.path);
        }
        dorvane::test::DorvaneProbe probe;
        // Lists base's subdirectories while they change; only that the call ends is checked.
        probe.GenerateSubdirectoriesList(CVeskString(tree.Dir("base").c_str()));
    }
    // The changer is stopped and joined before the checks, so every Record has happened.
    stop.store(true);
    changer.join();

    EXPECT_EQ(misses, 0) << "the stable copy below the parent is always found";
    for (const std::string& path : successes) {
        // Every success must be the stable file or a path the changer recorded.
        EXPECT_TRUE(path == stable || churn.Existed(path)) << path << " never existed";
    }
}

}  // namespace

#endif

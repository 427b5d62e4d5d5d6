// dorvane-resolve --relink when writing cannot or must not happen: each fault leaves the
// list byte for byte as it was and no new file beside it, and says which list and why.
// Also a list behind a link and the list's permissions, which only POSIX stages here.

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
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
using dorvane::test::TempTree;
using dorvane::test::WriteBytes;

const std::string kList = "#EXTM3U\n#EXTINF:200,B - Two\n../old/B/two.flac\nhere.mp3\n";
const std::string kRepaired = "#EXTM3U\n#EXTINF:200,B - Two\n../music/B/two.flac\nhere.mp3\n";

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The names in directory, sorted.
std::vector<std::string> Names(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Opens the named pipe that a run holds at, once the run waits there; -1 after seconds.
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

// A small tmpfs mounted at a directory for one scope, where the tests run as root and the
// system lets them; otherwise just the directory.
class ScopedTmpfs {
public:
    ScopedTmpfs(const fs::path& at, const std::string& size) : m_At(at) {
        fs::create_directories(at);
        if (::geteuid() != 0) {
            m_Problem = "mounting a file system needs root";
        } else if (::mount("tmpfs", at.c_str(), "tmpfs", 0, ("size=" + size).c_str()) != 0) {
            m_Problem = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
        } else {
            m_Mounted = true;
        }
    }
    ~ScopedTmpfs() {
        if (m_Mounted) {
            ::umount2(m_At.c_str(), MNT_DETACH);
        }
    }
    ScopedTmpfs(const ScopedTmpfs&) = delete;
    ScopedTmpfs& operator=(const ScopedTmpfs&) = delete;

    bool Mounted() const { return m_Mounted; }
    const std::string& Problem() const { return m_Problem; }
    bool MakeReadOnly() const {
        // A remount ignores the source and the type; naming them keeps memory checkers,
        // which read both, from taking a null for a fault.
        return ::mount("tmpfs", m_At.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    fs::path m_At;
    bool m_Mounted = false;
    std::string m_Problem;
};

// A moved tree: the music now in library/music/, the list in library/playlists/.
class RelinkFaults : public ::testing::Test {
protected:
    RelinkFaults() {
        tree.Files({"library/music/B/two.flac", "library/playlists/here.mp3"});
        playlists = tree.Root() / "library" / "playlists";
        list = playlists / "road.m3u";
        WriteBytes(list, kList);
    }

    std::vector<std::string> Command(const fs::path& which) const {
        return {DORVANE_RESOLVE_PROGRAM, "--relink", "--base",
                (tree.Root() / "library" / "music").string(), which.string()};
    }

    TempTree tree;
    fs::path playlists;
    fs::path list;
};

TEST_F(RelinkFaults, AReadOnlyDirectoryLeavesTheListAsItWas) {
    // Permissions do not bind root: for root the directory is a file system mounted
    // read-only.
    const fs::path readOnly = tree.Root() / "library" / "read-only";
    const ScopedTmpfs mounted(readOnly, "1m");
    if (::geteuid() == 0 && !mounted.Mounted()) {
        GTEST_SKIP() << "root needs a read-only mount here, and none can be made: "
                     << mounted.Problem();
    }
    const fs::path broken = readOnly / "road.m3u";
    WriteBytes(broken, kList);
    WriteBytes(readOnly / "here.mp3", "music\n");
    // A list with nothing to change is not written at all, so it needs no permission.
    WriteBytes(readOnly / "fine.m3u", "../music/B/two.flac\n");
    if (mounted.Mounted()) {
        ASSERT_TRUE(mounted.MakeReadOnly()) << std::strerror(errno);
    } else {
        ::chmod(readOnly.c_str(), 0555);
    }

    const ProgramRun run = RunProgram(Command(broken));
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_TRUE(Contains(run.err, broken.string() +
                                      ": not written, it is as it was: cannot "
                                      "create " +
                                      (readOnly / ".road.m3u.relinking-").string()))
        << run.err;
    EXPECT_TRUE(Contains(run.err, "Read-only file system") ||
                Contains(run.err, "Permission denied"))
        << run.err;
    EXPECT_TRUE(Contains(run.err, "road.m3u: 1 to relink, 0 not found, 1 kept")) << run.err;
    EXPECT_EQ(ReadBytes(broken), kList);
    EXPECT_EQ(Names(readOnly), (std::vector<std::string>{"fine.m3u", "here.mp3", "road.m3u"}));

    const ProgramRun fine = RunProgram(Command(readOnly / "fine.m3u"));
    EXPECT_EQ(fine.exitStatus, 0) << fine.err;
}

TEST_F(RelinkFaults, AFullFileSystemLeavesTheListAsItWas) {
    const fs::path small = tree.Root() / "small";
    const ScopedTmpfs mounted(small, "64k");
    if (!mounted.Mounted()) {
        GTEST_SKIP() << "no small file system to fill: " << mounted.Problem();
    }
    // The list's entry is absolute, since the music lies outside the small file system.
    const std::string content =
        "#EXTM3U\n" + (tree.Root() / "old" / "B" / "two.flac").string() + "\n";
    const fs::path full = small / "road.m3u";
    WriteBytes(full, content);
    {
        // Filled to the last byte.
        std::ofstream filler(small / "filler", std::ios::binary);
        const std::string block(1024, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) &&
               filler.flush()) {
        }
    }

    const ProgramRun run = RunProgram(Command(full));
    EXPECT_EQ(run.exitStatus, 1) << run.err;
    EXPECT_TRUE(Contains(run.err, full.string() + ": not written")) << run.err;
    EXPECT_TRUE(Contains(run.err, "No space left on device")) << run.err;
    EXPECT_EQ(ReadBytes(full), content);
    EXPECT_EQ(Names(small), (std::vector<std::string>{"filler", "road.m3u"}));
}

TEST_F(RelinkFaults, AListChangedDuringTheSearchIsNotOverwritten) {
    const std::string hold = (tree.Root() / "hold").string();
    ASSERT_TRUE(dorvane::test::MakeNamedPipe(hold));
    BackgroundProgram relink(Command(list), "", {"DORVANE_RESOLVE_TEST_HOLD=" + hold});
    const int held = OpenHold(hold, 30);
    ASSERT_GE(held, 0) << "the run never reached the hold";
    const std::string edited = kList + "added meanwhile.mp3\n";
    WriteBytes(list, edited);  // the user's player saves the list meanwhile
    ::close(held);
    const ProgramRun run = relink.Wait();
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_TRUE(Contains(run.err, list.string() + " changed while it was being relinked; it is not "
                                                  "overwritten"))
        << run.err;
    EXPECT_EQ(ReadBytes(list), edited);
    EXPECT_EQ(Names(playlists), (std::vector<std::string>{"here.mp3", "road.m3u"}));
}

// The second run is refused before it searches, and the first one's work is left alone.
TEST_F(RelinkFaults, ASecondRelinkOfTheSameListIsRefusedAtOnce) {
    const std::string hold = (tree.Root() / "hold").string();
    ASSERT_TRUE(dorvane::test::MakeNamedPipe(hold));
    BackgroundProgram first(Command(list), "", {"DORVANE_RESOLVE_TEST_HOLD=" + hold});
    const int held = OpenHold(hold, 30);
    ASSERT_GE(held, 0) << "the first run never reached the hold";

    const ProgramRun second = RunProgram(Command(list));
    EXPECT_EQ(second.exitStatus, 1);
    EXPECT_EQ(second.err, "dorvane-resolve: " + list.string() +
                              ": another relink of it is under way; it is left to that one\n")
        << "refused before the search, with nothing else to say";
    EXPECT_EQ(ReadBytes(list), kList) << "the second run wrote nothing";
    const std::vector<std::string> during = Names(playlists);
    EXPECT_EQ(during.size(), 3u) << "the first run's new file is still there";

    ::close(held);
    const ProgramRun run = first.Wait();
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(ReadBytes(list), kRepaired);
    EXPECT_EQ(Names(playlists), (std::vector<std::string>{"here.mp3", "road.m3u"}));
}

TEST_F(RelinkFaults, WhatIsNoRegularFileIsNotRead) {
    const fs::path pipe = playlists / "pipe.m3u";
    ASSERT_TRUE(dorvane::test::MakeNamedPipe(pipe.string()));
    const fs::path directory = playlists / "folder.m3u";
    fs::create_directory(directory);
    struct Row {
        fs::path list;
        std::string reason;
    };
    for (const Row& r : {Row{pipe, "not a regular file"}, Row{directory, "a directory"}}) {
        // A named pipe with no writer would hang a reader that waits.
        const ProgramRun run = RunProgram(Command(r.list));
        EXPECT_EQ(run.exitStatus, 1) << r.list;
        EXPECT_TRUE(Contains(run.err, r.list.string() + ": cannot read: " + r.reason)) << run.err;
    }
    EXPECT_EQ(Names(playlists),
              (std::vector<std::string>{"folder.m3u", "here.mp3", "pipe.m3u", "road.m3u"}));
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_TRUE(fs::is_empty(directory));
}

TEST_F(RelinkFaults, ALinkedListHasItsTargetRewrittenWithItsPermissions) {
    ::chmod(list.c_str(), 0640);
    const fs::path link = tree.Root() / "library" / "link.m3u";
    fs::create_symlink(list, link);
    // Entries are relative to where the list is read from: the link's directory.
    WriteBytes(list, "old/B/two.flac\n");
    const ProgramRun run = RunProgram(Command(link));
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadBytes(list), "music/B/two.flac\n");
    struct stat status {};
    ASSERT_EQ(::stat(list.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(Names(playlists), (std::vector<std::string>{"here.mp3", "road.m3u"}));
}

}  // namespace

#ifndef DORVANE_TESTS_STANDINFILESYSTEM_H
#define DORVANE_TESTS_STANDINFILESYSTEM_H

// A file system held in memory, for the few tests that need what a real disk cannot be
// made to give: a listing order of the test's choosing, files in the root, calls that are
// counted, and a clock that moves only when the test says so. Everything else is tested
// on real temporary directories (TempTree.h).
//
// The tree holds directories, each with its entries in the order they were added. A
// listing yields "." and ".." first, as a real directory does, then those entries; each
// directory has an identity of its own, so that a walk's guard against entering a
// directory twice works as on a disk. Names compare exactly, as on POSIX.
//
// Paths, both those the test passes to the members below and those the resolver asks
// about, take "/" and "\" alike; repeated separators and "." components are ignored and
// ".." goes up one level, as a system reads them (so ".." after a name that is not a
// directory leads nowhere). A path that begins with a separator
// starts at the root, and on Windows so does one that begins with a drive and a
// separator ("C:\"), at that drive's root; any other path is relative to the current
// directory. The text after a prefix's last separator, such as a bare drive "C:", is the
// start of the names listed, as on POSIX, where a drive is just part of a name.
//
// Every member may be called from several threads at once, as a search that reads ahead
// calls the file system: one mutex guards the tree, the clock and the counts. The listing
// hook runs outside it, so that it may change the tree.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Platform.h"

namespace dorvane::test {

class StandInFileSystem final : public platform::FileSystem {
public:
    // An empty root, which is also the current directory.
    StandInFileSystem();

    // Adds an entry at path after the entries already in its directory, and first the
    // directories missing on the way (readable, each after the entries of its own
    // parent). An unreadable file does not open for reading; an unreadable directory
    // cannot be listed, and its listing's problem reads "Permission denied". Adding an entry that
    // exists replaces its readability; a path that would change an entry's kind, or place an entry
    // inside a file, is a mistake in the test and throws std::logic_error.
    void AddEntry(std::string_view path, platform::EntryKind kind, bool readable = true);
    void AddFile(std::string_view path, bool readable = true);
    void AddFiles(std::initializer_list<std::string_view> paths);
    void AddDirectory(std::string_view path, bool readable = true);

    // What CurrentDirectory reports, spelled as given; it must begin at a root. The
    // empty prefix and relative paths are resolved against it.
    void SetCurrentDirectory(std::string_view directory);
    // CurrentDirectory fails from now on, as for a directory that was removed; relative
    // paths still resolve against the last directory set.
    void SetCurrentDirectoryUnreadable();

    // The clock that MonotonicNanoseconds reads: it starts at 0, moves to what the test
    // sets, and moves on by step at the start of every listing.
    void SetClock(std::int64_t nanoseconds);
    void SetClockStepPerListing(std::int64_t step);
    // Called at the start of every listing, after the clock has moved and before the
    // directory is read, with the prefix asked for: it may change the tree or the clock.
    void SetListingHook(std::function<void(std::string_view directory)> hook);

    // What the resolver asked: the prefix of every ListDirectory call, in order, and the
    // number of open tests and of current-directory reads. Copies, taken under the lock.
    std::vector<std::string> Listings() const;
    std::size_t OpenTests() const;
    std::size_t CurrentDirectoryReads() const;

    bool ListDirectory(std::string_view directory, std::string_view namePattern,
                       platform::DirectoryListing& listing,
                       const platform::EntryFilter* filter) override;
    bool CanOpenForReading(std::string_view path) override;
    bool CurrentDirectory(std::string& directory) override;
    std::int64_t MonotonicNanoseconds() override;

private:
    struct Entry {
        std::string name;
        platform::EntryKind kind;
        bool readable;
    };
    struct Directory {
        platform::FileIdentity identity;
        bool readable = true;
        std::vector<Entry> entries;
    };
    // Where a path leads: the root it starts at ("" for "/", or a drive) and the names
    // below it; nowhere when it climbs out of something that is not a directory.
    struct Location {
        std::string root;
        std::vector<std::string> names;
        bool leadsNowhere = false;
    };

    Location Locate(std::string_view path) const;
    // The key of the directory made of location's root and its first depth names.
    static std::string KeyOf(const Location& location, std::size_t depth);
    Directory& RootOf(const Location& location);
    static Entry* FindEntry(Directory& directory, std::string_view name);

    // Fills listing from the tree; the caller holds the lock.
    bool ListLocked(std::string_view directory, std::string_view namePattern,
                    platform::DirectoryListing& listing, const platform::EntryFilter* filter);

    mutable std::mutex m_Mutex;
    std::map<std::string, Directory> m_Directories;
    std::uint64_t m_NextNode = 1;
    std::string m_CurrentDirectory;
    bool m_CurrentDirectoryReadable = true;
    std::int64_t m_Clock = 0;
    std::int64_t m_ClockStep = 0;
    std::function<void(std::string_view)> m_ListingHook;
    std::vector<std::string> m_Listings;
    std::size_t m_OpenTests = 0;
    std::size_t m_CurrentDirectoryReads = 0;
};

}  // namespace dorvane::test

#endif

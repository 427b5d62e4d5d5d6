/*
 * Keeps the in-memory tree as one map from directory keys to directories: Locate turns a path into
 * a Location, KeyOf turns that into the key, and adding, listing and open tests all reach
 * directories through that key. AddEntry grows the tree and gives each new directory a fresh
 * identity node. ListDirectory records the call and moves the clock, runs the hook, and only then
 * reads the tree through ListLocked.
 */
#include "StandInFileSystem.h"

#include <stdexcept>
#include <utility>

#include "platform/Wildcard.h"

namespace dorvane::test {

namespace {

using platform::EntryKind;
using Lock = std::lock_guard<std::mutex>;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The length of the root that path begins with: a separator, or on Windows a drive and
// a separator; 0 for a path relative to the current directory.
std::size_t RootLength(std::string_view path) {
    if (!path.empty() && IsSeparator(path[0])) {
        return 1;
    }
#if defined(_WIN32)
    if (path.size() >= 3 && path[1] == ':' && IsSeparator(path[2])) {
        return 3;
    }
#endif
    return 0;
}

}  // namespace

// Creates the "/" root with the first identity node, so that the current directory can be listed
// and later directories get nodes counting up from 2.
StandInFileSystem::StandInFileSystem() : m_CurrentDirectory("/") {
    RootOf(Locate(m_CurrentDirectory));
}

StandInFileSystem::Location StandInFileSystem::Locate(std::string_view path) const {
    const std::size_t rootLength = RootLength(path);
    Location location;
    // A relative path continues from the current directory, including any leadsNowhere it carries;
    // this recursion ends because m_CurrentDirectory always begins at a root.
    if (rootLength == 0) {
        location = Locate(m_CurrentDirectory);
    } else if (rootLength > 1) {
        location.root = std::string(path.substr(0, 2));  // the drive
    }
    std::size_t start = rootLength;
    while (start < path.size()) {
        std::size_t end = start;
        while (end < path.size() && !IsSeparator(path[end])) {
            ++end;
        }
        const std::string_view name = path.substr(start, end - start);
        // ".." leads nowhere unless the names so far are a known directory: after "/a.txt", where
        // a.txt is a file, the key "/a.txt/" is missing. At a root it stays at the root.
        if (name == "..") {
            location.leadsNowhere |=
                m_Directories.count(KeyOf(location, location.names.size())) == 0;
            if (!location.names.empty()) {
                location.names.pop_back();
            }
        } else if (!name.empty() && name != ".") {
            location.names.emplace_back(name);
        }
        start = end + 1;
    }
    return location;
}

// For root "" and names {"a","b"}, depth 2 gives "/a/b/" and depth 0 gives "/"; every directory
// key ends in "/".
std::string StandInFileSystem::KeyOf(const Location& location, std::size_t depth) {
    std::string key = location.root + "/";
    for (std::size_t i = 0; i < depth; ++i) {
        key += location.names[i];
        key += '/';
    }
    return key;
}

StandInFileSystem::Directory& StandInFileSystem::RootOf(const Location& location) {
    Directory& root = m_Directories[KeyOf(location, 0)];
    // Node 0 marks a directory whose identity was never set, since m_NextNode starts at 1 and only
    // grows.
    if (root.identity.node == 0) {
        root.identity = platform::FileIdentity{1, m_NextNode++};
    }
    return root;
}

StandInFileSystem::Entry* StandInFileSystem::FindEntry(Directory& directory,
                                                       std::string_view name) {
    for (Entry& entry : directory.entries) {
        if (entry.name == name) {
            return &entry;
        }
    }
    return nullptr;
}

void StandInFileSystem::AddEntry(std::string_view path, EntryKind kind, bool readable) {
    const Lock lock(m_Mutex);
    const Location location = Locate(path);
    // A path that climbs out of a file, or that names a root itself, has no parent to hold the
    // entry.
    if (location.leadsNowhere || location.names.empty()) {
        throw std::logic_error("no place for an entry: " + std::string(path));
    }
    Directory* parent = &RootOf(location);
    for (std::size_t depth = 0; depth < location.names.size(); ++depth) {
        const bool last = depth + 1 == location.names.size();
        // Every name before the last must be a directory, so an existing file there trips the kind
        // check below; that is how an entry placed inside a file throws.
        const EntryKind entryKind = last ? kind : EntryKind::Directory;
        const std::string& name = location.names[depth];
        Entry* existing = FindEntry(*parent, name);
        if (existing == nullptr) {
            parent->entries.push_back(Entry{name, entryKind, last ? readable : true});
        } else if (existing->kind != entryKind) {
            throw std::logic_error("an entry would change its kind: " + std::string(path));
        } else if (last) {
            existing->readable = readable;
        }
        if (entryKind != EntryKind::Directory) {
            break;
        }
        // Each directory also gets its own map slot, created on first use with a fresh identity;
        // the readability of a directory passed on the way is left as it was.
        Directory& directory = m_Directories[KeyOf(location, depth + 1)];
        if (directory.identity.node == 0) {
            directory.identity = platform::FileIdentity{1, m_NextNode++};
        }
        if (last) {
            directory.readable = readable;
        }
        parent = &directory;
    }
}

void StandInFileSystem::AddFile(std::string_view path, bool readable) {
    AddEntry(path, EntryKind::File, readable);
}

void StandInFileSystem::AddFiles(std::initializer_list<std::string_view> paths) {
    for (const std::string_view path : paths) {
        AddFile(path);
    }
}

void StandInFileSystem::AddDirectory(std::string_view path, bool readable) {
    AddEntry(path, EntryKind::Directory, readable);
}

void StandInFileSystem::SetCurrentDirectory(std::string_view directory) {
    if (RootLength(directory) == 0) {
        throw std::logic_error("a current directory begins at a root: " + std::string(directory));
    }
    const Lock lock(m_Mutex);
    m_CurrentDirectory = std::string(directory);
    m_CurrentDirectoryReadable = true;
}

void StandInFileSystem::SetCurrentDirectoryUnreadable() {
    const Lock lock(m_Mutex);
    m_CurrentDirectoryReadable = false;
}

void StandInFileSystem::SetClock(std::int64_t nanoseconds) {
    const Lock lock(m_Mutex);
    m_Clock = nanoseconds;
}

void StandInFileSystem::SetClockStepPerListing(std::int64_t step) {
    const Lock lock(m_Mutex);
    m_ClockStep = step;
}

void StandInFileSystem::SetListingHook(std::function<void(std::string_view directory)> hook) {
    const Lock lock(m_Mutex);
    m_ListingHook = std::move(hook);
}

std::vector<std::string> StandInFileSystem::Listings() const {
    const Lock lock(m_Mutex);
    return m_Listings;
}

std::size_t StandInFileSystem::OpenTests() const {
    const Lock lock(m_Mutex);
    return m_OpenTests;
}

std::size_t StandInFileSystem::CurrentDirectoryReads() const {
    const Lock lock(m_Mutex);
    return m_CurrentDirectoryReads;
}

std::int64_t StandInFileSystem::MonotonicNanoseconds() {
    const Lock lock(m_Mutex);
    return m_Clock;
}

bool StandInFileSystem::ListDirectory(std::string_view directory, std::string_view namePattern,
                                      platform::DirectoryListing& listing,
                                      const platform::EntryFilter* filter) {
    // The prefix is recorded and the clock moved under the lock. The hook, copied there, then runs
    // unlocked, because std::mutex is not recursive and a hook may call AddEntry or SetClock. The
    // tree is read under a second lock.
    std::function<void(std::string_view)> hook;
    {
        const Lock lock(m_Mutex);
        m_Listings.emplace_back(directory);
        m_Clock += m_ClockStep;
        hook = m_ListingHook;
    }
    if (hook) {
        hook(directory);
    }
    const Lock lock(m_Mutex);
    return ListLocked(directory, namePattern, listing, filter);
}

bool StandInFileSystem::ListLocked(std::string_view directory, std::string_view namePattern,
                                   platform::DirectoryListing& listing,
                                   const platform::EntryFilter* filter) {
    listing.Clear();
    const std::size_t lastSeparator = directory.find_last_of("\\/");
    // directory is a prefix: for "/data/ab" the tree lists "/data/" and offers only names starting
    // with "ab", with that part removed, so "abc.txt" reaches namePattern, filter and listing as
    // "c.txt".
    const std::size_t prefixStart = lastSeparator == std::string_view::npos ? 0 : lastSeparator + 1;
    const std::string_view namePrefix = directory.substr(prefixStart);
    const Location location = Locate(directory.substr(0, prefixStart));
    const auto found = m_Directories.find(KeyOf(location, location.names.size()));
    // A missing directory fails with no problem text, while an unreadable one sets one, so a
    // caller can tell the two apart.
    if (location.leadsNowhere || found == m_Directories.end()) {
        return false;
    }
    if (!found->second.readable) {
        listing.SetProblem("Permission denied");  // there, and cannot be read
        return false;
    }
    const Directory& listed = found->second;
    listing.SetIdentity(listed.identity);
    const auto offer = [&](std::string_view name, EntryKind kind) {
        if (name.substr(0, namePrefix.size()) != namePrefix) {
            return;
        }
        name.remove_prefix(namePrefix.size());
        if (platform::WildcardMatch(namePattern, name) &&
            (filter == nullptr || filter->Keep(name, kind))) {
            listing.Add(name, kind);
        }
    };
    // "." and ".." pass only when the prefix is empty or a leading part of them, and are matched
    // and filtered like any other entry.
    offer(".", EntryKind::Directory);
    offer("..", EntryKind::Directory);
    for (const Entry& entry : listed.entries) {
        offer(entry.name, entry.kind);
    }
    return true;
}

bool StandInFileSystem::CanOpenForReading(std::string_view path) {
    const Lock lock(m_Mutex);
    ++m_OpenTests;
    if (path.empty() || IsSeparator(path.back())) {
        return false;  // names a directory, if anything
    }
    Location location = Locate(path);
    if (location.leadsNowhere || location.names.empty()) {
        return false;
    }
    const std::string name = std::move(location.names.back());
    location.names.pop_back();
    const auto found = m_Directories.find(KeyOf(location, location.names.size()));
    if (found == m_Directories.end()) {
        return false;
    }
    const Entry* entry = FindEntry(found->second, name);
    // Only the file's own flag counts; an unreadable parent directory does not stop the open.
    return entry != nullptr && entry->kind == EntryKind::File && entry->readable;
}

bool StandInFileSystem::CurrentDirectory(std::string& directory) {
    const Lock lock(m_Mutex);
    ++m_CurrentDirectoryReads;
    if (!m_CurrentDirectoryReadable) {
        return false;
    }
    directory = m_CurrentDirectory;
    return true;
}

}  // namespace dorvane::test

#ifndef DORVANE_SEARCH_READAHEAD_H
#define DORVANE_SEARCH_READAHEAD_H

// The listings of a search, read ahead of it. A search knows the order in which it will
// need directories before it needs them: the directories of the first three places, then
// the tree below each base in depth-first pre-order, each directory's subdirectories known
// as soon as it is listed. That order is kept here as a queue of planned directories.
// Reader threads list the earliest unread directory of the queue, so that the listing the
// search needs next is usually read, or being read, when it asks; the search takes the
// listings one by one in its own order and decides everything itself, on its own thread.
// Without readers the same queue is simply listed by the search as it goes. With automatic
// readers their number follows what the listings show (ReaderDepth): threads are started as
// the depth grows, and those beyond it wait until it grows again.

#include <condition_variable>
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/Platform.h"
#include "search/ReaderDepth.h"

namespace dorvane::search {

// Told, on the search's thread, of a directory the search took that could not be listed
// although it is there, with the system's reason.
class UnlistedSink {
public:
    virtual void Unlisted(std::string_view directory, std::string_view reason) = 0;

protected:
    ~UnlistedSink() = default;
};

class ReadAhead {
public:
    // One planned directory. The search holds pointers to it; the ReadAhead owns it.
    class Directory;

    // The most listings the readers hold ahead of the search, read or being read. Beyond it
    // they wait until the search takes one: memory stays bounded whatever the tree.
    static constexpr std::size_t kWindow = 256;
    // The readers value that leaves their number to the search, up to kMostReaders.
    static constexpr unsigned kAutomatic = ~0u;
    // The most readers a search runs: more could only wait for room in the window.
    static constexpr unsigned kMostReaders = 256;
    static_assert(kMostReaders <= kWindow, "every reader has room in the window");

    // fileFilter keeps what a listing of the first three places needs, walkFilter what a
    // listing a walk goes through needs (subdirectories included). With readers they are
    // asked on the reader threads at any time, so they must not change during the search;
    // without, they are asked on the search's thread when it takes a directory. readers
    // below 2 start no thread; above kMostReaders, kMostReaders; kAutomatic, as many as
    // pay (see ReaderDepth).
    ReadAhead(const platform::EntryFilter& fileFilter, const platform::EntryFilter& walkFilter,
              unsigned readers);
    // Stops the readers and waits for them.
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Plans directory (a prefix as the search builds it: empty, a bare drive, or a path
    // ending in a separator, or for a walk any text a pattern of "*.*" is appended to)
    // after everything planned so far. keepSubdirectories: its listing keeps them too.
    Directory* Plan(std::string_view directory, bool keepSubdirectories);
    // Plans the walk below start, planned with keepSubdirectories: its subdirectories, each
    // followed by everything below it, after everything planned so far.
    void PlanWalkBelow(Directory* start);
    // Starts the readers, once everything known in advance is planned; again, it does
    // nothing.
    void Start();
    // Has Take tell sink of each directory it gives no listing for while it is there.
    void ReportUnlisted(UnlistedSink* sink) { m_Unlisted = sink; }

    // The listing of directory, or null when it could not be listed. Lists it here unless a
    // reader has it, else waits for that reader. Each directory is taken once.
    const platform::DirectoryListing* Take(Directory* directory);
    // The listing of a directory taken before, kept until Release.
    const platform::DirectoryListing* Listing(const Directory* directory) const;
    // The search needs the listing of a taken directory no longer.
    void Release(Directory* directory);

    // The directory as it is listed: for a walk's subdirectory, the path of the directory
    // it was listed in, its name and a separator.
    const std::string& Path(const Directory* directory) const;
    // The subdirectories of a taken directory whose walk was planned, in walk order.
    std::size_t SubdirectoryCount(const Directory* directory) const;
    Directory* Subdirectory(const Directory* directory, std::size_t index) const;

    // The search will take nothing below directory: what is planned there is dropped,
    // reads of it are abandoned, and its subdirectories are freed.
    void Abandon(Directory* directory);
    // The search will not take directory itself: no read of it starts.
    void Skip(Directory* directory);
    // No new read starts; reads in flight finish on their own.
    void Stop();

private:
    // A place in the queue: a directory waiting to be read, or where the subdirectories
    // of a directory being read will take their turn.
    struct Turn {
        Directory* directory;
        bool forSubdirectories;
    };
    using Queue = std::list<Turn>;

    void ReaderLoop();
    bool AddReaders(std::unique_lock<std::mutex>& lock);
    Queue::iterator ReadyTurn(bool forReader);
    bool ListUnlocked(std::unique_lock<std::mutex>& lock, const Directory& directory,
                      platform::DirectoryListing& listing);
    std::int64_t Now() const;
    void ListAhead(std::unique_lock<std::mutex>& lock, Directory* directory);
    Queue::iterator FirstWaiting();
    void BeginRead(Directory* directory);
    bool List(const Directory& directory, platform::DirectoryListing& listing) const;
    void FinishRead(Directory* directory, std::unique_ptr<platform::DirectoryListing> listing,
                    bool listed);
    void WakeReaders(std::size_t work) noexcept;
    void PlanSubdirectories(Directory* directory);
    void DropBelow(Directory* directory) noexcept;
    void Detach(Directory* directory) noexcept;
    void Unhold(Directory* directory) noexcept;
    void GiveBack(Directory* directory);
    void Recycle(std::unique_ptr<platform::DirectoryListing> listing) noexcept;
    std::unique_ptr<platform::DirectoryListing> NewListing();
    void FreeListing(Directory* directory) noexcept;

    const platform::EntryFilter& m_FileFilter;
    const platform::EntryFilter& m_WalkFilter;
    unsigned m_Readers;  // the most reader threads
    bool m_Automatic;

    mutable std::mutex m_Lock;
    std::condition_variable m_WorkOrRoom;  // readers wait for a directory and for room
    std::condition_variable m_Read;        // the search waits for a reader to finish
    Queue m_Queue;
    std::size_t m_Ahead = 0;  // read by readers and not yet taken, or being read by them
    bool m_Stopped = false;
    bool m_Started = false;
    bool m_CannotAddReaders = false;   // a thread could not be started: no more are tried
    unsigned m_ReadersReading = 0;     // readers listing now
    std::size_t m_ReadersWaiting = 0;  // readers waiting for a directory or for room
    ReaderDepth m_Depth;               // automatic readers only
    std::vector<std::unique_ptr<Directory>> m_Planned;  // the directories planned by Plan
    std::vector<std::unique_ptr<platform::DirectoryListing>> m_FreeListings;
    std::vector<std::thread> m_Threads;
    UnlistedSink* m_Unlisted = nullptr;
};

}  // namespace dorvane::search

#endif

#include "search/ReadAhead.h"

#include <utility>

#include "platform/PathSplit.h"

namespace dorvane::search {

class ReadAhead::Directory {
public:
    enum class State : std::uint8_t { Waiting, Reading, Read, Taken, Skipped };

    std::string path;             // as listed, and as the search spells it
    std::string asGiven;          // a walk's start as it was planned
    std::string namePattern;      // "*.*", or what a start's own text leaves of it
    Directory* parent = nullptr;  // the directory it was found in, for a walk's subdirectory
    bool keepSubdirectories = false;
    bool walked = false;     // its subdirectories are planned once it is read
    bool abandoned = false;  // dropped while a reader lists it: that reader frees it
    bool skipped = false;    // not needed, while a reader lists it
    bool dropping = false;   // being dropped with everything above it
    State state = State::Waiting;
    bool readByReader = false;
    bool hasOwnTurn = false;
    Queue::iterator ownTurn;  // while it waits to be read
    bool hasSubdirectoriesTurn = false;
    Queue::iterator subdirectoriesTurn;                   // where its subdirectories will be queued
    std::unique_ptr<platform::DirectoryListing> listing;  // null when it could not be listed
    std::string problem;                                  // then why, when it is there all the same
    bool hasIdentity = false;
    platform::FileIdentity identity;  // of the directory listed, when the platform told it
    std::vector<std::unique_ptr<Directory>> subdirectories;
};

namespace {

using Directory = ReadAhead::Directory;

bool IsDots(std::string_view name) { return name == "." || name == ".."; }

// Whether directory is one that was listed above it already (a link back up the tree):
// the walk enters no directory twice, so nothing below it will be needed.
bool RepeatsAnAncestor(const Directory& directory) {
    if (!directory.hasIdentity) {
        return false;
    }
    for (const Directory* above = directory.parent; above != nullptr; above = above->parent) {
        if (above->hasIdentity && above->identity == directory.identity) {
            return true;
        }
    }
    return false;
}

}  // namespace

ReadAhead::ReadAhead(const platform::EntryFilter& fileFilter,
                     const platform::EntryFilter& walkFilter, unsigned readers)
    : m_FileFilter(fileFilter),
      m_WalkFilter(walkFilter),
      m_Readers(readers < 2              ? 0
                : readers < kMostReaders ? readers
                                         : kMostReaders),
      m_Automatic(readers == kAutomatic),
      m_Depth(kMostReaders, platform::ProcessorCount()) {}

ReadAhead::~ReadAhead() {
    Stop();
    for (std::thread& thread : m_Threads) {
        thread.join();
    }
    for (const std::unique_ptr<Directory>& planned : m_Planned) {
        DropBelow(planned.get());  // a deep tree goes without deep recursion
    }
}

Directory* ReadAhead::Plan(std::string_view directory, bool keepSubdirectories) {
    auto planned = std::make_unique<Directory>();
    // What the directory is listed as: the drive and directory of directory + "*.*", with
    // whatever name text a start holds left for the pattern.
    const std::string pattern = std::string(directory) + "*.*";
    const platform::PathParts parts = platform::SplitPath(pattern);
    planned->path = platform::DirectoryOf(parts);
    planned->namePattern = platform::FileNameOf(parts);
    planned->asGiven = directory;
    planned->keepSubdirectories = keepSubdirectories;
    Directory* added = planned.get();
    const std::lock_guard<std::mutex> lock(m_Lock);
    m_Planned.push_back(std::move(planned));
    added->ownTurn = m_Queue.insert(m_Queue.end(), Turn{added, false});
    added->hasOwnTurn = true;
    return added;
}

void ReadAhead::PlanWalkBelow(Directory* start) {
    const std::lock_guard<std::mutex> lock(m_Lock);
    start->walked = true;
    start->subdirectoriesTurn = m_Queue.insert(m_Queue.end(), Turn{start, true});
    start->hasSubdirectoriesTurn = true;
}

void ReadAhead::Start() {
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        if (m_Started || m_Stopped) {
            return;  // started before, or nothing more to read
        }
        m_Started = true;
        if (m_Automatic) {
            AddReaders(lock);
            return;
        }
    }
    for (unsigned i = 0; i < m_Readers; ++i) {
        try {
            m_Threads.emplace_back([this] { ReaderLoop(); });
        } catch (...) {
            break;  // fewer readers: the search goes on all the same
        }
    }
}

const platform::DirectoryListing* ReadAhead::Take(Directory* directory) {
    std::unique_lock<std::mutex> lock(m_Lock);
    const bool waits = m_Automatic && m_Depth.Depth() > 0 &&
                       (directory->state == Directory::State::Waiting ||
                        directory->state == Directory::State::Reading);
    if (waits) {
        m_Depth.BeginWait(Now());
    }
    // While a reader lists it, the search lists the next waiting directory itself rather
    // than idle, one more read in flight; a reader may also give it back unread.
    while (directory->state == Directory::State::Waiting ||
           directory->state == Directory::State::Reading) {
        Queue::iterator turn;
        if (m_Automatic && AddReaders(lock)) {
            continue;  // the lock was let go: look again
        }
        if (directory->state == Directory::State::Waiting) {
            BeginRead(directory);
            std::unique_ptr<platform::DirectoryListing> listing = NewListing();
            const bool listed = ListUnlocked(lock, *directory, *listing);
            FinishRead(directory, std::move(listing), listed);
        } else if (!m_Threads.empty() && (turn = ReadyTurn(false)) != m_Queue.end()) {
            ListAhead(lock, turn->directory);
        } else {
            m_Read.wait(lock);
        }
    }
    if (waits) {
        m_Depth.EndWait(Now());
    }
    Unhold(directory);
    directory->state = Directory::State::Taken;
    const platform::DirectoryListing* const listing = directory->listing.get();
    if (listing == nullptr && m_Unlisted != nullptr && !directory->problem.empty()) {
        const std::string problem = std::move(directory->problem);
        lock.unlock();
        m_Unlisted->Unlisted(directory->path, problem);
    }
    return listing;
}

const platform::DirectoryListing* ReadAhead::Listing(const Directory* directory) const {
    return directory->listing.get();
}

void ReadAhead::Release(Directory* directory) {
    const std::lock_guard<std::mutex> lock(m_Lock);
    FreeListing(directory);
}

const std::string& ReadAhead::Path(const Directory* directory) const { return directory->path; }

std::size_t ReadAhead::SubdirectoryCount(const Directory* directory) const {
    return directory->subdirectories.size();
}

Directory* ReadAhead::Subdirectory(const Directory* directory, std::size_t index) const {
    return directory->subdirectories[index].get();
}

void ReadAhead::Abandon(Directory* directory) {
    const std::lock_guard<std::mutex> lock(m_Lock);
    directory->walked = false;
    if (directory->hasSubdirectoriesTurn) {
        m_Queue.erase(directory->subdirectoriesTurn);
        directory->hasSubdirectoriesTurn = false;
    }
    DropBelow(directory);
}

void ReadAhead::Skip(Directory* directory) {
    const std::lock_guard<std::mutex> lock(m_Lock);
    switch (directory->state) {
        case Directory::State::Waiting:
            if (directory->hasOwnTurn) {
                m_Queue.erase(directory->ownTurn);
                directory->hasOwnTurn = false;
            }
            directory->state = Directory::State::Skipped;
            break;
        case Directory::State::Reading:
            directory->skipped = true;  // its reader gives its room back
            break;
        case Directory::State::Read:
            Unhold(directory);
            directory->state = Directory::State::Skipped;
            break;
        default:
            break;
    }
}

void ReadAhead::Stop() {
    {
        const std::lock_guard<std::mutex> lock(m_Lock);
        m_Stopped = true;
    }
    m_WorkOrRoom.notify_all();
}

// Each reader lists the earliest waiting directory while there is room ahead of the
// search, until the search stops it.
void ReadAhead::ReaderLoop() {
    std::unique_lock<std::mutex> lock(m_Lock);
    for (;;) {
        Queue::iterator turn;
        ++m_ReadersWaiting;
        m_WorkOrRoom.wait(
            lock, [this, &turn] { return m_Stopped || (turn = ReadyTurn(true)) != m_Queue.end(); });
        --m_ReadersWaiting;
        if (m_Stopped) {
            return;
        }
        ++m_ReadersReading;
        ListAhead(lock, turn->directory);
        --m_ReadersReading;
    }
}

// Starts the reader threads that the automatic depth asks for and that are not there yet,
// on the search's thread, once the readers were started; lock is held on entry and on
// return. True when it let go of the lock meanwhile.
bool ReadAhead::AddReaders(std::unique_lock<std::mutex>& lock) {
    unsigned wanted = m_Depth.Depth() < m_Readers ? m_Depth.Depth() : m_Readers;
    if (!m_Started || m_Stopped || m_CannotAddReaders || m_Threads.size() >= wanted) {
        return false;
    }
    lock.unlock();  // only the search's thread changes m_Threads
    for (std::size_t i = m_Threads.size(); i < wanted; ++i) {
        try {
            m_Threads.emplace_back([this] { ReaderLoop(); });
        } catch (...) {
            m_CannotAddReaders = true;  // fewer readers: the search goes on all the same
            break;
        }
    }
    lock.lock();
    return true;
}

// The earliest waiting directory when a reader (forReader), or the search while it waits,
// may start it now, else the queue's end. Automatic readers beyond the depth wait.
ReadAhead::Queue::iterator ReadAhead::ReadyTurn(bool forReader) {
    const bool mayRead = m_Ahead < kWindow && !m_Stopped &&
                         (!forReader || !m_Automatic || m_ReadersReading < m_Depth.Depth());
    return mayRead ? FirstWaiting() : m_Queue.end();
}

// Lists directory into listing with lock let go meanwhile (it is held again on return,
// unless the listing throws). Automatic readers count it for the depth and time a sample,
// on the clock and, where the depth asks, on the processor: a deeper depth wakes the
// readers waiting for it, and the search, which starts the threads it lacks.
bool ReadAhead::ListUnlocked(std::unique_lock<std::mutex>& lock, const Directory& directory,
                             platform::DirectoryListing& listing) {
    if (!m_Automatic) {
        lock.unlock();
        const bool listed = List(directory, listing);
        lock.lock();
        return listed;
    }
    if (!m_Depth.SampleNext()) {
        lock.unlock();
        const bool listed = List(directory, listing);
        lock.lock();
        m_Depth.Listed();
        return listed;
    }
    const bool timeProcessor = m_Depth.TimeProcessor();
    lock.unlock();
    platform::FileSystem& fileSystem = platform::ActiveFileSystem();
    const std::int64_t cpuStart = timeProcessor ? fileSystem.ThreadCpuNanoseconds() : -1;
    const std::int64_t start = fileSystem.MonotonicNanoseconds();
    const bool listed = List(directory, listing);
    const std::int64_t end = fileSystem.MonotonicNanoseconds();
    const std::int64_t cpuEnd = cpuStart >= 0 ? fileSystem.ThreadCpuNanoseconds() : -1;
    lock.lock();
    const unsigned depth = m_Depth.Depth();
    m_Depth.Listed(end, end - start, cpuEnd >= cpuStart && cpuStart >= 0 ? cpuEnd - cpuStart : -1);
    if (m_Depth.Depth() > depth) {
        m_WorkOrRoom.notify_all();
        m_Read.notify_one();
    }
    return listed;
}

std::int64_t ReadAhead::Now() const { return platform::ActiveFileSystem().MonotonicNanoseconds(); }

// Lists directory ahead of the search, holding its room in the window until the search
// takes it; lock is held on entry and on return, and released while the directory is read.
void ReadAhead::ListAhead(std::unique_lock<std::mutex>& lock, Directory* directory) {
    BeginRead(directory);
    directory->readByReader = true;
    ++m_Ahead;
    std::unique_ptr<platform::DirectoryListing> listing;
    bool listed = false;
    bool failed = false;
    try {
        listing = NewListing();
        listed = ListUnlocked(lock, *directory, *listing);
    } catch (...) {
        failed = true;  // memory ran out: the search lists it itself
    }
    if (!lock.owns_lock()) {
        lock.lock();
    }
    if (directory->abandoned) {
        --m_Ahead;
        Recycle(std::move(listing));
        delete directory;
        WakeReaders(1);
        return;
    }
    if (!failed) {
        try {
            FinishRead(directory, std::move(listing), listed);
            return;
        } catch (...) {
        }
    }
    GiveBack(directory);
}

// A reader could not finish directory, for want of memory: nothing of the read is kept,
// and the search lists the directory itself when it takes it.
void ReadAhead::GiveBack(Directory* directory) {
    DropBelow(directory);
    FreeListing(directory);
    Unhold(directory);
    directory->state = Directory::State::Waiting;  // without a turn: no reader takes it
    m_Read.notify_one();
}

ReadAhead::Queue::iterator ReadAhead::FirstWaiting() {
    Queue::iterator turn = m_Queue.begin();
    while (turn != m_Queue.end() && turn->forSubdirectories) {
        ++turn;
    }
    return turn;
}

// Takes directory out of its turn: while it is read, its subdirectories wait in that
// place, unless a walk planned a later one for them.
void ReadAhead::BeginRead(Directory* directory) {
    directory->state = Directory::State::Reading;
    if (!directory->hasOwnTurn) {
        return;  // given back by a reader
    }
    if (directory->walked && !directory->hasSubdirectoriesTurn) {
        directory->ownTurn->forSubdirectories = true;
        directory->subdirectoriesTurn = directory->ownTurn;
        directory->hasSubdirectoriesTurn = true;
    } else {
        m_Queue.erase(directory->ownTurn);
    }
    directory->hasOwnTurn = false;
}

// Lists directory into listing; called without the lock, on a directory being read, whose
// path and pattern nobody changes meanwhile.
bool ReadAhead::List(const Directory& directory, platform::DirectoryListing& listing) const {
    const platform::EntryFilter& filter =
        directory.keepSubdirectories ? m_WalkFilter : m_FileFilter;
    return platform::ActiveFileSystem().ListDirectory(directory.path, directory.namePattern,
                                                      listing, &filter);
}

void ReadAhead::FinishRead(Directory* directory,
                           std::unique_ptr<platform::DirectoryListing> listing, bool listed) {
    directory->state = Directory::State::Read;
    if (directory->skipped) {
        Recycle(std::move(listing));
        Unhold(directory);
        directory->state = Directory::State::Skipped;
        PlanSubdirectories(directory);  // takes its turn out of the queue
        return;
    }
    if (listed) {
        directory->hasIdentity = listing->HasIdentity();
        if (directory->hasIdentity) {
            directory->identity = listing->Identity();
        }
        directory->listing = std::move(listing);
    } else {
        directory->problem = listing->Problem();
        Recycle(std::move(listing));
    }
    PlanSubdirectories(directory);
    m_Read.notify_one();  // the search is the only one that waits for a read
    WakeReaders(directory->subdirectories.size());
}

// Wakes a waiting reader for each of work new directories, or places in the window, as far
// as readers may start one now. A reader woken beyond the automatic depth, or without room,
// would only go back to sleep: on a local disk, where listings are short and the depth is
// often none, such wake-ups would cost more than the listings. Every change that lets a
// reader start wakes one here, or all of them (Stop, a deeper depth).
void ReadAhead::WakeReaders(std::size_t work) noexcept {
    std::size_t may = m_Ahead < kWindow ? m_ReadersWaiting : 0;
    if (m_Automatic) {
        const unsigned depth = m_Depth.Depth();
        const std::size_t free = m_ReadersReading < depth ? depth - m_ReadersReading : 0;
        may = may < free ? may : free;
    }
    for (std::size_t i = 0; i < work && i < may; ++i) {
        m_WorkOrRoom.notify_one();
    }
}

// Queues the subdirectories of directory, just read, in its subdirectories' turn. An
// entry's path is the directory's own, the entry's name and a separator; "." and ".." of
// a start that was listed as another directory than it was given stand for that
// directory itself, and the start's own path is left out.
void ReadAhead::PlanSubdirectories(Directory* directory) {
    if (!directory->hasSubdirectoriesTurn) {
        return;
    }
    const Queue::iterator turn = directory->subdirectoriesTurn;
    if (directory->listing != nullptr && directory->walked && !RepeatsAnAncestor(*directory)) {
        const platform::DirectoryListing& listing = *directory->listing;
        const std::string& path = directory->path;
        const std::string_view given =
            directory->parent == nullptr ? std::string_view(directory->asGiven) : path;
        for (std::size_t i = 0; i < listing.Size(); ++i) {
            if (listing.Kind(i) != platform::EntryKind::Directory) {
                continue;
            }
            const std::string_view name = listing.Name(i);
            auto subdirectory = std::make_unique<Directory>();
            if (IsDots(name)) {
                if (path == given) {
                    continue;
                }
                subdirectory->path = path;
            } else {
                subdirectory->path.reserve(path.size() + name.size() + 1);
                subdirectory->path.append(path).append(name).push_back(platform::kSeparator);
                if (subdirectory->path == given) {
                    continue;
                }
            }
            subdirectory->namePattern = "*.*";
            subdirectory->parent = directory;
            subdirectory->keepSubdirectories = true;
            subdirectory->walked = true;
            directory->subdirectories.push_back(std::move(subdirectory));
            Directory* const added = directory->subdirectories.back().get();
            added->ownTurn = m_Queue.insert(turn, Turn{added, false});
            added->hasOwnTurn = true;
        }
    }
    m_Queue.erase(turn);
    directory->hasSubdirectoriesTurn = false;
}

// Drops everything below directory: out of the queue, listings freed, the directories
// freed, and a directory a reader is listing marked for that reader to free. It walks the
// tree by its parent links, without recursion or allocation: a tree may be as deep as the
// file system allows, and this runs where memory has run out too.
void ReadAhead::DropBelow(Directory* directory) noexcept {
    Directory* current = directory;
    for (;;) {
        if (!current->subdirectories.empty()) {
            Directory* const below = current->subdirectories.back().get();
            if (!below->dropping) {
                below->dropping = true;
                Detach(below);
            }
            current = below;
            continue;
        }
        if (current == directory) {
            return;
        }
        Directory* const above = current->parent;
        if (current->abandoned) {
            above->subdirectories.back().release();  // its reader frees it
        }
        above->subdirectories.pop_back();  // has nothing below it: no recursion
        current = above;
    }
}

// Takes one directory out of the plan: out of the queue, its listing freed, and its room
// given back, or, while a reader lists it, marked for that reader to free.
void ReadAhead::Detach(Directory* directory) noexcept {
    if (directory->hasOwnTurn) {
        m_Queue.erase(directory->ownTurn);
        directory->hasOwnTurn = false;
    }
    if (directory->hasSubdirectoriesTurn) {
        m_Queue.erase(directory->subdirectoriesTurn);
        directory->hasSubdirectoriesTurn = false;
    }
    if (directory->state == Directory::State::Reading) {
        directory->abandoned = true;
    } else if (directory->state == Directory::State::Read) {
        Unhold(directory);
    }
    FreeListing(directory);
}

// A directory read by a reader is no longer held ahead of the search: its room is free.
void ReadAhead::Unhold(Directory* directory) noexcept {
    if (directory->readByReader) {
        directory->readByReader = false;
        --m_Ahead;
        WakeReaders(1);
    }
}

std::unique_ptr<platform::DirectoryListing> ReadAhead::NewListing() {
    if (m_FreeListings.empty()) {
        return std::make_unique<platform::DirectoryListing>();
    }
    std::unique_ptr<platform::DirectoryListing> listing = std::move(m_FreeListings.back());
    m_FreeListings.pop_back();
    return listing;
}

void ReadAhead::FreeListing(Directory* directory) noexcept {
    Recycle(std::move(directory->listing));
}

// Keeps a listing for the next read, when there is room to keep it; else it goes.
void ReadAhead::Recycle(std::unique_ptr<platform::DirectoryListing> listing) noexcept {
    if (listing == nullptr) {
        return;
    }
    try {
        m_FreeListings.push_back(std::move(listing));
    } catch (...) {
    }
}

}  // namespace dorvane::search

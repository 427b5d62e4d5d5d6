/*
 * Holds the platform layer's shared pieces: the listing's single name buffer, the default clocks,
 * the processor count, and the switch between the native and an installed file system. The one
 * piece of shared state is a global pointer, which InstallFileSystem writes without
 * synchronisation and ActiveFileSystem reads.
 */
#include "platform/Platform.h"

#include <chrono>
#include <thread>

namespace dorvane::platform {

namespace {

FileSystem* g_InstalledFileSystem = nullptr;

}  // namespace

void DirectoryListing::Clear() {
    m_Names.clear();
    m_Entries.clear();
    m_HasIdentity = false;
}

void DirectoryListing::Add(std::string_view name, EntryKind kind) {
    // The offset is taken before the append, so that Name() slices exactly this name back out of
    // the shared buffer.
    m_Entries.push_back(Entry{m_Names.size(), name.size(), kind});
    m_Names.append(name);
}

std::int64_t FileSystem::MonotonicNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::int64_t FileSystem::ThreadCpuNanoseconds() { return ThreadProcessorNanoseconds(); }

unsigned ProcessorCount() {
    const unsigned count = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the count is unknown; 1 keeps the promise of at least
    // one.
    return count == 0 ? 1 : count;
}

FileSystem& ActiveFileSystem() {
    return g_InstalledFileSystem != nullptr ? *g_InstalledFileSystem : NativeFileSystem();
}

void InstallFileSystem(FileSystem* fileSystem) { g_InstalledFileSystem = fileSystem; }

}  // namespace dorvane::platform

#ifndef DORVANE_TESTS_SCOPEDFILESYSTEM_H
#define DORVANE_TESTS_SCOPEDFILESYSTEM_H

#include "platform/Platform.h"

namespace dorvane::test {

// Makes fileSystem the one the resolver uses for one scope, and gives the one that was
// active before back at its end, so that a test's stand-in never outlives the test.
// Only for tests that link the resolver's static build: a shared library keeps its own.
class ScopedFileSystem {
public:
    explicit ScopedFileSystem(platform::FileSystem& fileSystem)
        : m_Previous(&platform::ActiveFileSystem()) {
        platform::InstallFileSystem(&fileSystem);
    }
    ~ScopedFileSystem() {
        const bool wasNative = m_Previous == &platform::NativeFileSystem();
        platform::InstallFileSystem(wasNative ? nullptr : m_Previous);
    }
    ScopedFileSystem(const ScopedFileSystem&) = delete;
    ScopedFileSystem& operator=(const ScopedFileSystem&) = delete;

private:
    platform::FileSystem* m_Previous;
};

}  // namespace dorvane::test

#endif

// Reading and replacing a list file on POSIX systems.

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ListFile.h"

namespace dorvane::tool::platform {

namespace {

// A descriptor closed when the scope ends.
class Descriptor {
public:
    explicit Descriptor(int descriptor) : m_Descriptor(descriptor) {}
    ~Descriptor() {
        if (m_Descriptor >= 0) {
            ::close(m_Descriptor);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Get() const { return m_Descriptor; }
    // Closes now, reporting what close reports (a delayed write error among it).
    bool Close() {
        const int descriptor = m_Descriptor;
        m_Descriptor = -1;
        return ::close(descriptor) == 0;
    }

private:
    int m_Descriptor;
};

std::string Reason() { return std::strerror(errno); }

std::string StampOf(const struct stat& status) {
    return std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino) + ":" +
           std::to_string(status.st_size) + ":" + std::to_string(status.st_mtim.tv_sec) + "." +
           std::to_string(status.st_mtim.tv_nsec);
}

// Opens path for reading without waiting on a named pipe and checks that it is a regular
// file; reads it whole into list.
bool ReadWhole(const std::string& path, ListFile& list, std::string& problem) {
    Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.Get() < 0) {
        problem = Reason();
        return false;
    }
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0) {
        problem = Reason();
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        problem = S_ISDIR(status.st_mode) ? "a directory, not a list file" : "not a regular file";
        return false;
    }
    list.content.clear();
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const ssize_t got = ::read(file.Get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            problem = Reason();
            return false;
        }
        if (got == 0) {
            break;
        }
        list.content.append(buffer.data(), static_cast<std::size_t>(got));
    }
    list.stamp = StampOf(status);
    list.permissions = static_cast<unsigned>(status.st_mode & 07777);
    list.owner = status.st_uid;
    list.group = status.st_gid;
    return true;
}

bool WriteAll(int descriptor, std::string_view content) {
    while (!content.empty()) {
        const ssize_t written = ::write(descriptor, content.data(), content.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            if (written == 0) {
                errno = EIO;
            }
            return false;
        }
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The directory that holds path, for flushing a rename in it to the disk.
std::string DirectoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Writes content to the new file beside destination and flushes it; false with errno set.
bool WriteNewFile(int descriptor, std::string_view content, const ListFile& like) {
    if (!WriteAll(descriptor, content)) {
        return false;
    }
    if (::geteuid() == 0 && ::fchown(descriptor, like.owner, like.group) != 0) {
        return false;
    }
    return ::fchmod(descriptor, static_cast<mode_t>(like.permissions)) == 0 &&
           ::fsync(descriptor) == 0;
}

}  // namespace

bool ReadListFile(const std::string& path, ListFile& list, std::string& problem) {
    if (!ReadWhole(path, list, problem)) {
        return false;
    }
    list.target = path;
    struct stat link {};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        // The link stays; the file it leads to is what gets rewritten.
        char* target = ::realpath(path.c_str(), nullptr);
        if (target == nullptr) {
            problem = Reason();
            return false;
        }
        list.target = target;
        std::free(target);
    }
    return true;
}

Replacement PutInPlace(const std::string& destination, const std::string& replacement,
                       std::string_view content, const ListFile& like,
                       const std::function<bool()>& beforeRename, std::string& problem) {
    Descriptor file(
        ::open(replacement.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (file.Get() < 0) {
        problem = "cannot create " + replacement + ": " + Reason();
        return Replacement::Failed;
    }
    const bool written = WriteNewFile(file.Get(), content, like);
    const std::string writeProblem = written ? "" : Reason();
    if (!file.Close() || !written) {
        problem = "cannot write " + replacement + ": " + (written ? Reason() : writeProblem);
        ::unlink(replacement.c_str());
        return Replacement::Failed;
    }
    if (beforeRename && !beforeRename()) {
        ::unlink(replacement.c_str());
        return Replacement::Abandoned;
    }
    if (::rename(replacement.c_str(), destination.c_str()) != 0) {
        problem = "cannot rename " + replacement + ": " + Reason();
        ::unlink(replacement.c_str());
        return Replacement::Failed;
    }
    // The rename itself reaches the disk with its directory.
    Descriptor directory(::open(DirectoryOf(destination).c_str(), O_RDONLY | O_CLOEXEC));
    if (directory.Get() >= 0) {
        ::fsync(directory.Get());
    }
    return Replacement::Written;
}

bool FileOpensForReading(const std::string& path) {
    Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    return file.Get() >= 0 && ::fstat(file.Get(), &status) == 0 && S_ISREG(status.st_mode);
}

bool SystemPathFromUtf8(std::string&) { return true; }

bool Utf8FromSystemPath(std::string&) { return true; }

namespace {

// True for an absolute path without "." or ".." steps, as PWD holds when a shell kept it.
bool IsPlainAbsolute(const std::string& path) {
    if (path.empty() || path[0] != '/') {
        return false;
    }
    std::size_t start = 1;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        const std::string_view part = std::string_view(path).substr(start, end - start);
        if (part == "." || part == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

}  // namespace

bool CurrentDirectory(std::string& directory) {
    std::vector<char> buffer(PATH_MAX);
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
            directory = buffer.data();
            break;
        }
        if (errno != ERANGE) {
            return false;
        }
        buffer.resize(buffer.size() * 2);
    }
    // The directory as the user reached it, through links, names the same directory: the
    // paths made from it are the ones the user knows, and one spelling goes through the run.
    const char* logical = std::getenv("PWD");
    if (logical != nullptr && IsPlainAbsolute(logical) && SameFile(logical, directory)) {
        directory = logical;
    }
    return true;
}

std::string DirectoryProblem(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return errno == ENOENT ? "no such directory" : Reason();
    }
    return S_ISDIR(status.st_mode) ? "" : "not a directory";
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool PhysicalPath(const std::string& path, std::string& physical) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        return false;
    }
    physical = resolved;
    std::free(resolved);
    return true;
}

unsigned long ProcessNumber() { return static_cast<unsigned long>(::getpid()); }

void RemoveLeftTemporaries(const std::string& directory, std::string_view name,
                           std::vector<std::string>& removed) {
    DIR* listing = ::opendir(directory.empty() ? "." : directory.c_str());
    if (listing == nullptr) {
        return;
    }
    std::vector<std::string> left;
    while (const struct dirent* entry = ::readdir(listing)) {
        unsigned long process = 0;
        if (!LeftTemporaryOf(entry->d_name, name, process)) {
            continue;
        }
        // A process that runs holds a lock on the list, and this one holds it now: a
        // file of a process that still runs is another list's of the same name.
        const bool ended = process == ProcessNumber() ||
                           (::kill(static_cast<pid_t>(process), 0) != 0 && errno == ESRCH);
        if (ended) {
            left.push_back(directory + entry->d_name);
        }
    }
    ::closedir(listing);
    for (const std::string& path : left) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
            ::unlink(path.c_str()) == 0) {
            removed.push_back(path);
        }
    }
}

ListLock::State ListLock::Take(const std::string& path, std::string& problem) {
    Release();
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        problem = Reason();
        return State::Failed;
    }
    while (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) {
            continue;
        }
        const bool busy = errno == EWOULDBLOCK;
        problem = Reason();
        ::close(descriptor);
        return busy ? State::Busy : State::Failed;
    }
    m_Handle = descriptor;
    return State::Held;
}

void ListLock::Release() {
    if (m_Handle >= 0) {
        ::close(static_cast<int>(m_Handle));  // the lock goes with the descriptor
        m_Handle = -1;
    }
}

bool ListLock::HeldThroughRename() { return true; }

}  // namespace dorvane::tool::platform

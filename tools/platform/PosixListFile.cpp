// Reading and replacing a list file on POSIX systems.

#include <fcntl.h>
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

Replacement PutInPlace(const std::string& destination, std::string_view content,
                       const ListFile& like, const std::function<bool()>& beforeRename,
                       std::string& problem) {
    const std::string replacement = ReplacementName(destination);
    Descriptor file(
        ::open(replacement.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (file.Get() < 0) {
        problem = errno == EEXIST ? replacement +
                                        " exists: another relink of it is under way, or one "
                                        "was ended before it finished (then remove the file)"
                                  : "cannot create " + replacement + ": " + Reason();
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

bool CurrentDirectory(std::string& directory) {
    std::vector<char> buffer(PATH_MAX);
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
            directory = buffer.data();
            return true;
        }
        if (errno != ERANGE) {
            return false;
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace dorvane::tool::platform

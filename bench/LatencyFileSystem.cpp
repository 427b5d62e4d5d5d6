// dorvane-latency-fs [--latency-ms N] [--log FILE] SOURCE MOUNTPOINT: serves the directory
// SOURCE read-only at MOUNTPOINT (FUSE) as a share far away would: every request waits N
// milliseconds (1 by default) before it is answered. The kernel keeps names and attributes
// for 30 s, as an NFS client keeps them, and never keeps a listing: each directory read is
// a round trip, which is what the read-ahead of the search is measured against.
//
// Closing a file or a directory is answered at once: the process that closes it never waits
// for the answer (the kernel sends it in the background, a few at a time), and closings that
// each waited would queue up behind one another and keep the directories open on the source
// side until the file system ran out of descriptors and failed the listings it measures.
//
// Requests are served by up to kMaxThreads threads at once, so that parallel reads wait in
// parallel: more than a search's most readers and fd's most threads together, so that the
// file system itself never limits the reads in flight it measures. N may have decimals
// (0.1). The program runs in the foreground until it is unmounted (fusermount3 -u), gets
// SIGINT, SIGTERM or SIGHUP, or the process that started it ends; it unmounts on every one
// of these. At the end it prints on standard error how many requests it served and how many
// it served at once at the most. --log FILE writes one line a request: the microseconds
// since the mount, the request and its path.

#define FUSE_USE_VERSION 312

#include <dirent.h>
#include <fcntl.h>
#include <fuse.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kKeepNamesSeconds = 30.0;
constexpr unsigned kMaxThreads = 1024;

// What every request shares: the source directory, the delay, and the counts and log.
struct Share {
    int sourceDirectory = -1;
    std::chrono::microseconds latency{1000};
    Clock::time_point mounted = Clock::now();
    std::FILE* log = nullptr;
    std::mutex logLock;
    std::atomic<unsigned long> requests{0};
    std::atomic<unsigned> inFlight{0};
    std::atomic<unsigned> mostInFlight{0};
};

Share& TheShare() { return *static_cast<Share*>(fuse_get_context()->private_data); }

// One request for its whole life: counted in flight, logged, and answered no sooner than
// the latency after it arrived.
class Request {
public:
    enum Answer { kAfterTheLatency, kAtOnce };

    Request(const char* operation, const char* path, Answer answer = kAfterTheLatency)
        : m_Share(TheShare()) {
        m_Share.requests.fetch_add(1, std::memory_order_relaxed);
        const unsigned now = m_Share.inFlight.fetch_add(1) + 1;
        unsigned most = m_Share.mostInFlight.load();
        while (now > most && !m_Share.mostInFlight.compare_exchange_weak(most, now)) {
        }
        if (m_Share.log != nullptr) {
            const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(
                Clock::now() - m_Share.mounted);
            const std::lock_guard<std::mutex> hold(m_Share.logLock);
            std::fprintf(m_Share.log, "%lld %s %s\n", static_cast<long long>(elapsed.count()),
                         operation, path);
        }
        if (answer == kAfterTheLatency) {
            std::this_thread::sleep_for(m_Share.latency);
        }
    }
    ~Request() { m_Share.inFlight.fetch_sub(1); }
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    // The path below the source directory that a FUSE path ("/", "/a/b") names.
    static const char* Below(const char* path) { return path[1] == '\0' ? "." : path + 1; }
    int Source() const { return m_Share.sourceDirectory; }

private:
    Share& m_Share;
};

int Failed() { return -errno; }

// A directory being read, and where the last reply stopped: the entry that did not fit
// is kept for the next request, which asks for the offset after the last one given.
struct OpenDirectory {
    DIR* stream = nullptr;
    struct dirent* pending = nullptr;
    off_t offset = 0;
};

OpenDirectory* DirectoryOf(const fuse_file_info* info) {
    return reinterpret_cast<OpenDirectory*>(static_cast<std::uintptr_t>(info->fh));
}

void* Init(fuse_conn_info* connection, fuse_config* config) {
    // Plain listings only: an entry's attributes come from a lookup, kept as names are.
    connection->want &= ~(FUSE_CAP_READDIRPLUS | FUSE_CAP_READDIRPLUS_AUTO);
    config->entry_timeout = kKeepNamesSeconds;
    config->attr_timeout = kKeepNamesSeconds;
    config->negative_timeout = 0;
    config->use_ino = 1;
    return fuse_get_context()->private_data;
}

int GetAttributes(const char* path, struct stat* attributes, fuse_file_info* info) {
    const Request request("getattr", path);
    const int done = info != nullptr ? fstat(static_cast<int>(info->fh), attributes)
                                     : fstatat(request.Source(), Request::Below(path), attributes,
                                               AT_SYMLINK_NOFOLLOW);
    return done == 0 ? 0 : Failed();
}

int Access(const char* path, int mode) {
    const Request request("access", path);
    return faccessat(request.Source(), Request::Below(path), mode, 0) == 0 ? 0 : Failed();
}

int ReadLink(const char* path, char* target, std::size_t size) {
    const Request request("readlink", path);
    const ssize_t length = readlinkat(request.Source(), Request::Below(path), target, size - 1);
    if (length < 0) {
        return Failed();
    }
    target[length] = '\0';
    return 0;
}

int OpenDirectoryAt(const char* path, fuse_file_info* info) {
    const Request request("opendir", path);
    const int descriptor =
        openat(request.Source(), Request::Below(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return Failed();
    }
    auto* directory = new OpenDirectory;
    directory->stream = fdopendir(descriptor);
    if (directory->stream == nullptr) {
        const int error = errno;
        close(descriptor);
        delete directory;
        return -error;
    }
    info->fh = reinterpret_cast<std::uintptr_t>(directory);
    info->cache_readdir = 0;  // never keep a listing
    info->keep_cache = 0;
    return 0;
}

// Gives the entries from offset on, as many as the reply holds; each entry carries the
// offset of the one after it, so that every part of a listing is a request of its own.
int ReadDirectory(const char* path, void* reply, fuse_fill_dir_t add, off_t offset,
                  fuse_file_info* info, fuse_readdir_flags) {
    const Request request("readdir", path);
    OpenDirectory* directory = DirectoryOf(info);
    if (offset != directory->offset) {
        seekdir(directory->stream, offset);
        directory->pending = nullptr;
        directory->offset = offset;
    }
    for (;;) {
        if (directory->pending == nullptr) {
            errno = 0;
            directory->pending = readdir(directory->stream);
            if (directory->pending == nullptr) {
                return errno == 0 ? 0 : Failed();
            }
        }
        struct stat attributes {};
        attributes.st_ino = directory->pending->d_ino;
        attributes.st_mode = static_cast<mode_t>(directory->pending->d_type) << 12;
        const off_t next = telldir(directory->stream);
        if (add(reply, directory->pending->d_name, &attributes, next,
                static_cast<fuse_fill_dir_flags>(0)) != 0) {
            return 0;
        }
        directory->pending = nullptr;
        directory->offset = next;
    }
}

int ReleaseDirectory(const char* path, fuse_file_info* info) {
    const Request request("releasedir", path, Request::kAtOnce);
    OpenDirectory* directory = DirectoryOf(info);
    closedir(directory->stream);
    delete directory;
    return 0;
}

int Open(const char* path, fuse_file_info* info) {
    const Request request("open", path);
    if ((info->flags & O_ACCMODE) != O_RDONLY) {
        return -EROFS;
    }
    const int descriptor =
        openat(request.Source(), Request::Below(path), info->flags | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0) {
        return Failed();
    }
    info->fh = static_cast<std::uint64_t>(descriptor);
    return 0;
}

int Read(const char* path, char* buffer, std::size_t size, off_t offset, fuse_file_info* info) {
    const Request request("read", path);
    const ssize_t length = pread(static_cast<int>(info->fh), buffer, size, offset);
    return length < 0 ? Failed() : static_cast<int>(length);
}

int Release(const char* path, fuse_file_info* info) {
    const Request request("release", path, Request::kAtOnce);
    close(static_cast<int>(info->fh));
    return 0;
}

int StatFileSystem(const char* path, struct statvfs* figures) {
    const Request request("statfs", path);
    return fstatvfs(request.Source(), figures) == 0 ? 0 : Failed();
}

fuse_operations Operations() {
    fuse_operations operations{};
    operations.init = Init;
    operations.getattr = GetAttributes;
    operations.access = Access;
    operations.readlink = ReadLink;
    operations.opendir = OpenDirectoryAt;
    operations.readdir = ReadDirectory;
    operations.releasedir = ReleaseDirectory;
    operations.open = Open;
    operations.read = Read;
    operations.release = Release;
    operations.statfs = StatFileSystem;
    return operations;
}

struct Arguments {
    double latencyMilliseconds = 1;
    const char* log = nullptr;
    const char* source = nullptr;
    const char* mountPoint = nullptr;
};

bool ParseArguments(int argc, char** argv, Arguments& arguments) {
    int at = 1;
    for (; at + 1 < argc && argv[at][0] == '-'; at += 2) {
        if (std::strcmp(argv[at], "--latency-ms") == 0) {
            char* end = nullptr;
            arguments.latencyMilliseconds = std::strtod(argv[at + 1], &end);
            if (end == argv[at + 1] || *end != '\0' || !(arguments.latencyMilliseconds >= 0) ||
                arguments.latencyMilliseconds > 60000) {
                return false;
            }
        } else if (std::strcmp(argv[at], "--log") == 0) {
            arguments.log = argv[at + 1];
        } else {
            return false;
        }
    }
    if (argc - at != 2) {
        return false;
    }
    arguments.source = argv[at];
    arguments.mountPoint = argv[at + 1];
    return true;
}

// Ends this program, and so the mount, when the process that started it ends, even when
// that one was killed without a chance to unmount.
bool EndWithParent() {
    const pid_t parent = getppid();
    return prctl(PR_SET_PDEATHSIG, SIGTERM) == 0 && getppid() == parent;
}

// Mounts, serves until told to stop, and unmounts; the exit status of the program.
int Serve(const Arguments& arguments, Share& share) {
    fuse_args options = FUSE_ARGS_INIT(0, nullptr);
    const std::string mountOptions =
        std::string("ro,subtype=dorvane-latency,fsname=") + arguments.source;
    fuse_opt_add_arg(&options, "dorvane-latency-fs");
    fuse_opt_add_arg(&options, "-o");
    fuse_opt_add_arg(&options, mountOptions.c_str());
    const fuse_operations operations = Operations();
    fuse* session = fuse_new(&options, &operations, sizeof operations, &share);
    fuse_opt_free_args(&options);
    if (session == nullptr) {
        return 1;
    }
    int status = 1;
    if (fuse_mount(session, arguments.mountPoint) == 0) {
        if (fuse_set_signal_handlers(fuse_get_session(session)) == 0) {
            share.mounted = Clock::now();
            fuse_loop_config* loop = fuse_loop_cfg_create();
            fuse_loop_cfg_set_clone_fd(loop, 1);
            fuse_loop_cfg_set_max_threads(loop, kMaxThreads);
            fuse_loop_cfg_set_idle_threads(loop, kMaxThreads);
            // A signal that stopped the loop is its number, a failure a negative errno.
            status = fuse_loop_mt(session, loop) < 0 ? 1 : 0;
            fuse_loop_cfg_destroy(loop);
            fuse_remove_signal_handlers(fuse_get_session(session));
        }
        fuse_unmount(session);
    }
    fuse_destroy(session);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    Arguments arguments;
    if (!ParseArguments(argc, argv, arguments)) {
        std::fprintf(stderr,
                     "usage: dorvane-latency-fs [--latency-ms N] [--log FILE] SOURCE MOUNTPOINT\n");
        return 2;
    }
    if (!EndWithParent()) {
        std::fprintf(stderr, "dorvane-latency-fs: the starting process is gone\n");
        return 1;
    }
    Share share;
    share.latency = std::chrono::microseconds(
        static_cast<std::int64_t>(arguments.latencyMilliseconds * 1000.0 + 0.5));
    share.sourceDirectory = open(arguments.source, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (share.sourceDirectory < 0) {
        std::fprintf(stderr, "dorvane-latency-fs: %s: %s\n", arguments.source,
                     std::strerror(errno));
        return 1;
    }
    if (arguments.log != nullptr) {
        share.log = std::fopen(arguments.log, "w");
        if (share.log == nullptr) {
            std::fprintf(stderr, "dorvane-latency-fs: %s: %s\n", arguments.log,
                         std::strerror(errno));
            return 1;
        }
        std::setvbuf(share.log, nullptr, _IOLBF, 0);  // readable while the mount serves
    }
    const int status = Serve(arguments, share);
    std::fprintf(stderr, "dorvane-latency-fs: %lu requests, at most %u at once\n",
                 share.requests.load(), share.mostInFlight.load());
    if (share.log != nullptr) {
        std::fclose(share.log);
    }
    close(share.sourceDirectory);
    return status;
}

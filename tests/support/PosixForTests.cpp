/*
 * Gives POSIX tests system facilities: checks run in a forked child or on a small-stack thread,
 * scoped limits, files and deep directory chains, a descriptor count, and programs run in child
 * processes. Launch builds argv and envp before fork, so the child only calls dup2, resets signals
 * and execs. BackgroundProgram shares temporary files' open descriptions with the child, so the
 * file offset is common to both. The parent therefore reads with pread while the child runs and
 * rewinds only after it ended. StalledProgram keeps the child blocked on a pre-filled pipe until a
 * signal ends it.
 */
#include "PosixForTests.h"

#if !defined(_WIN32)

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

extern char** environ;

namespace dorvane::test {

bool MakeNamedPipe(const std::string& path) { return mkfifo(path.c_str(), 0644) == 0; }

bool RunUnprivileged(const std::function<bool()>& check) {
    const pid_t child = fork();
    if (child < 0) {
        return false;
    }
    if (child == 0) {
        // Drops to group and then user 65534 only under an effective uid of 0; the group goes
        // first because a non-root user can no longer change it. Failing that, the child exits
        // with 2, which the parent reads as false.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
            _exit(2);
        }
        // _exit skips atexit handlers and stdio flushing, so buffers copied from the parent are
        // not written twice.
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    // Retries until the child is reaped, for instance after EINTR.
    while (waitpid(child, &status, 0) < 0) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

namespace {

// Carries the check in and its result out through pthread's single void* argument; it lives on the
// caller's stack, which is valid because the thread is joined before return.
struct ThreadJob {
    const std::function<bool()>* check;
    bool result;
};

void* RunJob(void* argument) {
    auto* job = static_cast<ThreadJob*>(argument);
    job->result = (*job->check)();
    return nullptr;
}

}  // namespace

bool RunOnSmallStack(std::size_t stackBytes, const std::function<bool()>& check) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, stackBytes);
    ThreadJob job{&check, false};
    pthread_t thread;
    const bool started = pthread_create(&thread, &attributes, &RunJob, &job) == 0;
    // Attributes may be destroyed once the thread exists; the thread keeps the stack it was
    // created with.
    pthread_attr_destroy(&attributes);
    if (!started) {
        return false;
    }
    pthread_join(thread, nullptr);
    return job.result;
}

// Changes only the soft limit and keeps the hard one. Example: soft 1024 and limit 16 give 16 for
// the scope and 1024 afterwards. m_Set stays false when setrlimit refuses, so the destructor
// leaves the limit alone.
ScopedDescriptorLimit::ScopedDescriptorLimit(unsigned long limit) : m_Previous(0), m_Set(false) {
    struct rlimit current;
    if (getrlimit(RLIMIT_NOFILE, &current) != 0) {
        return;
    }
    m_Previous = current.rlim_cur;
    current.rlim_cur = limit;
    m_Set = setrlimit(RLIMIT_NOFILE, &current) == 0;
}

ScopedDescriptorLimit::~ScopedDescriptorLimit() {
    if (!m_Set) {
        return;
    }
    struct rlimit current;
    // Rereads the limits so that the current hard limit is written back unchanged.
    getrlimit(RLIMIT_NOFILE, &current);
    current.rlim_cur = m_Previous;
    setrlimit(RLIMIT_NOFILE, &current);
}

ScopedEmptyFiles::ScopedEmptyFiles(const std::string& directory, std::vector<std::string> names)
    : m_Directory(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
      m_Names(std::move(names)),
      m_Made(0) {
    if (m_Directory < 0) {
        return;
    }
    // Stops at the first failure, such as a name that already exists. Example: for five names
    // where the third fails, m_Made is 2 and only those two are unlinked later, never a file that
    // existed before.
    while (m_Made < m_Names.size() &&
           mknodat(m_Directory, m_Names[m_Made].c_str(), S_IFREG | 0644, 0) == 0) {
        ++m_Made;
    }
}

ScopedEmptyFiles::~ScopedEmptyFiles() {
    if (m_Directory < 0) {
        return;
    }
    for (std::size_t i = 0; i < m_Made; ++i) {
        unlinkat(m_Directory, m_Names[i].c_str(), 0);
    }
    close(m_Directory);
}

ScopedDeepDirectory::ScopedDeepDirectory(const std::string& directory, const std::string& name,
                                         std::size_t levels)
    : m_Name(name),
      m_Levels(levels),
      m_Made(0),
      m_Path(directory),
      m_Deepest(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
      m_Previous(-1) {
    // Strips trailing slashes so that each level adds exactly one '/': "/tmp/" with name "d" and 2
    // levels gives "/tmp/d/d".
    while (!m_Path.empty() && m_Path.back() == '/') {
        m_Path.pop_back();
    }
    while (m_Deepest >= 0 && m_Made < m_Levels) {
        // An existing entry of that name stops the chain, leaving Complete false.
        if (mkdirat(m_Deepest, name.c_str(), 0755) != 0) {
            break;
        }
        const int next = openat(m_Deepest, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (next < 0) {
            // A level that cannot be opened could not be climbed out of later, so it is removed at
            // once and not counted.
            unlinkat(m_Deepest, name.c_str(), AT_REMOVEDIR);
            break;
        }
        // Only one descriptor is held at a time, so the depth is not bounded by the descriptor
        // limit.
        close(m_Deepest);
        m_Deepest = next;
        ++m_Made;
        m_Path += '/';
        m_Path += name;
    }
}

ScopedDeepDirectory::~ScopedDeepDirectory() {
    // Leaves the chain before removing it; otherwise the process would sit in a removed directory.
    if (m_Previous >= 0) {
        if (fchdir(m_Previous) != 0) {
            std::abort();  // every later test would run in a directory about to vanish
        }
        close(m_Previous);
    }
    RemoveChain();
}

bool ScopedDeepDirectory::MakeFile(const std::string& fileName) const {
    return Complete() && mknodat(m_Deepest, fileName.c_str(), S_IFREG | 0644, 0) == 0;
}

bool ScopedDeepDirectory::MakeNamedPipe(const std::string& pipeName) const {
    return Complete() && mkfifoat(m_Deepest, pipeName.c_str(), 0644) == 0;
}

// Works once per object and only on a complete chain. The old directory is kept as a descriptor,
// so returning to it needs no path.
bool ScopedDeepDirectory::Enter() {
    if (!Complete() || m_Previous >= 0) {
        return false;
    }
    m_Previous = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return m_Previous >= 0 && fchdir(m_Deepest) == 0;
}

namespace {

// Removes every entry of the open directory but its subdirectories.
void RemoveFilesIn(int directory) {
    // fdopendir takes over the descriptor it is given and closedir closes it, so a duplicate is
    // used and m_Deepest stays open for the climb.
    const int duplicate = dup(directory);
    DIR* stream = duplicate >= 0 ? fdopendir(duplicate) : nullptr;
    if (stream == nullptr) {
        if (duplicate >= 0) {
            close(duplicate);
        }
        return;
    }
    std::vector<std::string> names;
    while (const struct dirent* entry = readdir(stream)) {
        struct stat status;
        // AT_SYMLINK_NOFOLLOW counts a link to a directory as a file, which is unlinked, not
        // followed. "." and ".." are directories, so they are skipped.
        if (fstatat(directory, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            !S_ISDIR(status.st_mode)) {
            names.emplace_back(entry->d_name);
        }
    }
    closedir(stream);
    // Names are collected first and unlinked after the stream is closed, so the directory does not
    // change under readdir.
    for (const std::string& name : names) {
        unlinkat(directory, name.c_str(), 0);
    }
}

}  // namespace

// Climbs from the deepest level, emptying each and removing it from its parent.
void ScopedDeepDirectory::RemoveChain() {
    // Each step opens ".." from the current level and then removes the level by name. A failed
    // open ends the climb and leaves the remaining levels. When every step succeeds, m_Deepest
    // ends as the base directory, closed below.
    for (; m_Deepest >= 0 && m_Made > 0; --m_Made) {
        RemoveFilesIn(m_Deepest);
        const int parent = openat(m_Deepest, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        close(m_Deepest);
        m_Deepest = parent;
        if (parent >= 0) {
            unlinkat(parent, m_Name.c_str(), AT_REMOVEDIR);
        }
    }
    if (m_Deepest >= 0) {
        close(m_Deepest);
        m_Deepest = -1;
    }
}

int OpenDescriptorCount() {
    DIR* stream = opendir("/proc/self/fd");
    if (stream == nullptr) {
        return -1;
    }
    int count = 0;
    while (const struct dirent* entry = readdir(stream)) {
        // Counts every entry but "." and "..".
        count += entry->d_name[0] != '.' ? 1 : 0;
    }
    closedir(stream);
    // opendir holds one descriptor of its own. Example: with 0, 1 and 2 open, four entries are
    // counted and 3 is returned.
    return count - 1;  // the stream's own
}

namespace {

// The program's view of the world: its arguments and environment, made before fork so
// that the child only has to call exec.
class Launch {
public:
    // All strings are stored before any data() pointer is taken, since a later push_back could
    // reallocate and move the strings those pointers refer to.
    Launch(const std::vector<std::string>& command, const std::vector<std::string>& environment)
        : m_Strings(command) {
        for (char** entry = environ; *entry != nullptr; ++entry) {
            m_Environment.push_back(*entry);
        }
        m_Environment.insert(m_Environment.end(), environment.begin(), environment.end());
        for (std::string& argument : m_Strings) {
            m_Argv.push_back(argument.data());
        }
        m_Argv.push_back(nullptr);
        for (std::string& entry : m_Environment) {
            m_Envp.push_back(entry.data());
        }
        m_Envp.push_back(nullptr);
    }

    // Forks; the child gets in, out and err as its standard streams and runs the program.
    pid_t Start(int in, int out, int err) {
        const pid_t child = fork();
        if (child != 0) {
            return child;
        }
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // Ignored dispositions and the blocked mask survive exec, so a runner that ignores or
        // blocks these signals would pass that on to the program.
        signal(SIGINT, SIG_DFL);
        signal(SIGTERM, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // m_Argv[0] is used as the path with no PATH search; if exec fails, the child exits with
        // 127.
        execve(m_Argv[0], m_Argv.data(), m_Envp.data());
        _exit(127);
    }

private:
    std::vector<std::string> m_Strings;
    std::vector<std::string> m_Environment;
    std::vector<char*> m_Argv;
    std::vector<char*> m_Envp;
};

std::string ReadAll(std::FILE* file) {
    std::string text;
    // The child's writes moved the shared offset to the end, so reading starts from the beginning;
    // callers use this only after the program ended.
    std::rewind(file);
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, got);
    }
    return text;
}

// What a file holds, read without moving its position, at which a program may be writing.
std::string ReadWithoutMoving(std::FILE* file) {
    std::string text;
    char buffer[4096];
    ssize_t got;
    // pread leaves the offset shared with the running child untouched, so its next write still
    // lands at the end. Reading the descriptor also bypasses the FILE's buffer.
    while ((got = pread(fileno(file), buffer, sizeof buffer, static_cast<off_t>(text.size()))) >
           0) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

int WaitFor(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    return status;
}

// Example: exit code 3 gives {3, 0}; death by SIGKILL gives {-1, SIGKILL}.
ProgramRun Outcome(int status, std::string out, std::string err) {
    return ProgramRun{WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                      WIFSIGNALED(status) ? WTERMSIG(status) : 0, std::move(out), std::move(err)};
}

}  // namespace

BackgroundProgram::BackgroundProgram(const std::vector<std::string>& command,
                                     const std::string& input,
                                     const std::vector<std::string>& environment,
                                     ErrorStream errorStream)
    : m_Pid(-1),
      m_In(std::tmpfile()),
      m_Out(std::tmpfile()),
      m_Err(nullptr),
      m_ErrorReader(-1),
      m_Ended(true),
      m_Status(0) {
    // m_Ended starts true, so when the constructor returns before forking, the destructor sends no
    // kill to pid -1.
    Launch launch(command, environment);
    // Files rather than pipes where the test does not ask for one, so that no amount of
    // output can block either side.
    if (m_In == nullptr || m_Out == nullptr) {
        m_Problem = "cannot make temporary files";
        return;
    }
    // Flushed before fork and rewound, so the data is in the file and the child, sharing the
    // offset, reads it from the start.
    std::fwrite(input.data(), 1, input.size(), m_In);
    std::fflush(m_In);
    std::rewind(m_In);
    int errorWriter = -1;
    switch (errorStream) {
        case ErrorStream::File:
            m_Err = std::tmpfile();
            errorWriter = m_Err != nullptr ? fileno(m_Err) : -1;
            break;
        case ErrorStream::Output:
            // Both streams share one descriptor, so m_ErrorText stays empty and err comes back
            // empty.
            errorWriter = fileno(m_Out);
            break;
        case ErrorStream::Pipe: {
            int ends[2];
            if (pipe(ends) == 0) {
                m_ErrorReader = ends[0];
                errorWriter = ends[1];
            }
            break;
        }
        case ErrorStream::Terminal: {
            struct termios raw;
            std::memset(&raw, 0, sizeof raw);
            // Raw mode turns off output processing, so "\n" is not turned into "\r\n" and the
            // reader sees the exact bytes.
            cfmakeraw(&raw);
            int terminal = -1;
            if (openpty(&m_ErrorReader, &terminal, nullptr, &raw, nullptr) == 0) {
                errorWriter = terminal;
            }
            break;
        }
    }
    if (errorWriter < 0) {
        m_Problem = "cannot make the standard error stream";
        return;
    }
    if (m_ErrorReader >= 0) {
        // Another program started meanwhile must not hold either side open.
        fcntl(m_ErrorReader, F_SETFD, FD_CLOEXEC);
        fcntl(errorWriter, F_SETFD, FD_CLOEXEC);
    }
    m_Pid = launch.Start(fileno(m_In), fileno(m_Out), errorWriter);
    // The program counts as running only when fork succeeded.
    m_Ended = m_Pid < 0;
    if (m_Pid < 0) {
        m_Problem = "cannot fork";
    }
    if (errorStream == ErrorStream::Pipe || errorStream == ErrorStream::Terminal) {
        // Only the program holds the writing side now, so that its end ends the stream.
        close(errorWriter);
    }
}

BackgroundProgram::~BackgroundProgram() {
    if (!m_Ended) {
        kill(m_Pid, SIGKILL);
        WaitFor(m_Pid);
    }
    if (m_ErrorReader >= 0) {
        close(m_ErrorReader);
    }
    for (std::FILE* file : {m_In, m_Out, m_Err}) {
        if (file != nullptr) {
            std::fclose(file);
        }
    }
}

// Reads what the pipe or terminal holds: all that is there now, or everything until the
// program's side is closed. A terminal reports EIO once no program holds it any more.
void BackgroundProgram::ReadError(bool toTheEnd) {
    if (m_ErrorReader < 0) {
        return;
    }
    char buffer[4096];
    for (;;) {
        struct pollfd ready = {m_ErrorReader, POLLIN, 0};
        // Without toTheEnd, a zero timeout returns as soon as nothing is pending. With it, the
        // loop blocks until end-of-file on a pipe or EIO on a terminal, after which the reader is
        // closed and later calls return at once.
        const int polled = poll(&ready, 1, toTheEnd ? -1 : 0);
        if (polled < 0 && errno == EINTR) {
            continue;
        }
        if (polled <= 0) {
            return;
        }
        const ssize_t got = read(m_ErrorReader, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            close(m_ErrorReader);
            m_ErrorReader = -1;
            return;
        }
        m_ErrorText.append(buffer, static_cast<std::size_t>(got));
    }
}

std::string BackgroundProgram::ErrorSoFar() {
    // m_Err is null for Pipe, Terminal and Output; for Output no reader exists, so m_ErrorText
    // stays empty.
    if (m_Err == nullptr) {
        ReadError(false);
        return m_ErrorText;
    }
    return ReadWithoutMoving(m_Err);
}

void BackgroundProgram::Signal(int signal) {
    if (!m_Ended) {
        kill(m_Pid, signal);
    }
}

ProgramRun BackgroundProgram::Wait() {
    // A start failure is reported as exitStatus -1, signal 0 and the reason in err.
    if (!m_Problem.empty()) {
        return ProgramRun{-1, 0, "", m_Problem};
    }
    // The error stream is drained before waiting, so a program that writes more than the pipe
    // holds does not block while it is waited for.
    ReadError(true);
    // A second Wait reuses the stored status instead of waiting on a reaped pid.
    if (!m_Ended) {
        m_Status = WaitFor(m_Pid);
        m_Ended = true;
    }
    return Outcome(m_Status, ReadAll(m_Out), m_Err != nullptr ? ReadAll(m_Err) : m_ErrorText);
}

ProgramRun RunProgram(const std::vector<std::string>& command, const std::string& input,
                      const std::vector<std::string>& environment, ErrorStream errorStream) {
    // The temporary is destroyed only after Wait returned, so everything is read before its files
    // close.
    return BackgroundProgram(command, input, environment, errorStream).Wait();
}

StalledProgram::StalledProgram(const std::vector<std::string>& command,
                               const std::vector<std::string>& environment)
    : m_Pid(-1), m_Output(-1), m_Err(std::tmpfile()), m_Ended(true), m_Status(0) {
    int ends[2];
    if (m_Err == nullptr || pipe(ends) != 0) {
        return;
    }
    m_Output = ends[0];
    // Fill the pipe without blocking, then let the program's writes block again.
    const int flags = fcntl(ends[1], F_GETFL);
    // Writes without blocking until the pipe refuses more, so it is full exactly when the program
    // starts.
    fcntl(ends[1], F_SETFL, flags | O_NONBLOCK);
    char filler[4096];
    std::memset(filler, '.', sizeof filler);
    while (write(ends[1], filler, sizeof filler) > 0) {
    }
    // Blocking is restored, so the program's first write blocks instead of failing.
    fcntl(ends[1], F_SETFL, flags);
    const int devNull = open("/dev/null", O_RDONLY);
    // m_Output stays open in this process, so the program's write waits instead of failing on a
    // pipe without a reader.
    m_Pid = Launch(command, environment).Start(devNull, ends[1], fileno(m_Err));
    m_Ended = m_Pid < 0;
    close(devNull);
    // The program now holds the only writing end.
    close(ends[1]);
}

StalledProgram::~StalledProgram() {
    if (!m_Ended) {
        kill(m_Pid, SIGKILL);
        WaitFor(m_Pid);
    }
    if (m_Output >= 0) {
        close(m_Output);
    }
    if (m_Err != nullptr) {
        std::fclose(m_Err);
    }
}

bool StalledProgram::Running() {
    // WNOHANG reaps an ended program and stores its status without blocking; a process still
    // running makes waitpid return 0.
    if (!m_Ended && waitpid(m_Pid, &m_Status, WNOHANG) == m_Pid) {
        m_Ended = true;
    }
    return !m_Ended;
}

std::string StalledProgram::ErrorSoFar() const {
    return m_Err != nullptr ? ReadWithoutMoving(m_Err) : "";
}

void StalledProgram::Signal(int signal) {
    // Checked first because a reaped pid may already belong to another process.
    if (Running()) {
        kill(m_Pid, signal);
    }
}

ProgramRun StalledProgram::EndWith(int signal) {
    if (Running()) {
        kill(m_Pid, signal);
        m_Status = WaitFor(m_Pid);
        m_Ended = true;
    }
    // For a program that already ended, the status stored by Running is used. Example:
    // EndWith(SIGTERM) on a program without a handler gives exitStatus -1 and signal SIGTERM.
    return Outcome(m_Status, "", m_Err != nullptr ? ReadAll(m_Err) : "");
}

}  // namespace dorvane::test

#endif

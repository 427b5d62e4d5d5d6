#ifndef DORVANE_TESTS_POSIXFORTESTS_H
#define DORVANE_TESTS_POSIXFORTESTS_H

// What only POSIX tests need from the system: named pipes, running a check in a child
// process as an unprivileged user, since permissions mean nothing to root, and running a
// program as its users do, in a process of its own, also with a terminal or a pipe for
// its standard error, and with signals sent while it runs.

#if !defined(_WIN32)

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace dorvane::test {

// Creates a named pipe; true on success.
bool MakeNamedPipe(const std::string& path);

// Runs check in a forked child. When the tests run as root, the child first becomes
// uid and gid 65534, so that file permissions apply to it. Returns what check returned;
// false when the child could not be run or did not finish. No timeout: the caller's
// test runner bounds the time.
bool RunUnprivileged(const std::function<bool()>& check);

// Runs check on a new thread whose stack holds stackBytes, and returns its result.
bool RunOnSmallStack(std::size_t stackBytes, const std::function<bool()>& check);

// Lowers this process's limit of open descriptors for one scope.
class ScopedDescriptorLimit {
public:
    explicit ScopedDescriptorLimit(unsigned long limit);
    ~ScopedDescriptorLimit();

private:
    unsigned long m_Previous;
    bool m_Set;
};

// Empty regular files in one directory for one scope, made and removed with one system
// call each, relative to the directory: a directory of 100,000 entries costs a fraction
// of a second instead of seconds.
class ScopedEmptyFiles {
public:
    ScopedEmptyFiles(const std::string& directory, std::vector<std::string> names);
    ~ScopedEmptyFiles();
    ScopedEmptyFiles(const ScopedEmptyFiles&) = delete;
    ScopedEmptyFiles& operator=(const ScopedEmptyFiles&) = delete;

    // True when every file was made.
    bool Complete() const { return m_Made == m_Names.size(); }

private:
    int m_Directory;
    std::vector<std::string> m_Names;
    std::size_t m_Made;
};

// A chain of directories, each named name, levels deep below an existing directory,
// made and removed relative to open descriptors: its whole path may be far longer than
// the system takes in one call. Everything in the chain goes with the object, and the
// current directory, when the object moved it there, returns to where it was first.
class ScopedDeepDirectory {
public:
    ScopedDeepDirectory(const std::string& directory, const std::string& name, std::size_t levels);
    ~ScopedDeepDirectory();
    ScopedDeepDirectory(const ScopedDeepDirectory&) = delete;
    ScopedDeepDirectory& operator=(const ScopedDeepDirectory&) = delete;

    // True when every level was made.
    bool Complete() const { return m_Made == m_Levels; }
    // The deepest directory's path: directory, then "/" and name for every level.
    const std::string& Path() const { return m_Path; }

    // An empty regular file, or a named pipe, in the deepest directory; true on success.
    bool MakeFile(const std::string& fileName) const;
    bool MakeNamedPipe(const std::string& pipeName) const;
    // Makes the deepest directory the process's current directory until the object goes.
    bool Enter();

private:
    void RemoveChain();

    std::string m_Name;
    std::size_t m_Levels;
    std::size_t m_Made;  // levels made so far
    std::string m_Path;
    int m_Deepest;   // the deepest level made, or the directory the chain hangs below
    int m_Previous;  // the current directory before Enter
};

// The number of descriptors this process holds open now; -1 where it cannot be told.
int OpenDescriptorCount();

// How a program ended and what it wrote.
struct ProgramRun {
    int exitStatus;  // -1 when a signal ended it
    int signal;      // the signal that ended it; 0 when it exited
    std::string out;
    std::string err;
};

// Where a program's standard error goes.
enum class ErrorStream {
    File,      // a file of its own
    Pipe,      // a pipe, read while the program runs
    Terminal,  // a pseudo-terminal in raw mode, so that every byte arrives as written
    Output,    // the file of standard output: ProgramRun::out holds both, err stays empty
};

// A program started with input as its standard input, its standard output into a file,
// its standard error where asked, and the NAME=value entries of environment added to this
// process's environment; it runs while the test goes on. The interrupts are in their
// default state for it. A command that cannot be started exits with 127. Destroying the
// object kills the program if it still runs.
class BackgroundProgram {
public:
    BackgroundProgram(const std::vector<std::string>& command, const std::string& input = "",
                      const std::vector<std::string>& environment = {},
                      ErrorStream errorStream = ErrorStream::File);
    ~BackgroundProgram();
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    // What the program wrote to standard error so far (nothing for ErrorStream::Output).
    std::string ErrorSoFar();
    // Sends signal to the program, when it still runs.
    void Signal(int signal);
    // Waits for the program to end and returns how it ended and all it wrote.
    ProgramRun Wait();

private:
    void ReadError(bool toTheEnd);

    int m_Pid;
    std::FILE* m_In;
    std::FILE* m_Out;
    std::FILE* m_Err;         // ErrorStream::File
    int m_ErrorReader;        // ErrorStream::Pipe and Terminal: this side
    std::string m_ErrorText;  // what came through m_ErrorReader so far
    bool m_Ended;
    int m_Status;
    std::string m_Problem;  // why the program could not be started
};

// Runs command as BackgroundProgram would start it, to its end.
ProgramRun RunProgram(const std::vector<std::string>& command, const std::string& input = "",
                      const std::vector<std::string>& environment = {},
                      ErrorStream errorStream = ErrorStream::File);

// A program started as by RunProgram, but with its standard output into a pipe that is
// already full, so that it stops at its first write and stays there until a signal ends
// it. Destroying the object kills the program if it still runs.
class StalledProgram {
public:
    StalledProgram(const std::vector<std::string>& command,
                   const std::vector<std::string>& environment);
    ~StalledProgram();
    StalledProgram(const StalledProgram&) = delete;
    StalledProgram& operator=(const StalledProgram&) = delete;

    // True while the program has not ended.
    bool Running();
    // What the program wrote to standard error so far.
    std::string ErrorSoFar() const;
    // Sends signal to the program, when it still runs, and returns at once.
    void Signal(int signal);
    // Sends signal, waits for the program to end and returns how it ended; out is empty.
    ProgramRun EndWith(int signal);

private:
    int m_Pid;
    int m_Output;  // the pipe's reading end
    std::FILE* m_Err;
    bool m_Ended;
    int m_Status;
};

}  // namespace dorvane::test

#endif
#endif

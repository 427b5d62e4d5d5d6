#ifndef DORVANE_DORVANESEARCH_H
#define DORVANE_DORVANESEARCH_H

// Searches beyond one ResolveFile call, beside the class: many paths at once, and
// searches that a host can bound in time, watch and stop. Each takes the parent file
// from a CDorvane and answers every path exactly as that object's ResolveFile would.
// Included by <Dorvane/Dorvane.h>.

#include <Dorvane/DorvaneExport.h>
#include <VeskUtility/VeskString.h>

#include <cstddef>

class CDorvane;

// What became of one path. The numbers are those of the C interface's statuses.
enum class DorvaneOutcome : int {
    Found = 0,     // the path now names the file found
    NotFound = 1,  // every place was searched (or the path was empty); the path is unchanged
    Stopped = 2,   // the time limit or the progress callback ended the search before the
                   // answer was certain; the path is unchanged
};

// The places a path is looked for in, in the order they are tried.
enum class DorvanePlace : int {
    OwnDirectory = 1,      // the directory the path names
    ParentDirectory = 2,   // the parent file's directory
    CurrentDirectory = 3,  // the process's current directory
    BelowBase = 4,         // the directories below the parent's directory (or the path's own),
                           // or the base a search was given and the directories below it
};

// Which of the files that could stand for a path a search answers with.
enum class DorvaneChoice : int {
    // The first place that holds one, then the first directory of the walk below the base;
    // in a directory, the highest version read from its last extension. ResolveFile's.
    First = 0,
    // Of every file of every place and the whole walk, the one whose directory keeps the
    // most of the path's own directory names in order (the longest common subsequence of
    // the two lists of names, compared as names are), then the one with the fewest names
    // of its own beyond those, then the first as above. The path's directory is made whole
    // first: a relative one against the parent's directory, else the current directory,
    // "." and ".." worked out on the text. In a directory only the name itself and its
    // numbered versions (the name, ".", digits) count, the highest number first, and among
    // files of one version the one spelled exactly as the path's name before its case
    // variants. A file in a directory with exactly the path's directory names settles the
    // path at once; otherwise the whole tree is searched.
    Closest = 1,
};

// How far a search has come.
struct DorvaneProgress {
    unsigned long Directories;  // directories listed so far in this call
    std::size_t Settled;        // paths whose answer is certain
    std::size_t Total;          // paths in the call
};

// Called after every directory the search lists (a listing that fails counts too), and
// also between paths: whenever the search goes through 4096 paths without a listing
// (splitting a large call's paths before the first, or looking up thousands of paths in
// one directory), with Directories as the call before told it (0 at first). So a stop
// takes effect within a bounded number of paths whatever the size of the call. The calls
// and their figures are the same for any number of readers. Returns true to stop the
// search there: the paths whose answer is not yet certain come back Stopped. The time
// limit is checked right after each call, and at the same points when there is no
// callback.
typedef bool (*DorvaneProgressCallback)(void* context, const DorvaneProgress& progress);

// A file that stood for a path in the directory that answered it.
struct DorvaneCandidate {
    const char* Name;  // the entry's own name
    bool Readable;     // it opened for reading; only a readable file can be chosen
    bool HasVersion;   // its name has an extension to read a version from
    long Version;      // what that extension reads as (0 when it holds no digits)
    bool Chosen;
};

// Why a path was resolved to the file it was. Valid during the callback only.
struct DorvaneExplanation {
    std::size_t Index;      // of the path in the call
    DorvanePlace Place;     // the place that answered
    const char* Directory;  // the directory that answered, spelled as the result spells it
    const DorvaneCandidate* Candidates;  // the files standing for the path there, in the
    std::size_t CandidateCount;          // directory's order; one of them is Chosen
};

// Called for every path found, when it is found.
typedef void (*DorvaneExplainCallback)(void* context, const DorvaneExplanation& explanation);

// Called for a directory that a search needed and could not list although it is there (no
// permission to read it, an error of the disk): its answers may lie in it. reason is the
// system's, as one line. A directory that does not exist (a stale path's own) is not told.
// Both strings are valid during the call only.
typedef void (*DorvaneUnlistedCallback)(void* context, const char* directory, const char* reason);

// The options grew in version 1.2 (Readers, Base) and 1.3 (Choice, UseCurrentDirectory, Unlisted,
// TryExtensions). Their
// type's name in the functions' symbols carries that layout, so that a host built against an older
// header, whose options are smaller, fails to load with a missing symbol instead of handing the
// library a shorter object than it reads. Such a host is rebuilt against this header; the source
// stays as it was. (The C interface, <dorvane.h>, keeps its symbols from version to version.)
inline namespace DorvaneOptionsLayout3 {

// The options of one search call; nothing is kept between calls. The default sets no limit,
// watches nothing and starts no thread, so that the search answers as ResolveFile does.
// Callbacks must not throw; they run on the calling thread, in the same order and with the
// same figures whatever the number of readers.
struct DorvaneSearchOptions {
    unsigned long TimeLimitMilliseconds = 0;  // for the whole call; 0 sets none
    DorvaneProgressCallback Progress = nullptr;
    void* ProgressContext = nullptr;
    DorvaneExplainCallback Explain = nullptr;
    void* ExplainContext = nullptr;
    // Threads that list directories ahead of the search, for storage where every listing
    // waits on a round trip (a share, a network file system). 0 and 1: none, the calling
    // thread lists each directory when it needs it. With more, the answers, outcomes,
    // explanations and progress calls are exactly those without; the readers hold at most
    // DorvaneReadAheadWindow listings ahead of the search, start no read once every path
    // is settled or the search is stopped, and have ended when the call returns. More than
    // DorvaneReadAheadWindow act as that many. DorvaneAutomaticReaders leaves the number to
    // the search: it starts with a reader for each processor and one more (none on one
    // processor), adds readers while more reads in flight make listings arrive faster (a
    // share, where each waits on a round trip), and keeps those few where listing keeps
    // the processor busy (a local disk, the cache). Since 1.3.
    unsigned Readers = 0;
    // The base of the last place: when set, that place searches this directory itself and
    // then every directory below it, for every path, instead of the directories below the
    // parent's directory (or the path's own). Spelled with or without its final separator
    // (a bare drive such as "C:" stays the drive's current directory); null or "": none,
    // and the search answers as ResolveFile does. Read during the call only.
    const char* Base = nullptr;
    // Which file answers a path where several could: the first, as ResolveFile answers, or
    // the closest (see DorvaneChoice). Also the order DorvaneFindCandidates reports in.
    DorvaneChoice Choice = DorvaneChoice::First;
    // Whether the process's current directory is a place (the third). false leaves it
    // out: a host that resolves paths on behalf of a document (a playlist, a project)
    // answers them the same from wherever it runs.
    bool UseCurrentDirectory = true;
    // Told of every directory the search needed but could not list although it is there;
    // null: nobody is told.
    DorvaneUnlistedCallback Unlisted = nullptr;
    void* UnlistedContext = nullptr;
    // Files that changed format (Album.wav now Album.flac): when no place holds a file
    // with a path's own name, the same name with its last extension replaced by one of
    // these counts ("flac" or ".flac"). The first extension, in this order, for which any
    // place holds a file answers the path; among its files the choice is as usual. A name
    // without an extension is not renamed. TryExtensionCount strings, read during the call
    // only; none by default. Since 1.3.
    const char* const* TryExtensions = nullptr;
    std::size_t TryExtensionCount = 0;
};

}  // namespace DorvaneOptionsLayout3

// The most listings that readers hold, read or being read, ahead of the search.
constexpr unsigned DorvaneReadAheadWindow = 256;

// The value of DorvaneSearchOptions::Readers that lets the search find how many readers pay,
// up to DorvaneReadAheadWindow. Since 1.3.
constexpr unsigned DorvaneAutomaticReaders = ~0u;

// Resolves count paths in place, each as resolver.ResolveFile would resolve it, for about
// the cost of reading every directory involved once: a directory that several paths look
// in is listed once for all of them, and the tree below a base is walked once for all
// its paths. A path found is rewritten; every other path is left exactly as it was.
// Repeated and empty paths are allowed. outcomes, when not null, receives each path's
// outcome. The parent is read from resolver; a subdirectory list that a derived class
// left in it plays no part. Throws nothing. Returns false only when paths is null while
// count is not 0, or when memory ran out; the outcomes then read Found for the paths
// already rewritten and NotFound for all others, which are unchanged.
DORVANE_API bool DorvaneResolveFiles(CDorvane& resolver, CVeskString* paths, std::size_t count,
                                     DorvaneOutcome* outcomes,
                                     const DorvaneSearchOptions& options = DorvaneSearchOptions());

// One directory that holds a readable file standing for a path, with the file that would be
// chosen there. Valid during the callback only.
struct DorvaneCandidateFile {
    std::size_t Index;   // of the path in the call
    std::size_t Rank;    // 0 for the path's answer, then 1, 2, ... in the order tried
    DorvanePlace Place;  // the first place that looked in the directory
    const char* Path;    // the file: the directory as that place spells it, then its name
    // How close its directory is to the path's own, both made whole (see DorvaneChoice):
    std::size_t Kept;    // the path's directory names it keeps, in order
    std::size_t Beyond;  // its own directory names beyond those
    bool SpellingTie;    // closest choice: another file there stood as well (case variants
                         // of one version, none spelled as the path)
};

// Called for every candidate as the search finds it.
typedef void (*DorvaneCandidateCallback)(void* context, const DorvaneCandidateFile& candidate);

// Finds, for each of count paths, every directory that holds a readable file standing for
// it, in the order ResolveFile tries them: the path's own directory, the parent's
// directory, the current directory, then every directory below the base in the walk's
// order. Each directory is reported once for a path, at the first place that names it,
// with the file chosen there (its highest version); the first reported (Rank 0) is what
// resolver.ResolveFile answers. It costs one search of every place and one walk of the
// whole tree below each distinct base, for all the paths together.
//
// candidate is called as the candidates are found: a path's come in rank order, those of
// different paths interleave. Under options.Choice Closest the order is the choice's
// instead, closest first, and a path's candidates come once its search is over. The paths are not
// changed. outcomes, when not null, receives each path's outcome: Found once every place was
// searched and one held the file, NotFound when none did, Stopped when the time limit or the
// progress callback ended the search first; the candidates reported until then are the beginning of
// the path's full list. options.Explain is called for each path's answer. Throws nothing. Returns
// false when paths is null while count is not 0 or candidate is null (nothing is reported), or when
// memory ran out (the outcomes then read NotFound, and some candidates may have been reported).
DORVANE_API bool DorvaneFindCandidates(
    CDorvane& resolver, const CVeskString* paths, std::size_t count,
    DorvaneCandidateCallback candidate, void* context, DorvaneOutcome* outcomes,
    const DorvaneSearchOptions& options = DorvaneSearchOptions());

// One path, as DorvaneResolveFiles would resolve it alone: with the default options, the
// same answer as resolver.ResolveFile(path). NotFound when memory ran out.
DORVANE_API DorvaneOutcome
DorvaneResolveFile(CDorvane& resolver, CVeskString& path,
                   const DorvaneSearchOptions& options = DorvaneSearchOptions());

#endif

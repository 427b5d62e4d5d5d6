#ifndef DORVANE_C_H
#define DORVANE_C_H

/*
 * Dorvane's C interface: turns a file path that may have gone stale into the path of a
 * file that exists, from any compiler and any language that can call C.
 *
 * A resolver answers each path exactly as CDorvane::ResolveFile with the same parent
 * would: the path's own directory, the parent's directory, the current directory, then
 * every directory below the parent's directory (or the path's own); in each, the file
 * itself or its numbered version with the highest number, names compared without regard
 * to case. Paths are read and returned in the system's narrow encoding: bytes as given on
 * POSIX, the ANSI code page on Windows.
 *
 * The functions never throw or abort, and check every argument before any work. They
 * use the C calling convention (__cdecl on 32-bit Windows, where the exported names are
 * undecorated). Different resolvers may be used from different threads at once; the
 * resolve functions only read their resolver, so several threads may also resolve with
 * one resolver as long as none of them changes it meanwhile. All resolvers share the
 * process's current directory.
 *
 * Callbacks must return normally: no exception and no longjmp may cross the library.
 * Every string the library hands out is freed with dorvane_free (a set of answers, with
 * the paths in it, with dorvane_answers_free), never with the host's own free: the
 * library may use another C runtime than the host.
 */

#include <stddef.h>

/*
 * DORVANE_C_API marks what the library exports: dllexport while it is built
 * (DORVANE_BUILDING), dllimport for its users on Windows, nothing for a static build
 * (DORVANE_STATIC), default visibility elsewhere. DORVANE_CALL is the calling convention
 * of the functions and of the callbacks they take.
 */
#if defined(DORVANE_STATIC)
#define DORVANE_C_API
#elif defined(_WIN32)
#if defined(DORVANE_BUILDING)
#define DORVANE_C_API __declspec(dllexport)
#else
#define DORVANE_C_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define DORVANE_C_API __attribute__((visibility("default")))
#else
#define DORVANE_C_API
#endif

#if defined(_WIN32) && !defined(_WIN64)
#define DORVANE_CALL __cdecl
#else
#define DORVANE_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The version of this header. */
#define DORVANE_VERSION_MAJOR 1
#define DORVANE_VERSION_MINOR 3
#define DORVANE_VERSION_PATCH 0
#define DORVANE_VERSION_NUMBER 10300 /* major * 10000 + minor * 100 + patch */

/* The version of the library actually loaded, as DORVANE_VERSION_NUMBER reads it. A host
   that needs this interface checks for at least 10300 and a major version of 1. */
DORVANE_C_API int DORVANE_CALL dorvane_version_number(void);

/* Statuses. The non-negative ones are answers, the negative ones errors. */
#define DORVANE_OK 0           /* the set_* functions succeeded */
#define DORVANE_FOUND 0        /* resolved */
#define DORVANE_NOT_FOUND 1    /* every place searched; also for the empty path */
#define DORVANE_STOPPED 2      /* the time limit or the progress callback ended it first */
#define DORVANE_E_INVALID (-1) /* a null resolver, path, paths array or callback */
#define DORVANE_E_NOMEM (-2)   /* memory ran out; nothing was changed or reported */

/* A short English text for status, never null, also for values no function returns. */
DORVANE_C_API const char* DORVANE_CALL dorvane_status_text(int status);

/* A resolver: its parent file, base, time limit and progress callback. It starts with
   none of them. */
typedef struct dorvane_resolver dorvane_resolver;

/* A new resolver; null when memory ran out. */
DORVANE_C_API dorvane_resolver* DORVANE_CALL dorvane_resolver_new(void);
/* Frees a resolver; null is fine. */
DORVANE_C_API void DORVANE_CALL dorvane_resolver_free(dorvane_resolver* resolver);

/* Sets the parent file, in whose directory names are resolved; the text is copied. Null
   or "" sets none. On an error the parent is unchanged. */
DORVANE_C_API int DORVANE_CALL dorvane_set_parent(dorvane_resolver* resolver, const char* parent);

/* Sets the base of the last place, copied: every later resolve call then searches this
   directory itself and every directory below it, for every path, instead of the
   directories below the parent's directory (or the path's own). Spelled with or without
   its final separator. Null or "" sets none. On an error the base is unchanged. Since
   1.2. */
DORVANE_C_API int DORVANE_CALL dorvane_set_base(dorvane_resolver* resolver, const char* base);

/* Bounds every later resolve call to about this many milliseconds for the whole call
   (0 sets no limit). The limit is checked where the progress callback is called, with or
   without one: after each directory the search lists, and every 4096 paths it goes
   through without listing; the paths whose answer was not certain then come back
   DORVANE_STOPPED. A limit longer than the clock can count (hundreds of years) acts as
   none. */
DORVANE_C_API int DORVANE_CALL dorvane_set_time_limit(dorvane_resolver* resolver,
                                                      unsigned long milliseconds);

/* How far a resolve call has come. */
typedef struct dorvane_progress {
    unsigned long directories; /* directories listed so far in this call */
    size_t settled;            /* paths whose answer is certain */
    size_t total;              /* paths in this call */
} dorvane_progress;

/* Called on the resolving thread after every directory a resolve call lists (a listing
   that fails counts too), and also whenever the search goes through 4096 paths without a
   listing (splitting the paths of a large call, or looking them up in one directory),
   with directories as the call before told it (0 at first): a stop takes effect within
   a bounded number of paths whatever the call's size. The time limit is checked right
   after each call. The calls and their figures are the same for any number of readers.
   Returns non-zero to stop the search there. It may change the resolver's settings,
   which apply from the next call on, but must not free the resolver. */
typedef int(DORVANE_CALL* dorvane_progress_fn)(void* user, const dorvane_progress* progress);

/* Sets the progress callback of later resolve calls and the user pointer it is handed;
   a null fn sets none. */
DORVANE_C_API int DORVANE_CALL dorvane_set_progress(dorvane_resolver* resolver,
                                                    dorvane_progress_fn fn, void* user);

/* Sets how many threads list directories ahead of later resolve calls, for storage where
   every listing waits on a round trip (a share, a network file system). 0 and 1, the
   default: none, the calling thread lists each directory when it needs it. With more, the
   answers, statuses and progress calls are exactly those without; callbacks still run on
   the calling thread, and every reader has ended when the call returns. A reader that
   cannot be started is simply not there: the call never fails for it. Since 1.2. More
   than 256 act as 256. DORVANE_READERS_AUTO (since 1.3) lets each call find how many pay:
   it starts with a reader for each processor and one more (none on one processor), adds
   readers while more reads in flight make listings arrive faster, and keeps those few
   where listing keeps the processor busy (a local disk, the cache). */
#define DORVANE_READERS_AUTO 0xFFFFFFFFu
DORVANE_C_API int DORVANE_CALL dorvane_set_readers(dorvane_resolver* resolver, unsigned readers);

/* Which of the files that could stand for a path a resolver answers with. */
#define DORVANE_CHOOSE_FIRST 0 /* the first place that holds one, then the first directory
                                  of the walk below the base: CDorvane::ResolveFile's answer,
                                  and the default */
#define DORVANE_CHOOSE_CLOSEST 1 /* the one whose directory keeps the most of the path's own
                                    directory names in order (made whole: a relative path
                                    against the parent's directory, else the current one),
                                    then the one with the fewest names of its own beyond
                                    those, then the first; in a directory, only the name
                                    itself and its numbered versions (NAME.3) count, the
                                    highest number first, and the name spelled exactly as the
                                    path's before its case variants. Every place and the whole
                                    tree below the base are searched, unless a candidate in a
                                    directory that is the path's own settles it at once */

/* Sets how later resolve calls choose among the files that could stand for a path, and
   the order dorvane_find_candidates reports them in (closest first). DORVANE_E_INVALID for
   any other value. Since 1.3. */
DORVANE_C_API int DORVANE_CALL dorvane_set_choice(dorvane_resolver* resolver, int choice);
/* Whether later resolve calls look in the process's current directory (the third place):
   non-zero, the default, yes; 0 leaves it out, so that paths resolved on behalf of a
   document (a playlist, a project) are answered the same wherever the process runs.
   Since 1.3. */
DORVANE_C_API int DORVANE_CALL dorvane_use_current_directory(dorvane_resolver* resolver, int use);

/* Called on the resolving thread for a directory that a resolve call needed and could not
   list although it is there (no permission, an error of the disk), whose answers may then
   be missing; reason is the system's, as one line. A directory that does not exist (a
   stale path's own) is not reported. Both strings are valid during the call only. */
typedef void(DORVANE_CALL* dorvane_unlisted_fn)(void* user, const char* directory,
                                                const char* reason);

/* Sets the callback told of the directories later resolve calls could not list, and the
   user pointer it is handed; a null fn sets none. Since 1.3. */
DORVANE_C_API int DORVANE_CALL dorvane_set_unlisted(dorvane_resolver* resolver,
                                                    dorvane_unlisted_fn fn, void* user);
/* Files that changed format (Album.wav now Album.flac): when no place holds a file with a
   path's own name, later resolve calls look for the same name with its last extension
   replaced by each of count extensions ("flac" or ".flac"), in order; the first for which
   any place holds a file answers the path, its files chosen among as usual. A name
   without an extension is not renamed. The strings are copied; count 0 sets none again.
   DORVANE_E_INVALID for a null resolver, or a null extensions or entry while count is
   not 0; DORVANE_E_NOMEM when the copy cannot be made. On an error the extensions are
   unchanged. Since 1.3. */
DORVANE_C_API int DORVANE_CALL dorvane_set_try_extensions(dorvane_resolver* resolver,
                                                          const char* const* extensions,
                                                          size_t count);

/* Resolves one path. On DORVANE_FOUND *found is a new string for dorvane_free; on every
   other status *found is untouched. The empty path is DORVANE_NOT_FOUND without a
   search. DORVANE_E_INVALID for a null resolver, path or found. */
DORVANE_C_API int DORVANE_CALL dorvane_resolve(dorvane_resolver* resolver, const char* path,
                                               char** found);

/* Called once for every index of a dorvane_resolve_many call, in index order: status is
   DORVANE_FOUND, DORVANE_NOT_FOUND or DORVANE_STOPPED; found is the path found, valid
   during this call of fn only, or null. */
typedef void(DORVANE_CALL* dorvane_result_fn)(void* user, size_t index, int status,
                                              const char* found);

/* Resolves count paths at once, each as dorvane_resolve would alone, for about the cost
   of reading every directory involved once, and reports each to fn before returning.
   Repeated and empty paths are allowed; with count 0 paths may be null, fn is never
   called and the result is DORVANE_FOUND. Returns DORVANE_FOUND when all were found,
   DORVANE_STOPPED when any was stopped, else DORVANE_NOT_FOUND. On an error (a null
   resolver or fn, a null paths with count above 0, a null element of paths, memory
   running out) fn is not called at all. */
DORVANE_C_API int DORVANE_CALL dorvane_resolve_many(dorvane_resolver* resolver,
                                                    const char* const* paths, size_t count,
                                                    dorvane_result_fn fn, void* user);

/* The answers of a dorvane_resolve_kept call, kept by the library for the host to read
   in any order and as often as it likes, until dorvane_answers_free. Reading only reads:
   several threads may read one set at once. Since 1.3. */
typedef struct dorvane_answers dorvane_answers;

/* Resolves count paths as dorvane_resolve_many does, and returns the same status, but
   keeps every answer in a new set, *answers, instead of reporting each through a
   callback: the call returns as soon as the search ends, however many paths it held,
   and the host reads what it needs afterwards (a host that stops a call of millions of
   paths gets control back at once). *answers is set on every status but an error, with
   count 0 too, and is freed with dorvane_answers_free. On an error (a null resolver or
   answers, a null paths with count above 0, a null element of paths, memory running out)
   nothing is allocated and *answers is untouched. Since 1.3. */
DORVANE_C_API int DORVANE_CALL dorvane_resolve_kept(dorvane_resolver* resolver,
                                                    const char* const* paths, size_t count,
                                                    dorvane_answers** answers);

/* The number of answers in a set: the count of its call; 0 for null. Since 1.3. */
DORVANE_C_API size_t DORVANE_CALL dorvane_answers_count(const dorvane_answers* answers);

/* The answer for paths[index]: returns its status, DORVANE_FOUND, DORVANE_NOT_FOUND or
   DORVANE_STOPPED, and sets *found to the path found, valid until the set is freed, and
   *length to its length in bytes; null and 0 for any other status. found and length may
   each be null when the host wants neither. DORVANE_E_INVALID for a null set or an index
   from the count on, and then nothing is set. Since 1.3. */
DORVANE_C_API int DORVANE_CALL dorvane_answer(const dorvane_answers* answers, size_t index,
                                              const char** found, size_t* length);

/* Reads count answers at once, from index first on, for hosts to which each call costs
   (an interpreter): statuses[i] gets the status of answer first + i and found[i] its path
   found (valid until the set is freed) or null, as dorvane_answer gives them. Either array
   may be null when the host wants only the other. Returns DORVANE_OK, or
   DORVANE_E_INVALID, and then writes nothing, for a null set or a range that goes past
   the set's end. Since 1.3. */
DORVANE_C_API int DORVANE_CALL dorvane_answers_read(const dorvane_answers* answers, size_t first,
                                                    size_t count, int* statuses,
                                                    const char** found);

/* Finds the candidates of count paths as dorvane_find_candidates does, and returns the
   same status, but keeps them with each path's answer in a new set, *answers, instead of
   reporting them through callbacks; its arguments and errors are those of
   dorvane_resolve_kept. dorvane_answer reads each path's status and answer, its first
   candidate. Since 1.3. */
DORVANE_C_API int DORVANE_CALL dorvane_find_candidates_kept(dorvane_resolver* resolver,
                                                            const char* const* paths,
                                                            size_t count,
                                                            dorvane_answers** answers);

/* The candidates a set holds, of all its paths, ordered by path and each path's in rank
   order: 0 for a set of dorvane_resolve_kept, and for null. Since 1.3. */
DORVANE_C_API size_t DORVANE_CALL dorvane_answers_candidate_count(const dorvane_answers* answers);

/* Where the candidates of paths[index] begin among the set's, *first, and how many there
   are, *count (either may be null); returns the path's status, as dorvane_answer does. A
   stopped path's candidates are the beginning of its list. DORVANE_E_INVALID for a null
   set or an index from the count on, and then nothing is set. Since 1.3. */
DORVANE_C_API int DORVANE_CALL dorvane_answer_candidates(const dorvane_answers* answers,
                                                         size_t index, size_t* first,
                                                         size_t* count);

/* Reads count of the set's candidates at once, from first on: indices[i] gets the index
   of the path of candidate first + i, places[i] its place (as dorvane_candidate_fn's) and
   found[i] its file, valid until the set is freed. Any of the arrays may be null. Returns
   DORVANE_OK, or DORVANE_E_INVALID, and then writes nothing, for a null set or a range
   that goes past the set's candidates. Since 1.3. */
DORVANE_C_API int DORVANE_CALL dorvane_answers_read_candidates(const dorvane_answers* answers,
                                                               size_t first, size_t count,
                                                               size_t* indices, int* places,
                                                               const char** found);

/* Frees a set of answers, and every path found in it; null is fine. Since 1.3. */
DORVANE_C_API void DORVANE_CALL dorvane_answers_free(dorvane_answers* answers);

/* Called by dorvane_find_candidates for every candidate of a path: a directory that holds
   a readable file standing for paths[index], with found the file that would be chosen
   there (its highest version), valid during this call of fn only. rank counts the path's
   candidates from 0, which is the path's answer; place is the first place that looked in
   the directory: 1 the path's own directory, 2 the parent's, 3 the current directory, 4 a
   directory below the base. */
typedef void(DORVANE_CALL* dorvane_candidate_fn)(void* user, size_t index, size_t rank, int place,
                                                 const char* found);

/* Finds, for each of count paths, every directory that holds a readable file standing for
   it, in the order dorvane_resolve tries them (the path's own directory, the parent's, the
   current one, then every directory below the base in the walk's order), each directory
   once even when two places name it; the first is what dorvane_resolve answers. Every
   place and the whole tree below each base are searched, once for all the paths. When
   the search is over, for each index in order, candidate_fn is called for each of the
   path's candidates in rank order, then result_fn, when not null, with the path's status:
   DORVANE_FOUND and its first candidate, DORVANE_NOT_FOUND, or DORVANE_STOPPED when the
   time limit or the progress callback ended the search before the path's list was
   complete (the candidates reported are then its beginning). Returns and checks its
   arguments as dorvane_resolve_many does, candidate_fn in place of fn. Since 1.2. */
DORVANE_C_API int DORVANE_CALL dorvane_find_candidates(dorvane_resolver* resolver,
                                                       const char* const* paths, size_t count,
                                                       dorvane_candidate_fn candidate_fn,
                                                       dorvane_result_fn result_fn, void* user);

/* Frees a string the library handed out; null is fine. */
DORVANE_C_API void DORVANE_CALL dorvane_free(void* memory);

#ifdef __cplusplus
}
#endif

#endif

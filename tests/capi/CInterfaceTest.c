/*
 * The C interface as a C host uses it, compiled as C99 with -pedantic: every function and
 * status, null arguments, the answers against CDorvane's on a real tree, a progress
 * callback that stops and a time limit. Prints every failed check with its row and exits
 * non-zero when there was one.
 */
#include <dorvane.h>

#include <limits.h>
#include <stdio.h>
#include <string.h>

#include "CInterfaceSupport.h"

/* Count of failed checks over every test. main compares it before and after each test to print
   passed or FAILED, and the process exits non-zero when it ends above zero. */
static int failures = 0;

/* Records one failed check and prints the source line of the EXPECT, its row label and the
   condition's own text. A passing check prints nothing and changes nothing. */
static void expect(int ok, const char* condition, const char* row, int line) {
    if (!ok) {
        ++failures;
        fprintf(stderr, "CInterfaceTest.c:%d: %s: expected %s\n", line, row, condition);
    }
}
/* Any non-zero condition counts as passed. #condition turns the expression's source into the text
   printed, and __LINE__ is taken where EXPECT is written, so a failure points at the check itself
   and not at expect. */
#define EXPECT(condition, row) expect((condition) != 0, #condition, (row), __LINE__)

/* Null is a value of its own here: two nulls are equal, a null and any string differ, and two
   strings compare by content. So same_text(NULL, "") is 0, which lets the checks tell "no path"
   apart from an empty path. */
static int same_text(const char* a, const char* b) {
    return a == NULL || b == NULL ? a == b : strcmp(a, b) == 0;
}

/* What dorvane_resolve_many reported, one entry an index. */
#define MAX_PATHS 16
/* Longest found path, terminator included, that collect and log_event will copy. A longer one is
   left as empty text while has_found still records that a path came. */
#define MAX_TEXT 1024
typedef struct results {
    size_t calls;
    /* Set to 1 by reset and cleared for good by the first index that arrives out of turn or at
       MAX_PATHS or beyond. */
    int in_order; /* every call carried the index after the previous one */
    int status[MAX_PATHS];
    int has_found[MAX_PATHS];
    char found[MAX_PATHS][MAX_TEXT];
} results;

/* memset zeroes every count and text before a call, and in_order must be set back to 1 afterwards,
   since 0 would already read as out of order. */
static void reset(results* r) {
    memset(r, 0, sizeof *r);
    r->in_order = 1;
}

/* Takes an answer only when its index equals the number taken so far, so 0, 1, 2 must arrive in
   that order. A skipped, repeated or too-large index clears in_order and is not recorded, which
   also leaves calls short of the path count the tests compare it with. */
static void collect(void* user, size_t index, int status, const char* found) {
    results* r = (results*)user;
    if (index != r->calls || index >= MAX_PATHS) {
        r->in_order = 0;
        return;
    }
    ++r->calls;
    r->status[index] = status;
    /* has_found keeps a null answer apart from a found path, since found[index] stays empty in
       both cases when the path is too long to copy. */
    r->has_found[index] = found != NULL;
    if (found != NULL && strlen(found) < MAX_TEXT) {
        strcpy(r->found[index], found);
    }
}

/* A reporting function that ignores every argument, for calls whose answers are not checked but
   that need a non-null fn. */
static void collect_nothing(void* user, size_t index, int status, const char* found) {
    (void)user;
    (void)index;
    (void)status;
    (void)found;
}

/* Gives null for an index that was reported without a path, so same_text compares "none" with the
   expected null rather than with an empty string. */
static const char* found_at(const results* r, size_t index) {
    return r->has_found[index] ? r->found[index] : NULL;
}

/* Whether a set of kept answers holds what dorvane_resolve_many reported into r, read
   one at a time and all at once. */
static int kept_as_reported(const dorvane_answers* answers, const results* r) {
    /* Arrays for the all-at-once read. A set larger than MAX_PATHS cannot be compared, because
       r->calls never exceeds MAX_PATHS. */
    int statuses[MAX_PATHS];
    const char* found[MAX_PATHS];
    size_t i;
    /* The count must match and the bulk read of the whole range must succeed before any index is
       read on its own. A mismatch ends the check with same at 0, so the loop does not run. */
    int same = dorvane_answers_count(answers) == r->calls &&
               dorvane_answers_read(answers, 0, r->calls, statuses, found) == DORVANE_OK;
    for (i = 0; same && i < r->calls; ++i) {
        /* Sentinels that a successful read must overwrite. A found path left as "untouched" or a
           length left at 12345 fails the comparisons below. */
        const char* one = "untouched";
        size_t length = 12345;
        const int status = dorvane_answer(answers, i, &one, &length);
        /* Each index must agree four ways: its status from dorvane_answer and from the bulk read,
           its path from both reads, and a length equal to strlen of the path (0 for none). A read
           with null outputs must also still return the same status. */
        same = status == r->status[i] && statuses[i] == r->status[i] &&
               same_text(one, found_at(r, i)) && same_text(found[i], found_at(r, i)) &&
               length == (one != NULL ? strlen(one) : 0) &&
               dorvane_answer(answers, i, NULL, NULL) == status;
    }
    return same;
}

/* A progress callback that counts its calls and keeps the last report. */
typedef struct watch {
    int calls;
    /* Cleared for good by a report whose directories is not the call number plus one, whose
       settled count fell, or whose settled count exceeds total. */
    int counts_in_order; /* directories went up by one, settled never down */
    dorvane_progress last;
    /* Returned as is, so a test can stop with values other than 1 as well as go on with 0. */
    int stop;                    /* what it returns */
    /* Sleeping inside the callback lets test_time_limit push the clock past a short limit without
       the callback ever asking to stop. */
    unsigned pause_milliseconds; /* how long it takes first */
} watch;

static void watch_init(watch* w, int stop, unsigned pause_milliseconds) {
    memset(w, 0, sizeof *w);
    w->counts_in_order = 1;
    w->stop = stop;
    w->pause_milliseconds = pause_milliseconds;
}

/* Checks each report against the one before it. The third call, for example, must see directories
   == 3 and settled no lower than in the second. It then keeps the report, sleeps if asked, and
   returns the stop value chosen at watch_init. */
static int on_progress(void* user, const dorvane_progress* progress) {
    watch* w = (watch*)user;
    if (progress->directories != (unsigned long)w->calls + 1 ||
        progress->settled < w->last.settled || progress->settled > progress->total) {
        w->counts_in_order = 0;
    }
    ++w->calls;
    w->last = *progress;
    if (w->pause_milliseconds != 0) {
        dorvane_test_sleep(w->pause_milliseconds);
    }
    return w->stop;
}

/* A progress callback that takes the parent away and sets a limit that would stop the
   search at once: neither touches the call under way. */
static int change_settings(void* user, const dorvane_progress* progress) {
    dorvane_resolver* resolver = (dorvane_resolver*)user;
    (void)progress;
    dorvane_set_parent(resolver, NULL);
    dorvane_set_time_limit(resolver, 1);
    dorvane_test_sleep(5);
    return 0;
}

/* A progress callback that hands the resolver another callback and goes on: the call
   under way keeps calling this one, the next call the other. */
typedef struct swapper {
    dorvane_resolver* resolver;
    watch* next;
    int calls;
} swapper;

/* Counts its own calls and installs on_progress with the watch in next on every report, returning
   0 so that the search goes on. */
static int swap_callback(void* user, const dorvane_progress* progress) {
    swapper* s = (swapper*)user;
    (void)progress;
    ++s->calls;
    dorvane_set_progress(s->resolver, on_progress, s->next);
    return 0;
}

/* Checks that the library loaded reports the same number as the header, and that the header packs
   it as major*10000 + minor*100 + patch. Version 1.2.3, for example, gives 10203. */
static void test_version(void) {
    EXPECT(dorvane_version_number() == DORVANE_VERSION_NUMBER, "the loaded library");
    EXPECT(DORVANE_VERSION_NUMBER ==
               DORVANE_VERSION_MAJOR * 10000 + DORVANE_VERSION_MINOR * 100 + DORVANE_VERSION_PATCH,
           "the header's numbers");
}

/* Every known status needs a non-empty text that differs from the unknown text and from every
   other known status. Each pair is compared once, because the inner loop only looks at earlier
   entries. */
static void test_status_texts(void) {
    const int known[] = {DORVANE_FOUND, DORVANE_NOT_FOUND, DORVANE_STOPPED, DORVANE_E_INVALID,
                         DORVANE_E_NOMEM};
    /* Values no status uses, including both ends of int, must all read as the text of unknown[0]. */
    const int unknown[] = {3, -3, INT_MAX, INT_MIN};
    const char* unknown_text = dorvane_status_text(unknown[0]);
    size_t i;
    size_t j;
    /* The generic success status and DORVANE_FOUND must be one value, so a caller may test either. */
    EXPECT(DORVANE_OK == DORVANE_FOUND, "success reads the same for both");
    for (i = 0; i < sizeof known / sizeof known[0]; ++i) {
        const char* text = dorvane_status_text(known[i]);
        EXPECT(text != NULL && text[0] != '\0', "a known status has a text");
        EXPECT(!same_text(text, unknown_text), "a known status is not unknown");
        for (j = 0; j < i; ++j) {
            EXPECT(!same_text(text, dorvane_status_text(known[j])), "each status its own text");
        }
    }
    for (i = 0; i < sizeof unknown / sizeof unknown[0]; ++i) {
        EXPECT(same_text(dorvane_status_text(unknown[i]), unknown_text),
               "every unknown status reads the same, never null");
    }
    EXPECT(unknown_text != NULL && unknown_text[0] != '\0', "the unknown status has a text");
}

/* Each setter and resolve call is given a null in one argument at a time and must refuse with
   DORVANE_E_INVALID. found must keep its sentinel, and collect must never be called. */
static void test_null_arguments(dorvane_test_tree* tree) {
    dorvane_resolver* resolver = dorvane_resolver_new();
    const char* path = dorvane_test_tree_path(tree, "own/report.txt");
    const char* with_null[2];
    char untouched[] = "untouched";
    char* found = untouched;
    results r;
    /* The second element is null on purpose: a count of 1 passes only the good path, and a count
       of 2 reaches the null. */
    with_null[0] = path;
    with_null[1] = NULL;

    EXPECT(resolver != NULL, "new");
    EXPECT(dorvane_set_parent(NULL, path) == DORVANE_E_INVALID, "set_parent, null resolver");
    EXPECT(dorvane_set_time_limit(NULL, 5) == DORVANE_E_INVALID, "set_time_limit, null resolver");
    EXPECT(dorvane_set_readers(NULL, 4) == DORVANE_E_INVALID, "set_readers, null resolver");
    EXPECT(dorvane_set_progress(NULL, on_progress, NULL) == DORVANE_E_INVALID,
           "set_progress, null resolver");
    EXPECT(dorvane_resolve(NULL, path, &found) == DORVANE_E_INVALID, "resolve, null resolver");
    EXPECT(dorvane_resolve(resolver, NULL, &found) == DORVANE_E_INVALID, "resolve, null path");
    EXPECT(dorvane_resolve(resolver, path, NULL) == DORVANE_E_INVALID, "resolve, null found");
    EXPECT(found == untouched, "resolve leaves found on an error");

    reset(&r);
    EXPECT(dorvane_resolve_many(NULL, with_null, 1, collect, &r) == DORVANE_E_INVALID,
           "resolve_many, null resolver");
    EXPECT(dorvane_resolve_many(resolver, NULL, 1, collect, &r) == DORVANE_E_INVALID,
           "resolve_many, null paths");
    EXPECT(dorvane_resolve_many(resolver, with_null, 1, NULL, &r) == DORVANE_E_INVALID,
           "resolve_many, null fn");
    /* A null within count refuses the whole call. r.calls staying 0 below shows that even the good
       path before it was not reported. */
    EXPECT(dorvane_resolve_many(resolver, with_null, 2, collect, &r) == DORVANE_E_INVALID,
           "resolve_many, a null element after a good one");
    EXPECT(r.calls == 0 && r.in_order, "fn is not called on an error");

    /* A count of zero succeeds with DORVANE_FOUND whether paths is null or not, because no path is
       left unfound. */
    EXPECT(dorvane_resolve_many(resolver, NULL, 0, collect, &r) == DORVANE_FOUND,
           "resolve_many, no paths and null paths");
    EXPECT(dorvane_resolve_many(resolver, with_null, 0, collect, &r) == DORVANE_FOUND,
           "resolve_many, no paths");
    EXPECT(r.calls == 0 && r.in_order, "fn is not called without paths");

    /* A null fn turns the callback off, even with a non-null context. */
    EXPECT(dorvane_set_progress(resolver, NULL, &r) == DORVANE_OK, "set_progress, null fn");
    dorvane_resolver_free(resolver);
    /* Freeing null resolvers and null strings is expected to be harmless. */
    dorvane_resolver_free(NULL);
    dorvane_free(NULL);
}

/* A set of kept answers: every null argument and out-of-range read refused, with nothing
   allocated or written; a call of no paths keeps an empty set. */
static void test_kept_answers_arguments(dorvane_test_tree* tree) {
    dorvane_resolver* resolver = dorvane_resolver_new();
    const char* path = dorvane_test_tree_path(tree, "own/report.txt");
    const char* with_null[2];
    /* The address of a local array, cast, serves only as a sentinel that refused calls must leave
       in kept. It is compared and never used as a set. */
    dorvane_answers* const untouched = (dorvane_answers*)&with_null;
    dorvane_answers* kept = untouched;
    const char* found = "untouched";
    const char* found_all[2] = {"untouched", "untouched"};
    int statuses[2] = {-7, -7};
    size_t length = 12345;
    const struct {
        const char* row;
        size_t first;
        size_t count;
    } past_the_end[] = {{"one past the end", 0, 2},
                        {"starting past the end", 2, 0},
                        {"a count that wraps", 1, (size_t)-1}};
    size_t i;
    with_null[0] = path;
    with_null[1] = NULL;
    /* The file makes the one path resolvable, so the set kept later holds a DORVANE_FOUND answer
       with a path. */
    EXPECT(dorvane_test_tree_file(tree, "own/report.txt"), "own/report.txt");

    EXPECT(dorvane_resolve_kept(NULL, with_null, 1, &kept) == DORVANE_E_INVALID,
           "resolve_kept, null resolver");
    EXPECT(dorvane_resolve_kept(resolver, NULL, 1, &kept) == DORVANE_E_INVALID,
           "resolve_kept, null paths");
    EXPECT(dorvane_resolve_kept(resolver, with_null, 2, &kept) == DORVANE_E_INVALID,
           "resolve_kept, a null element after a good one");
    EXPECT(dorvane_resolve_kept(resolver, with_null, 1, NULL) == DORVANE_E_INVALID,
           "resolve_kept, null answers");
    EXPECT(kept == untouched, "resolve_kept leaves answers on an error");
    EXPECT(dorvane_answers_count(NULL) == 0, "answers_count, null");
    EXPECT(dorvane_answer(NULL, 0, &found, &length) == DORVANE_E_INVALID, "answer, null");
    EXPECT(dorvane_answers_read(NULL, 0, 0, statuses, found_all) == DORVANE_E_INVALID,
           "answers_read, null");
    dorvane_answers_free(NULL);

    /* No paths: an empty set, which holds no answer to read. */
    EXPECT(dorvane_resolve_kept(resolver, NULL, 0, &kept) == DORVANE_FOUND && kept != untouched &&
               kept != NULL,
           "resolve_kept, no paths and null paths");
    EXPECT(dorvane_answers_count(kept) == 0, "answers_count, no paths");
    EXPECT(dorvane_answer(kept, 0, &found, &length) == DORVANE_E_INVALID, "answer, no paths");
    /* A zero-length read at the start of an empty set succeeds, even with null outputs. */
    EXPECT(dorvane_answers_read(kept, 0, 0, NULL, NULL) == DORVANE_OK, "answers_read, nothing");
    dorvane_answers_free(kept);

    /* One path: reads past its end are refused and write nothing. */
    kept = NULL;
    EXPECT(dorvane_resolve_kept(resolver, with_null, 1, &kept) == DORVANE_FOUND &&
               dorvane_answers_count(kept) == 1,
           "resolve_kept, one path");
    EXPECT(dorvane_answer(kept, 1, &found, &length) == DORVANE_E_INVALID, "answer, past the end");
    for (i = 0; i < sizeof past_the_end / sizeof past_the_end[0]; ++i) {
        EXPECT(dorvane_answers_read(kept, past_the_end[i].first, past_the_end[i].count, statuses,
                                    found_all) == DORVANE_E_INVALID,
               past_the_end[i].row);
    }
    /* After every refused read, the outputs still hold the values set at their declaration. */
    EXPECT(strcmp(found, "untouched") == 0 && length == 12345 && statuses[0] == -7 &&
               strcmp(found_all[0], "untouched") == 0,
           "nothing written by a refused read");
    /* first equal to the count with a count of 0 is accepted: it is the end, not past it. */
    EXPECT(dorvane_answers_read(kept, 1, 0, statuses, found_all) == DORVANE_OK,
           "answers_read, nothing at the end");
    /* Either output array may be null, and the statuses alone are written. */
    EXPECT(dorvane_answers_read(kept, 0, 1, statuses, NULL) == DORVANE_OK &&
               statuses[0] == DORVANE_FOUND,
           "answers_read, the statuses alone");
    /* The path found stays valid while the resolver goes on and is freed. */
    EXPECT(dorvane_resolve_many(resolver, with_null, 1, collect_nothing, NULL) == DORVANE_FOUND,
           "another call meanwhile");
    dorvane_resolver_free(resolver);
    EXPECT(dorvane_answers_read(kept, 0, 1, NULL, found_all) == DORVANE_OK &&
               same_text(found_all[0], path),
           "answers_read, the paths alone, after the resolver is freed");
    dorvane_answers_free(kept);
}

/* Every path of the table, with and without parent, through dorvane_resolve and in one
   dorvane_resolve_many, against what CDorvane::ResolveFile makes of it: with the calling
   thread alone, and with readers listing ahead. */
static void test_answers_match_the_class(dorvane_test_tree* tree) {
    /* The tree for the table. Versioned names such as table.dat.1 and report.txt.10 sit beside
       plain ones, and hidden.bin lies in a subdirectory of elsewhere that the path does not name. */
    const char* files[] = {"proj/index.lst", "proj/table.dat.1",      "proj/table.dat.3",
                           "proj/other.dat", "proj/a/deep.txt",       "proj/b/deep.txt.2",
                           "own/report.txt", "own/report.txt.2",      "own/report.txt.10",
                           "cwd/local.cfg",  "elsewhere/x/hidden.bin"};
    const char* paths[MAX_PATHS];
    const char* parents[2];
    size_t count = 0;
    size_t p;
    size_t i;
    char untouched[] = "untouched";

    for (i = 0; i < sizeof files / sizeof files[0]; ++i) {
        EXPECT(dorvane_test_tree_file(tree, files[i]), files[i]);
    }
    EXPECT(dorvane_test_tree_enter(tree, "cwd"), "entering cwd");
    /* The first four paths are marked with the place expected to answer them. Further rows cover
       an upper-case spelling, a file found nowhere, the empty path, a repeat of an earlier path
       and a file below a directory other than the one named. */
    paths[count++] = dorvane_test_tree_path(tree, "own/report.txt");     /* place 1 */
    paths[count++] = dorvane_test_tree_path(tree, "old/data/table.dat"); /* place 2 */
    /* A relative path, read against cwd, which the tree entered just before. */
    paths[count++] = "local.cfg";                                        /* place 3 */
    paths[count++] = dorvane_test_tree_path(tree, "old/deep.txt");       /* place 4 */
    paths[count++] = dorvane_test_tree_path(tree, "OLD/DATA/TABLE.DAT");
    paths[count++] = dorvane_test_tree_path(tree, "old/gone.txt");
    paths[count++] = "";
    paths[count++] = dorvane_test_tree_path(tree, "old/data/table.dat"); /* repeated */
    paths[count++] = dorvane_test_tree_path(tree, "elsewhere/hidden.bin");
    parents[0] = dorvane_test_tree_path(tree, "proj/index.lst");
    parents[1] = NULL;

    /* Without readers, with eight, and with as many as the search finds worth it. */
    for (p = 0; p < 6; ++p) {
        dorvane_resolver* resolver = dorvane_resolver_new();
        results r;
        int all_found = 1;
        int status;
        /* A parent set before the one under test shows that a later set_parent replaces it,
           including with null for odd p. */
        EXPECT(dorvane_set_parent(resolver, "a parent set before") == DORVANE_OK, "set_parent");
        EXPECT(dorvane_set_parent(resolver, parents[p % 2]) == DORVANE_OK, "set_parent");
        EXPECT(dorvane_set_readers(resolver, p < 2   ? 0
                                             : p < 4 ? 8
                                                     : DORVANE_READERS_AUTO) == DORVANE_OK,
               "set_readers");
        reset(&r);
        /* One resolve_many over the whole table, whose answers are checked below against each
           separate dorvane_resolve and against the class. */
        status = dorvane_resolve_many(resolver, paths, count, collect, &r);
        EXPECT(r.calls == count && r.in_order, "fn once for each index, in order");
        {
            dorvane_answers* kept = NULL;
            /* The kept set of the same paths on the same resolver must give the same overall
               status and hold the same answer at each index. */
            EXPECT(dorvane_resolve_kept(resolver, paths, count, &kept) == status &&
                       kept_as_reported(kept, &r),
                   "resolve_kept keeps what resolve_many reports");
            dorvane_answers_free(kept);
        }
        for (i = 0; i < count; ++i) {
            /* What CDorvane::ResolveFile gives for this path with the same parent, or null when it
               finds nothing. This is the reference each answer must equal. */
            const char* expected = dorvane_test_class_resolve(tree, paths[i], parents[p % 2]);
            char* found = untouched;
            const int one = dorvane_resolve(resolver, paths[i], &found);
            const char* row = paths[i][0] != '\0' ? paths[i] : "(the empty path)";
            all_found = all_found && expected != NULL;
            EXPECT(r.status[i] == (expected != NULL ? DORVANE_FOUND : DORVANE_NOT_FOUND), row);
            EXPECT(same_text(found_at(&r, i), expected), row);
            EXPECT(one == r.status[i], row);
            /* A found path is compared with the class's answer and freed. A path not found must
               leave found at the sentinel, untouched by the call. */
            EXPECT(one == DORVANE_FOUND ? same_text(found, expected) : found == untouched, row);
            if (one == DORVANE_FOUND) {
                dorvane_free(found);
            }
        }
        /* The table holds paths found nowhere, such as old/gone.txt, so all_found must end 0 and
           the whole call must report DORVANE_NOT_FOUND. */
        EXPECT(!all_found && status == DORVANE_NOT_FOUND, "not all found: DORVANE_NOT_FOUND");
        /* The first path is found with and without the parent. */
        reset(&r);
        /* own/report.txt exists where the path points, so it is found in every one of the six
           combinations and the one-path call must say DORVANE_FOUND. */
        EXPECT(dorvane_resolve_many(resolver, paths, 1, collect, &r) == DORVANE_FOUND,
               "all found: DORVANE_FOUND");
        EXPECT(r.calls == 1 && r.status[0] == DORVANE_FOUND, "all found: each DORVANE_FOUND");
        dorvane_resolver_free(resolver);
    }

    {
        /* The parent's own spelling of "none". */
        dorvane_resolver* resolver = dorvane_resolver_new();
        char* found = untouched;
        EXPECT(dorvane_set_parent(resolver, parents[0]) == DORVANE_OK, "set_parent");
        /* An empty string clears the parent set just before. old/data/table.dat, which is not in
           old/, then cannot be found. */
        EXPECT(dorvane_set_parent(resolver, "") == DORVANE_OK, "set_parent, empty");
        EXPECT(dorvane_resolve(resolver, paths[1], &found) == DORVANE_NOT_FOUND,
               "the empty parent is none");
        EXPECT(found == untouched, "not found leaves found untouched");
        dorvane_resolver_free(resolver);
    }
}

/* own/one.txt is answered by the first directory listed, own/two.txt only below the
   parent, so a search stopped after one directory has settled exactly one of them. */
static void make_two_paths(dorvane_test_tree* tree, const char* paths[2], const char** parent) {
    /* one.txt exists where its path points. two.txt does not, and is found only as
       proj/sub/two.txt below the parent's directory, so it needs more than one listing. */
    EXPECT(dorvane_test_tree_file(tree, "own/one.txt"), "own/one.txt");
    EXPECT(dorvane_test_tree_file(tree, "proj/sub/two.txt"), "proj/sub/two.txt");
    EXPECT(dorvane_test_tree_file(tree, "proj/index.lst"), "proj/index.lst");
    paths[0] = dorvane_test_tree_path(tree, "own/one.txt");
    paths[1] = dorvane_test_tree_path(tree, "own/two.txt");
    *parent = dorvane_test_tree_path(tree, "proj/index.lst");
}

/* The search must stop after exactly one report and still report both indices in order. The first
   index is found in its own directory, and the second is DORVANE_STOPPED with no path. */
static void expect_stopped_after_one_directory(const results* r, int status, const watch* w,
                                               const char* const paths[2], const char* row) {
    EXPECT(status == DORVANE_STOPPED, row);
    EXPECT(w->calls == 1, row);
    EXPECT(r->calls == 2 && r->in_order, row);
    EXPECT(r->status[0] == DORVANE_FOUND && same_text(found_at(r, 0), paths[0]), row);
    EXPECT(r->status[1] == DORVANE_STOPPED && !r->has_found[1], row);
}

static void test_progress(dorvane_test_tree* tree) {
    const char* paths[2];
    const char* parent;
    dorvane_resolver* resolver = dorvane_resolver_new();
    results r;
    watch w;
    char untouched[] = "untouched";
    char* found = untouched;
    int status;
    /* Any value but 0 stops the search, not only 1. */
    const int other_stops[] = {2, -1, 256, INT_MIN};
    swapper swap;
    size_t i;
    make_two_paths(tree, paths, &parent);
    EXPECT(dorvane_set_parent(resolver, parent) == DORVANE_OK, "set_parent");

    /* A watch that stops at its first report, with no pause. */
    watch_init(&w, 1, 0);
    EXPECT(dorvane_set_progress(resolver, on_progress, &w) == DORVANE_OK, "set_progress");
    reset(&r);
    status = dorvane_resolve_many(resolver, paths, 2, collect, &r);
    expect_stopped_after_one_directory(&r, status, &w, paths, "a callback that stops");
    /* The single report comes after the first listing: one directory listed, one.txt settled, two
       paths in all. */
    EXPECT(w.last.directories == 1 && w.last.settled == 1 && w.last.total == 2,
           "the counts of the first report");
    {
        dorvane_answers* kept = NULL;
        const char* found_kept = "untouched";
        size_t length = 12345;
        /* A fresh watch for the kept call, so that w.calls == 1 counts this call's reports alone. */
        watch_init(&w, 1, 0);
        EXPECT(dorvane_resolve_kept(resolver, paths, 2, &kept) == DORVANE_STOPPED && w.calls == 1,
               "resolve_kept, a callback that stops");
        EXPECT(kept_as_reported(kept, &r), "resolve_kept keeps what resolve_many reports");
        /* The stopped path reads as a null path of length 0. */
        EXPECT(dorvane_answer(kept, 1, &found_kept, &length) == DORVANE_STOPPED &&
                   found_kept == NULL && length == 0,
               "resolve_kept, the path stopped");
        dorvane_answers_free(kept);
    }
    /* A one-path resolve of two.txt also stops, since w still returns 1, and leaves found at its
       sentinel. */
    EXPECT(dorvane_resolve(resolver, paths[1], &found) == DORVANE_STOPPED && found == untouched,
           "resolve, a callback that stops");

    for (i = 0; i < sizeof other_stops / sizeof other_stops[0]; ++i) {
        char row[64];
        /* row holds up to 63 characters. The longest row written, for INT_MIN, is well within
           that. */
        sprintf(row, "a callback that returns %d", other_stops[i]);
        watch_init(&w, other_stops[i], 0);
        reset(&r);
        status = dorvane_resolve_many(resolver, paths, 2, collect, &r);
        expect_stopped_after_one_directory(&r, status, &w, paths, row);
    }

    /* A watch that only watches: the search runs to the end. */
    watch_init(&w, 0, 0);
    reset(&r);
    status = dorvane_resolve_many(resolver, paths, 2, collect, &r);
    EXPECT(status == DORVANE_FOUND, "a callback that watches only");
    /* Both paths are settled across several listings, so at least three reports are expected, each
       with directories up by one. */
    EXPECT(w.calls >= 3 && w.counts_in_order, "one report a directory, counts going up");
    EXPECT(w.last.total == 2, "the total of the last report");

    /* The resolver is handed to its own callback as context, so that change_settings can alter it
       during the call. */
    EXPECT(dorvane_set_progress(resolver, change_settings, resolver) == DORVANE_OK, "set_progress");
    reset(&r);
    EXPECT(dorvane_resolve_many(resolver, paths, 2, collect, &r) == DORVANE_FOUND,
           "a callback's changes leave the call under way alone");
    /* The limit of 1 ms set during the last call would stop this one at once, so it is cleared
       first. What remains is the parent, which the callback took away. */
    EXPECT(dorvane_set_time_limit(resolver, 0) == DORVANE_OK, "set_time_limit");
    reset(&r);
    /* Without a parent, two.txt is found nowhere. The callback sets a 1 ms limit again during this
       call, and the expected status is still NOT_FOUND and not STOPPED. */
    EXPECT(dorvane_resolve_many(resolver, paths, 2, collect, &r) == DORVANE_NOT_FOUND &&
               r.status[1] == DORVANE_NOT_FOUND,
           "and hold from the next call: no parent");
    /* That call's callback set the limit of 1 ms again: undo it with the parent. */
    EXPECT(dorvane_set_progress(resolver, NULL, NULL) == DORVANE_OK, "set_progress, none");
    EXPECT(dorvane_set_time_limit(resolver, 0) == DORVANE_OK, "set_time_limit");
    EXPECT(dorvane_set_parent(resolver, parent) == DORVANE_OK, "set_parent");

    /* swapper hands over on_progress with w, so w counts reports only once the swap has taken
       effect. */
    swap.resolver = resolver;
    swap.next = &w;
    swap.calls = 0;
    watch_init(&w, 0, 0);
    EXPECT(dorvane_set_progress(resolver, swap_callback, &swap) == DORVANE_OK, "set_progress");
    reset(&r);
    /* Throughout the first call, swap_callback keeps being called and w gets none of its reports,
       although the swap is asked for at every report. */
    EXPECT(dorvane_resolve_many(resolver, paths, 2, collect, &r) == DORVANE_FOUND &&
               swap.calls >= 3 && w.calls == 0,
           "a callback replaced during a call is still the one called in it");
    reset(&r);
    /* The second call reports to on_progress alone. It must report as many times as the first did,
       since swap.calls stopped growing once swap_callback was replaced. */
    EXPECT(dorvane_resolve_many(resolver, paths, 2, collect, &r) == DORVANE_FOUND && w.calls >= 3 &&
               swap.calls == w.calls,
           "and its replacement is called from the next call on");

    /* The watch would stop at once if it were called, so a finished search shows that the null fn
       really turned it off. */
    watch_init(&w, 1, 0);
    EXPECT(dorvane_set_progress(resolver, NULL, &w) == DORVANE_OK, "set_progress, none");
    reset(&r);
    EXPECT(dorvane_resolve_many(resolver, paths, 2, collect, &r) == DORVANE_FOUND,
           "without a callback nothing stops");
    EXPECT(w.calls == 0, "the callback set off is not called");
    dorvane_resolver_free(resolver);
}

/* The callback takes longer than the limit but never stops: the limit ends the search
   after the first directory, every time. */
static void test_time_limit(dorvane_test_tree* tree) {
    const char* paths[2];
    const char* parent;
    dorvane_resolver* resolver = dorvane_resolver_new();
    results r;
    watch w;
    int status;
    size_t i;
    /* Limits that must never stop this search. 0 means no limit. ULONG_MAX and 18446744073710 ms
       both exceed the clock's range, and the latter times 1000000 ns wraps a 64-bit product to
       448384 ns, about half a millisecond. */
    const unsigned long no_limits[] = {
        0,
        ULONG_MAX,
#if ULONG_MAX > 4294967295UL
        /* Just too long for the clock's nanoseconds: a limit that wrapped round would
           be half a millisecond. */
        18446744073710UL,
#endif
    };
    make_two_paths(tree, paths, &parent);
    EXPECT(dorvane_set_parent(resolver, parent) == DORVANE_OK, "set_parent");
    /* Every report pauses 20 ms and never asks to stop, so any stop can only come from the limit. */
    watch_init(&w, 0, 20);
    EXPECT(dorvane_set_progress(resolver, on_progress, &w) == DORVANE_OK, "set_progress");

    EXPECT(dorvane_set_time_limit(resolver, 1) == DORVANE_OK, "set_time_limit");
    reset(&r);
    status = dorvane_resolve_many(resolver, paths, 2, collect, &r);
    /* After the first directory's report, the 20 ms pause has carried the clock past the 1 ms
       limit. The search must stop there, with the same outcome a stopping callback gives. */
    expect_stopped_after_one_directory(&r, status, &w, paths, "a limit of 1 ms");

    for (i = 0; i < sizeof no_limits / sizeof no_limits[0]; ++i) {
        char row[64];
        sprintf(row, "a limit of %lu ms", no_limits[i]);
        /* Each limit replaces the one before it. With 20 ms per report, the search takes well over
           60 ms and must still run to the end. */
        EXPECT(dorvane_set_time_limit(resolver, no_limits[i]) == DORVANE_OK, row);
        watch_init(&w, 0, 20);
        reset(&r);
        EXPECT(dorvane_resolve_many(resolver, paths, 2, collect, &r) == DORVANE_FOUND, row);
        EXPECT(w.calls >= 3, row);
    }
    dorvane_resolver_free(resolver);
}

/* A base replaces the parent's directory as the root of the last place, and is searched
   itself too; the empty base sets none again. */
static void test_base(dorvane_test_tree* tree) {
    dorvane_resolver* resolver = dorvane_resolver_new();
    const char* paths[2];
    char* found = NULL;
    EXPECT(dorvane_test_tree_file(tree, "music/a/song.mp3"), "music/a/song.mp3");
    EXPECT(dorvane_test_tree_file(tree, "music/top.mp3"), "music/top.mp3");
    EXPECT(dorvane_test_tree_file(tree, "lists/x.m3u"), "lists/x.m3u");
    /* Neither file is in old/ or in the parent's directory lists/, so they are found only through
       the base. */
    paths[0] = dorvane_test_tree_path(tree, "old/song.mp3");
    paths[1] = dorvane_test_tree_path(tree, "old/top.mp3");
    EXPECT(dorvane_set_base(NULL, "x") == DORVANE_E_INVALID, "set_base, null resolver");
    EXPECT(dorvane_set_parent(resolver, dorvane_test_tree_path(tree, "lists/x.m3u")) == DORVANE_OK,
           "set_parent");
    /* Without a base, song.mp3 is found nowhere, as below the parent's directory lists/ there is
       no such file. */
    EXPECT(dorvane_resolve(resolver, paths[0], &found) == DORVANE_NOT_FOUND,
           "without a base, only below the parent");
    /* The base is given without a final separator. The answer must still come back spelled with
       the platform's separator below it. */
    EXPECT(dorvane_set_base(resolver, dorvane_test_tree_path(tree, "music")) == DORVANE_OK,
           "set_base without the final separator");
    EXPECT(dorvane_resolve(resolver, paths[0], &found) == DORVANE_FOUND, "below the base");
    EXPECT(same_text(found, dorvane_test_tree_path(tree, "music/a/song.mp3")),
           "below the base, spelled with the platform's separator");
    dorvane_free(found);
    found = NULL;
    /* top.mp3 sits directly in music/, so the base is searched itself and not only below it. */
    EXPECT(dorvane_resolve(resolver, paths[1], &found) == DORVANE_FOUND, "in the base itself");
    EXPECT(same_text(found, dorvane_test_tree_path(tree, "music/top.mp3")), "in the base itself");
    dorvane_free(found);
    found = NULL;
    /* An empty base clears the one set before, and top.mp3 is found nowhere again. */
    EXPECT(dorvane_set_base(resolver, "") == DORVANE_OK, "set_base, empty");
    EXPECT(dorvane_resolve(resolver, paths[1], &found) == DORVANE_NOT_FOUND,
           "the empty base is none");
    dorvane_resolver_free(resolver);
}

/* A file that changed format: Album.wav is now Album.flac. */
static void test_try_extensions(dorvane_test_tree* tree) {
    dorvane_resolver* resolver = dorvane_resolver_new();
    /* Extensions are given with and without a leading dot. ogg is tried first and finds nothing,
       and .flac matches Album.flac. */
    const char* const extensions[] = {"ogg", ".flac"};
    const char* const with_null[] = {"ogg", NULL};
    const char* path;
    char* found = NULL;
    EXPECT(dorvane_test_tree_file(tree, "music/a/Album.flac"), "music/a/Album.flac");
    path = dorvane_test_tree_path(tree, "old/Album.wav");
    /* Refused settings must change nothing: the first resolve below still finds only the own name. */
    EXPECT(dorvane_set_try_extensions(NULL, extensions, 2) == DORVANE_E_INVALID,
           "set_try_extensions, null resolver");
    EXPECT(dorvane_set_try_extensions(resolver, NULL, 2) == DORVANE_E_INVALID,
           "set_try_extensions, null extensions");
    EXPECT(dorvane_set_try_extensions(resolver, with_null, 2) == DORVANE_E_INVALID,
           "set_try_extensions, a null extension");
    EXPECT(dorvane_set_base(resolver, dorvane_test_tree_path(tree, "music")) == DORVANE_OK,
           "set_base");
    EXPECT(dorvane_resolve(resolver, path, &found) == DORVANE_NOT_FOUND,
           "without extensions, only the own name");
    EXPECT(dorvane_set_try_extensions(resolver, extensions, 2) == DORVANE_OK, "set_try_extensions");
    EXPECT(dorvane_resolve(resolver, path, &found) == DORVANE_FOUND, "the second extension");
    EXPECT(same_text(found, dorvane_test_tree_path(tree, "music/a/Album.flac")),
           "the name with the second extension");
    dorvane_free(found);
    found = NULL;
    /* A null list with a count of 0 clears the extensions. */
    EXPECT(dorvane_set_try_extensions(resolver, NULL, 0) == DORVANE_OK, "no extensions again");
    EXPECT(dorvane_resolve(resolver, path, &found) == DORVANE_NOT_FOUND, "none again");
    dorvane_resolver_free(resolver);
}

/* The choice: first answers as the class does, closest with the file whose directory keeps
   the path's own directory names; anything else is refused and changes nothing. */
static void test_choice(dorvane_test_tree* tree) {
    dorvane_resolver* resolver = dorvane_resolver_new();
    const char* path;
    char* found = NULL;
    /* Three files share the name. Only the last keeps both Beck and Live from the path
       old/Beck/Live/cover.jpg. */
    EXPECT(dorvane_test_tree_file(tree, "music/a/Band/Gold/cover.jpg"), "a/Band/Gold");
    EXPECT(dorvane_test_tree_file(tree, "music/b/Beck/Gold/cover.jpg"), "b/Beck/Gold");
    EXPECT(dorvane_test_tree_file(tree, "music/b/Beck/Live/cover.jpg"), "b/Beck/Live");
    path = dorvane_test_tree_path(tree, "old/Beck/Live/cover.jpg");
    EXPECT(dorvane_set_choice(NULL, DORVANE_CHOOSE_CLOSEST) == DORVANE_E_INVALID,
           "set_choice, null resolver");
    /* 2 and -1 are not choices and must be refused. */
    EXPECT(dorvane_set_choice(resolver, 2) == DORVANE_E_INVALID, "set_choice, no such choice");
    EXPECT(dorvane_set_choice(resolver, -1) == DORVANE_E_INVALID, "set_choice, negative");
    EXPECT(dorvane_set_base(resolver, dorvane_test_tree_path(tree, "music")) == DORVANE_OK,
           "set_base");
    EXPECT(dorvane_set_choice(resolver, DORVANE_CHOOSE_CLOSEST) == DORVANE_OK, "set_choice");
    EXPECT(dorvane_resolve(resolver, path, &found) == DORVANE_FOUND, "closest");
    /* Closest must pick the directory that keeps both of the path's directory names, over those
       that keep one or none. */
    EXPECT(same_text(found, dorvane_test_tree_path(tree, "music/b/Beck/Live/cover.jpg")),
           "closest: the directory that keeps Beck and Live");
    dorvane_free(found);
    found = NULL;
    EXPECT(dorvane_set_choice(resolver, DORVANE_CHOOSE_FIRST) == DORVANE_OK, "set_choice first");
    EXPECT(dorvane_resolve(resolver, path, &found) == DORVANE_FOUND, "first");
    /* First is only required to be one of the three, since the order the file system lists
       siblings in is not fixed. */
    EXPECT(same_text(found, dorvane_test_tree_path(tree, "music/a/Band/Gold/cover.jpg")) ||
               same_text(found, dorvane_test_tree_path(tree, "music/b/Beck/Gold/cover.jpg")) ||
               same_text(found, dorvane_test_tree_path(tree, "music/b/Beck/Live/cover.jpg")),
           "first: whichever the walk reaches first");
    dorvane_free(found);
    dorvane_resolver_free(resolver);
}

/* Counts each report of a directory that could not be listed in the int passed as context. */
static void on_unlisted(void* user, const char* directory, const char* reason) {
    (void)directory;
    (void)reason;
    ++*(int*)user;
}

/* A resolver for a document leaves the current directory out; a search that lists every
   directory it needs tells the unlisted callback of none. */
static void test_current_directory_and_unlisted(dorvane_test_tree* tree) {
    dorvane_resolver* resolver = dorvane_resolver_new();
    const char* path = NULL;
    char* found = NULL;
    int unlisted = 0;
    EXPECT(dorvane_test_tree_file(tree, "cwd/song.mp3"), "cwd/song.mp3");
    EXPECT(dorvane_test_tree_file(tree, "lists/x.m3u"), "lists/x.m3u");
    path = dorvane_test_tree_path(tree, "old/song.mp3");
    /* Entering cwd makes cwd/song.mp3 reachable only through the current directory. Neither old/
       nor lists/ holds it. */
    EXPECT(dorvane_test_tree_enter(tree, "cwd"), "entering cwd");
    EXPECT(dorvane_use_current_directory(NULL, 0) == DORVANE_E_INVALID,
           "use_current_directory, null resolver");
    EXPECT(dorvane_set_unlisted(NULL, on_unlisted, &unlisted) == DORVANE_E_INVALID,
           "set_unlisted, null resolver");
    EXPECT(dorvane_set_parent(resolver, dorvane_test_tree_path(tree, "lists/x.m3u")) == DORVANE_OK,
           "set_parent");
    EXPECT(dorvane_set_unlisted(resolver, on_unlisted, &unlisted) == DORVANE_OK, "set_unlisted");
    EXPECT(dorvane_resolve(resolver, path, &found) == DORVANE_FOUND,
           "the current directory is a place by default");
    dorvane_free(found);
    found = NULL;
    EXPECT(dorvane_use_current_directory(resolver, 0) == DORVANE_OK, "use_current_directory 0");
    EXPECT(dorvane_resolve(resolver, path, &found) == DORVANE_NOT_FOUND,
           "without the current directory");
    /* Any non-zero value turns the current directory back on, not only 1. */
    EXPECT(dorvane_use_current_directory(resolver, 7) == DORVANE_OK, "use_current_directory 7");
    EXPECT(dorvane_resolve(resolver, path, &found) == DORVANE_FOUND, "with it again");
    dorvane_free(found);
    /* Counted over all three resolves: every directory they needed was listed or absent. */
    EXPECT(unlisted == 0, "every directory needed was listed, or is not there");
    EXPECT(dorvane_set_unlisted(resolver, NULL, &unlisted) == DORVANE_OK, "set_unlisted, null fn");
    dorvane_resolver_free(resolver);
}

/* What dorvane_find_candidates reported: every call in the order it came. */
#define MAX_EVENTS 32
/* Keeps the candidate and result reports of one call in the order they arrived, to check that
   order and compare it with the kept set. */
typedef struct candidate_log {
    size_t count;
    struct {
        int is_result;
        size_t index;
        size_t rank;
        /* For a result this holds the status, so that one field serves both kinds of event. */
        int place; /* or the status of a result */
        char found[MAX_TEXT];
    } events[MAX_EVENTS];
} candidate_log;

/* Events beyond MAX_EVENTS are not stored, but count still grows. An overflow then shows in the
   count checks, and the arrays are never overrun. */
static void log_event(candidate_log* log, int is_result, size_t index, size_t rank, int place,
                      const char* found) {
    if (log->count < MAX_EVENTS) {
        log->events[log->count].is_result = is_result;
        log->events[log->count].index = index;
        log->events[log->count].rank = rank;
        log->events[log->count].place = place;
        log->events[log->count].found[0] = '\0';
        if (found != NULL && strlen(found) < MAX_TEXT) {
            strcpy(log->events[log->count].found, found);
        }
    }
    ++log->count;
}

static void log_candidate(void* user, size_t index, size_t rank, int place, const char* found) {
    log_event((candidate_log*)user, 0, index, rank, place, found);
}

static void log_result(void* user, size_t index, int status, const char* found) {
    log_event((candidate_log*)user, 1, index, 0, status, found);
}

/* Whether a set of kept candidates holds what dorvane_find_candidates reported into log:
   each candidate where its path's range and rank put it, read one and all at once, and
   each result as dorvane_answer reads it. */
static int kept_as_logged(const dorvane_answers* answers, const candidate_log* log) {
    size_t indices[MAX_EVENTS];
    int places[MAX_EVENTS];
    const char* found[MAX_EVENTS];
    const size_t total = dorvane_answers_candidate_count(answers);
    size_t candidates = 0;
    size_t i;
    /* total is checked against MAX_EVENTS before the read, so the arrays on the stack are never
       overrun. */
    int same =
        total <= MAX_EVENTS && log->count <= MAX_EVENTS &&
        dorvane_answers_read_candidates(answers, 0, total, indices, places, found) == DORVANE_OK;
    for (i = 0; same && i < log->count; ++i) {
        size_t first = 0;
        size_t count = 0;
        const char* answer = NULL;
        const int status = dorvane_answer_candidates(answers, log->events[i].index, &first, &count);
        if (log->events[i].is_result) {
            same = status == log->events[i].place &&
                   dorvane_answer(answers, log->events[i].index, &answer, NULL) == status &&
                   strcmp(answer != NULL ? answer : "", log->events[i].found) == 0;
            continue;
        }
        ++candidates;
        same = log->events[i].rank < count && first + log->events[i].rank < total &&
               indices[first + log->events[i].rank] == log->events[i].index &&
               places[first + log->events[i].rank] == log->events[i].place &&
               same_text(found[first + log->events[i].rank], log->events[i].found);
    }
    return same && candidates == total;
}

/* A path's candidates come in rank order with the places they were found at, then its
   result; paths in index order. */
static void test_candidates(dorvane_test_tree* tree) {
    /* Five files answer own/report.txt, one at a time, in different places. index.lst only names
       the parent. */
    const char* files[] = {"own/report.txt.2", "proj/index.lst",      "proj/report.txt",
                           "cwd/report.txt.1", "proj/a/report.txt.3", "proj/b/report.txt"};
    const char* paths[3];
    const char* with_null[1];
    /* The places expected for the five candidates in rank order: 1 for own/report.txt.2, 2 for
       proj/report.txt, 3 for cwd/report.txt.1, then 4 twice for the two below the parent. */
    const int places[] = {1, 2, 3, 4, 4};
    dorvane_resolver* resolver = dorvane_resolver_new();
    candidate_log log;
    watch w;
    char* answer = NULL;
    size_t i;
    for (i = 0; i < sizeof files / sizeof files[0]; ++i) {
        EXPECT(dorvane_test_tree_file(tree, files[i]), files[i]);
    }
    EXPECT(dorvane_test_tree_enter(tree, "cwd"), "entering cwd");
    paths[0] = dorvane_test_tree_path(tree, "own/report.txt");
    paths[1] = "";
    /* Three paths: one with candidates everywhere, the empty path, and a file found nowhere. */
    paths[2] = dorvane_test_tree_path(tree, "own/gone.txt");
    with_null[0] = NULL;
    EXPECT(
        dorvane_set_parent(resolver, dorvane_test_tree_path(tree, "proj/index.lst")) == DORVANE_OK,
        "set_parent");

    memset(&log, 0, sizeof log);
    EXPECT(dorvane_find_candidates(NULL, paths, 3, log_candidate, log_result, &log) ==
               DORVANE_E_INVALID,
           "find_candidates, null resolver");
    EXPECT(dorvane_find_candidates(resolver, paths, 3, NULL, log_result, &log) == DORVANE_E_INVALID,
           "find_candidates, null candidate_fn");
    EXPECT(dorvane_find_candidates(resolver, with_null, 1, log_candidate, log_result, &log) ==
               DORVANE_E_INVALID,
           "find_candidates, a null path");
    /* No paths and a null result_fn are accepted, and nothing is reported. */
    EXPECT(dorvane_find_candidates(resolver, NULL, 0, log_candidate, NULL, &log) == DORVANE_FOUND,
           "find_candidates, no paths");
    EXPECT(log.count == 0, "nothing is reported on an error or without paths");
    {
        dorvane_answers* const untouched = (dorvane_answers*)&log;
        dorvane_answers* kept = untouched;
        EXPECT(dorvane_find_candidates_kept(NULL, paths, 3, &kept) == DORVANE_E_INVALID,
               "find_candidates_kept, null resolver");
        EXPECT(dorvane_find_candidates_kept(resolver, with_null, 1, &kept) == DORVANE_E_INVALID,
               "find_candidates_kept, a null path");
        EXPECT(dorvane_find_candidates_kept(resolver, paths, 3, NULL) == DORVANE_E_INVALID,
               "find_candidates_kept, null answers");
        EXPECT(kept == untouched, "find_candidates_kept leaves answers on an error");
        EXPECT(
            dorvane_answers_candidate_count(NULL) == 0 &&
                dorvane_answer_candidates(NULL, 0, NULL, NULL) == DORVANE_E_INVALID &&
                dorvane_answers_read_candidates(NULL, 0, 0, NULL, NULL, NULL) == DORVANE_E_INVALID,
            "a null set");
        /* For no paths, a real set comes back with no answers and no candidates. */
        EXPECT(dorvane_find_candidates_kept(resolver, NULL, 0, &kept) == DORVANE_FOUND &&
                   kept != untouched && dorvane_answers_count(kept) == 0 &&
                   dorvane_answers_candidate_count(kept) == 0,
               "find_candidates_kept, no paths");
        dorvane_answers_free(kept);
        kept = NULL;
        EXPECT(dorvane_resolve_kept(resolver, paths, 1, &kept) == DORVANE_FOUND &&
                   dorvane_answers_candidate_count(kept) == 0,
               "resolve_kept keeps no candidates");
        {
            size_t first = 9;
            size_t count = 9;
            /* resolve_kept records answers without candidates: the found path reports a range of
               length 0. */
            EXPECT(dorvane_answer_candidates(kept, 0, &first, &count) == DORVANE_FOUND &&
                       first == 0 && count == 0,
                   "resolve_kept's path has none");
            EXPECT(dorvane_answer_candidates(kept, 1, &first, &count) == DORVANE_E_INVALID &&
                       first == 0 && count == 0,
                   "answer_candidates, past the end");
        }
        dorvane_answers_free(kept);
    }

    EXPECT(dorvane_find_candidates(resolver, paths, 3, log_candidate, log_result, &log) ==
               DORVANE_NOT_FOUND,
           "find_candidates, some not found");
    /* Five candidate events for the first path, then one result for each of the three paths. */
    EXPECT(log.count == 8, "five candidates, then three results");
    /* The plain answer for the first path, compared below with its first candidate. */
    EXPECT(dorvane_resolve(resolver, paths[0], &answer) == DORVANE_FOUND, "resolve");
    for (i = 0; i < 5 && i < log.count; ++i) {
        EXPECT(!log.events[i].is_result && log.events[i].index == 0 && log.events[i].rank == i &&
                   log.events[i].place == places[i],
               "a candidate of the first path, in rank order, with its place");
    }
    EXPECT(same_text(log.events[0].found, answer), "the first candidate is the answer");
    /* own/report.txt.2 is the only version of report.txt in own/, so the first candidate is that
       file. */
    EXPECT(same_text(log.events[0].found, dorvane_test_tree_path(tree, "own/report.txt.2")),
           "the highest version in the first directory");
    EXPECT(log.events[5].is_result && log.events[5].index == 0 &&
               log.events[5].place == DORVANE_FOUND && same_text(log.events[5].found, answer),
           "the first path's result follows its candidates");
    EXPECT(log.events[6].is_result && log.events[6].index == 1 &&
               log.events[6].place == DORVANE_NOT_FOUND && log.events[6].found[0] == '\0',
           "the empty path");
    EXPECT(log.events[7].is_result && log.events[7].index == 2 &&
               log.events[7].place == DORVANE_NOT_FOUND,
           "a path found nowhere");
    dorvane_free(answer);
    {
        dorvane_answers* kept = NULL;
        size_t index = 0;
        EXPECT(dorvane_find_candidates_kept(resolver, paths, 3, &kept) == DORVANE_NOT_FOUND &&
                   kept_as_logged(kept, &log),
               "find_candidates_kept keeps what find_candidates reports");
        /* With five candidates, starting at 4 with two runs past the end. Starting at 5 with none
           is the end itself, and the candidate at 4 belongs to index 0. index is written by
           one-element reads only. */
        EXPECT(
            dorvane_answers_read_candidates(kept, 4, 2, &index, NULL, NULL) == DORVANE_E_INVALID &&
                dorvane_answers_read_candidates(kept, 5, 0, &index, NULL, NULL) == DORVANE_OK &&
                dorvane_answers_read_candidates(kept, 4, 1, &index, NULL, NULL) == DORVANE_OK &&
                index == 0,
            "read_candidates, up to the end and not past it");
        dorvane_answers_free(kept);
    }

    /* Stopped after the first directory: the candidate found there, the path stopped. */
    watch_init(&w, 1, 0);
    EXPECT(dorvane_set_progress(resolver, on_progress, &w) == DORVANE_OK, "set_progress");
    memset(&log, 0, sizeof log);
    EXPECT(
        dorvane_find_candidates(resolver, paths, 1, log_candidate, NULL, &log) == DORVANE_STOPPED,
        "find_candidates, stopped");
    /* Only own/report.txt.2, at place 1, was found before the stop. A null result_fn means no
       result event is logged. */
    EXPECT(log.count == 1 && log.events[0].place == 1 && w.calls == 1,
           "what the first directory held, and no result without result_fn");
    {
        dorvane_answers* kept = NULL;
        size_t count = 0;
        /* A fresh watch, so that the kept call also stops after one directory and matches the log. */
        watch_init(&w, 1, 0);
        EXPECT(dorvane_find_candidates_kept(resolver, paths, 1, &kept) == DORVANE_STOPPED &&
                   kept_as_logged(kept, &log),
               "find_candidates_kept, stopped");
        /* A null first is accepted. The stopped path still counts the one candidate found before
           the stop. */
        EXPECT(dorvane_answer_candidates(kept, 0, NULL, &count) == DORVANE_STOPPED && count == 1,
               "the path stopped, with the candidate found before");
        dorvane_answers_free(kept);
    }
    dorvane_resolver_free(resolver);
}

/* Runs the two tests that need no files first. Each test with a tree gets a new temporary tree,
   freed after it, and a tree that cannot be made ends the run with exit code 1. */
int main(void) {
    struct {
        const char* name;
        void (*run)(dorvane_test_tree* tree);
    } const with_tree[] = {
        {"null arguments", test_null_arguments},
        {"kept answers' arguments", test_kept_answers_arguments},
        {"answers match the class", test_answers_match_the_class},
        {"progress", test_progress},
        {"time limit", test_time_limit},
        {"base", test_base},
        {"try extensions", test_try_extensions},
        {"candidates", test_candidates},
        {"choice", test_choice},
        {"current directory and unlisted", test_current_directory_and_unlisted},
    };
    size_t i;
    test_version();
    test_status_texts();
    for (i = 0; i < sizeof with_tree / sizeof with_tree[0]; ++i) {
        dorvane_test_tree* tree = dorvane_test_tree_new();
        /* The failure count before the test, so that only this test's failed checks decide whether
           it printed passed. */
        const int before = failures;
        if (tree == NULL) {
            fprintf(stderr, "%s: cannot make a temporary tree\n", with_tree[i].name);
            return 1;
        }
        with_tree[i].run(tree);
        dorvane_test_tree_free(tree);
        printf("%s: %s\n", with_tree[i].name, failures == before ? "passed" : "FAILED");
    }
    printf("%d failed checks\n", failures);
    return failures == 0 ? 0 : 1;
}

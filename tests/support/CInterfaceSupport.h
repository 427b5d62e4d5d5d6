#ifndef DORVANE_TESTS_CINTERFACESUPPORT_H
#define DORVANE_TESTS_CINTERFACESUPPORT_H

/*
 * What the C interface's C test needs beyond C: a real temporary tree with files in it,
 * the current directory moved into it, a pause, and the answer of the C++ class to
 * compare with. Every string handed out lives as long as its tree.
 */

#ifdef __cplusplus
extern "C" {
#endif

typedef struct dorvane_test_tree dorvane_test_tree;

/* A new temporary tree; null when none can be made. */
dorvane_test_tree* dorvane_test_tree_new(void);
/* Restores the current directory if the tree entered one, then removes the tree. */
void dorvane_test_tree_free(dorvane_test_tree* tree);

/* Creates a file holding one line, with its parent directories; relative uses "/".
   Non-zero on success. */
int dorvane_test_tree_file(dorvane_test_tree* tree, const char* relative);
/* The path of relative below the root, in the platform's own form. */
const char* dorvane_test_tree_path(dorvane_test_tree* tree, const char* relative);
/* Makes relative (a directory below the root) the current directory until the tree is
   freed. Non-zero on success. */
int dorvane_test_tree_enter(dorvane_test_tree* tree, const char* relative);

/* What CDorvane::ResolveFile makes of path with parent (null: none): the file found, or
   null when it is not found. */
const char* dorvane_test_class_resolve(dorvane_test_tree* tree, const char* path,
                                       const char* parent);

void dorvane_test_sleep(unsigned milliseconds);

#ifdef __cplusplus
}
#endif

#endif

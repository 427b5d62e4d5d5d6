/*
 * Gives the C test of the C interface C-callable wrappers around a C++ temporary tree, a
 * current-directory scope inside it, CDorvane's file resolution and a sleep. Each returned string
 * is stored in the tree's texts, so it stays valid until dorvane_test_tree_free deletes the tree.
 * Calls that can throw catch everything and report 0 or null, because no exception may cross into
 * C.
 */
#include "CInterfaceSupport.h"

#include <Dorvane/Dorvane.h>

#include <chrono>
#include <deque>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "TempTree.h"

struct dorvane_test_tree {
    dorvane::test::TempTree tree;
    std::optional<dorvane::test::ScopedCurrentDirectory> inside;  // destroyed first
    std::deque<std::string> texts;  // what the C side was handed; a deque never moves them

    const char* Keep(std::string text) { return texts.emplace_back(std::move(text)).c_str(); }
};

extern "C" {

dorvane_test_tree* dorvane_test_tree_new(void) {
    try {
        return new dorvane_test_tree();
    } catch (...) {
        return nullptr;
    }
}

void dorvane_test_tree_free(dorvane_test_tree* tree) { delete tree; }

int dorvane_test_tree_file(dorvane_test_tree* tree, const char* relative) {
    try {
        tree->tree.File(relative);
        return std::ifstream(tree->tree.Path(relative)).good() ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

const char* dorvane_test_tree_path(dorvane_test_tree* tree, const char* relative) {
    return tree->Keep(tree->tree.Path(relative));
}

int dorvane_test_tree_enter(dorvane_test_tree* tree, const char* relative) {
    try {
        // Ends any earlier entered scope before the directory is made, so a second call leaves the
        // first directory, and a later failure leaves none entered.
        tree->inside.reset();
        tree->tree.Directory(relative);
        tree->inside.emplace(tree->tree.Root() / relative);
        return 1;
    } catch (...) {
        return 0;
    }
}

const char* dorvane_test_class_resolve(dorvane_test_tree* tree, const char* path,
                                       const char* parent) {
    CDorvane resolver;
    if (parent != nullptr) {
        resolver.SetParentFilename(CVeskString(parent));
    }
    CVeskString text(path);
    // ResolveFile works on text in place; on success the result is read back from text, so the
    // copy kept is the resolved form, not path.
    if (!resolver.ResolveFile(text)) {
        return nullptr;
    }
    return tree->Keep(static_cast<const char*>(text));
}

void dorvane_test_sleep(unsigned milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // extern "C"

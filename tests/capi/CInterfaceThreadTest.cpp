// The C interface from several threads at once, with a resolver each and with one that all
// of them share and none changes: every thread gets the answers one thread gets alone.
// It also compiles <dorvane.h> as C++.

#include <dorvane.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "TempTree.h"

namespace {

using dorvane::test::TempTree;
using Answers = std::vector<std::optional<std::string>>;  // nullopt: not found

void DORVANE_CALL Collect(void* user, size_t index, int status, const char* found) {
    auto& answers = *static_cast<Answers*>(user);
    answers.at(index) = status == DORVANE_FOUND ? std::optional<std::string>(found) : std::nullopt;
}

// The answers of one dorvane_resolve_many.
Answers ResolveMany(dorvane_resolver* resolver, const std::vector<const char*>& paths) {
    Answers answers(paths.size(), std::string("<not reported>"));
    dorvane_resolve_many(resolver, paths.data(), paths.size(), Collect, &answers);
    return answers;
}

// The answers of one dorvane_resolve per path.
Answers ResolveEach(dorvane_resolver* resolver, const std::vector<const char*>& paths) {
    Answers answers;
    for (const char* path : paths) {
        char* found = nullptr;
        const int status = dorvane_resolve(resolver, path, &found);
        answers.push_back(status == DORVANE_FOUND ? std::optional<std::string>(found)
                                                  : std::nullopt);
        dorvane_free(found);
    }
    return answers;
}

TEST(CInterfaceThreads, EveryThreadAnswersAsOneThreadAlone) {
    // Sixteen names, each in its own place below the parent, beside paths that are found
    // nowhere, so that the threads list and walk the same directories at once. Small, since
    // every listing costs much under an emulator.
    TempTree tree;
    tree.File("proj/index.lst");
    std::vector<std::string> texts;
    for (int k = 0; k < 16; ++k) {
        const std::string name = "file" + std::to_string(k) + ".txt";
        tree.File("proj/d" + std::to_string(k % 8) + "/s" + std::to_string(k % 5) + "/" + name +
                  "." + std::to_string(k % 3));
        texts.push_back(tree.Path("old/" + name));
        texts.push_back(tree.Path("old/missing" + std::to_string(k) + ".txt"));
    }
    std::vector<const char*> paths;
    for (const std::string& text : texts) {
        paths.push_back(text.c_str());
    }
    const std::string parent = tree.Path("proj/index.lst");

    auto newResolver = [&] {
        dorvane_resolver* resolver = dorvane_resolver_new();
        dorvane_set_parent(resolver, parent.c_str());
        return resolver;
    };
    dorvane_resolver* alone = newResolver();
    const Answers expected = ResolveMany(alone, paths);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(expected[i].has_value(), i % 2 == 0) << paths[i];
    }
    EXPECT_EQ(ResolveEach(alone, paths), expected);

    for (const bool shared : {false, true}) {
        constexpr int kThreads = 4;
        constexpr int kRounds = 5;  // the last one path by path
        std::vector<std::vector<Answers>> got(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                dorvane_resolver* resolver = shared ? alone : newResolver();
                for (int round = 0; round + 1 < kRounds; ++round) {
                    got[t].push_back(ResolveMany(resolver, paths));
                }
                got[t].push_back(ResolveEach(resolver, paths));
                if (!shared) {
                    dorvane_resolver_free(resolver);
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
        for (int t = 0; t < kThreads; ++t) {
            for (int round = 0; round < kRounds; ++round) {
                EXPECT_EQ(got[t][round], expected)
                    << (shared ? "one shared resolver" : "a resolver each") << ", thread " << t
                    << ", round " << round;
            }
        }
    }
    dorvane_resolver_free(alone);
}

}  // namespace

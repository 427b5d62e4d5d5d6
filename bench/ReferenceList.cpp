// dorvane-bench-references TREE-DIRECTORY COUNT OUTPUT [SEED]: writes COUNT references to
// the files of a tree that dorvane-bench-tree generated, one a line, as a host's project
// file would hold them, for the benchmarks that resolve many paths at once.
//
//   tree, tree10, share
//                 project-relative paths, each 40 to 100 bytes long, in a seeded order:
//                 half of them are the paths of files of the tree (taken in turn from each
//                 depth that has files of that length, so that the walk meets them early
//                 and late), the other half name files that exist nowhere, in directories
//                 of the tree. A program whose current directory is not the tree's root
//                 finds the first half only by the search below the parent.
//   flat          bare names of files that exist nowhere, looked for beside the parent.
//
// The same tree and seed give the same list. OUTPUT is written whole or not at all.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "TreeInfo.h"
#include "TreeVocabulary.h"

namespace {

namespace fs = std::filesystem;
using dorvane::bench::Dice;
using dorvane::bench::FileName;
using dorvane::bench::kFirstAbsentSerial;
using dorvane::bench::ReadTreeInfo;

constexpr std::size_t kShortest = 40;
constexpr std::size_t kLongest = 100;

bool FitsLength(const std::string& reference) {
    return reference.size() >= kShortest && reference.size() <= kLongest;
}

// Takes one element out of choices, chosen by the dice.
std::string TakeOne(Dice& dice, std::vector<std::string>& choices) {
    const std::size_t chosen = dice.Below(choices.size());
    std::swap(choices[chosen], choices.back());
    std::string taken = std::move(choices.back());
    choices.pop_back();
    return taken;
}

// The files of the tree that a reference may name, by depth (1: in a directory of the
// root), each depth sorted, so that the list does not depend on the file system's order.
// The root's own files and the planted report files, which stand for each other, are
// left out.
std::map<int, std::vector<std::string>> FilesByDepth(const fs::path& root) {
    static const std::set<std::string> planted = {"report.txt", "report.txt.1", "report.txt.7"};
    std::map<int, std::vector<std::string>> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        if (it.depth() == 0 || !it->is_regular_file() ||
            planted.count(it->path().filename().string()) != 0) {
            continue;
        }
        const std::string reference = it->path().lexically_relative(root).generic_string();
        if (FitsLength(reference)) {
            files[it.depth()].push_back(reference);
        }
    }
    for (auto& [depth, names] : files) {
        std::sort(names.begin(), names.end());
    }
    return files;
}

// Half present, half absent, shuffled; the summary tells how they fell.
std::vector<std::string> TreeReferences(Dice& dice, const fs::path& root, std::size_t count,
                                        std::string& summary) {
    std::map<int, std::vector<std::string>> remaining = FilesByDepth(root);
    std::vector<std::string> directories;  // one per file: busy directories come up more often
    for (const auto& [depth, names] : remaining) {
        for (const std::string& name : names) {
            directories.push_back(name.substr(0, name.rfind('/') + 1));
        }
    }
    if (directories.empty()) {
        throw std::runtime_error("the tree holds no file to refer to");
    }
    std::vector<std::string> references;
    std::map<int, std::size_t> taken;
    const std::size_t present = count / 2;
    while (references.size() < present) {
        bool tookAny = false;
        for (auto& [depth, names] : remaining) {
            if (!names.empty() && references.size() < present) {
                references.push_back(TakeOne(dice, names));
                ++taken[depth];
                tookAny = true;
            }
        }
        if (!tookAny) {
            throw std::runtime_error("the tree holds fewer files than half the count");
        }
    }
    for (std::uint64_t serial = kFirstAbsentSerial; references.size() < count; ++serial) {
        const std::string name = FileName(dice, serial);
        std::string reference;
        do {
            reference = directories[dice.Below(directories.size())] + name;
        } while (!FitsLength(reference));
        references.push_back(reference);
    }
    for (std::size_t i = references.size(); i > 1; --i) {
        std::swap(references[i - 1], references[dice.Below(i)]);
    }
    summary = std::to_string(present) + " present (";
    for (const auto& [depth, number] : taken) {
        summary += (summary.back() == '(' ? "depth " : ", depth ") + std::to_string(depth) + ": " +
                   std::to_string(number);
    }
    summary += "), " + std::to_string(count - present) + " absent";
    return references;
}

std::vector<std::string> AbsentNames(Dice& dice, std::size_t count, std::string& summary) {
    std::vector<std::string> names;
    for (std::uint64_t serial = kFirstAbsentSerial; names.size() < count; ++serial) {
        names.push_back(FileName(dice, serial));
    }
    summary = std::to_string(count) + " absent bare names";
    return names;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc > 5) {
        std::fprintf(stderr,
                     "usage: dorvane-bench-references TREE-DIRECTORY COUNT OUTPUT [SEED]\n");
        return 2;
    }
    const fs::path tree = argv[1];
    const std::size_t count = std::strtoull(argv[2], nullptr, 10);
    const fs::path output = argv[3];
    const std::uint64_t seed = argc == 5 ? std::strtoull(argv[4], nullptr, 10) : 20240611u;
    try {
        auto info = ReadTreeInfo(tree / "tree.info");
        const std::string kind = info["kind"];
        Dice dice(seed);
        std::string summary;
        std::vector<std::string> references;
        if (kind == "tree" || kind == "tree10" || kind == "share") {
            references = TreeReferences(dice, info.at("root"), count, summary);
        } else if (kind == "flat") {
            references = AbsentNames(dice, count, summary);
        } else {
            std::fprintf(stderr,
                         "dorvane-bench-references: no references for a tree of kind '%s'\n",
                         kind.c_str());
            return 2;
        }
        const fs::path partial = output.string() + ".partial";
        std::uintmax_t bytes = 0;
        {
            std::ofstream out(partial, std::ios::binary | std::ios::trunc);
            for (const std::string& reference : references) {
                out << reference << '\n';
                bytes += reference.size() + 1;
            }
            if (!out.flush()) {
                throw std::runtime_error("cannot write " + partial.string());
            }
        }
        fs::rename(partial, output);
        std::printf("%s: %s, %ju bytes\n", output.c_str(), summary.c_str(), bytes);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "dorvane-bench-references: %s\n", error.what());
        return 1;
    }
    return 0;
}

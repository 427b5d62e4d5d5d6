#ifndef DORVANE_BENCH_TREEINFO_H
#define DORVANE_BENCH_TREEINFO_H

// The tree.info that dorvane-bench-tree writes beside each generated tree: key=value lines
// (kind, seed, root, counts, planted).

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace dorvane::bench {

// The key=value lines of a tree.info; empty when the tree was not generated.
inline std::map<std::string, std::string> ReadTreeInfo(const std::filesystem::path& file) {
    std::map<std::string, std::string> info;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos) {
            info[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return info;
}

}  // namespace dorvane::bench

#endif

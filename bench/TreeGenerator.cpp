// dorvane-bench-tree KIND DIRECTORY [SEED]: writes one of the benchmark trees.
//
//   tree    19,607 directories below the root (fan-out 7, depth 5) and 200,000 files with
//           mixed names and extensions; report.txt, report.txt.1 and report.txt.7 lie in the
//           last depth-5 directory of the walk, the file system's own order, depth first.
//   wide    one directory of 100,000 such files, the three report files among them.
//   flat    one directory of 50,000 such files and the parent file index.lst, no
//           subdirectory: references beside the parent.
//   tree10  ten trees of that shape under one root, 2,000,000 files: the scaling case.
//   share   2,800 directories (fan-out 7, depth 4) and 28,000 such files, report.txt* in the
//           last depth-4 directory of the walk: the tree bench/run serves through the
//           latency file system, where every directory costs round trips.
//   library a music library and a source tree whose names repeat as real ones do (every
//           album has cover.jpg and folder.jpg, tracks such as "01 Intro.mp3" recur,
//           albums named "Live" or "Gold" recur, every project has Makefile, Makefile.in,
//           README, README.md), as it lies after a move: the artists went into letter
//           folders (Music/A/Abba/Gold/) and the whole tree to another root. Beside the
//           root, moved.m3u names 1,000 of its files as they were before the move
//           (/gone/ann/Music/Abba/Gold/cover.jpg), and moved.expected the same files
//           where they are now, line for line.
//
// The same seed gives the same names and the same shape. DIRECTORY receives the tree
// (built under DIRECTORY.partial and renamed when complete) and a file tree.info that
// tells the benchmark where the files were planted. An existing complete tree of the
// same kind and seed is kept as it is.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TreeVocabulary.h"

namespace {

namespace fs = std::filesystem;
using dorvane::bench::Dice;
using dorvane::bench::FileName;
using dorvane::bench::kDirectoryStems;

constexpr int kFanOut = 7;

// The depth of a fan-out tree and the files spread over its directories.
struct TreeShape {
    int depth;
    std::uint64_t files;
};
constexpr TreeShape kBenchmarkTree{5, 200000};
constexpr TreeShape kShareTree{4, 28000};
constexpr std::uint64_t kWideFiles = 100000;
constexpr std::uint64_t kFlatFiles = 50000;

void WriteEmptyFile(const fs::path& path) { std::ofstream(path, std::ios::binary); }

void WritePlantedFiles(const fs::path& directory) {
    for (const char* name : {"report.txt", "report.txt.1", "report.txt.7"}) {
        std::ofstream(directory / name) << name << '\n';
    }
}

// Builds one fan-out-7 tree of the given depth below root and returns its directories.
std::vector<fs::path> BuildDirectories(Dice& dice, const fs::path& root, int treeDepth) {
    std::vector<fs::path> directories{root};
    std::vector<fs::path> level{root};
    for (int depth = 0; depth < treeDepth; ++depth) {
        std::vector<fs::path> next;
        for (const fs::path& parent : level) {
            for (int child = 0; child < kFanOut; ++child) {
                const fs::path directory =
                    parent / (std::string(dice.Pick(kDirectoryStems)) + std::to_string(child));
                fs::create_directory(directory);
                next.push_back(directory);
            }
        }
        directories.insert(directories.end(), next.begin(), next.end());
        level = std::move(next);
    }
    return directories;
}

// The last directory at the given depth in the order a depth-first walk meets them, each
// directory's entries in the file system's own order.
fs::path LastDirectoryInWalkOrder(const fs::path& root, int wantedDepth) {
    fs::path last;
    std::vector<std::pair<fs::path, int>> pending{{root, 0}};
    while (!pending.empty()) {
        const auto [directory, depth] = pending.back();
        pending.pop_back();
        if (depth == wantedDepth) {
            last = directory;
            continue;
        }
        std::vector<fs::path> children;
        for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
            if (entry.is_directory()) {
                children.push_back(entry.path());
            }
        }
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            pending.emplace_back(*it, depth + 1);
        }
    }
    return last;
}

struct Summary {
    std::uint64_t directories = 0;
    std::uint64_t files = 0;
    fs::path planted;
};

Summary BuildTrees(Dice& dice, const fs::path& root, const TreeShape& shape, int copies) {
    Summary summary;
    std::vector<fs::path> directories;
    for (int copy = 0; copy < copies; ++copy) {
        fs::path treeRoot = root;
        if (copies > 1) {
            treeRoot /= "copy" + std::to_string(copy);
            fs::create_directory(treeRoot);
            directories.push_back(treeRoot);
        }
        std::vector<fs::path> own = BuildDirectories(dice, treeRoot, shape.depth);
        directories.insert(directories.end(), own.begin() + (copies > 1 ? 1 : 0), own.end());
    }
    if (copies > 1) {
        directories.insert(directories.begin(), root);
    }
    const std::uint64_t files = shape.files * static_cast<std::uint64_t>(copies);
    for (std::uint64_t serial = 0; serial < files; ++serial) {
        const fs::path& directory = directories[dice.Below(directories.size())];
        WriteEmptyFile(directory / FileName(dice, serial));
    }
    std::ofstream(root / "index.lst") << "the parent file of the benchmark requests\n";
    summary.directories = directories.size() - 1;
    summary.files = files + 1;
    // The deepest level of a copy lies one below the copy's own directory.
    summary.planted = LastDirectoryInWalkOrder(root, copies > 1 ? shape.depth + 1 : shape.depth);
    WritePlantedFiles(summary.planted);
    summary.files += 3;
    return summary;
}

Summary BuildWide(Dice& dice, const fs::path& root) {
    for (std::uint64_t serial = 0; serial < kWideFiles; ++serial) {
        WriteEmptyFile(root / FileName(dice, serial));
    }
    WritePlantedFiles(root);
    return Summary{0, kWideFiles + 3, root};
}

// The parent file among 50,000 others and nothing else: a reference beside the parent
// costs the listings of this one directory, which no walk below it dilutes.
Summary BuildFlat(Dice& dice, const fs::path& root) {
    for (std::uint64_t serial = 0; serial < kFlatFiles; ++serial) {
        WriteEmptyFile(root / FileName(dice, serial));
    }
    std::ofstream(root / "index.lst") << "the parent file of the benchmark requests\n";
    return Summary{0, kFlatFiles + 1, fs::path()};
}

// The library kind: names that repeat, a move, and the list that names files as they were.
namespace library {

const char* const kArtistWords[] = {"Blue",  "Red",    "Night", "Silver", "Echo", "Paper",
                                    "Stone", "Velvet", "Neon",  "Quiet",  "Wild", "Golden"};
const char* const kArtistNouns[] = {"Foxes",  "Lights", "Rivers", "Owls",   "Machines",
                                    "Hearts", "Tigers", "Clouds", "Saints", "Giants"};
const char* const kAlbums[] = {"Live",          "Gold",      "First",    "Demos",
                               "Greatest Hits", "Unplugged", "Sessions", "B-Sides"};
const char* const kTitles[] = {"Intro", "Home", "Outro", "Interlude", "Reprise", "Hello",
                               "Run",   "Stay", "Alone", "Tonight",   "Rain",    "Fire"};
const char* const kAlbumFiles[] = {"cover.jpg", "folder.jpg", "album.nfo"};
const char* const kProjectFiles[] = {"Makefile",  "Makefile.in",    "Makefile.am", "README",
                                     "README.md", "CMakeLists.txt", "COPYING"};

constexpr int kArtists = 600;
constexpr int kProjects = 120;
constexpr std::size_t kReferences = 1000;
constexpr const char* kOldMusic = "/gone/ann/Music/";
constexpr const char* kOldSource = "/gone/ann/src/";

// One file of the tree: where it was before the move, and where it is now (relative to
// the root).
struct Moved {
    std::string before;
    std::string now;
};

void Add(std::vector<Moved>& files, const fs::path& root, const std::string& before,
         const std::string& now) {
    fs::create_directories((root / now).parent_path());
    WriteEmptyFile(root / now);
    files.push_back(Moved{before, now});
}

Summary Build(Dice& dice, const fs::path& root) {
    std::vector<Moved> files;
    for (int artist = 0; artist < kArtists; ++artist) {
        const std::string name = std::string(dice.Pick(kArtistWords)) + " " +
                                 dice.Pick(kArtistNouns) + " " + std::to_string(artist);
        const std::string bucket(1, name[0]);
        const std::uint64_t albums = 1 + dice.Below(4);
        for (std::uint64_t a = 0; a < albums; ++a) {
            const std::string album = kAlbums[(artist + a * 3) % 8];
            // Some albums have discs, a level of their own.
            const std::string disc =
                dice.Below(6) == 0 ? "Disc " + std::to_string(1 + a) + "/" : "";
            const std::string place = name + "/" + album + "/" + disc;
            for (const char* file : kAlbumFiles) {
                Add(files, root, kOldMusic + place + file, "Music/" + bucket + "/" + place + file);
            }
            const std::uint64_t tracks = 6 + dice.Below(7);
            for (std::uint64_t t = 0; t < tracks; ++t) {
                const std::string number = (t < 9 ? "0" : "") + std::to_string(t + 1);
                const std::string track = number + " " + dice.Pick(kTitles) + ".mp3";
                if (fs::exists(root / ("Music/" + bucket + "/" + place + track))) {
                    continue;
                }
                Add(files, root, kOldMusic + place + track,
                    "Music/" + bucket + "/" + place + track);
            }
        }
    }
    for (int project = 0; project < kProjects; ++project) {
        const std::string name = "project" + std::to_string(project) + "/";
        for (const char* directory : {"", "src/", "doc/", "tests/", "lib/"}) {
            if (*directory != '\0' && dice.Below(2) == 0) {
                continue;
            }
            for (const char* file : kProjectFiles) {
                if (dice.Below(3) == 0) {
                    continue;
                }
                const std::string place = name + directory + file;
                Add(files, root, kOldSource + place, "src/" + place);
            }
        }
    }
    // The list names files in a seeded order, each once.
    std::vector<std::size_t> order(files.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    for (std::size_t i = order.size(); i > 1; --i) {
        std::swap(order[i - 1], order[dice.Below(i)]);
    }
    std::ofstream list(root.parent_path() / "moved.m3u", std::ios::binary);
    std::ofstream expected(root.parent_path() / "moved.expected", std::ios::binary);
    for (std::size_t i = 0; i < kReferences && i < order.size(); ++i) {
        list << files[order[i]].before << "\n";
        expected << files[order[i]].now << "\n";
    }
    std::ofstream(root / "index.lst") << "the parent file of the benchmark requests\n";
    std::uint64_t directories = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        directories += entry.is_directory() ? 1 : 0;
    }
    return Summary{directories, files.size() + 1, fs::path()};
}

}  // namespace library

std::string Stamp(const std::string& kind, std::uint64_t seed) {
    return "kind=" + kind + "\nseed=" + std::to_string(seed) + "\n";
}

bool IsComplete(const fs::path& directory, const std::string& stamp) {
    std::ifstream info(directory / "tree.info");
    std::stringstream text;
    text << info.rdbuf();
    return info && text.str().compare(0, stamp.size(), stamp) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr,
                     "usage: dorvane-bench-tree tree|wide|flat|tree10|share|library DIRECTORY "
                     "[SEED]\n");
        return 2;
    }
    const std::string kind = argv[1];
    const fs::path target = fs::absolute(argv[2]);
    const std::uint64_t seed = argc == 4 ? std::strtoull(argv[3], nullptr, 10) : 20240611u;
    const std::string stamp = Stamp(kind, seed);
    if (kind != "tree" && kind != "wide" && kind != "flat" && kind != "tree10" && kind != "share" &&
        kind != "library") {
        std::fprintf(stderr, "unknown kind %s\n", kind.c_str());
        return 2;
    }
    if (IsComplete(target, stamp)) {
        return 0;
    }
    try {
        const fs::path partial = target.string() + ".partial";
        fs::remove_all(partial);
        fs::remove_all(target);
        fs::create_directories(partial / "root");
        Dice dice(seed);
        Summary summary;
        if (kind == "wide") {
            summary = BuildWide(dice, partial / "root");
        } else if (kind == "flat") {
            summary = BuildFlat(dice, partial / "root");
        } else if (kind == "library") {
            summary = library::Build(dice, partial / "root");
        } else if (kind == "share") {
            summary = BuildTrees(dice, partial / "root", kShareTree, 1);
        } else {
            summary = BuildTrees(dice, partial / "root", kBenchmarkTree, kind == "tree" ? 1 : 10);
        }
        fs::rename(partial, target);
        std::ofstream info(target / "tree.info");
        info << stamp << "root=" << (target / "root").string()
             << "\ndirectories=" << summary.directories << "\nfiles=" << summary.files << "\n";
        std::printf("%s: %llu directories, %llu files", kind.c_str(),
                    static_cast<unsigned long long>(summary.directories),
                    static_cast<unsigned long long>(summary.files));
        if (!summary.planted.empty()) {
            const fs::path relative = summary.planted.lexically_relative(partial / "root");
            const fs::path planted =
                (relative == "." ? target / "root" : target / "root" / relative).lexically_normal();
            info << "planted=" << planted.string() << "\n";
            std::printf(", report.txt* in %s", planted.c_str());
        }
        std::printf("\n");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "dorvane-bench-tree: %s\n", error.what());
        return 1;
    }
    return 0;
}

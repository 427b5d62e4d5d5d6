#ifndef DORVANE_BENCH_TREEVOCABULARY_H
#define DORVANE_BENCH_TREEVOCABULARY_H

// The names the benchmark trees are made of, and the seeded dice that pick them, shared by
// the tree generator and the reference lists drawn from its trees.

#include <cstdint>
#include <random>
#include <string>

namespace dorvane::bench {

// std::mt19937_64 produces the same sequence everywhere; the distributions of <random>
// do not, so the dice map the raw numbers themselves.
class Dice {
public:
    explicit Dice(std::uint64_t seed) : m_Engine(seed) {}
    std::uint64_t Below(std::uint64_t bound) { return m_Engine() % bound; }
    template <std::size_t N>
    const char* Pick(const char* const (&choices)[N]) {
        return choices[Below(N)];
    }

private:
    std::mt19937_64 m_Engine;
};

inline const char* const kFileStems[] = {"report", "data",  "notes", "image", "log",     "config",
                                         "readme", "index", "photo", "draft", "summary", "backup",
                                         "Report", "DATA",  "table", "thumb", "invoice", "export"};
inline const char* const kExtensions[] = {".txt",   ".csv",     ".png", ".log",    ".cpp", ".h",
                                          ".json",  ".txt.bak", ".md",  ".tar.gz", "",     ".TXT",
                                          ".txt.1", ".jpg",     ".xml", ".dat"};
inline const char* const kDirectoryStems[] = {"src",      "docs",   "lib",   "test",
                                              "data",     "img",    "cache", "build",
                                              "docs.old", ".cache", "misc",  "Archive"};

// A file name that never equals report.txt nor one of its versions: the stem always
// carries a number, so "report" never stands alone before the extension. Each serial
// makes the name of one file: no two names of different serials stand for each other
// (neither is the other nor the other with one more extension).
inline std::string FileName(Dice& dice, std::uint64_t serial) {
    return std::string(dice.Pick(kFileStems)) + std::to_string(serial) + dice.Pick(kExtensions);
}

// Serials from here on are never given to a file of a tree (the ten-fold tree holds
// 2,000,000), so a name made with one is absent from every tree.
constexpr std::uint64_t kFirstAbsentSerial = 100000000;

}  // namespace dorvane::bench

#endif

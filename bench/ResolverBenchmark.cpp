// dorvane_benchmark: the resolver in this process on the benchmark trees, beside the floor
// walk of the same trees, so that bench/run can give each time as a ratio to the floor or
// to another search of the same run.
//
// The trees are those that dorvane-bench-tree wrote into the directory DORVANE_BENCH_TREES
// names (tree, wide, flat and, when present, tree10), with the reference lists that
// dorvane-bench-references wrote beside them (tree/references-1000.txt,
// flat/references-2000.txt). The process works in the empty directory cwd there, so that
// the current-directory place costs what it costs for a host whose current directory is
// small, and so that a project-relative reference is found only below its parent.
//
//   floor/KIND                the floor walk
//   resolve/KIND/CASE         one ResolveFile
//   batch/KIND/COUNT          DorvaneResolveFiles of a reference list
//   batch/tree/1000/candidates  DorvaneFindCandidates of the tree's reference list
//   search/tree/absent        DorvaneResolveFile of the absent path, no limit set
//   search/tree/absent/limit  the same with a time limit it never reaches: the check's cost

#include <Dorvane/Dorvane.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "FloorWalk.h"
#include "TreeInfo.h"

namespace {

namespace fs = std::filesystem;
using dorvane::bench::ReadTreeInfo;

// One request and the result it must give; an empty expectation means "not found".
struct Request {
    std::string parent;
    std::string path;
    std::string expected;
};

void Resolve(benchmark::State& state, const Request& request) {
    for (auto _ : state) {
        CDorvane resolver;
        if (!request.parent.empty()) {
            resolver.SetParentFilename(request.parent.c_str());
        }
        CVeskString path(request.path.c_str());
        const bool found = resolver.ResolveFile(path);
        if (found != !request.expected.empty() ||
            (found && request.expected != static_cast<const char*>(path))) {
            state.SkipWithError(("unexpected result " + std::string(path)).c_str());
            break;
        }
    }
}

// The search of one request through the entry point that takes options; a limit of 0
// sets none.
void SearchWithLimit(benchmark::State& state, const Request& request,
                     unsigned long limitMilliseconds) {
    DorvaneSearchOptions options;
    options.TimeLimitMilliseconds = limitMilliseconds;
    for (auto _ : state) {
        CDorvane resolver;
        resolver.SetParentFilename(request.parent.c_str());
        CVeskString path(request.path.c_str());
        const DorvaneOutcome outcome = DorvaneResolveFile(resolver, path, options);
        if (outcome !=
            (request.expected.empty() ? DorvaneOutcome::NotFound : DorvaneOutcome::Found)) {
            state.SkipWithError("unexpected outcome");
            break;
        }
    }
}

// Many references resolved in one call, and what each must give: the file the reference
// names below the root when it exists there, else nothing.
struct Batch {
    std::string parent;
    std::vector<std::string> references;
    std::vector<std::string> expected;
};

Batch ReadBatch(const fs::path& list, const std::string& root) {
    Batch batch{root + "index.lst", {}, {}};
    std::ifstream in(list);
    for (std::string line; std::getline(in, line);) {
        const std::string file = root + line;
        batch.expected.push_back(fs::is_regular_file(file) ? file : std::string());
        batch.references.push_back(std::move(line));
    }
    return batch;
}

// The first reference whose outcome differs from the expected one, or "".
std::string FirstUnexpected(const Batch& batch, const std::vector<CVeskString>& paths,
                            const std::vector<DorvaneOutcome>& outcomes) {
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const bool found = outcomes[i] == DorvaneOutcome::Found;
        if (found != !batch.expected[i].empty() ||
            (found && batch.expected[i] != static_cast<const char*>(paths[i]))) {
            return batch.references[i];
        }
    }
    return std::string();
}

// False, with the benchmark skipped, when the batch's list was not drawn.
bool HasReferences(benchmark::State& state, const Batch& batch) {
    if (batch.references.empty()) {
        state.SkipWithError("no references: run dorvane-bench-references first (bench/run does)");
        return false;
    }
    return true;
}

std::vector<CVeskString> PathsOf(const Batch& batch) {
    std::vector<CVeskString> paths;
    paths.reserve(batch.references.size());
    for (const std::string& reference : batch.references) {
        paths.emplace_back(reference.c_str());
    }
    return paths;
}

void ResolveBatch(benchmark::State& state, const Batch& batch) {
    if (!HasReferences(state, batch)) {
        return;
    }
    for (auto _ : state) {
        CDorvane resolver;
        resolver.SetParentFilename(batch.parent.c_str());
        std::vector<CVeskString> paths = PathsOf(batch);
        std::vector<DorvaneOutcome> outcomes(paths.size());
        if (!DorvaneResolveFiles(resolver, paths.data(), paths.size(), outcomes.data())) {
            state.SkipWithError("DorvaneResolveFiles failed");
            break;
        }
        const std::string wrong = FirstUnexpected(batch, paths, outcomes);
        if (!wrong.empty()) {
            state.SkipWithError(("unexpected result for " + wrong).c_str());
            break;
        }
    }
}

// What DorvaneFindCandidates found of a batch: each reference's first candidate, and how
// many there were in all.
struct FirstCandidates {
    std::vector<std::string> first;
    std::size_t count = 0;

    static void Add(void* context, const DorvaneCandidateFile& candidate) {
        auto* found = static_cast<FirstCandidates*>(context);
        ++found->count;
        if (candidate.Rank == 0) {
            found->first[candidate.Index] = candidate.Path;
        }
    }
};

// Every candidate of each reference: the first must be what the batch answers.
void FindCandidates(benchmark::State& state, const Batch& batch) {
    if (!HasReferences(state, batch)) {
        return;
    }
    for (auto _ : state) {
        CDorvane resolver;
        resolver.SetParentFilename(batch.parent.c_str());
        std::vector<CVeskString> paths = PathsOf(batch);
        std::vector<DorvaneOutcome> outcomes(paths.size());
        FirstCandidates found;
        found.first.resize(paths.size());
        if (!DorvaneFindCandidates(resolver, paths.data(), paths.size(), &FirstCandidates::Add,
                                   &found, outcomes.data())) {
            state.SkipWithError("DorvaneFindCandidates failed");
            break;
        }
        if (found.first != batch.expected) {
            state.SkipWithError("a first candidate is not the batch's answer");
            break;
        }
        state.counters["candidates"] = static_cast<double>(found.count);
    }
}

void Floor(benchmark::State& state, const std::string& root) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(dorvane::bench::FloorWalk(root));
    }
}

void RegisterTree(const std::string& name, const std::map<std::string, std::string>& info,
                  int iterations) {
    const std::string root = info.at("root") + "/";
    const std::string planted = info.at("planted") + "/";
    const std::string parent = root + "index.lst";
    const auto configure = [iterations](benchmark::internal::Benchmark* benchmark) {
        benchmark->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(iterations);
    };
    configure(benchmark::RegisterBenchmark(("floor/" + name).c_str(), Floor, root));
    configure(benchmark::RegisterBenchmark(("resolve/" + name + "/absent").c_str(), Resolve,
                                           Request{parent, "/gone/dorvane/missing.txt", ""}));
    configure(benchmark::RegisterBenchmark(
        ("resolve/" + name + "/found-late").c_str(), Resolve,
        Request{parent, "/gone/dorvane/report.txt", planted + "report.txt.7"}));
}

// The batch of the tree's 1,000 references, and the absent request searched with a time
// limit and without.
void RegisterTreeBatches(const fs::path& directory,
                         const std::map<std::string, std::string>& info) {
    const std::string root = info.at("root") + "/";
    const auto configure = [](benchmark::internal::Benchmark* benchmark) {
        benchmark->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
    };
    const Batch references = ReadBatch(directory / "references-1000.txt", root);
    configure(benchmark::RegisterBenchmark("batch/tree/1000", ResolveBatch, references));
    configure(
        benchmark::RegisterBenchmark("batch/tree/1000/candidates", FindCandidates, references));
    const Request absent{root + "index.lst", "/gone/dorvane/missing.txt", ""};
    const unsigned long anHour = 60ul * 60ul * 1000ul;
    configure(benchmark::RegisterBenchmark("search/tree/absent", SearchWithLimit, absent, 0ul));
    configure(
        benchmark::RegisterBenchmark("search/tree/absent/limit", SearchWithLimit, absent, anHour));
}

// The parent among 50,000 files: one absent name beside it, and 2,000 of them at once.
void RegisterFlat(const fs::path& directory, const std::map<std::string, std::string>& info) {
    const std::string root = info.at("root") + "/";
    const auto configure = [](benchmark::internal::Benchmark* benchmark) {
        benchmark->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
    };
    configure(benchmark::RegisterBenchmark("floor/flat", Floor, root));
    configure(benchmark::RegisterBenchmark("resolve/flat/absent", Resolve,
                                           Request{root + "index.lst", "missing.txt", ""}));
    configure(benchmark::RegisterBenchmark("batch/flat/2000", ResolveBatch,
                                           ReadBatch(directory / "references-2000.txt", root)));
}

void RegisterWide(const std::map<std::string, std::string>& info) {
    const std::string root = info.at("root") + "/";
    const auto configure = [](benchmark::internal::Benchmark* benchmark) {
        benchmark->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
    };
    configure(benchmark::RegisterBenchmark("floor/wide", Floor, root));
    configure(benchmark::RegisterBenchmark(
        "resolve/wide/place1", Resolve, Request{"", root + "report.txt", root + "report.txt.7"}));
}

}  // namespace

int main(int argc, char** argv) {
    const char* trees = std::getenv("DORVANE_BENCH_TREES");
    if (trees == nullptr) {
        std::fprintf(stderr,
                     "dorvane_benchmark: set DORVANE_BENCH_TREES to the trees' directory\n");
        return 2;
    }
    const fs::path directory = fs::absolute(trees);
    fs::create_directories(directory / "cwd");
    fs::current_path(directory / "cwd");
    const auto tree = ReadTreeInfo(directory / "tree" / "tree.info");
    const auto wide = ReadTreeInfo(directory / "wide" / "tree.info");
    const auto flat = ReadTreeInfo(directory / "flat" / "tree.info");
    const auto tree10 = ReadTreeInfo(directory / "tree10" / "tree.info");
    if (tree.empty() || wide.empty() || flat.empty()) {
        std::fprintf(stderr,
                     "dorvane_benchmark: generate tree, wide and flat first (bench/run does)\n");
        return 2;
    }
    RegisterTree("tree", tree, 2);
    RegisterTreeBatches(directory / "tree", tree);
    RegisterWide(wide);
    RegisterFlat(directory / "flat", flat);
    if (!tree10.empty()) {
        RegisterTree("tree10", tree10, 1);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

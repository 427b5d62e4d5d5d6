// Resolving the paths of one run together, in one batch, and reporting each in the
// order given.

#include "ResolvePaths.h"

#include <Dorvane/Dorvane.h>

#include <cstdint>
#include <vector>

namespace dorvane::tool {

namespace {

void WriteLine(std::FILE* stream, const char* prefix, const char* text, std::size_t length) {
    std::fputs(prefix, stream);
    std::fwrite(text, 1, length, stream);
    std::fputc('\n', stream);
}

bool IsBlank(const std::string& line) {
    return line.find_first_not_of(" \t\r\v\f") == std::string::npos;
}

}  // namespace

int ResolvePaths(const std::vector<std::string>& paths, const std::string& parent,
                 ResultStreams streams) {
    CDorvane resolver;
    if (!parent.empty()) {
        resolver.SetParentFilename(parent.c_str());
    }
    // CVeskString ends at the first zero byte; a request holding one names no file and
    // stays out of the batch.
    std::vector<CVeskString> batch;
    std::vector<std::size_t> inBatch(paths.size(), SIZE_MAX);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (paths[i].find('\0') == std::string::npos) {
            inBatch[i] = batch.size();
            batch.emplace_back(paths[i].c_str());
        }
    }
    std::vector<DorvaneOutcome> outcomes(batch.size(), DorvaneOutcome::NotFound);
    if (!DorvaneResolveFiles(resolver, batch.data(), batch.size(), outcomes.data())) {
        std::fputs("dorvane-resolve: out of memory\n", streams.missing);
        return 1;
    }
    bool allFound = true;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::size_t b = inBatch[i];
        if (b != SIZE_MAX && outcomes[b] == DorvaneOutcome::Found) {
            WriteLine(streams.found, "", batch[b], static_cast<std::size_t>(batch[b].GetLength()));
        } else {
            allFound = false;
            WriteLine(streams.missing, "not found: ", paths[i].data(), paths[i].size());
        }
    }
    const bool written = std::fflush(streams.found) == 0 && !std::ferror(streams.found);
    if (!written) {
        std::fputs("dorvane-resolve: cannot write the results\n", streams.missing);
    }
    return allFound && written ? 0 : 1;
}

int ResolveLines(std::istream& input, const std::string& parent, ResultStreams streams) {
    std::vector<std::string> paths;
    std::string line;
    while (std::getline(input, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!IsBlank(line)) {
            paths.push_back(line);
        }
    }
    if (input.bad()) {
        std::fputs("dorvane-resolve: cannot read standard input\n", streams.missing);
        return 1;
    }
    return ResolvePaths(paths, parent, streams);
}

}  // namespace dorvane::tool

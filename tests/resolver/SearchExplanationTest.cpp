// Why a path resolved as it did: the place that answered and the files that stood for it
// there, as the choice saw them. On a stand-in, which fixes the listing order and holds
// a file that cannot be read.

#include <Dorvane/Dorvane.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScopedFileSystem.h"
#include "StandInFileSystem.h"
#include "TempTree.h"

namespace {

using dorvane::test::kSep;
using dorvane::test::ScopedFileSystem;
using dorvane::test::StandInFileSystem;

// One explanation flattened to comparable values: the path's index in the batch, the place, the
// directory searched, and each candidate as a short string.
struct Told {
    std::size_t index;
    DorvanePlace place;
    std::string directory;
    std::vector<std::string>
        candidates;  // "name version" / "name -" / "name unreadable", "*" chosen
};

// Formats each candidate: unreadable wins over any version, a readable name without a version gets
// a dash, and the chosen one gets a star, so report.txt.10 when chosen becomes "report.txt.10 10
// *".
void Record(void* context, const DorvaneExplanation& explanation) {
    Told told{explanation.Index, explanation.Place, explanation.Directory, {}};
    for (std::size_t i = 0; i < explanation.CandidateCount; ++i) {
        const DorvaneCandidate& candidate = explanation.Candidates[i];
        std::string text = candidate.Name;
        text += !candidate.Readable    ? " unreadable"
                : candidate.HasVersion ? " " + std::to_string(candidate.Version)
                                       : " -";
        text += candidate.Chosen ? " *" : "";
        told.candidates.push_back(text);
    }
    // Context must point at a std::vector<Told>; explanations are appended in the order the
    // callback receives them.
    static_cast<std::vector<Told>*>(context)->push_back(told);
}

TEST(SearchExplanation, TellsThePlaceAndEveryCandidateWithItsVersion) {
    StandInFileSystem fs;
    fs.AddFiles({"/proj/index.lst", "/proj/report.txt", "/proj/report.txt.2", "/proj/report.txt.10",
                 "/proj/report.txt.abc", "/proj/sub/README", "/proj/sub/README.txt"});
    // Added with false; the expected candidates list this file as unreadable, and 10 is chosen
    // instead of its higher version 99.
    fs.AddFile("/proj/report.txt.99", false);
    fs.SetCurrentDirectory("/cwd");
    fs.AddDirectory("/cwd");
    const ScopedFileSystem installed(fs);

    std::vector<Told> told;
    DorvaneSearchOptions options;
    options.Explain = &Record;
    options.ExplainContext = &told;
    std::vector<CVeskString> paths{CVeskString("/gone/report.txt"), CVeskString("/gone/absent"),
                                   CVeskString("/gone/README")};
    CDorvane resolver;
    resolver.SetParentFilename(CVeskString("/proj/index.lst"));
    // No outcomes array is passed; the test judges the batch only through its explanations.
    ASSERT_TRUE(DorvaneResolveFiles(resolver, paths.data(), paths.size(), nullptr, options));

    ASSERT_EQ(told.size(), 2u) << "one explanation for each path found, none for the other";
    // The order of explanations across paths is not assumed; they are told apart by index.
    const Told& report = told[0].index == 0 ? told[0] : told[1];
    const Told& readme = told[0].index == 0 ? told[1] : told[0];
    EXPECT_EQ(report.place, DorvanePlace::ParentDirectory);
    EXPECT_EQ(report.directory, "/proj/");
    // Versions compare as numbers, so 10 beats 2; report.txt and report.txt.abc both count as
    // version 0.
    EXPECT_EQ(report.candidates,
              (std::vector<std::string>{"report.txt 0", "report.txt.2 2", "report.txt.10 10 *",
                                        "report.txt.abc 0", "report.txt.99 unreadable"}));
    EXPECT_EQ(readme.index, 2u);
    EXPECT_EQ(readme.place, DorvanePlace::BelowBase);
    EXPECT_EQ(readme.directory, "/proj/sub" + std::string(1, kSep));
    // README has no version at all, while README.txt counts as version 0 and is chosen over it.
    EXPECT_EQ(readme.candidates, (std::vector<std::string>{"README -", "README.txt 0 *"}));
}

}  // namespace

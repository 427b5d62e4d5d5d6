// The name test every lookup shares: which entry stands for which of many names.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/TargetNames.h"

namespace {

using dorvane::search::TargetNames;

// MatchEntry sets itself when the entry equals an added name apart from case. It sets versionOf
// when the entry is an added name plus exactly one more dot and a tail, which may be empty. Either
// field is kNone when its case does not hold.
TEST(TargetNames, AnEntryIsANameItselfOrItWithOneMoreExtension) {
    TargetNames names;
    const std::vector<std::string> requested{"report.txt", "REPORT.TXT.2", "README",
                                             "",           "archive.7z",   "notes"};
    std::vector<TargetNames::Id> ids;
    for (const std::string& name : requested) {
        ids.push_back(names.Add(name));
    }
    // Adding a name that differs only in case returns the first id, and Size stays at six, so the
    // set keeps no duplicates under case-insensitive comparison.
    EXPECT_EQ(names.Add("Report.Txt"), ids[0]) << "a name added twice keeps its id";
    EXPECT_EQ(names.Size(), requested.size());
    const TargetNames::Id none = TargetNames::kNone;
    struct Row {
        const char* entry;
        TargetNames::Id itself;
        TargetNames::Id versionOf;
    };
    // Worked cases: "report.txt.3.bak" adds two extensions, so it matches nothing. "xreport.txt"
    // and "report.txtx" differ inside the name, not by a whole extension, so they match nothing
    // either.
    const Row rows[] = {
        {"report.txt", ids[0], none},     {"Report.TXT.3", none, ids[0]},
        {"report.txt.2", ids[1], ids[0]},  // itself for one name, a version of another
        {"report.txt.2.1", none, ids[1]}, {"report.txt.3.bak", none, none},
        {"xreport.txt", none, none},      {"report.txtx", none, none},
        {"README.txt", none, ids[2]},     {"readme", ids[2], none},
        {".profile", none, ids[3]},  // all extension: a version of the empty name
        {"archive.7z.3", none, ids[4]},   {"notes.", none, ids[5]},  // an empty last extension
        {"report", none, none},           {"", none, none},
    };
    for (const Row& r : rows) {
        const TargetNames::Match match = names.MatchEntry(r.entry);
        EXPECT_EQ(match.itself, r.itself) << "entry '" << r.entry << "'";
        EXPECT_EQ(match.versionOf, r.versionOf) << "entry '" << r.entry << "'";
    }
}

// Every seventh of 5000 names is looked up in upper case, both as itself and with ".4" added. The
// expected id i shows ids are handed out in Add order from 0, and "file5000.dat" was never added.
TEST(TargetNames, ManyNamesEachFoundByItsOwnEntries) {
    TargetNames names;
    for (int i = 0; i < 5000; ++i) {
        names.Add("file" + std::to_string(i) + ".dat");
    }
    for (int i = 0; i < 5000; i += 7) {
        const std::string name = "FILE" + std::to_string(i) + ".DAT";
        EXPECT_EQ(names.MatchEntry(name).itself, static_cast<TargetNames::Id>(i)) << name;
        EXPECT_EQ(names.MatchEntry(name + ".4").versionOf, static_cast<TargetNames::Id>(i)) << name;
    }
    EXPECT_EQ(names.MatchEntry("file5000.dat").itself, TargetNames::kNone);
}

}  // namespace

// The answers of a search: every file found stays readable, whatever its size and however
// many came after it.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "search/Answers.h"

namespace {

using dorvane::search::Answers;
using dorvane::search::Outcome;

TEST(Answers, EveryFileFoundStaysReadableAsMoreAreAdded) {
    // Sizes around the first block's and past the largest block's, among many small ones
    // that fill block after block; every third path is not found.
    const std::size_t count = 20000;
    std::vector<std::string> files(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t size = i == 7 ? 4095 : i == 8 ? 4096 : i == 9000 ? (3u << 20) : i % 300;
        files[i] = std::string(size, static_cast<char>('a' + i % 26)) + "/" + std::to_string(i);
    }
    Answers answers(count);
    std::vector<const char*> seen(count, nullptr);
    for (std::size_t i = 0; i < count; ++i) {
        if (i % 3 == 2) {
            answers.Set(i, Outcome::NotFound);
            continue;
        }
        const std::size_t slash = files[i].find('/');
        answers.SetFound(i, std::string_view(files[i]).substr(0, slash + 1),
                         std::string_view(files[i]).substr(slash + 1));
        seen[i] = answers.Found(i);
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (i % 3 == 2) {
            EXPECT_EQ(answers.OutcomeOf(i), Outcome::NotFound) << i;
            EXPECT_STREQ(answers.Found(i), "") << i;
            continue;
        }
        ASSERT_EQ(answers.OutcomeOf(i), Outcome::Found) << i;
        EXPECT_EQ(answers.Found(i), seen[i]) << i << ": the text never moves";
        EXPECT_EQ(answers.FoundLength(i), files[i].size()) << i;
        EXPECT_EQ(std::string(answers.Found(i)), files[i]) << i;
    }
}

}  // namespace

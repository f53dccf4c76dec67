/*
 * Runs the stored corpus through RunChartInput, first as it is and then in randomly altered forms.
 * An input passes when the chart built from it saves the same way twice, or was past the stored
 * limits.
 */
#include "ChartFuzzInput.h"

#include "../common/FuzzCorpus.h"
#include "../common/BuildPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

namespace TheTovrik {
namespace {

using FuzzInput = std::vector<uint8_t>;

const std::filesystem::path kCorpus = std::filesystem::path(TOVRIK_FIXTURES_DIR) / "chart-corpus";

std::vector<std::filesystem::path> CorpusFiles() {
    return testing::FuzzCorpusFiles(kCorpus);
}

FuzzInput ReadFile(const std::filesystem::path& path) {
    return testing::ReadFuzzInput(path);
}

bool RunInput(const FuzzInput& input) {
    // An exact-size heap copy, so that a read beyond the input is caught.
    std::vector<uint8_t> copy(input);
    return ChartTest::RunChartInput(copy.data(), copy.size());
}

TEST(ChartFuzz, CorpusReplaysAndSavesStably) {
    const auto files = CorpusFiles();
    // Without this, an empty corpus would skip the loop and pass.
    ASSERT_FALSE(files.empty());
    for (const auto& path : files)
        EXPECT_TRUE(RunInput(ReadFile(path))) << path.filename();
}

TEST(ChartFuzz, MutatedCorpusNeverBreaksLoading) {
    // The fixed seed makes failures repeatable. One generator serves all files, so a round's input
    // also depends on the files and rounds before it.
    std::mt19937 random(15);
    for (const auto& path : CorpusFiles()) {
        const FuzzInput original = ReadFile(path);
        for (int round = 0; round < 200; ++round) {
            // Starts from the original again, so alterations do not pile up over the 200 rounds.
            FuzzInput input = original;
            testing::MutateFuzzInput(input, random);
            EXPECT_TRUE(RunInput(input)) << path.filename() << " round " << round;
        }
    }
}

} // namespace
} // namespace TheTovrik

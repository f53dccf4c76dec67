#include "ChartFuzzInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

namespace TheTovrik {
namespace {

using Bytes = std::vector<uint8_t>;

const std::filesystem::path kCorpus = std::filesystem::path(TOVRIK_FIXTURES_DIR) / "chart-corpus";

std::vector<std::filesystem::path> CorpusFiles() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(kCorpus))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

Bytes ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool RunInput(const Bytes& input) {
    // An exact-size heap copy, so that a read beyond the input is caught.
    std::vector<uint8_t> copy(input);
    return ChartTest::RunChartInput(copy.data(), copy.size());
}

TEST(ChartFuzz, CorpusReplaysAndSavesStably) {
    const auto files = CorpusFiles();
    ASSERT_FALSE(files.empty());
    for (const auto& path : files)
        EXPECT_TRUE(RunInput(ReadFile(path))) << path.filename();
}

TEST(ChartFuzz, MutatedCorpusNeverBreaksLoading) {
    std::mt19937 random(15);
    for (const auto& path : CorpusFiles()) {
        const Bytes original = ReadFile(path);
        for (int round = 0; round < 200; ++round) {
            Bytes input = original;
            const int edits = 1 + static_cast<int>(random() % 4);
            for (int e = 0; e < edits && !input.empty(); ++e) {
                const size_t at = random() % input.size();
                switch (random() % 3) {
                case 0:
                    input[at] = static_cast<uint8_t>(random());
                    break;
                case 1:
                    input.insert(input.begin() + static_cast<std::ptrdiff_t>(at),
                                 static_cast<uint8_t>(random()));
                    break;
                default:
                    input.resize(at);
                    break;
                }
            }
            EXPECT_TRUE(RunInput(input)) << path.filename() << " round " << round;
        }
    }
}

} // namespace
} // namespace TheTovrik

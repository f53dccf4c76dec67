#include "platform/SettingsText.h"

#include "../common/FuzzCorpus.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace TheTovrik::platform {
namespace {

// A settings file's text: it parses or names its damaged line, and what parses formats to a text
// that parses to the same text again.
bool RunSettingsText(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    SettingsText::ParseResult parsed = SettingsText::Parse(text);
    if (!parsed.root)
        return parsed.error.starts_with("line ");
    const std::string formatted = SettingsText::Format(*parsed.root);
    SettingsText::ParseResult again = SettingsText::Parse(formatted);
    return again.root && SettingsText::Format(*again.root) == formatted;
}

std::vector<std::filesystem::path> CorpusFiles() {
    return testing::FuzzCorpusFiles(std::filesystem::path(TOVRIK_FIXTURES_DIR) / "settings-corpus");
}

TEST(SettingsTextFuzzTest, ReplaysTheCorpus) {
    const auto files = CorpusFiles();
    ASSERT_GE(files.size(), 3u);
    for (const auto& path : files) {
        const auto input = testing::ReadFuzzInput(path);
        EXPECT_TRUE(RunSettingsText(input.data(), input.size())) << path.filename();
    }
}

TEST(SettingsTextFuzzTest, SurvivesMutationsOfTheCorpus) {
    const auto corpus = testing::LoadFuzzCorpus(std::filesystem::path(TOVRIK_FIXTURES_DIR) / "settings-corpus");
    std::mt19937 random(29);
    for (int round = 0; round < 5000; ++round) {
        auto input = corpus[random() % corpus.size()];
        testing::MutateFuzzInput(input, random);
        ASSERT_TRUE(RunSettingsText(input.data(), input.size()))
            << std::string(input.begin(), input.end());
    }
}

} // namespace
} // namespace TheTovrik::platform

// Entry point for the coverage-guided fuzzer build of this file (scripts/fuzz).
#ifdef TOVRIK_FUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!TheTovrik::platform::RunSettingsText(data, size))
        std::abort();
    return 0;
}
#endif

#include "platform/SettingsText.h"

#include "../common/FuzzCorpus.h"
#include "../common/BuildPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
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

const std::filesystem::path kCorpus = std::filesystem::path(TOVRIK_FIXTURES_DIR) / "settings-corpus";

TOVRIK_FUZZ_REPLAY_TESTS(SettingsTextFuzzTest, kCorpus, 3, 5000, RunSettingsText)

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

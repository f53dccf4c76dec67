#include "app/Log.h"
#include "app/LogEntry.h"
#include "app/LogFilter.h"

#include "../common/FuzzCorpus.h"
#include "../common/BuildPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace TheTovrik {
namespace {

// A client log file as found at start-up: two records are added under a small limit, so that the
// file is also reduced. Whatever the file held, every accepted record reads back.
bool RunClientLogFile(const uint8_t* data, size_t size) {
    static const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("tovrik-clientlog-fuzz-" + std::to_string(::getpid()));
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    bool ok = true;
    {
        Log log(path.string());
        if (!log.IsOpen())
            return false;
        LogSettings settings;
        settings.MaxCount = 6;
        settings.ReductionCount = 4;
        log.SetSettings(settings);
        for (const char* text : {"first", "second"}) {
            LogEntry entry(text, LogEntry::kMisc, 0, "srv", "usr");
            if (!log.AddEntry(entry))
                return false;
            std::vector<LogEntry> read;
            ok = ok && log.ReadEntries(read, LogFilter()) && !read.empty() && read.back().Text == text &&
                 read.back().Number == entry.Number;
        }
    }
    std::filesystem::remove(path);
    return ok;
}

const std::filesystem::path kClientLogCorpus = std::filesystem::path(TOVRIK_FIXTURES_DIR) / "clientlog-corpus";

TOVRIK_FUZZ_REPLAY_TESTS(ClientLogFuzzTest, kClientLogCorpus, 3, 1000, RunClientLogFile)

} // namespace
} // namespace TheTovrik

// Entry point for the coverage-guided fuzzer build of this file (scripts/fuzz).
#ifdef TOVRIK_FUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!TheTovrik::RunClientLogFile(data, size))
        std::abort();
    return 0;
}
#endif

#include "util/HolidayCalendar.h"
#include "util/KQException.h"

#include "../common/FuzzCorpus.h"
#include "../common/BuildPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace TheTovrik {
namespace {

// The same bytes as the file of a rule market (USD.EU) and of a date-list market; what loads, in
// whole or in part, is evaluated over a few years and asked about dates, which extends its range.
// Any exception but KQException escapes and fails the run.
bool RunHolidayFile(const uint8_t* data, size_t size) {
    // An exact-size heap copy, so that a read beyond the input is caught.
    const std::vector<uint8_t> copy(data, data + size);
    for (int32_t market : {21, 2325}) {
        HolidayCalendar calendar{KQMarket(market)};
        try {
            calendar.LoadFromBuffer(copy.data(), copy.size());
        } catch (const KQException&) {
            // The only failure a malformed file may cause; what was read before it is still used.
        }
        std::vector<KQDate> out;
        for (int year : {1901, 2021, 2999})
            calendar.GetHolidays(year, out);
        calendar.IsNotHoliday(KQDate(2021, 0, 1));
        calendar.IsNotHoliday(KQDate(2060, 11, 31));
    }
    return true;
}

const std::filesystem::path kCorpus = std::filesystem::path(TOVRIK_FIXTURES_DIR) / "holiday-corpus";

TOVRIK_FUZZ_REPLAY_TESTS(HolidayFuzzTest, kCorpus, 4, 5000, RunHolidayFile)

} // namespace
} // namespace TheTovrik

// Entry point for the coverage-guided fuzzer build of this file (scripts/fuzz).
#ifdef TOVRIK_FUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TheTovrik::RunHolidayFile(data, size);
    return 0;
}
#endif

// Formatting a million prices of mixed codes, and reading them back, against std::to_chars of
// the same doubles as the floor.
#include "util/KQDate.h"
#include "util/ValueFormat.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using TheTovrik::KQDate;
using TheTovrik::ValueFormat;

// Each timed iteration handles this many values, so a time per iteration in milliseconds reads
// directly as nanoseconds per value: 80 ms is 80 ns each.
constexpr size_t kCount = 1000000;

// Decimal prices, bond prices in 32nds and 256ths, 1/400 prices, reduced fractions,
// significant digits and percentages.
constexpr int32_t kCodes[] = {1002, 1042, 1304, 1504, 1221, 1407, 1143, 5002};
// Derived from the array, so a code added to kCodes joins the rotation in MixedPrices without
// another edit.
constexpr size_t kCodeCount = sizeof(kCodes) / sizeof(kCodes[0]);

// Two parallel vectors: values[i] is formatted with codes[i], so both must keep the same length
// and order.
struct Prices {
    std::vector<double> values;
    std::vector<int32_t> codes;
};

// Built once, on the first call, and shared by the benchmarks that use prices. They call it before
// their timed loop, so generation is not measured, and the fixed seed repeats the same random
// sequence on each run.
const Prices& MixedPrices() {
    static const Prices prices = [] {
        std::mt19937_64 random(20180720);
        std::uniform_int_distribution<int64_t> ticks(0, 256 * 200);
        std::uniform_real_distribution<double> noise(-0.0004, 0.0004);
        Prices p;
        p.values.reserve(kCount);
        p.codes.reserve(kCount);
        for (size_t i = 0; i < kCount; ++i) {
            // A tick of 128 gives 128 / 256 + 50 = 50.5, so prices run from 50 to 250. The noise
            // stays well under half a 256th (about 0.00195), so it moves a price off its tick
            // without bringing it nearer to another.
            p.values.push_back(static_cast<double>(ticks(random)) / 256.0 + noise(random) + 50.0);
            p.codes.push_back(kCodes[i % kCodeCount]);
        }
        return p;
    }();
    return prices;
}

void BM_FormatMixedPrices(benchmark::State& state) {
    const Prices& prices = MixedPrices();
    const ValueFormat& format = ValueFormat::Instance();
    size_t bytes = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < kCount; ++i) {
            // The string is created and destroyed inside the timed loop, so its cost is part of
            // the result.
            std::string text = format.FormatValue(prices.values[i], prices.codes[i]);
            bytes += text.size();
            benchmark::DoNotOptimize(text);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kCount));
    // Already summed over all iterations, unlike the item count, so it is not multiplied again.
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_FormatMixedPrices)->Unit(benchmark::kMillisecond);

// The floor: std::to_chars of the same doubles, with two decimals and in the shortest form.
void ToCharsFloor(benchmark::State& state, bool fixed) {
    const Prices& prices = MixedPrices();
    char buffer[64];
    size_t bytes = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < kCount; ++i) {
            // No terminator is written, so the length comes from result.ptr. The buffer is ample:
            // the longest fixed text here has six characters, as in 250.00.
            const auto result = fixed ? std::to_chars(buffer, buffer + sizeof(buffer), prices.values[i],
                                                      std::chars_format::fixed, 2)
                                      : std::to_chars(buffer, buffer + sizeof(buffer), prices.values[i]);
            bytes += static_cast<size_t>(result.ptr - buffer);
            benchmark::DoNotOptimize(buffer);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kCount));
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK_CAPTURE(ToCharsFloor, fixed2, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ToCharsFloor, shortest, false)->Unit(benchmark::kMillisecond);

// Reads back the decimal texts (thousands separators removed) with std::from_chars, as a field's
// editor does with what it showed.
void BM_ParseDecimalPricesBack(benchmark::State& state) {
    const Prices& prices = MixedPrices();
    const ValueFormat& format = ValueFormat::Instance();
    std::vector<std::string> texts;
    for (size_t i = 0; i < kCount; ++i) {
        // Prices with code 1042 keep it and the other seven codes become 1002, so one text in
        // eight uses 1042.
        const int32_t code = prices.codes[i] == 1042 ? 1042 : 1002;
        std::string text = format.FormatValue(prices.values[i], code);
        // std::from_chars stops at a comma: 1,234.50 would be read as 1.
        std::erase(text, ',');
        texts.push_back(std::move(text));
    }
    double sum = 0.0;
    for (auto _ : state) {
        for (const std::string& text : texts) {
            double value = 0.0;
            std::from_chars(text.data(), text.data() + text.size(), value);
            // Summing makes every parsed value count towards a result the compiler must keep.
            sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kCount));
}
BENCHMARK(BM_ParseDecimalPricesBack)->Unit(benchmark::kMillisecond);

// Value dates: format with 2001 and read back with ParseDate.
void BM_FormatAndParseDates(benchmark::State& state) {
    const ValueFormat& format = ValueFormat::Instance();
    std::mt19937 random(7);
    std::uniform_int_distribution<int> serials(367, 401768);
    std::vector<KQDate> dates;
    for (size_t i = 0; i < kCount; ++i)
        dates.emplace_back(static_cast<double>(serials(random)));
    int64_t check = 0;
    for (auto _ : state) {
        for (const KQDate& date : dates) {
            // A fresh date each round, so no result carries over from the previous one.
            KQDate parsed;
            format.ParseDate(parsed, format.FormatDate(date, 2001));
            check += parsed.AsSerial();
        }
        benchmark::DoNotOptimize(check);
    }
    // One item is a format and a parse together.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kCount));
}
BENCHMARK(BM_FormatAndParseDates)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

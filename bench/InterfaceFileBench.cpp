// Load and save of a screen interface of 2,000 fields x 15 properties in both file layouts,
// against a plain copy of the same bytes, and the time of one property lookup.

#include "interface/KQInterface.h"
#include "util/BufferStream.h"
#include "util/KQDate.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using TheTovrik::BufferStream;
using TheTovrik::KQDate;
using TheTovrik::KQInterface;

// Field numbers run from 1 to this value inclusive, in MakeScreen and in the lookup keys alike, so
// both must change together.
constexpr int32_t kFields = 2000;

// 15 properties per field, as a screen field carries them: geometry, colours, format, a value,
// texts and a date.
KQInterface MakeScreen() {
    KQInterface screen(2, 42);
    for (int32_t field = 1; field <= kFields; ++field) {
        screen.AddField(field);
        // Each value depends on both field and property: field 3, property 2 holds 21 + 262 = 283.
        for (int32_t prop = 0; prop < 10; ++prop)
            screen.SetInt(field, prop, field * 7 + prop * 131);
        // Adding 0.1 gives every field a double with no exact binary form.
        screen.SetDouble(field, 2000, field * 0.125 + 0.1);
        // The day stays within 1 to 28, so it exists in every month; the second argument runs from
        // 0 to 11.
        screen.SetDate(field, 4000, KQDate(2020, field % 12, 1 + field % 28));
        screen.SetString(field, 8000, ("Field title " + std::to_string(field)).c_str());
        screen.SetString(field, 8002, "Arial");
        screen.SetString(field, 8005, "A tool tip of moderate length");
    }
    return screen;
}

std::vector<uint8_t> Save(KQInterface& screen, int32_t layout) {
    BufferStream stream(0, true);
    screen.SaveToStream(&stream, layout);
    // The bytes are copied out because the stream is local and ends with this call.
    return std::vector<uint8_t>(stream.GetBuffer(), stream.GetBuffer() + stream.GetSize());
}

void BM_Save(benchmark::State& state) {
    KQInterface screen = MakeScreen();
    const int32_t layout = static_cast<int32_t>(state.range(0));
    // One untimed save supplies the size, which is the same for every iteration and feeds the
    // throughput figure.
    const size_t size = Save(screen, layout).size();
    for (auto _ : state) {
        // A new stream per pass starts empty, so the timing includes its setup and the growth of
        // its buffer.
        BufferStream stream(0, true);
        benchmark::DoNotOptimize(screen.SaveToStream(&stream, layout));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
    state.counters["file_bytes"] = static_cast<double>(size);
}

void BM_Load(benchmark::State& state) {
    KQInterface screen = MakeScreen();
    std::vector<uint8_t> bytes = Save(screen, static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        // A new stream per pass starts reading at the first byte again. No layout is passed to the
        // load.
        BufferStream stream(bytes.data(), static_cast<int32_t>(bytes.size()), true, false);
        KQInterface loaded(1, 0);
        benchmark::DoNotOptimize(loaded.LoadFromStream(&stream));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_MemcpyFile(benchmark::State& state) {
    KQInterface screen = MakeScreen();
    const std::vector<uint8_t> bytes = Save(screen, static_cast<int32_t>(state.range(0)));
    // Allocated once before the loop, so only the copy is timed.
    std::vector<uint8_t> target(bytes.size());
    for (auto _ : state) {
        std::memcpy(target.data(), bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_PropertyLookup(benchmark::State& state) {
    KQInterface screen = MakeScreen();
    // The fixed seed yields the same keys on every run, keeping results comparable.
    std::mt19937 random(1);
    std::vector<std::pair<int32_t, int32_t>> keys(4096);
    // Fields 1 to 2000 and properties 0 to 9 are all integers stored by MakeScreen, so only hits
    // are measured.
    for (auto& key : keys)
        key = {1 + static_cast<int32_t>(random() % kFields), static_cast<int32_t>(random() % 10)};
    size_t i = 0;
    for (auto _ : state) {
        // The mask wraps the index because the key count is a power of two: 4096 & 4095 is 0.
        const auto& [field, prop] = keys[i++ & 4095];
        int32_t value;
        benchmark::DoNotOptimize(screen.GetInt(field, prop, &value));
        benchmark::DoNotOptimize(value);
    }
}

// The argument reaches the benchmark as range(0) and selects the layout.
BENCHMARK(BM_Save)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Load)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyFile)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PropertyLookup);

} // namespace

BENCHMARK_MAIN();

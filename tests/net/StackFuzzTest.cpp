#include "TestStack.h"

#include "../common/FuzzCorpus.h"

#include "net/RawMessageBuilder.h"
#include "util/TimerThreadImpl.h"
#include "../common/BuildPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

namespace TheTovrik::testing {
namespace {

// Bits of the input's first byte.
constexpr uint8_t kCompress = 0x01;
constexpr uint8_t kEncrypt = 0x02;
constexpr uint8_t kNegotiate = 0x04;
constexpr uint8_t kSession = 0x08;
constexpr uint8_t kRaw = 0x10;

TimerThreadInterface& FuzzTimers() {
    // Shared by every input and never destroyed: its time-outs are 20 s away.
    static auto* timers = new TimerThreadImpl();
    return *timers;
}

// Input layout: byte 0 picks the stack (the bits above), byte 1 seeds the cutting of the rest
// into received blocks; the rest is what the peer sends. The stack must refuse garbage cleanly.
// Returns the number of messages the stack delivered.
size_t RunStack(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const uint8_t config = data[0];
    std::minstd_rand cut(data[1] + 1u);
    // An exact-size heap copy, so that any read beyond the input is caught by ASan.
    const size_t payloadSize = size - 2;
    auto* payload = static_cast<uint8_t*>(std::malloc(std::max<size_t>(payloadSize, 1)));
    std::memcpy(payload, data + 2, payloadSize);

    StackOptions options{.compress = (config & kCompress) != 0,
                         .negotiateCompression = (config & kNegotiate) != 0,
                         .encrypt = (config & kEncrypt) != 0};
    if (config & kSession)
        options.sessionTimers = &FuzzTimers();
    std::unique_ptr<TestStack> stack;
    RecordingEntry rawEntry;
    std::unique_ptr<WireEnd> raw;
    if (config & kRaw) {
        auto adaptor = std::make_unique<EndPointAdaptor>(rawEntry, std::make_unique<StackCookieJar>());
        raw = std::make_unique<WireEnd>(std::make_unique<RawMessageBuilder>(std::move(adaptor)));
        raw->Start();
    } else {
        stack = std::make_unique<TestStack>(options);
        stack->registry.List().SetCreatePlainForUnknown((config & 0x20) != 0);
        stack->wire->Start();
    }
    WireEnd& wire = raw ? *raw : *stack->wire;
    size_t position = 0;
    while (position < payloadSize) {
        const size_t n = std::min<size_t>(payloadSize - position, 1 + cut() % 700);
        if (!wire.Receive(payload + position, n))
            break;
        position += n;
    }
    if (stack)
        stack->Send(2000, 1, Octets(17, 0x5A));
    std::free(payload);
    return raw ? rawEntry.Count() : stack->entry.Count();
}

const std::filesystem::path kCorpusDir = std::filesystem::path(TOVRIK_FIXTURES_DIR) / "net" / "stack-corpus";

std::vector<uint8_t> LoadInput(const std::filesystem::path& path) {
    return ReadFuzzInput(path);
}

std::vector<std::vector<uint8_t>> LoadStackCorpus() {
    return LoadFuzzCorpus(kCorpusDir);
}

class StackFuzzTest : public ::testing::Test {
protected:
    // The stack's refusals are logged; the records are not what these tests look at.
    RecordingLog log_;
};

TEST_F(StackFuzzTest, ReplaysTheCorpus) {
    const auto corpus = LoadStackCorpus();
    ASSERT_GE(corpus.size(), 8u);
    for (const auto& input : corpus)
        RunStack(input.data(), input.size());
}

// The well-formed inputs reach the connection, so mutations of them explore deep paths.
TEST_F(StackFuzzTest, WellFormedCorpusInputsDeliverTheirMessages) {
    const std::pair<const char*, size_t> cases[] = {
        {"plain-frames.bin", 1 + 4},   {"session-plain.bin", 1 + 4},
        {"compressed.bin", 1 + 4},     {"negotiated.bin", 1 + 4},
        {"negotiated-off.bin", 1 + 4}, {"compressed-one-read.bin", 1 + 12},
        {"forged-control.bin", 1 + 1}, {"raw.bin", 1 + 1},
    };
    for (const auto& [name, expected] : cases) {
        const auto input = LoadInput(kCorpusDir / name);
        EXPECT_EQ(RunStack(input.data(), input.size()), expected) << name;
    }
}

// Under ThreadSanitizer a round costs three times as much, more on a busy machine: the sanitizer
// keeps a record of every byte of each block allocated, and a round's blocks are large though
// little of them is used (a frame's room as large as its header claims, up to 3 MB; zlib's state,
// a quarter of a megabyte). There the rounds are the first tenth of the others, the same inputs
// and checks; the only thread they add to what the sanitizer build checks in full is the session
// timers', met in most rounds.
#if defined(__SANITIZE_THREAD__)
constexpr int kMutationRounds = 1000;
#else
constexpr int kMutationRounds = 10000;
#endif

// A short deterministic mutation run over the corpus, so that every build explores a little.
TEST_F(StackFuzzTest, SurvivesMutationsOfTheCorpus) {
    const auto corpus = LoadStackCorpus();
    std::mt19937 random(5);
    for (int round = 0; round < kMutationRounds; ++round) {
        auto input = corpus[random() % corpus.size()];
        MutateFuzzInput(input, random);
        RunStack(input.data(), input.size());
    }
}

} // namespace
} // namespace TheTovrik::testing

// Entry point for a coverage-guided fuzzer build of this file alone (the test program holds
// another fuzz target).
#ifdef TOVRIK_FUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TheTovrik::testing::RunStack(data, size);
    return 0;
}
#endif

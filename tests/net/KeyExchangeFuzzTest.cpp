#include "TestStack.h"

#include "../common/FuzzCorpus.h"

#include "net/KeyExchange.h"
#include "../common/BuildPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace TheTovrik::testing {
namespace {

struct KeyExchangeOutcome {
    bool derived = false; // the record alone gave keys
    bool keyed = false;   // the stack that received the bytes was keyed
};

// Input layout: byte 0 seeds the cutting of the rest into received blocks; the rest is what the
// peer of an encrypted stack sends: its key-exchange record, then whatever follows. The record
// is judged on its own and by a stack receiving it; garbage must be refused cleanly.
KeyExchangeOutcome RunKeyExchange(const uint8_t* data, size_t size) {
    KeyExchangeOutcome outcome;
    if (size < 1)
        return outcome;
    std::minstd_rand cut(data[0] + 1u);
    const size_t payloadSize = size - 1;
    // An exact-size heap copy, so that any read beyond the input is caught by ASan.
    auto* payload = static_cast<uint8_t*>(std::malloc(std::max<size_t>(payloadSize, 1)));
    std::memcpy(payload, data + 1, payloadSize);

    if (payloadSize >= KeyExchange::kRecordSize) {
        KeyExchange own;
        if (own.Generate())
            outcome.derived = own.Derive(payload);
    }

    TestStack stack({.encrypt = true});
    stack.wire->Start();
    for (size_t position = 0; position < payloadSize;) {
        const size_t n = std::min<size_t>(payloadSize - position, 1 + cut() % 64);
        if (!stack.wire->Receive(payload + position, n))
            break;
        position += n;
    }
    outcome.keyed = stack.encryption->IsKeyed();
    std::free(payload);
    return outcome;
}

const std::filesystem::path kKeyExchangeCorpusDir =
    std::filesystem::path(TOVRIK_FIXTURES_DIR) / "net" / "key-exchange-corpus";

class KeyExchangeFuzzTest : public ::testing::Test {
protected:
    // The stack's refusals are logged; the records are not what these tests look at.
    RecordingLog log_;
};

TEST_F(KeyExchangeFuzzTest, ReplaysTheCorpus) {
    const auto corpus = LoadFuzzCorpus(kKeyExchangeCorpusDir);
    ASSERT_GE(corpus.size(), 8u);
    for (const auto& input : corpus)
        RunKeyExchange(input.data(), input.size());
}

TEST_F(KeyExchangeFuzzTest, CorpusRecordsAreJudgedAsTheyShouldBe) {
    struct Case {
        const char* name;
        bool keyed;
    };
    const Case cases[] = {
        {"record.bin", true},
        {"record-other-cuts.bin", true},
        {"record-then-ciphertext.bin", true},
        // Low-order keys would give an all-zero secret.
        {"record-zero-key.bin", false},
        {"record-low-order-key.bin", false},
        {"record-bad-header.bin", false},
        {"record-bad-length.bin", false},
        {"record-short.bin", false},
        {"header-only.bin", false},
        {"empty.bin", false},
    };
    for (const Case& c : cases) {
        const auto input = ReadFuzzInput(kKeyExchangeCorpusDir / c.name);
        const KeyExchangeOutcome outcome = RunKeyExchange(input.data(), input.size());
        EXPECT_EQ(outcome.keyed, c.keyed) << c.name;
        EXPECT_EQ(outcome.derived, c.keyed) << c.name;
    }
}

// A short deterministic mutation run over the corpus, so that every build explores a little.
TEST_F(KeyExchangeFuzzTest, SurvivesMutationsOfTheCorpus) {
    const auto corpus = LoadFuzzCorpus(kKeyExchangeCorpusDir);
    std::mt19937 random(29);
    for (int round = 0; round < 2000; ++round) {
        auto input = corpus[random() % corpus.size()];
        MutateFuzzInput(input, random);
        RunKeyExchange(input.data(), input.size());
    }
}

} // namespace
} // namespace TheTovrik::testing

// Entry point for a coverage-guided fuzzer build of this file alone (the test program holds
// other fuzz targets).
#ifdef TOVRIK_KEY_EXCHANGE_FUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TheTovrik::testing::RunKeyExchange(data, size);
    return 0;
}
#endif

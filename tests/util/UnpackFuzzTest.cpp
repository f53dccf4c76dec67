#include "util/LittleEndianUnpack.h"
#include "util/MemberwiseUnpack.h"

#include "../common/FuzzCorpus.h"
#include "../common/BuildPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

namespace TheTovrik {
namespace {

// Input layout: byte 0 picks the encoding (bit 0) and the number of operations (bits 1-5); the
// operations follow, one byte each, and the rest is the stream the readers decode.
void RunReaders(const uint8_t* data, size_t size) {
    if (size == 0)
        return;
    const bool memberwise = (data[0] & 1) == 0;
    const size_t operations = std::min<size_t>((data[0] >> 1) & 0x1F, size - 1);
    const uint8_t* script = data + 1;
    const size_t payloadSize = size - 1 - operations;
    // An exact-size heap copy, so that any read beyond the input is caught by ASan.
    auto* payload = static_cast<uint8_t*>(std::malloc(std::max<size_t>(payloadSize, 1)));
    std::memcpy(payload, script + operations, payloadSize);
    BufferStream stream(payload, static_cast<int32_t>(payloadSize), false, false);
    MemberwiseUnpack compact(&stream);
    LittleEndianUnpack little(&stream);
    DataStreamUnpack& reader = memberwise ? static_cast<DataStreamUnpack&>(compact) : little;
    try {
        for (size_t i = 0; i < operations; ++i) {
            int32_t high, low;
            char small[5];
            char shortText[256];
            std::string text;
            switch (script[i] % 16) {
            case 0:
                reader.ReadBool();
                break;
            case 1:
                reader.ReadChar();
                break;
            case 2:
                reader.ReadShort();
                break;
            case 3:
                reader.ReadInt();
                break;
            case 4:
                reader.ReadInt64Parts(high, low);
                break;
            case 5:
                reader.ReadInt64();
                break;
            case 6:
                reader.ReadFloat();
                break;
            case 7:
                reader.ReadDouble();
                break;
            case 8:
                reader.ReadDate();
                break;
            case 9:
                reader.ReadStringInto(shortText);
                break;
            case 10:
                reader.ReadString();
                break;
            case 11:
                reader.ReadLongStringInto(small, sizeof small);
                break;
            case 12:
                reader.ReadLongString();
                break;
            case 13:
                reader.ReadBytes(small, 1, 4);
                break;
            case 14:
                stream.ReadNetString(text);
                break;
            default:
                reader.ReadBytes(nullptr, 0, script[i] >> 4);
                break;
            }
        }
    } catch (const StreamException&) {
        // The only failure malformed input may cause.
    }
}

std::vector<std::vector<uint8_t>> LoadCorpus() {
    return testing::LoadFuzzCorpus(std::filesystem::path(TOVRIK_FIXTURES_DIR) / "unpack-corpus");
}

TEST(UnpackFuzzTest, ReplaysTheCorpus) {
    const auto corpus = LoadCorpus();
    ASSERT_GE(corpus.size(), 8u);
    for (const auto& input : corpus)
        RunReaders(input.data(), input.size());
}

// A short deterministic mutation run over the corpus, so that every build explores a little.
TEST(UnpackFuzzTest, SurvivesMutationsOfTheCorpus) {
    const auto corpus = LoadCorpus();
    std::mt19937 random(3);
    for (int round = 0; round < 20000; ++round) {
        auto input = corpus[random() % corpus.size()];
        testing::MutateFuzzInput(input, random);
        RunReaders(input.data(), input.size());
    }
}

} // namespace
} // namespace TheTovrik

// Entry point for a coverage-guided fuzzer build of this file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TheTovrik::RunReaders(data, size);
    return 0;
}

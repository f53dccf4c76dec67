/*
 * Checks that loading arbitrary bytes into a KQInterface ends in either a readable, editable store
 * or a refusal that leaves it empty. Fixture files, and random mutations of the good ones, go
 * through FuzzLoadInterface, which loads, reads, saves, reloads and finally edits the store. Its
 * assertions return only from the helper they fail in, so the mutation test asks for fatal
 * failures after each call. The corpus folder holds files that must load and save to identical
 * bytes, while the malformed folder holds files that must be refused, also through a stream that
 * only reads forward.
 */
#include "interface/KQInterface.h"
#include "util/BufferStream.h"
#include "util/KQDate.h"
#include "util/KQException.h"
#include "util/KQStream.h"

#include "../common/FuzzCorpus.h"
#include "../common/BuildPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace TheTovrik {
namespace {

using Bytes = std::vector<uint8_t>;

const std::filesystem::path kFixtures = std::filesystem::path(TOVRIK_FIXTURES_DIR) / "interface";

Bytes ReadFile(const std::filesystem::path& path) {
    return testing::ReadFuzzInput(path);
}

std::vector<std::filesystem::path> FilesIn(const char* folder) {
    return testing::FuzzCorpusFiles(kFixtures / folder);
}

// The stream is given bytes.size(), so the extra zero is storage and not input. Copy and stream
// are gone when this returns, so whatever the store reads later must be its own.
bool Load(KQInterface& store, const Bytes& bytes) {
    Bytes copy = bytes;
    copy.push_back(0); // a stream needs storage even for no bytes
    BufferStream stream(copy.data(), static_cast<int32_t>(bytes.size()), true, false);
    return store.LoadFromStream(&stream);
}

// Leaves out untouched when the store refuses the layout.
bool Save(KQInterface& store, int32_t layout, Bytes* out) {
    BufferStream stream(0, true);
    if (!store.SaveToStream(&stream, layout))
        return false;
    *out = Bytes(stream.GetBuffer(), stream.GetBuffer() + stream.GetSize());
    return true;
}

// Reads every property of every field through the typed getters.
void ReadEverything(const KQInterface& store) {
    for (int32_t i = 0; i < store.GetElementCount(); ++i) {
        const int32_t field = store.GetElementIdAt(i);
        // A field without properties gives a cursor that tests false at once. NextProperty returns
        // the current id and moves the cursor on.
        KQInterface::PropertyCursor cursor = store.GetFirstProperty(field);
        while (cursor) {
            const int32_t prop = store.NextProperty(&cursor);
            int32_t value;
            double number;
            KQDate date;
            const char* text;
            const void* data;
            int32_t length;
            // Each getter is tried on each id whatever its type. A mismatch may return false, so
            // the outputs are used only behind the string and binary checks.
            store.GetInt(field, prop, &value);
            store.GetDouble(field, prop, &number);
            store.GetDate(field, prop, &date);
            if (store.GetString(field, prop, &text)) {
                // Building the string reads up to its terminating zero, which is the real test
                // here, since a size is never below 0.
                EXPECT_GE(std::string(text).size(), 0u);
            }
            if (store.GetBinary(field, prop, &data, &length)) {
                ASSERT_GE(length, 0);
                // Copying touches each byte that the reported length promises.
                Bytes copy(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + length);
            }
            std::string formatted;
            store.FormatPropertyText(field, prop, &formatted);
        }
    }
}

// The fuzz target: any input loads into a valid store or is refused with an empty one; a loaded
// store is readable, editable, and what it saves loads back to the same file.
void FuzzLoadInterface(const Bytes& input) {
    KQInterface store(1, 0);
    if (!Load(store, input)) {
        ASSERT_EQ(store.GetElementCount(), 0);
        ASSERT_EQ(store.GetUsedSize(), 0);
        return;
    }
    ReadEverything(store);
    for (int32_t layout : {0, 1}) {
        Bytes first;
        // A store can load and still have no form in one layout, such as member-wise with an id
        // that has no type, so a refused save is not a failure.
        if (!Save(store, layout, &first))
            continue;
        KQInterface again(1, 0);
        ASSERT_TRUE(Load(again, first));
        Bytes second;
        ASSERT_TRUE(Save(again, layout, &second));
        KQInterface third(1, 0);
        ASSERT_TRUE(Load(third, second));
        Bytes stable;
        ASSERT_TRUE(Save(third, layout, &stable));
        // The chain is store to first, first to second, second to stable. Both layouts must settle
        // after one round trip, but only layout 0 must already match on the first save.
        ASSERT_EQ(second, stable);
        if (layout == 0) {
            ASSERT_EQ(first, second);
        }
    }
    // Editing comes after the saves so that they see the store as loaded. The long text and the
    // added integer make the first field grow, then the empty text and the removal make it shrink,
    // with a full read after each step to catch properties that were moved wrongly.
    if (store.HasFields()) {
        const int32_t field = store.GetElementIdAt(0);
        ASSERT_TRUE(store.SetString(field, 8001, "a longer text than most that were there before"));
        ASSERT_TRUE(store.SetInt(field, 3, 3));
        ReadEverything(store);
        ASSERT_TRUE(store.SetString(field, 8001, ""));
        ASSERT_TRUE(store.RemoveProperty(field, 3));
        ReadEverything(store);
    }
}

TEST(InterfaceFuzzTest, CorpusLoadsAndSavesToTheSameBytes) {
    const auto files = FilesIn("corpus");
    ASSERT_FALSE(files.empty());
    for (const auto& path : files) {
        const Bytes bytes = ReadFile(path);
        KQInterface store(1, 0);
        ASSERT_TRUE(Load(store, bytes)) << path;
        Bytes saved;
        // Offset 10 is the low byte of the layout in the header, so each file is saved in the
        // layout it came in. The successful load before it ensures that the byte exists.
        ASSERT_TRUE(Save(store, bytes[10], &saved)) << path;
        EXPECT_EQ(saved, bytes) << path;
        FuzzLoadInterface(bytes);
    }
}

TEST(InterfaceFuzzTest, EveryMalformedFixtureIsRefused) {
    const auto files = FilesIn("malformed");
    // The lower bound keeps the test from passing on an empty or half-filled folder.
    ASSERT_GE(files.size(), 30u);
    for (const auto& path : files) {
        KQInterface store(2, 0);
        EXPECT_FALSE(Load(store, ReadFile(path))) << path;
        EXPECT_EQ(store.GetElementCount(), 0) << path;
        FuzzLoadInterface(ReadFile(path));
    }
}

// Gives two lowercase digits and a space per byte, so 0x1F becomes "1f ". The mutation test prints
// failing input this way.
std::string Hex(const Bytes& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
        text += ' ';
    }
    return text;
}

// A stream that can neither tell its size nor seek, as a pipe: no length check can lean on the rest.
class ForwardOnlyStream : public KQStream {
public:
    // Keeps a reference, so the bytes must outlive the stream.
    explicit ForwardOnlyStream(const Bytes& bytes) : bytes_(bytes) {}
    uint8_t ReadByte() override {
        // The end shows itself only as this exception. LoadFromStream has to turn it into false,
        // because the test compares its return value for truncated files too.
        if (next_ >= bytes_.size())
            KQ_THROW_STREAM(kStreamPastEnd);
        return bytes_[next_++];
    }
    void WriteByte(uint8_t) override { KQ_THROW_STREAM(kStreamWriteFailure); }

private:
    const Bytes& bytes_;
    size_t next_ = 0;
};

TEST(InterfaceFuzzTest, StreamsOfUnknownLengthGiveTheSameResults) {
    for (const char* folder : {"corpus", "malformed"}) {
        for (const auto& path : FilesIn(folder)) {
            const Bytes bytes = ReadFile(path);
            KQInterface store(1, 0);
            ForwardOnlyStream stream(bytes);
            // The folder decides the expected result: true for corpus, false for malformed.
            EXPECT_EQ(store.LoadFromStream(&stream), std::string(folder) == "corpus") << path;
            if (std::string(folder) == "corpus") {
                Bytes saved;
                ASSERT_TRUE(Save(store, bytes[10], &saved));
                EXPECT_EQ(saved, bytes) << path;
            }
        }
    }
}

TEST(InterfaceFuzzTest, MutatedCorpusNeverMisbehaves) {
    // One generator with a fixed seed runs through all files, so a mutation depends on those
    // before it. The hex dump in the failure message lets one input be repeated alone.
    std::mt19937 random(20261212);
    for (const auto& path : FilesIn("corpus")) {
        const Bytes original = ReadFile(path);
        for (int i = 0; i < 10000; ++i) {
            // Starts from the original each time, so that mutations do not pile up.
            Bytes bytes = original;
            testing::MutateFuzzInput(bytes, random);
            FuzzLoadInterface(bytes);
            // A failed assertion in FuzzLoadInterface ends only that call. Without this check the
            // loop would run on and the failing input would not be printed.
            if (::testing::Test::HasFatalFailure())
                FAIL() << path << " mutation " << i << ": " << Hex(bytes);
        }
    }
}

} // namespace
} // namespace TheTovrik

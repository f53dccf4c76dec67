// Replays the update corpus, every truncation of it and seeded mutations through ReadUpdate: whatever
// the bytes, the sink either applies them or throws StreamException, and leaves every update ended,
// every row closed and the list usable.

#include "lists/ListTransportSink.h"

#include "ExampleTable.h"
#include "ListTransportTestSupport.h"
#include "RecordingListener.h"
#include "RecordingSubscriber.h"
#include "util/KQException.h"

#include "../common/FuzzCorpus.h"
#include "../common/BuildPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace TheTovrik {
namespace {

using namespace testing;
using Table = ExampleTable<KQLocal_Lock>;

constexpr int kListId = 7;
constexpr int kMutationsPerFile = 400;

const std::filesystem::path kCorpus = std::filesystem::path(TOVRIK_FIXTURES_DIR) / "lists" / "update-corpus";

// First byte: 0 for a list message, 1 for a list request notice; the rest is the body.
struct CorpusInput {
    int type;
    Bytes body;
};

CorpusInput Decode(const Bytes& bytes) {
    if (bytes.empty())
        return {MessageType::kListTransport, {}};
    return {(bytes[0] & 1) ? MessageType::kListRequestNotice : MessageType::kListTransport,
            Bytes(bytes.begin() + 1, bytes.end())};
}

std::vector<Bytes> ReadCorpus() {
    return testing::LoadFuzzCorpus(kCorpus);
}

// One fuzz input against a list that already holds rows and, on the second pass, a schema.
void FuzzOne(const Bytes& input) {
    const CorpusInput decoded = Decode(input);
    Table table;
    table.SetListId(kListId);
    table.AddRow("a", 1, "x", 0.5);
    RecordingListener listener;
    table.Subscribe(&listener);
    RecordingSubscriber spy(table);
    ListTransportSink sink(&spy, &table);
    for (bool requireSchema : {true, false}) {
        auto message = ListMessage(kListId, decoded.body, decoded.type);
        try {
            sink.ReadUpdate(message.get(), requireSchema);
        } catch (const StreamException&) {
        }
        ASSERT_EQ(spy.openUpdates, 0);
        ASSERT_EQ(spy.openRows, 0);
    }
    int depth = 0;
    for (const std::string& call : listener.calls) {
        depth += call == "BeginUpdate" ? 1 : call == "EndUpdate" ? -1 : 0;
        ASSERT_GE(depth, 0);
    }
    ASSERT_EQ(depth, 0);
    table.Unsubscribe(&listener);
    LockFromAnotherThread(table);
}

Bytes Mutate(Bytes bytes, std::mt19937& random) {
    testing::MutateFuzzInput(bytes, random);
    return bytes;
}

TEST(ListTransportFuzzTest, CorpusIsPresent) {
    EXPECT_GE(ReadCorpus().size(), 8u);
}

TEST(ListTransportFuzzTest, CorpusAndEveryTruncationLeaveTheListConsistent) {
    for (const Bytes& input : ReadCorpus()) {
        for (size_t length = 0; length <= input.size(); ++length) {
            SCOPED_TRACE(length);
            FuzzOne(Bytes(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(length)));
            if (HasFatalFailure())
                return;
        }
    }
}

TEST(ListTransportFuzzTest, MutationsLeaveTheListConsistent) {
    std::mt19937 random(20261212);
    for (const Bytes& input : ReadCorpus()) {
        for (int i = 0; i < kMutationsPerFile; ++i) {
            FuzzOne(Mutate(input, random));
            if (HasFatalFailure())
                return;
        }
    }
}

} // namespace
} // namespace TheTovrik

/*
 * Places a RawMessageBuilder between a recording entry on top and a test wire below. Blocks
 * received on the wire must come up as messages of type 111, and going down only the bodies of
 * such messages may be written. Each test builds its own stack, pushes data in at one end and
 * reads what the other end or the log recorded.
 */
#include "StackHarness.h"

#include "net/EndPointAdaptor.h"
#include "net/RawMessageBuilder.h"

#include <gtest/gtest.h>

#include <memory>

namespace TheTovrik::testing {
namespace {

// The wire is declared last and so destroyed first, taking the stack down while the entry that the
// adaptor was built on still exists.
struct RawStack {
    RecordingEntry entry;
    // Non-owning: the adaptor is moved into the builder that the wire holds, so this pointer is
    // good only while the wire lives.
    EndPointAdaptor* adaptor = nullptr;
    std::unique_ptr<WireEnd> wire;

    RawStack() {
        auto jar = std::make_unique<StackCookieJar>();
        jar->Set(StackCookie::kProtocolSvr, reinterpret_cast<void*>(uintptr_t{5}));
        auto a = std::make_unique<EndPointAdaptor>(entry, std::move(jar));
        adaptor = a.get();
        wire = std::make_unique<WireEnd>(std::make_unique<RawMessageBuilder>(std::move(a)), "TCP:0");
        wire->Start();
        // Discards whatever starting the wire sent up, so each test counts only its own messages.
        entry.Take();
    }
};

TEST(RawMessageBuilderTest, EveryBlockBecomesOneRawDataMessage) {
    RawStack stack;
    const Octets block = {'G', 'E', 'T', ' ', 0, 0xFF};
    EXPECT_TRUE(stack.wire->Receive(block));
    EXPECT_TRUE(stack.wire->Receive(Octets{1}));
    auto got = stack.entry.Take();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0]->GetType(), 111);
    EXPECT_EQ(got[0]->GetBodyLength(), 6);
    // The read position starts just past the 10-byte header, which puts the 6-byte block at
    // offsets 10 to 16.
    EXPECT_EQ(got[0]->Tell(), 10);
    EXPECT_EQ(Octets(got[0]->GetBuffer() + 10, got[0]->GetBuffer() + 16), block);
    EXPECT_EQ(got[0]->GetKind(), MessageKind::Inbound);
    EXPECT_EQ(got[0]->GetProtocolServer(), 5u);
    EXPECT_STREQ(got[0]->GetSender(), "TCP:0");
    EXPECT_EQ(got[0]->GetConnectionId(), ConnectionId(7, 0));
    // Never packed: the header is the one written at construction, so it names its own type.
    EXPECT_EQ(Octets(got[0]->GetBuffer(), got[0]->GetBuffer() + 10), Frame(10, 0, 0, 111, 0));
    EXPECT_EQ(got[1]->GetBodyLength(), 1);
}

TEST(RawMessageBuilderTest, OnlyTheBodyOfARawDataMessageIsSent) {
    RawStack stack;
    auto* message = new MessageObject(111, 0, 0, true);
    // The value is stored high byte first, so 0x41424344 reaches the wire as A, B, C, D with no
    // header before it.
    message->WriteU32(0x41424344);
    EXPECT_TRUE(stack.adaptor->DataBack(StreamPtr(message), true));
    auto owned = std::make_unique<MessageObject>(111, 0, 0, true);
    owned->WriteU8('Z');
    EXPECT_TRUE(stack.adaptor->DataBack(std::move(owned), false));
    EXPECT_EQ(stack.wire->Writes(), (std::vector<Octets>{{'A', 'B', 'C', 'D'}, {'Z'}}));
}

TEST(RawMessageBuilderTest, OtherTypesAreRefused) {
    RecordingLog log;
    RawStack stack;
    EXPECT_FALSE(stack.adaptor->DataBack(StreamPtr(new MessageObject(1003, 0, 0, true)), true));
    EXPECT_TRUE(log.Contains("RAWMSGBUILDER: Proto TCP:0 Invalid message type 1003 in DataBack synch = Y",
                             LogId::MessagingTrace));
    // A plain NetworkStream is no MessageObject, so it is refused at the cast, before there is a
    // type to check.
    EXPECT_FALSE(stack.adaptor->DataBack(std::make_unique<NetworkStream>(), false));
    EXPECT_TRUE(log.Contains("RAWMSGBUILDER: Proto TCP:0 dynamic_cast Failied in DataBack synch =N",
                             LogId::MessagingTrace));
    EXPECT_TRUE(stack.wire->Writes().empty());
}

TEST(RawMessageBuilderTest, ARefusedWriteIsLogged) {
    RecordingLog log;
    RawStack stack;
    stack.wire->SetRefuse(true);
    EXPECT_FALSE(stack.adaptor->DataBack(StreamPtr(new MessageObject(111, 0, 0, true)), true));
    EXPECT_TRUE(log.Contains(
        "RAWMSGBUILDER: Proto TCP:0 GetBack()->DataBack() returned false synch = YMSG type=111 cmd=0",
        LogId::MessagingTrace));
}

} // namespace
} // namespace TheTovrik::testing

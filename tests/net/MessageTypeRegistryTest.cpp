/*
 * Checks how the bytes of a received frame become a message object: the type number in the frame
 * selects a prototype, and that prototype's Create builds the result. The parameterised cases
 * build frames with small helpers, pass them through a list of two registries and look at the
 * class, fields or mark of what comes back. The later cases drive a second list, a single registry
 * or the process-wide prototypes directly. That process-wide table outlives a test, so a case that
 * files a prototype there erases it before it ends.
 */
#include "net/MessageTypeRegistry.h"

#include "WireBytes.h"
#include "net/ImageClientRequestMessage.h"
#include "net/ImageUpdateMessage.h"

#include <gtest/gtest.h>

namespace TheTovrik {
namespace {

using testing::Bytes;
using testing::Hex;

// A prototype that marks what it made, to tell two prototypes of one type apart.
class MarkedMessage : public MessageObject {
public:
    MarkedMessage(int32_t type, int32_t mark) : MessageObject(type, 0, 0, true), mark_(mark) {}
    MarkedMessage(const void* bytes, int32_t length, int32_t mark)
        : MessageObject(bytes, length), mark_(mark) {}
    // Hands its own mark to the message it makes. The mark is not part of the frame, so a mark on
    // the result can only come from the prototype that answered.
    std::unique_ptr<MessageObject> Create(const void* bytes, int32_t length) const override {
        return std::make_unique<MarkedMessage>(bytes, length, mark_);
    }
    int32_t mark_;
};

// The frame has no body, so it suits prototypes that read nothing after the header; the image
// classes get frames from the two helpers below.
std::vector<uint8_t> Frame(int32_t type) {
    MessageObject message(type, 0, 0, true);
    message.Pack();
    return Bytes(message);
}

std::vector<uint8_t> ImageUpdateFrame() {
    ImageUpdateMessage message(1, GuidString(5));
    message.Pack();
    return Bytes(message);
}

std::vector<uint8_t> RequestFrame() {
    ImageClientRequestMessage message(102, GuidString(6));
    message.Pack();
    return Bytes(message);
}

// Gives -1 both for a null message and for one of another class, so an expected -1 says only that
// no marked prototype answered.
int32_t MarkOf(const std::unique_ptr<MessageObject>& message) {
    auto* marked = dynamic_cast<MarkedMessage*>(message.get());
    return marked ? marked->mark_ : -1;
}

// Every case runs twice: asking the list afresh for each frame, and through one snapshot kept
// from frame to frame as a stack's builder keeps it.
class RegistryListTest : public ::testing::TestWithParam<bool> {
protected:
    // The control registry is added first and is therefore asked first. The image prototypes pass
    // no type number here; their classes supply it.
    void SetUp() override {
        control.Register(std::make_unique<MessageObject>(108, 0, 0, true));
        control.Register(std::make_unique<MessageObject>(109, 0, 0, true));
        session.Register(std::make_unique<ImageUpdateMessage>(0, GuidString(0)));
        session.Register(std::make_unique<ImageClientRequestMessage>(0, GuidString(0)));
        list.Add(&control);
        list.Add(&session);
    }

    // The test parameter selects the overload: true reuses the fixture's snapshot across the calls
    // of one test, false passes none. GoogleTest builds a new fixture for each test, so a snapshot
    // is not carried into the next one.
    std::unique_ptr<MessageObject> Create(const std::vector<uint8_t>& frame) {
        if (GetParam())
            return list.CreateMessage(frame.data(), static_cast<int32_t>(frame.size()), snapshot);
        return list.CreateMessage(frame.data(), static_cast<int32_t>(frame.size()));
    }

    // Declared before the list, which is given their addresses: members are destroyed in reverse
    // order, so both registries outlive it.
    MessageTypeRegistry control;
    MessageTypeRegistry session;
    MessageTypeRegistryList list;
    MessageTypeRegistryList::Snapshot snapshot;
};

TEST_P(RegistryListTest, KnownTypesTakeTheirClass) {
    auto update = Create(ImageUpdateFrame());
    ASSERT_TRUE(update);
    EXPECT_NE(dynamic_cast<ImageUpdateMessage*>(update.get()), nullptr);
    // The GUID 5 was written into the body by ImageUpdateFrame, so reading it back shows that the
    // class parsed its record and not only the header.
    EXPECT_EQ(dynamic_cast<ImageUpdateMessage&>(*update).GetImageGuid(), GuidString(5));

    auto heartbeat = Create(Frame(108));
    ASSERT_TRUE(heartbeat);
    EXPECT_EQ(heartbeat->GetType(), 108);
}

TEST_P(RegistryListTest, UnknownTypeGivesNothingOrAPlainMessage) {
    EXPECT_EQ(Create(Frame(1099)), nullptr);
    // The setting changes after the first lookup of 1099, so in the kept run a snapshot already
    // used for this type must follow the change.
    list.SetCreatePlainForUnknown(true);
    auto plain = Create(Frame(1099));
    ASSERT_TRUE(plain);
    // typeid compares the exact class; a dynamic_cast to MessageObject would also accept any class
    // derived from it.
    EXPECT_EQ(typeid(*plain), typeid(MessageObject));
    EXPECT_EQ(plain->GetType(), 1099);
}

TEST_P(RegistryListTest, AddingAListedRegistryMovesItToTheEnd) {
    MessageTypeRegistry first;
    first.Register(std::make_unique<MarkedMessage>(108, 1));
    list.Add(&first);
    EXPECT_EQ(MarkOf(Create(Frame(108))), -1); // control answers first
    // The order was control, session, first. Adding control again makes it session, first,
    // control, so the marked 108 is now reached before the plain one.
    list.Add(&control);
    EXPECT_EQ(MarkOf(Create(Frame(108))), 1);
}

TEST_P(RegistryListTest, PrototypeExceptionReachesTheCaller) {
    // The leading 0x0C states all 12 bytes and 0x3E9 is 1001, so the frame ends just where the
    // body would begin.
    auto frame = Hex("00 00 00 0C 00 00 03 E9 00 00 01 02"); // 1001 without its record
    EXPECT_THROW(Create(frame), StreamException);
    // Both locks were released: the list still works.
    EXPECT_TRUE(Create(ImageUpdateFrame()));
}

TEST_P(RegistryListTest, AMessageKeepsEveryFieldOfItsFrame) {
    ImageUpdateMessage sent(1, GuidString(8));
    sent.SetVersion(3).SetFlags(5);
    // An extra number after the class's own record. The last checks of the loop read it back,
    // which works only if construction left the read position right behind the record.
    sent.WriteU32(0xA1B2C3D4);
    sent.Pack();
    const std::vector<uint8_t> frame = Bytes(sent);
    // The second pass matters in the kept run, where the snapshot has already served this type
    // once.
    for (int i = 0; i < 2; ++i) {
        auto made = Create(frame);
        ASSERT_TRUE(made);
        EXPECT_EQ(typeid(*made), typeid(ImageUpdateMessage));
        EXPECT_EQ(made->GetType(), 1001);
        EXPECT_EQ(made->GetCmd(), 1);
        EXPECT_EQ(made->GetVersion(), 3);
        EXPECT_EQ(made->GetFlags(), 5);
        // The sender set none of these three, so the received message must show their defaults.
        EXPECT_EQ(made->GetKind(), MessageKind::Local);
        EXPECT_EQ(made->GetConnectionId(), ConnectionId());
        EXPECT_STREQ(made->GetSender(), "");
        EXPECT_EQ(dynamic_cast<ImageUpdateMessage&>(*made).GetImageGuid(), GuidString(8));
        EXPECT_EQ(Bytes(*made), frame);
        EXPECT_EQ(made->ReadU32(), 0xA1B2C3D4u);
        EXPECT_TRUE(made->AtEnd());
    }
}

TEST_P(RegistryListTest, APrototypeRegisteredLaterMakesTheNextFrames) {
    // Lets the snapshot meet the request type before its prototype is replaced; a stale answer
    // would then show as -1 below.
    EXPECT_EQ(typeid(*Create(RequestFrame())), typeid(ImageClientRequestMessage));
    session.Register(std::make_unique<MarkedMessage>(1003, 7));
    EXPECT_EQ(MarkOf(Create(Frame(1003))), 7);
}

// Frames come in runs of one type; a run that ends, starts again or meets a registration still
// takes the class filed at that moment.
TEST_P(RegistryListTest, RunsOfOneTypeAndChangesOfTypeTakeTheirClasses) {
    // The second round returns to 108 straight after an unknown type, so neither the null result
    // nor an earlier class may stick to the next frame.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(typeid(*Create(Frame(108))), typeid(MessageObject));
        EXPECT_EQ(typeid(*Create(Frame(108))), typeid(MessageObject));
        EXPECT_EQ(typeid(*Create(RequestFrame())), typeid(ImageClientRequestMessage));
        EXPECT_EQ(typeid(*Create(ImageUpdateFrame())), typeid(ImageUpdateMessage));
        EXPECT_EQ(Create(Frame(1099)), nullptr);
    }
    EXPECT_EQ(MarkOf(Create(Frame(108))), -1);
    // Replaces the prototype in the middle of a run of 108, and the two frames that follow must
    // both come from the new one.
    control.Register(std::make_unique<MarkedMessage>(108, 3));
    EXPECT_EQ(MarkOf(Create(Frame(108))), 3);
    EXPECT_EQ(MarkOf(Create(Frame(108))), 3);
}

TEST_P(RegistryListTest, AShortFrameThrowsBadFormat) {
    // Nine bytes are stated and nine are given, so the length agrees with the frame; the header
    // itself breaks off after the type.
    auto shortFrame = Hex("00 00 00 09 00 00 03 E9 00");
    EXPECT_THROW(Create(shortFrame), StreamException);
}

// The process-wide prototypes answer in the place of the first registry that lacks the type.
TEST_P(RegistryListTest, GlobalPrototypesAnswerWhereTheFirstRegistryLacksTheType) {
    // Type 1001 is filed in session, the second registry. Control lacks it, so the process-wide
    // prototype answers before session is asked.
    GlobalMessagePrototypes()[1001] = std::make_unique<MarkedMessage>(1001, 9);
    const auto frame = ImageUpdateFrame();
    EXPECT_EQ(MarkOf(Create(frame)), 9);
    GlobalMessagePrototypes().erase(1001);
    EXPECT_EQ(MarkOf(Create(frame)), -1);
}

// A prototype that makes nothing of a frame, counting how often it was asked.
class DecliningMessage : public MessageObject {
public:
    // The counter belongs to the test and is reached by pointer, which lets the const Create raise
    // it and the test read it after the registry has taken the prototype. It must live as long as
    // frames may reach this prototype.
    DecliningMessage(int32_t type, int* asked) : MessageObject(type, 0, 0, true), asked_(asked) {}
    std::unique_ptr<MessageObject> Create(const void*, int32_t) const override {
        ++*asked_;
        return nullptr;
    }
    int* asked_;
};

// A first registry whose prototype declines a frame hands it on: to the process-wide prototype
// in its place, then to the next registry; each is asked once.
TEST_P(RegistryListTest, APrototypeThatDeclinesHandsTheFrameOnInOrder) {
    int firstAsked = 0;
    int globalAsked = 0;
    control.Register(std::make_unique<DecliningMessage>(2000, &firstAsked));
    session.Register(std::make_unique<MarkedMessage>(2000, 4));
    const auto frame = Frame(2000);
    // Control declines, nothing is filed process-wide yet, and session supplies the mark 4.
    EXPECT_EQ(MarkOf(Create(frame)), 4);
    EXPECT_EQ(firstAsked, 1);

    GlobalMessagePrototypes()[2000] = std::make_unique<DecliningMessage>(2000, &globalAsked);
    EXPECT_EQ(MarkOf(Create(frame)), 4);
    EXPECT_EQ(firstAsked, 2);
    EXPECT_EQ(globalAsked, 1) << "asked once, in the first registry's place";
    // Replaces the declining prototype. Control still declines, but now the process-wide one makes
    // a message, so the mark is 8 instead of session's 4.
    GlobalMessagePrototypes()[2000] = std::make_unique<MarkedMessage>(2000, 8);
    EXPECT_EQ(MarkOf(Create(frame)), 8) << "the process-wide prototype answers before the second registry";
    EXPECT_EQ(firstAsked, 3);
    GlobalMessagePrototypes().erase(2000);
}

// Bool yields false and true, in the order of the two words in the name: first afresh, then kept.
INSTANTIATE_TEST_SUITE_P(AfreshAndKept, RegistryListTest, ::testing::Bool());

TEST(MessageTypeRegistryListTest, ASnapshotOfOneListDoesNotServeAnother) {
    MessageTypeRegistry control;
    control.Register(std::make_unique<MessageObject>(108, 0, 0, true));
    MessageTypeRegistry session;
    session.Register(std::make_unique<ImageClientRequestMessage>(0, GuidString(0)));
    MessageTypeRegistryList list;
    list.Add(&control);
    list.Add(&session);
    MessageTypeRegistryList::Snapshot snapshot;
    auto frame = RequestFrame();
    // Fills the snapshot from a list that knows the request type. The second list holds only
    // control, so a message from it could come only from the first list's snapshot.
    EXPECT_TRUE(list.CreateMessage(frame.data(), static_cast<int32_t>(frame.size()), snapshot));
    MessageTypeRegistryList other;
    other.Add(&control);
    EXPECT_EQ(other.CreateMessage(frame.data(), static_cast<int32_t>(frame.size()), snapshot), nullptr);
}

TEST(MessageTypeRegistryTest, SecondPrototypeReplacesTheFirst) {
    MessageTypeRegistry registry;
    registry.Register(std::make_unique<MarkedMessage>(1003, 1));
    registry.Register(std::make_unique<MarkedMessage>(1003, 2));
    auto frame = Frame(1003);
    uint32_t type = 0;
    EXPECT_EQ(MarkOf(registry.CreateMessage(frame.data(), static_cast<int32_t>(frame.size()), type)), 2);
    EXPECT_EQ(type, 1003u);
}

TEST(MessageTypeRegistryTest, RegisteringTheFiledPrototypeAgainChangesNothing) {
    MessageTypeRegistry registry;
    auto prototype = std::make_unique<MarkedMessage>(1003, 1);
    MarkedMessage* raw = prototype.get();
    registry.Register(std::move(prototype));
    // The registry already owns this object, and the new unique_ptr holds the same address.
    // Register has to notice that and not destroy the filed prototype while replacing it; the
    // frame made below would otherwise use a deleted object.
    registry.Register(std::unique_ptr<MessageObject>(raw));
    auto frame = Frame(1003);
    uint32_t type = 0;
    EXPECT_EQ(MarkOf(registry.CreateMessage(frame.data(), static_cast<int32_t>(frame.size()), type)), 1);
}

TEST(MessageTypeRegistryTest, TypeIsReadBeforeAnyPrototypeRuns) {
    MessageTypeRegistry registry;
    auto frame = Frame(0xFFFF);
    uint32_t type = 0;
    // Nothing is filed for the type, yet the out-parameter reports it, so a caller can name the
    // type that found no taker.
    EXPECT_EQ(registry.CreateMessage(frame.data(), static_cast<int32_t>(frame.size()), type), nullptr);
    EXPECT_EQ(type, 65535u);

    // The type 0x1234 sits in bytes 4 to 7, within the nine given, so it is reported even though
    // the call ends in an exception.
    auto shortFrame = Hex("00 00 00 09 00 00 12 34 00");
    EXPECT_THROW(registry.CreateMessage(shortFrame.data(), 9, type), StreamException);
    EXPECT_EQ(type, 0x1234u);
}

TEST(MessageTypeRegistryTest, GlobalPrototypesAreTheLastResort) {
    auto frame = Frame(4242);
    EXPECT_EQ(CreateFromGlobalPrototypes(4242, frame.data(), static_cast<int32_t>(frame.size()), false),
              nullptr);
    auto plain = CreateFromGlobalPrototypes(4242, frame.data(), static_cast<int32_t>(frame.size()), true);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->GetType(), 4242);

    GlobalMessagePrototypes()[4242] = std::make_unique<MarkedMessage>(4242, 9);
    MessageTypeRegistry registry;
    uint32_t type = 0;
    // The registry is empty, so the answer comes from the process-wide table.
    EXPECT_EQ(MarkOf(registry.CreateMessage(frame.data(), static_cast<int32_t>(frame.size()), type)), 9);
    GlobalMessagePrototypes().erase(4242);
}

} // namespace
} // namespace TheTovrik

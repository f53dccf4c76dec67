/*
 * Checks how DefaultMessageBuilder cuts a received byte stream into messages and turns outgoing
 * messages into frames. Received bytes enter at the WireEnd, pass the builder and the
 * EndPointAdaptor and end in a RecordingEntry, from which the tests take the messages; sent ones
 * go the other way through DataBack and are read back with TakeWritten. Some tests drive
 * ReceiveRoom and ReceivedIntoRoom by hand, as a transport would. Log texts are compared
 * literally, so a change of wording in the builder breaks tests here.
 */
#include "StackHarness.h"

#include "net/DefaultMessageBuilder.h"
#include "net/EndPointAdaptor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace TheTovrik::testing {
namespace {

// End point, default builder, wire end.
struct BuilderStack {
    // Members are destroyed in reverse order, so wire goes first, with the builder and adaptor it
    // owns, while the entry and registry they were given are still alive. Keep wire last.
    RecordingEntry entry;
    TestRegistry registry;
    EndPointAdaptor* adaptor = nullptr;
    DefaultMessageBuilder* builder = nullptr;
    std::unique_ptr<WireEnd> wire;

    explicit BuilderStack(bool connect = true) {
        auto jar = std::make_unique<StackCookieJar>();
        // The jar holds a pointer to the list, not a copy, so tests can still change the registry
        // after the stack is built, as those that add a ThrowingRegistry or call
        // SetCreatePlainForUnknown do.
        jar->Set(StackCookie::kMsgTypeRegListPtr, &registry.List());
        jar->Set(StackCookie::kProtocolSvr, reinterpret_cast<void*>(uintptr_t{0x1234}));
        // Each element is moved into the one below it, adaptor into builder and builder into wire,
        // so its raw pointer has to be taken before the move.
        auto a = std::make_unique<EndPointAdaptor>(entry, std::move(jar));
        adaptor = a.get();
        auto b = std::make_unique<DefaultMessageBuilder>(std::move(a));
        builder = b.get();
        wire = std::make_unique<WireEnd>(std::move(b));
        if (connect)
            wire->Start();
        entry.Take(); // the connect notice
    }
};

// The pattern makes lost, doubled or shifted bytes visible: seed 1 gives 1, 8, 15 and so on,
// modulo 256. As 7 and 256 share no factor, the values repeat only after 256 bytes, and a
// different seed per frame helps to tell bodies apart.
Octets Body(size_t n, uint8_t seed) {
    Octets out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<uint8_t>(seed + i * 7);
    return out;
}

void ExpectFrames(std::vector<std::unique_ptr<MessageObject>>& got, const std::vector<Octets>& frames) {
    ASSERT_EQ(got.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(BytesOf(*got[i]), frames[i]) << "message " << i;
}

TEST(DefaultMessageBuilderTest, TwoFramesInBlocksOf5And30And17) {
    BuilderStack stack;
    const Octets a = Frame(2000, 1, Body(2, 1));
    const Octets b = Frame(2001, 2, Body(30, 2));
    ASSERT_EQ(a.size(), 12u);
    ASSERT_EQ(b.size(), 40u);
    const Octets all = Concat(a, b);
    // The 52 bytes are cut inside both frames: the first 5 end within the first header, the next
    // 30 complete that frame's 12 bytes and bring 23 of the second, and the last 17 supply the
    // rest.
    EXPECT_TRUE(stack.wire->Receive(all.data(), 5));
    EXPECT_TRUE(stack.wire->Receive(all.data() + 5, 30));
    EXPECT_TRUE(stack.wire->Receive(all.data() + 35, 17));
    auto got = stack.entry.Take();
    ExpectFrames(got, {a, b});
    EXPECT_EQ(got[0]->GetType(), 2000);
    EXPECT_EQ(got[1]->GetCmd(), 2);
}

TEST(DefaultMessageBuilderTest, EverySplitIntoTwoOrThreeBlocksGivesTheTwoMessagesInOrder) {
    const Octets a = Frame(2000, 1, Body(2, 1));
    const Octets b = Frame(2001, 2, Body(30, 2));
    const Octets all = Concat(a, b);
    for (size_t i = 0; i <= all.size(); ++i) {
        // Starting j at i and running both to the end includes empty blocks, which must succeed
        // and change nothing. With 52 bytes this makes 53 * 54 / 2 = 1431 cases, each on a fresh
        // stack so that no partial frame carries over.
        for (size_t j = i; j <= all.size(); ++j) {
            BuilderStack stack;
            EXPECT_TRUE(stack.wire->Receive(all.data(), i));
            EXPECT_TRUE(stack.wire->Receive(all.data() + i, j - i));
            EXPECT_TRUE(stack.wire->Receive(all.data() + j, all.size() - j));
            auto got = stack.entry.Take();
            ExpectFrames(got, {a, b});
        }
    }
}

TEST(DefaultMessageBuilderTest, OneByteAtATime) {
    BuilderStack stack;
    const Octets a = Frame(109, 3);
    const Octets b = Frame(2001, 2, Body(700, 9));
    const Octets all = Concat(a, b);
    for (uint8_t byte : all)
        ASSERT_TRUE(stack.wire->Receive(&byte, 1));
    auto got = stack.entry.Take();
    ExpectFrames(got, {a, b});
}

TEST(DefaultMessageBuilderTest, ReceivedMessagesAreStampedInbound) {
    BuilderStack stack;
    EXPECT_TRUE(stack.wire->Receive(Frame(2000, 5, Body(3, 0))));
    auto got = stack.entry.Take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]->GetKind(), MessageKind::Inbound);
    EXPECT_EQ(got[0]->GetConnectionId(), ConnectionId(7, 0));
    EXPECT_EQ(got[0]->GetProtocolServer(), 0x1234u);
    EXPECT_STREQ(got[0]->GetSender(), "TCP:PEER:5000");
}

// The sender is fixed when a message is received, not when it is read: the first message, looked
// at only after the rename, still carries the old name.
TEST(DefaultMessageBuilderTest, ARenameReachesTheMessagesReceivedAfterIt) {
    BuilderStack stack;
    EXPECT_TRUE(stack.wire->Receive(Frame(2000, 1)));
    stack.adaptor->SetName("SERVER B");
    EXPECT_TRUE(stack.wire->Receive(Frame(2000, 2)));
    EXPECT_TRUE(stack.wire->Receive(Frame(2000, 3)));
    auto got = stack.entry.Take();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_STREQ(got[0]->GetSender(), "TCP:PEER:5000");
    EXPECT_STREQ(got[1]->GetSender(), "SERVER B");
    EXPECT_STREQ(got[2]->GetSender(), "SERVER B");
}

struct LimitCase {
    Octets header;
    bool accepted;
    std::string text;
};

class HeaderLimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(HeaderLimitTest, IsAcceptedOrRefusedExactlyAtTheLimit) {
    const LimitCase& c = GetParam();
    RecordingLog log;
    BuilderStack stack;
    // Only a header is handed over, even where it declares a body of megabytes, so an accepted
    // case shows that a missing body is no error: the builder waits for the rest.
    const bool result = stack.wire->Receive(c.header);
    EXPECT_EQ(result, c.accepted);
    if (!c.accepted) {
        EXPECT_TRUE(log.Contains(c.text, LogId::Error)) << c.text;
        EXPECT_EQ(stack.entry.Count(), 0u);
    } else {
        EXPECT_EQ(log.Count("BOGUS"), 0u);
    }
}

const std::string kRefused = "DEFMSGBUILDER: Received BOGUS ";
const std::string kProto = " on Proto TCP:PEER:5000";
const std::string kClosing = " CLOSING CONNECTION";

// The arguments of Frame are size, version, flags, type and command. Sizes from 10, the bare
// header, to 0x2FFFFD = 3145725 pass, versions up to 5, flags up to 15, types and commands up to
// 20000. The size is taken as unsigned, so 0xFFFFFFFF is reported as 4294967295 and is too large,
// not negative. Sizes below the header add Buffsize=10 to the text; those above the maximum do
// not.
INSTANTIATE_TEST_SUITE_P(
    Limits, HeaderLimitTest,
    ::testing::Values(
        LimitCase{Frame(0x2FFFFD, 5, 15, 20000, 20000), true, ""},
        LimitCase{Frame(0x2FFFFE, 1, 0, 2000, 0), false,
                  kRefused + "Data" + kProto + " MSG Size=3145726" + kClosing},
        LimitCase{Frame(0xFFFFFFFF, 1, 0, 2000, 0), false,
                  kRefused + "Data" + kProto + " MSG Size=4294967295" + kClosing},
        LimitCase{Frame(0, 1, 0, 2000, 0), false,
                  kRefused + "Data" + kProto + " MSG Size=0 Buffsize=10" + kClosing},
        LimitCase{Frame(1, 1, 0, 2000, 0), false,
                  kRefused + "Data" + kProto + " MSG Size=1 Buffsize=10" + kClosing},
        LimitCase{Frame(9, 1, 0, 2000, 0), false,
                  kRefused + "Data" + kProto + " MSG Size=9 Buffsize=10" + kClosing},
        LimitCase{Frame(10, 5, 0, 2000, 0), true, ""},
        LimitCase{Frame(10, 6, 0, 2000, 0), false, kRefused + "Version" + kProto + " Version =6" + kClosing},
        LimitCase{Frame(10, 1, 0, 20001, 0), false,
                  kRefused + "MsgType" + kProto + " Type =20001" + kClosing},
        LimitCase{Frame(10, 1, 0, 2000, 20001), false,
                  kRefused + "Command" + kProto + " Cmd =20001" + kClosing},
        LimitCase{Frame(10, 1, 16, 2000, 0), false, kRefused + "Flags" + kProto + " Flags =16" + kClosing},
        // The checks run in order: the first failure is the one reported.
        LimitCase{Frame(10, 9, 99, 30000, 30000), false,
                  kRefused + "Version" + kProto + " Version =9" + kClosing}));

TEST(DefaultMessageBuilderTest, ARefusedHeaderStopsTheBlock) {
    BuilderStack stack;
    const Octets all = Concat(Frame(10, 6, 0, 2000, 0), Frame(2000, 0));
    EXPECT_FALSE(stack.wire->Receive(all));
    EXPECT_EQ(stack.entry.Count(), 0u);
}

TEST(DefaultMessageBuilderTest, FramesBeforeARefusedHeaderInTheSameBlockAreDelivered) {
    BuilderStack stack;
    RecordingLog log;
    const Octets a = Frame(2000, 1, Body(3, 1));
    const Octets b = Frame(2001, 2, Body(40, 2));
    const Octets all = Concat(Concat(a, b), Concat(Frame(10, 1, 16, 2000, 0), Frame(2000, 3)));
    // False covers only the rest of the block: both frames ahead of the refused header have
    // already gone up to the entry, so a caller cannot read false as "nothing was delivered".
    EXPECT_FALSE(stack.wire->Receive(all));
    auto got = stack.entry.Take();
    ExpectFrames(got, {a, b});
}

// A large frame that arrived whole inside one block limits the next read as one assembled would.
TEST(DefaultMessageBuilderTest, AfterALargeFrameWholeInABlockTheNextReadStopsAtTheNextFramesHead) {
    for (const size_t body : {size_t{20'000}, size_t{40'000}}) {
        SCOPED_TRACE(body);
        BuilderStack stack;
        const Octets large = Frame(2000, 1, Body(body, 1));
        ASSERT_TRUE(stack.wire->Receive(large));
        // length works both ways: it goes in as the space the transport offers and comes back as
        // the most it should read. A null result with a smaller length means an ordinary but
        // shortened read. Set it again before each call, as the call may have changed it.
        int32_t length = 65536;
        EXPECT_EQ(stack.builder->ReceiveRoom(length), nullptr);
        // The expectation is computed from the builder's constants so that it follows a change of
        // them. Of the frames tried, 20,010 and 40,010 bytes long, one shortens the next read only
        // if it reaches kDirectReadMin + kHeadRead.
        const bool large1 = large.size() >= static_cast<size_t>(DefaultMessageBuilder::kDirectReadMin +
                                                                 DefaultMessageBuilder::kHeadRead);
        EXPECT_EQ(length, large1 ? DefaultMessageBuilder::kHeadRead : 65536);
        ASSERT_TRUE(stack.wire->Receive(Frame(2001, 2)));
        length = 65536;
        EXPECT_EQ(stack.builder->ReceiveRoom(length), nullptr);
        EXPECT_EQ(length, 65536) << "a short frame lifts the limit";
        EXPECT_EQ(stack.entry.Take().size(), 2u);
    }
}

TEST(DefaultMessageBuilderTest, AnUnknownTypeIsSkippedSilently) {
    RecordingLog log;
    BuilderStack stack;
    const Octets all = Concat(Frame(1099, 0, Body(5, 1)), Frame(2000, 1));
    // The unknown frame is still measured and stepped over by its size, otherwise the 2000 frame
    // behind it would not be found. Unlike for a refused header, Receive stays true and nothing is
    // logged.
    EXPECT_TRUE(stack.wire->Receive(all));
    auto got = stack.entry.Take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]->GetType(), 2000);
    EXPECT_TRUE(log.Records().empty());
}

TEST(DefaultMessageBuilderTest, ForgedLocalOnlyControlFramesAreLoggedAndDropped) {
    for (int type : {101, 102, 103, 104, 105, 106, 107, 3000, 10000}) {
        RecordingLog log;
        BuilderStack stack;
        // With this set, an unregistered type would otherwise become a plain message, so a missing
        // class cannot be why these frames vanish: the drop has to come from the check for
        // local-only types.
        stack.registry.List().SetCreatePlainForUnknown(true);
        const Octets all = Concat(Frame(static_cast<uint16_t>(type), 4), Frame(2000, 1));
        EXPECT_TRUE(stack.wire->Receive(all));
        auto got = stack.entry.Take();
        ASSERT_EQ(got.size(), 1u) << type;
        EXPECT_EQ(got[0]->GetType(), 2000);
        EXPECT_TRUE(log.Contains(
            "DEFMSGBUILDER: Received INTERNAL MSG from TCP:PEER:5000 type=" + std::to_string(type) + " cmd=4",
            LogId::MessagingTrace))
            << type;
    }
}

TEST(DefaultMessageBuilderTest, HeartbeatAndHandshakeFromThePeerAreDelivered) {
    RecordingLog log;
    BuilderStack stack;
    EXPECT_TRUE(stack.wire->Receive(Concat(Frame(108, 0, Body(4, 0)), Frame(109, 1))));
    auto got = stack.entry.Take();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0]->GetType(), 108);
    EXPECT_EQ(got[1]->GetType(), 109);
    EXPECT_EQ(log.Count("INTERNAL MSG"), 0u);
}

// A message class whose frames are always too short for it.
class ThrowingPrototype final : public MessageObject {
public:
    ThrowingPrototype() : MessageObject(2002, 0, 1, true) {}
    std::unique_ptr<MessageObject> Create(const void*, int32_t) const override {
        KQ_THROW_STREAM(kStreamBadFormat);
    }
};

// A second registry of the stack, whose type 2002 cannot be read.
struct ThrowingRegistry {
    MessageTypeRegistry registry;
    explicit ThrowingRegistry(BuilderStack& stack) {
        registry.Register(std::make_unique<ThrowingPrototype>());
        // The list gets only a pointer, so this object has to live as long as the stack receives
        // frames.
        stack.registry.List().Add(&registry);
    }
};

TEST(DefaultMessageBuilderTest, AFrameTheRegistryCannotReadIsLoggedAndDropped) {
    RecordingLog log;
    BuilderStack stack;
    ThrowingRegistry throwing(stack);
    // A throwing Create must not escape Receive or count as a refused header: the result stays
    // true and the frame behind it is delivered.
    EXPECT_TRUE(stack.wire->Receive(Concat(Frame(2002, 0), Frame(2000, 0))));
    auto got = stack.entry.Take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]->GetType(), 2000);
    EXPECT_TRUE(log.Contains("DEFMSGBUILDER: ConstructMessage Threw an exception on Proto TCP:PEER:5000",
                             LogId::Error));
}

// Frames larger than the transport's 64 KB reads are gathered in one block that becomes the
// message's own storage; typed, plain, refused and throwing frames alike arrive intact or are
// dropped without a leak, and the frame after each one is cut correctly.
TEST(DefaultMessageBuilderTest, FramesLargerThanAReadArriveIntact) {
    RecordingLog log;
    BuilderStack stack;
    ThrowingRegistry throwing(stack);
    const std::vector<Octets> frames = {Frame(2000, 1, Body(200'000, 3)), Frame(2001, 2, Body(600, 4)),
                                       Frame(2002, 3, Body(90'000, 5)), Frame(3999, 4, Body(70'000, 6)),
                                       Frame(2000, 5, Body(5, 7))};
    Octets all;
    for (const Octets& frame : frames)
        all = Concat(all, frame);
    // The 360,655 bytes go in as six blocks whose borders fall inside frames: the fourth starts at
    // 196,608 and holds the last 3,402 bytes of the first frame, the whole second frame and the
    // start of the third.
    for (size_t at = 0; at < all.size(); at += 65536)
        ASSERT_TRUE(stack.wire->Receive(all.data() + at, std::min<size_t>(65536, all.size() - at)));
    auto got = stack.entry.Take();
    // The throwing type and the unknown one are dropped.
    const std::vector<Octets> delivered = {frames[0], frames[1], frames[4]};
    ExpectFrames(got, delivered);
    EXPECT_EQ(got[0]->GetType(), 2000);
    EXPECT_EQ(got[0]->Tell(), MessageObject::kHeaderSize);

    // The message owns its bytes: it can grow and change like any other.
    got[0]->Seek(got[0]->GetSize());
    got[0]->WriteU32(7);
    got[0]->Pack();
    EXPECT_EQ(got[0]->GetSize(), static_cast<int32_t>(frames[0].size() + 4));
}

// Read as the transport reads: the rest of a large frame straight into its block, the reads after
// a large frame cut short so that the next large frame's rest goes straight too; the socket gives
// at most 50,000 bytes a read.
TEST(DefaultMessageBuilderTest, TheRestOfALargeFrameIsReadStraightIntoItsOwnBlock) {
    BuilderStack stack;
    const std::vector<Octets> frames = {Frame(2000, 1, Body(200'000, 3)), Frame(2001, 2, Body(600, 4)),
                                       Frame(2000, 3, Body(65'536, 5)),  Frame(2000, 4, Body(65'536, 6)),
                                       Frame(2001, 5, Body(40'000, 7)),  Frame(2000, 6, Body(30'000, 8)),
                                       Frame(2000, 7, Body(5, 9)),       Frame(2001, 8, Body(70'000, 1))};
    Octets all;
    for (const Octets& frame : frames)
        all = Concat(all, frame);
    int straight = 0;
    std::vector<int32_t> shortReads;
    for (size_t at = 0; at < all.size();) {
        int32_t length = 65536;
        // Room means the builder wants the bytes in its own block, and length then says how many;
        // without room the bytes go through Receive, up to the possibly lowered length.
        uint8_t* room = stack.builder->ReceiveRoom(length);
        const size_t n = std::min({static_cast<size_t>(length), all.size() - at, size_t{50'000}});
        if (room) {
            std::memcpy(room, all.data() + at, n);
            ASSERT_TRUE(stack.builder->ReceivedIntoRoom(static_cast<int32_t>(n), true));
            ++straight;
        } else {
            if (length < 65536)
                shortReads.push_back(length);
            ASSERT_TRUE(stack.wire->Receive(all.data() + at, n));
        }
        at += n;
    }
    auto got = stack.entry.Take();
    ExpectFrames(got, frames);
    EXPECT_GE(straight, 5);
    ASSERT_FALSE(shortReads.empty());
    for (int32_t length : shortReads)
        EXPECT_LE(length, DefaultMessageBuilder::kDirectReadMin + DefaultMessageBuilder::kHeadRead);
    // The message of a frame read straight keeps the frame's block and can grow like any other.
    got[0]->Seek(got[0]->GetSize());
    got[0]->WriteU32(7);
    EXPECT_EQ(got[0]->GetSize(), static_cast<int32_t>(frames[0].size() + 4));
}

// Room is given only for a frame whose header passed; more bytes than it wants are refused.
TEST(DefaultMessageBuilderTest, RoomIsGivenOnlyForTheRestOfAFrameThatPassedItsCheck) {
    BuilderStack stack;
    int32_t length = 65536;
    EXPECT_EQ(stack.builder->ReceiveRoom(length), nullptr);
    EXPECT_EQ(length, 65536);
    // No frame is under way, so even one byte reported as received into room is refused.
    EXPECT_FALSE(stack.builder->ReceivedIntoRoom(1, true));

    const Octets frame = Frame(2000, 1, Body(100'000, 2));
    ASSERT_TRUE(stack.wire->Receive(frame.data(), 1000));
    uint8_t* room = stack.builder->ReceiveRoom(length);
    ASSERT_NE(room, nullptr);
    // The length comes back as 99,010, more than the 65,536 offered: room is bounded by what the
    // frame still needs, not by the caller's usual read size.
    EXPECT_EQ(length, static_cast<int32_t>(frame.size() - 1000));
    // One byte too many is refused without spoiling the frame, since the correct count still
    // completes it below.
    EXPECT_FALSE(stack.builder->ReceivedIntoRoom(length + 1, true));
    std::memcpy(room, frame.data() + 1000, static_cast<size_t>(length));
    EXPECT_TRUE(stack.builder->ReceivedIntoRoom(length, true));
    auto got = stack.entry.Take();
    ExpectFrames(got, {frame});

    RecordingLog log;
    const Octets bogus = Frame(0x300000, 1, 0, 2000, 1, Body(40'000, 3));
    EXPECT_FALSE(stack.wire->Receive(bogus.data(), 1000));
    length = 65536;
    EXPECT_EQ(stack.builder->ReceiveRoom(length), nullptr);
}

TEST(MessageObjectLeaseTest, OnlyTheFirstMessageOfTheLeasedBytesTakesTheBlock) {
    const Octets frame = Frame(2000, 1, Body(1000, 9));
    const auto size = static_cast<int32_t>(frame.size());
    // The test does not free the block itself: the message that takes it over owns it from then
    // on.
    auto* block = static_cast<uint8_t*>(std::malloc(frame.size()));
    std::memcpy(block, frame.data(), frame.size());
    std::unique_ptr<MessageObject> taken;
    {
        ReceivedFrameLease lease(block, size);
        // The lease goes by address as well as size: equal bytes elsewhere are copied.
        MessageObject other(frame.data(), size);
        EXPECT_NE(other.GetBuffer(), frame.data());
        // One byte short of the 1,010 that the header declares: the constructor throws, and the
        // failed attempt must leave the lease unused for the proper one.
        EXPECT_THROW(MessageObject(block, size - 1), StreamException);
        EXPECT_FALSE(lease.Taken());
        taken = std::make_unique<MessageObject>(block, size);
        EXPECT_TRUE(lease.Taken());
        MessageObject second(block, size);
        EXPECT_NE(second.GetBuffer(), block);
    }
    EXPECT_EQ(taken->GetBuffer(), block);
    EXPECT_EQ(BytesOf(*taken), frame);
    // Once the lease has ended, the same address is copied like any other; block is still readable
    // here because taken owns it.
    MessageObject afterwards(block, size);
    EXPECT_NE(afterwards.GetBuffer(), block);
}

TEST(DefaultMessageBuilderTest, WithoutARegistryFramesAreDropped) {
    RecordingEntry entry;
    // An empty jar offers the builder no registry list, so it cannot build a message. The frame's
    // header still passes the checks, hence Receive returns true although nothing arrives.
    auto a = std::make_unique<EndPointAdaptor>(entry, std::make_unique<StackCookieJar>());
    auto b = std::make_unique<DefaultMessageBuilder>(std::move(a));
    WireEnd wire(std::move(b));
    wire.Start();
    entry.Take();
    EXPECT_TRUE(wire.Receive(Frame(2000, 0)));
    EXPECT_EQ(entry.Count(), 0u);
}

TEST(DefaultMessageBuilderTest, SentMessagesArePackedAndStamped) {
    BuilderStack stack;
    auto* message = new MessageObject(2000, 3, 1, true);
    message->WriteU32(0x01020304);
    StreamPtr stream(message);
    // stream still holds the message after the call, so the raw pointer stays usable and the
    // stamps can be read from it.
    EXPECT_TRUE(stack.adaptor->DataBack(stream, true));
    // Ten header bytes and the four of the value, most significant first, make the size 14.
    EXPECT_EQ(stack.wire->TakeWritten(), Frame(14, 1, 0, 2000, 3, {1, 2, 3, 4}));
    EXPECT_EQ(message->GetKind(), MessageKind::Outbound);
    EXPECT_EQ(message->GetConnectionId(), ConnectionId(7, 0));
    EXPECT_EQ(message->GetProtocolServer(), 0x1234u);

    EXPECT_TRUE(stack.adaptor->DataBack(std::make_unique<MessageObject>(109, 2, 1, true), false));
    EXPECT_EQ(stack.wire->TakeWritten(), Frame(109, 2));
}

TEST(DefaultMessageBuilderTest, AStreamThatIsNoMessageIsNotSent) {
    RecordingLog log;
    BuilderStack stack;
    EXPECT_FALSE(stack.adaptor->DataBack(StreamPtr(new NetworkStream()), true));
    EXPECT_FALSE(stack.adaptor->DataBack(std::make_unique<NetworkStream>(), false));
    EXPECT_TRUE(
        log.Contains("DEFMSGBUILDER: TCP:PEER:5000 dynamic_cast on StreamPtr Failed in DataBack synch = Y",
                     LogId::MessagingTrace));
    EXPECT_TRUE(
        log.Contains("DEFMSGBUILDER: TCP:PEER:5000 dynamic_cast on StreamPtr Failed in DataBack synch = N",
                     LogId::MessagingTrace));
    EXPECT_TRUE(stack.wire->TakeWritten().empty());
}

TEST(DefaultMessageBuilderTest, AMessageTooLargeToPackIsNotSent) {
    BuilderStack stack;
    auto message = std::make_unique<MessageObject>(2000, 0, 1, true);
    // One past the limit makes packing fail; the failure has to show as false, with no partial
    // frame written.
    message->SetSize(MessageObject::kMaxPackedSize + 1);
    EXPECT_FALSE(stack.adaptor->DataBack(std::move(message), true));
    EXPECT_TRUE(stack.wire->TakeWritten().empty());
}

TEST(DefaultMessageBuilderTest, WithoutAnElementBelowNothingIsSent) {
    RecordingLog log;
    RecordingEntry entry;
    auto a = std::make_unique<EndPointAdaptor>(entry, std::make_unique<StackCookieJar>());
    DefaultMessageBuilder builder(std::move(a));
    // Nothing was placed below the builder, so its GetBack is null. The message enters through the
    // adaptor in front, as in a full stack, and the log names its type and command.
    EXPECT_FALSE(builder.GetFront()->DataBack(StreamPtr(new MessageObject(2000, 4, 1, true)), true));
    EXPECT_TRUE(
        log.Contains("DEFMSGBUILDER: INVALID_STACK_ELEMENT GetBack()returned NULL synch = Y MSG type=2000 "
                     "cmd=4 cant forward MSG",
                     LogId::MessagingTrace));
}

} // namespace
} // namespace TheTovrik::testing

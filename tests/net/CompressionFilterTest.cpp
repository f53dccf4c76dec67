/*
 * Runs pairs of stacks against each other to check that the compression filter leaves the
 * handshake in clear, deflates what follows and gives the peer the original bytes. Messages go in
 * through Send, are picked up from the wire, and reach the other stack by Pump or a direct
 * Receive; entry.Take then empties what arrived at the top. Tests of later messages run the
 * handshake exchange first, since compression begins after it. Bad input and the statistics line
 * are covered as well.
 */
#include "TestStack.h"

#include "platform/Process.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <memory>
#include <random>

namespace TheTovrik::testing {
namespace {

// Repeats a nine-byte pattern, so byte 8 is 'd' and byte 9 is 'a' again. Thousands of such bytes
// deflate to very few, which lets the tests recognise compression by size alone.
Octets Compressible(size_t n) {
    Octets out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<uint8_t>("abcabcabd"[i % 9]);
    return out;
}

// Connects both stacks and exchanges the handshakes.
void Handshake(TestStack& a, TestStack& b, int32_t wishes, const Splitter& split) {
    // A failed ASSERT in here returns from this helper only; the calling test would carry on.
    ASSERT_TRUE(a.wire->Start());
    ASSERT_TRUE(b.wire->Start());
    ASSERT_TRUE(a.SendHandshake(wishes));
    ASSERT_TRUE(b.SendHandshake(wishes));
    ASSERT_TRUE(Pump(a, b, split));
    ASSERT_TRUE(Pump(b, a, split));
    // Drops the connect notices and handshakes, so that a later Take returns just the messages of
    // the test itself.
    a.entry.Take();
    b.entry.Take();
}

TEST(CompressionFilterTest, HandshakesGoInClearAndLaterMessagesCompressed) {
    TestStack a({.compress = true});
    TestStack b({.compress = true});
    ASSERT_TRUE(a.wire->Start());
    ASSERT_TRUE(b.wire->Start());
    ASSERT_TRUE(a.SendHandshake(1));
    EXPECT_EQ(a.wire->Writes().back(), Frame(10, 1, 0, 109, 1));
    ASSERT_TRUE(b.SendHandshake(1));
    ASSERT_TRUE(Pump(a, b, WholeBlocks()));
    ASSERT_TRUE(Pump(b, a, WholeBlocks()));
    auto handshakes = b.entry.Take();
    ASSERT_EQ(handshakes.size(), 2u); // the connect notice and the peer's handshake
    EXPECT_EQ(handshakes[1]->GetType(), 109);

    const Octets body = Compressible(5000);
    ASSERT_TRUE(a.Send(2000, 7, body));
    const Octets wire = a.wire->Writes().back();
    // A body of 5000 bytes cannot fit into 200 unless it was deflated.
    EXPECT_LT(wire.size(), 200u);
    b.wire->Receive(wire);
    auto got = b.entry.Take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(BytesOf(*got[0]), Frame(2000, 7, body));
}

// The sender hears of its own message, not of the deflated bytes it became.
TEST(CompressionFilterTest, AFailedWriteOfDeflatedBytesIsReportedAsTheMessageItCarried) {
    TestStack a({.compress = true});
    TestStack b({.compress = true});
    Handshake(a, b, 1, WholeBlocks());
    const Octets body = Compressible(5000);
    ASSERT_TRUE(a.Send(2000, 7, body));
    // Makes sure the failed write really held deflated bytes; otherwise the checks below would
    // prove nothing.
    ASSERT_LT(a.wire->Writes().back().size(), 200u);
    a.wire->FailLastWrite();
    auto got = a.entry.Take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]->GetType(), MessageType::kSendFailed);
    // The notice has its own type, and the type of the lost message is kept beside it.
    EXPECT_EQ(got[0]->GetFailedType(), 2000);
    EXPECT_EQ(got[0]->GetCmd(), 7);
    EXPECT_EQ(BytesOf(*got[0]), Frame(2000, 7, body));
}

TEST(CompressionFilterTest, AHandshakeAndTheFirstCompressedMessageInOneRead) {
    TestStack a({.compress = true});
    TestStack b({.compress = true});
    ASSERT_TRUE(a.wire->Start());
    ASSERT_TRUE(b.wire->Start());
    ASSERT_TRUE(b.SendHandshake(1));
    ASSERT_TRUE(Pump(b, a, WholeBlocks()));
    // a has seen b's handshake, so its own handshake goes in clear only if sent first: it is.
    ASSERT_TRUE(a.SendHandshake(1));
    ASSERT_TRUE(a.Send(2000, 1, Compressible(300)));
    ASSERT_TRUE(a.Send(2001, 2, {}));
    const auto writes = a.wire->Writes();
    // Each send has to reach the wire in a write of its own, even the one with an empty body;
    // nothing may wait in the compressor for more input.
    ASSERT_EQ(writes.size(), 3u);
    const Octets all = a.wire->TakeWritten();
    // Removes b's connect notice, which leaves the handshake and two messages to be counted below.
    b.entry.Take();
    // The block starts in clear and turns into deflated data right after the handshake, so b has
    // to switch in the middle of one read.
    ASSERT_TRUE(b.wire->Receive(all));
    auto got = b.entry.Take();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0]->GetType(), 109);
    EXPECT_EQ(BytesOf(*got[1]), Frame(2000, 1, Compressible(300)));
    EXPECT_EQ(BytesOf(*got[2]), Frame(2001, 2));
}

TEST(CompressionFilterTest, NegotiatedCompressionFollowsThePeersWish) {
    for (int32_t wishes : {0, 1, 2, 3}) {
        RecordingLog log;
        TestStack a({.compress = true, .negotiateCompression = true});
        TestStack b({.compress = true, .negotiateCompression = true});
        Handshake(a, b, wishes, WholeBlocks());
        // Only the lowest bit asks for compression: 1 and 3 turn it on, 0 and 2 leave it off.
        const bool on = (wishes & 1) != 0;
        EXPECT_EQ(a.compression->IsActive(), on) << wishes;
        EXPECT_EQ(b.compression->IsActive(), on) << wishes;
        EXPECT_EQ(log.Count("Enabling Compression For new Connection"), on ? 2u : 0u);
        ASSERT_TRUE(a.Send(2000, 0, Compressible(4000)));
        const Octets wire = a.wire->Writes().back();
        // In clear the write is longer than the 4000 body bytes because of the header, so a
        // smaller one must be deflated.
        EXPECT_EQ(wire.size() < 4000, on);
        ASSERT_TRUE(b.wire->Receive(wire));
        auto got = b.entry.Take();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(BytesOf(*got[0]), Frame(2000, 0, Compressible(4000)));
    }
}

TEST(CompressionFilterTest, AShortFirstReadIsLoggedAndTheHandshakeStillCounts) {
    RecordingLog log;
    TestStack a({.compress = true, .negotiateCompression = true});
    TestStack b({.compress = true, .negotiateCompression = true});
    // Cuts the ten-byte handshake into reads of 6 and 4 bytes. Both stacks see a short first read,
    // hence two log lines.
    Handshake(a, b, 1, [](size_t remaining) { return std::min<size_t>(remaining, 6); });
    EXPECT_EQ(log.Count("COMPRESSION:: Received LESS than 1 Message in first read"), 2u);
    EXPECT_TRUE(a.compression->IsActive());
    EXPECT_TRUE(b.compression->IsActive());
}

TEST(CompressionFilterTest, LargeOutputIsProducedWhole) {
    TestStack a({.compress = true});
    TestStack b({.compress = true});
    Handshake(a, b, 1, WholeBlocks());
    // Random bytes hardly shrink, so the deflated output stays about as large as the input. The
    // fixed seed gives the same body on every run.
    std::mt19937 random(3);
    Octets body(300000);
    for (auto& byte : body)
        byte = static_cast<uint8_t>(random());
    ASSERT_TRUE(a.Send(2000, 0, body));
    ASSERT_TRUE(Pump(a, b, WholeBlocks()));
    auto got = b.entry.Take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(BytesOf(*got[0]), Frame(2000, 0, body));
}

TEST(CompressionFilterTest, CorruptCompressedInputIsRefused) {
    TestStack a({.compress = true});
    TestStack b({.compress = true});
    Handshake(a, b, 1, WholeBlocks());
    // These are the first bytes after the handshake, where a zlib header belongs, and 0xFF cannot
    // begin one.
    EXPECT_FALSE(b.wire->Receive(Octets{0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x12}));
}

TEST(CompressionFilterTest, ABombIsHandedUpInBoundedPiecesAndStoppedByTheFraming) {
    TestStack b({.compress = true});
    TestStack a({.compress = true});
    Handshake(a, b, 1, WholeBlocks());
    // 64 MB of zeros after a valid-looking header with a huge size: deflated it is tiny.
    z_stream z{};
    ASSERT_EQ(deflateInit(&z, 9), Z_OK);
    Octets plain(64u << 20, 0);
    // Leaves room for the flush marker too, so that a single deflate call can put out everything.
    Octets packed(deflateBound(&z, plain.size()) + 64);
    z.next_in = plain.data();
    z.avail_in = static_cast<uInt>(plain.size());
    z.next_out = packed.data();
    z.avail_out = static_cast<uInt>(packed.size());
    // A sync flush writes out all input so far without ending the stream, as for a message on an
    // open connection.
    ASSERT_EQ(deflate(&z, Z_SYNC_FLUSH), Z_OK);
    packed.resize(packed.size() - z.avail_out);
    // The stream was never finished, so the result is not checked; the call still frees its
    // memory.
    deflateEnd(&z);
    RecordingLog log;
    // All zeros is a header of size 0: the framing refuses it in the first piece.
    EXPECT_FALSE(b.wire->Receive(packed));
    // One refusal and not a series of them: the framing stops at the first header instead of
    // reading on through the zeros.
    EXPECT_EQ(log.Count("MSG Size=0"), 1u);
}

TEST(CompressionFilterTest, StatisticsNeverDivideByZero) {
    TestStack a({.compress = true});
    const std::string line = a.compression->FormatStatistics();
    // With nothing sent or received both totals are 0, and each percentage has to come out as 0.
    EXPECT_NE(line.find("Down(0): 0/0=0% Up(0): 0/0=0%"), std::string::npos) << line;
}

} // namespace
} // namespace TheTovrik::testing

namespace TheTovrik::testing {
namespace {

TEST(CompressionFilterStatisticsTest, TheHundredthMessageOverBothDirectionsWritesOneLine) {
    platform::ForceDebuggerPresent(true);
    TestStack a({.compress = true});
    TestStack b({.compress = true});
    ASSERT_TRUE(a.wire->Start());
    ASSERT_TRUE(b.wire->Start());
    ASSERT_TRUE(a.SendHandshake(1));
    ASSERT_TRUE(b.SendHandshake(1));
    ASSERT_TRUE(Pump(a, b, WholeBlocks()));
    ASSERT_TRUE(Pump(b, a, WholeBlocks()));
    ::testing::internal::CaptureStderr();
    // 60 sent by a, and 39 received by a: 99 counted.
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(a.Send(2000, 0, Octets(100, 'x')));
    // Only b's writes are pumped, so b counts 39 messages and stays below a hundred; a line on
    // stderr can come only from a.
    for (int i = 0; i < 39; ++i) {
        ASSERT_TRUE(b.Send(2000, 0, Octets(100, 'y')));
        ASSERT_TRUE(Pump(b, a, WholeBlocks()));
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ::testing::internal::CaptureStderr();
    // The hundredth message for a: 39 received and 61 sent. The handshakes are not part of either
    // count.
    ASSERT_TRUE(a.Send(2000, 0, Octets(100, 'x')));
    const std::string line = ::testing::internal::GetCapturedStderr();
    // Lifts the override before the checks, so that later tests in this process do not inherit it.
    platform::ForceDebuggerPresent(std::nullopt);
    EXPECT_NE(line.find(" Down(39): "), std::string::npos) << line;
    EXPECT_NE(line.find(" Up(61): "), std::string::npos) << line;
    EXPECT_EQ(line.back(), '\n');
}

} // namespace
} // namespace TheTovrik::testing

/*
 * Joins two encrypting stacks, A and B, and checks both the bytes they write and the messages that
 * come out. Connect starts both sides and sends one handshake from each. Nothing crosses until a
 * test calls Pump, which carries bytes from its first argument to its second, or passes bytes to
 * Receive itself. A side gets its keys only when the other's record reaches it, so the order of
 * pumping decides whether messages wait or leave at once.
 */
#include "TestStack.h"

#include "net/KeyExchange.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace TheTovrik::testing {
namespace {

// The needle must have n readable bytes. With n of 0, std::search returns begin, so the answer
// would be true for a haystack that is not empty.
bool Contains(const Octets& haystack, const uint8_t* needle, size_t n) {
    return std::search(haystack.begin(), haystack.end(), needle, needle + n) != haystack.end();
}

// The text is 17 characters long and repeats: Marker(40) is two whole copies and then "PLAINT",
// and Marker(0) is empty. Any result of 8 bytes or more starts with the same 8, which is what the
// wire searches rely on.
Octets Marker(size_t n) {
    const std::string text = "PLAINTEXT-MARKER-";
    Octets out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<uint8_t>(text[i % text.size()]);
    return out;
}

struct Pair {
    TestStack a{{.encrypt = true}, "A"};
    TestStack b{{.encrypt = true}, "B"};

    // A failed ASSERT leaves only this function; the calling test still goes on, with the failure
    // recorded.
    void Connect() {
        ASSERT_TRUE(a.wire->Start());
        ASSERT_TRUE(b.wire->Start());
        ASSERT_TRUE(a.SendHandshake(2));
        ASSERT_TRUE(b.SendHandshake(2));
    }
};

TEST(EncryptionFilterTest, TheFirstBytesAreTheRecordThenTheHandshakeInClear) {
    Pair pair;
    pair.Connect();
    const auto writes = pair.a.wire->Writes();
    ASSERT_EQ(writes.size(), 2u);
    ASSERT_EQ(writes[0].size(), 406u);
    // The last two bytes are a length, high byte first: 0x0190 is 400, the 406 bytes of the record
    // less these six.
    EXPECT_EQ(Octets(writes[0].begin(), writes[0].begin() + 6), (Octets{0, 0, 0, 0, 0x01, 0x90}));
    EXPECT_EQ(writes[1], Frame(10, 1, 0, 109, 2));
    // A new record for every connection.
    EXPECT_NE(pair.b.wire->Writes()[0], writes[0]);
}

TEST(EncryptionFilterTest, MessagesWaitForTheKeysAndGoOutEncryptedInOrder) {
    Pair pair;
    pair.Connect();
    ASSERT_TRUE(pair.a.Send(2000, 1, Marker(40)));
    ASSERT_TRUE(pair.a.Send(2001, 2, Marker(50)));
    EXPECT_EQ(pair.a.wire->Writes().size(), 2u); // record and handshake only
    EXPECT_FALSE(pair.a.encryption->IsKeyed());
    // Only B's output moves here, so A gets its keys while B has still received nothing.
    ASSERT_TRUE(Pump(pair.b, pair.a, WholeBlocks()));
    EXPECT_TRUE(pair.a.encryption->IsKeyed());
    ASSERT_TRUE(pair.a.Send(2000, 3, Marker(60)));
    // Two from Connect, the two that waited and the one sent after keying: one write for each
    // message.
    EXPECT_EQ(pair.a.wire->Writes().size(), 5u);
    ASSERT_TRUE(Pump(pair.a, pair.b, WholeBlocks()));
    auto got = pair.b.entry.Take();
    ASSERT_EQ(got.size(), 5u); // connect notice, handshake, three messages
    EXPECT_EQ(got[1]->GetType(), 109);
    EXPECT_EQ(BytesOf(*got[2]), Frame(2000, 1, Marker(40)));
    EXPECT_EQ(BytesOf(*got[3]), Frame(2001, 2, Marker(50)));
    EXPECT_EQ(BytesOf(*got[4]), Frame(2000, 3, Marker(60)));
}

TEST(EncryptionFilterTest, MessagesStillWaitingForTheKeysWhenTheStackIsDestroyedAreReportedAsFailed) {
    Pair pair;
    pair.Connect();
    ASSERT_TRUE(pair.a.Send(2000, 1, Marker(40)));
    ASSERT_TRUE(pair.a.Send(2001, 2, Marker(50)));
    // Drops what has arrived so far, so that the later Take holds only the failure notices.
    pair.a.entry.Take();
    EXPECT_TRUE(pair.a.adaptor->Destroy(true));
    EXPECT_EQ(pair.a.wire->Destroyed(), std::vector<int>{1});
    auto got = pair.a.entry.Take();
    ASSERT_EQ(got.size(), 2u);
    for (const auto& notice : got)
        EXPECT_EQ(notice->GetType(), MessageType::kSendFailed);
    EXPECT_EQ(got[0]->GetFailedType(), 2000);
    // The notice reports kSendFailed as its type, yet its bytes still encode the original frame,
    // so the sender can tell exactly what was lost.
    EXPECT_EQ(BytesOf(*got[0]), Frame(2000, 1, Marker(40)));
    EXPECT_EQ(got[1]->GetFailedType(), 2001);
    EXPECT_EQ(BytesOf(*got[1]), Frame(2001, 2, Marker(50)));
}

TEST(EncryptionFilterTest, NothingAfterTheHandshakesIsPlaintextAndNoKeyGoesOnTheWire) {
    Pair pair;
    pair.Connect();
    ASSERT_TRUE(Pump(pair.a, pair.b, OneByte()));
    ASSERT_TRUE(Pump(pair.b, pair.a, OneByte()));
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(pair.a.Send(2000, 0, Marker(100 + i)));
        ASSERT_TRUE(pair.b.Send(2001, 0, Marker(200 + i)));
    }
    // Pump has already taken the records and handshakes, so only the twenty messages of each side
    // are left to search.
    const Octets aWire = pair.a.wire->TakeWritten();
    const Octets bWire = pair.b.wire->TakeWritten();
    const Octets marker = Marker(17);
    for (const Octets* wire : {&aWire, &bWire}) {
        EXPECT_FALSE(Contains(*wire, marker.data(), 8));
        // The header of A's first message: 10 bytes of header and the 100 of Marker(100) give the
        // size 110.
        const Octets header = Frame(110, 1, 0, 2000, 0);
        EXPECT_FALSE(Contains(*wire, header.data(), 8));
        for (const auto* filter : {pair.a.encryption, pair.b.encryption}) {
            const auto& keys = filter->GetKeyExchange();
            EXPECT_FALSE(Contains(*wire, keys.GetSendKey().key.data(), 8));
            EXPECT_FALSE(Contains(*wire, keys.GetReceiveKey().key.data(), 8));
            EXPECT_FALSE(Contains(*wire, keys.GetSendKey().iv.data(), 8));
        }
    }
    // Each side's send key is the other's receive key, and the directions differ.
    EXPECT_EQ(pair.a.encryption->GetKeyExchange().GetSendKey().key,
              pair.b.encryption->GetKeyExchange().GetReceiveKey().key);
    EXPECT_NE(pair.a.encryption->GetKeyExchange().GetSendKey().key,
              pair.a.encryption->GetKeyExchange().GetReceiveKey().key);
    // Delivering the searched bytes afterwards proves that they did carry the messages, so the
    // searches above did not pass on empty or broken output.
    ASSERT_TRUE(pair.b.wire->Receive(aWire));
    ASSERT_TRUE(pair.a.wire->Receive(bWire));
    // The 2 are the connect notice and the handshake, still in the entry because nothing took them
    // earlier.
    EXPECT_EQ(pair.b.entry.Take().size(), 2u + 20u);
    EXPECT_EQ(pair.a.entry.Take().size(), 2u + 20u);
}

// The parameter is the offset of the byte to damage, counted from the start of what A wrote.
class TamperedRecordTest : public ::testing::TestWithParam<size_t> {};

TEST_P(TamperedRecordTest, MakesTheReceiverFail) {
    Pair pair;
    pair.Connect();
    ASSERT_TRUE(Pump(pair.b, pair.a, WholeBlocks()));
    ASSERT_TRUE(pair.a.Send(2000, 0, Marker(30)));
    // A's output was never pumped, so it starts with the 406-byte record and every offset up to
    // 405 falls inside it.
    Octets wire = pair.a.wire->TakeWritten();
    // Flips the lowest bit only. At offset 5, for example, the length byte 0x90 becomes 0x91,
    // which turns 400 into 401.
    wire[GetParam()] ^= 0x01;
    EXPECT_FALSE(pair.b.wire->Receive(wire));
    auto got = pair.b.entry.Take();
    for (const auto& message : got)
        EXPECT_NE(message->GetType(), 2000);
}

// The header, the public key and the filler of the record.
INSTANTIATE_TEST_SUITE_P(Offsets, TamperedRecordTest,
                         ::testing::Values(0u, 5u, 6u, 20u, 37u, 38u, 200u, 405u));

TEST(EncryptionFilterTest, AReflectedRecordIsRefused) {
    Pair pair;
    pair.Connect();
    // The record is well formed and unaltered; it has to be refused because it is A's own and not
    // a peer's.
    const Octets own = pair.a.wire->Writes()[0];
    EXPECT_FALSE(pair.a.wire->Receive(own));
}

TEST(EncryptionFilterTest, EncryptedStacksTalkUnderEverySplit) {
    // 406 is the exact size of the record, and 500 lets a block reach past it into what follows;
    // the small values cut the record and the frames into many pieces.
    for (size_t largest : {1u, 3u, 7u, 406u, 500u}) {
        Pair pair;
        pair.Connect();
        // Seeding with the size makes each round draw the same splits on every run, so a failure
        // can be repeated.
        std::mt19937 random(static_cast<uint32_t>(largest));
        ASSERT_TRUE(Pump(pair.a, pair.b, RandomBlocks(random, largest)));
        ASSERT_TRUE(Pump(pair.b, pair.a, RandomBlocks(random, largest)));
        // Bodies grow from 0 to 117 bytes in steps of 13, so an empty body is covered too.
        for (int i = 0; i < 10; ++i)
            ASSERT_TRUE(pair.a.Send(2000, static_cast<int32_t>(i), Marker(static_cast<size_t>(i) * 13)));
        ASSERT_TRUE(Pump(pair.a, pair.b, RandomBlocks(random, largest)));
        auto got = pair.b.entry.Take();
        ASSERT_EQ(got.size(), 12u) << largest;
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(BytesOf(*got[2 + static_cast<size_t>(i)]),
                      Frame(2000, static_cast<uint16_t>(i), Marker(static_cast<size_t>(i) * 13)));
    }
}

} // namespace
} // namespace TheTovrik::testing

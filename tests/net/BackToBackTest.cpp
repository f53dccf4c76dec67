/*
 * Checks that two protocol stacks wired to each other deliver every message unchanged and in
 * order, with compression, encryption, both or neither. Exchange completes the session handshake
 * first, then sends random messages from random sides, queues a copy for the receiver and now and
 * then pumps both directions. ExpectDelivered compares what came out with the front of that queue.
 * The fixed seeds and a clock that nobody advances keep timing out of the result.
 */
#include "TestStack.h"

#include "platform/Clock.h"
#include "util/TimerThreadImpl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <random>

namespace TheTovrik::testing {
namespace {

constexpr size_t kLargestBody = 1u << 20;

// Bodies from 0 to 1 MB: mostly small, some large, half of them compressible.
Octets RandomBody(std::mt19937& random, int index, size_t largest) {
    size_t size = 0;
    // Index 0 keeps size zero and index 1 takes the full limit, so any run of two or more messages
    // covers both extremes. Later sizes usually come from a random power of two: a shift of 12
    // allows 0 to 4095 bytes, and a shift of 0 allows only an empty body.
    if (index == 1)
        size = largest;
    else if (index > 1 && random() % 200 == 0)
        size = random() % (largest + 1);
    else if (index > 1)
        size = std::min<size_t>(largest, random() % (1u << (random() % 13)));
    Octets body(size);
    if (random() % 2 == 0) {
        for (auto& byte : body)
            byte = static_cast<uint8_t>(random());
    } else {
        // Runs of 64 equal bytes that vary with the index. For index 3 the first run is 3, the
        // second 1 ^ 3 = 2 and the third 2 ^ 3 = 1.
        for (size_t i = 0; i < size; ++i)
            body[i] = static_cast<uint8_t>((i / 64) ^ (index & 0xFF));
    }
    return body;
}

struct Expected {
    uint16_t type;
    uint16_t cmd;
    Octets body;
};

// Fewer messages than expected are accepted here; the remainder stays queued for a later call, and
// Exchange checks at its end that nothing is left. A failed assertion leaves only this function.
void ExpectDelivered(TestStack& to, std::deque<Expected>& expected) {
    auto got = to.entry.Take();
    // Guards the front() below, which must not be called on an empty queue.
    ASSERT_LE(got.size(), expected.size());
    for (auto& message : got) {
        const Expected& e = expected.front();
        ASSERT_EQ(message->GetType(), e.type);
        ASSERT_EQ(message->GetCmd(), e.cmd);
        // Size and buffer include 10 bytes ahead of the body, so an empty body gives a message of
        // size 10.
        ASSERT_EQ(message->GetSize(), static_cast<int32_t>(e.body.size() + 10));
        ASSERT_TRUE(e.body.empty() ||
                    std::memcmp(message->GetBuffer() + 10, e.body.data(), e.body.size()) == 0)
            << e.cmd;
        expected.pop_front();
    }
}

// Two stacks joined back to back exchange `count` messages, cut into blocks by `split`.
void Exchange(const StackOptions& options, int count, uint32_t seed, size_t largestBlock,
              size_t largestBody = kLargestBody) {
    std::mt19937 random(seed);
    // The session handshake's time-out must not fire while the test runs.
    platform::ManualClock clock;
    // Clock and timers are declared before the stacks, so they are destroyed after the stacks that
    // use them.
    platform::ScopedClock installed(clock);
    TimerThreadImpl timers;
    StackOptions withSession = options;
    withSession.sessionTimers = &timers;
    TestStack a(withSession, "A");
    TestStack b(withSession, "B");
    ASSERT_TRUE(a.wire->Start());
    ASSERT_TRUE(b.wire->Start());
    const Splitter split = RandomBlocks(random, largestBlock);
    ASSERT_TRUE(Pump(a, b, split));
    ASSERT_TRUE(Pump(b, a, split));
    // Each side's connect notice, raised by the peer's handshake.
    ASSERT_EQ(a.entry.Take().size(), 1u);
    ASSERT_EQ(b.entry.Take().size(), 1u);

    std::deque<Expected> toA;
    std::deque<Expected> toB;
    for (int i = 0; i < count; ++i) {
        const bool fromA = random() % 2 == 0;
        TestStack& sender = fromA ? a : b;
        // The command is the message's index while the count stays below 20001, so a mismatch
        // reports which message broke.
        Expected e{static_cast<uint16_t>(2000 + random() % 2), static_cast<uint16_t>(i % 20001),
                   RandomBody(random, i, largestBody)};
        ASSERT_TRUE(sender.Send(e.type, e.cmd, e.body));
        (fromA ? toB : toA).push_back(std::move(e));
        // Pumping about once in 16 messages lets several pile up and share blocks. The last
        // message forces a pump, or the queues could not be empty below.
        if (random() % 16 == 0 || i + 1 == count) {
            ASSERT_TRUE(Pump(a, b, split));
            ASSERT_TRUE(Pump(b, a, split));
            ExpectDelivered(a, toA);
            ExpectDelivered(b, toB);
        }
    }
    EXPECT_TRUE(toA.empty());
    EXPECT_TRUE(toB.empty());
}

TEST(BackToBackTest, CompressedStacksExchange10000Messages) {
    Exchange({.compress = true}, 10000, 1, 70000);
}

TEST(BackToBackTest, EncryptedStacksExchange10000Messages) {
    Exchange({.encrypt = true}, 10000, 2, 70000);
}

TEST(BackToBackTest, CompressedAndEncryptedStacksExchange10000Messages) {
    Exchange({.compress = true, .encrypt = true}, 10000, 3, 70000);
}

TEST(BackToBackTest, SmallBlocksUnderEveryConfiguration) {
    // A limit of 1 feeds the receiver byte by byte. The low message count and the 3000-byte bodies
    // keep the number of blocks manageable.
    for (size_t largest : {1u, 2u, 11u}) {
        Exchange({}, 150, 10, largest, 3000);
        Exchange({.compress = true}, 150, 11, largest, 3000);
        Exchange({.encrypt = true}, 150, 12, largest, 3000);
        Exchange({.compress = true, .encrypt = true}, 150, 13, largest, 3000);
    }
}

} // namespace
} // namespace TheTovrik::testing

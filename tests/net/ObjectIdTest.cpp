/*
 * Checks an id made of a GUID and a number: its bytes on the wire, its order and the way new
 * transaction ids are drawn. The origin GUID and the counter belong to the whole process, so the
 * case that expects exact numbers runs in a process of its own and the others only compare the ids
 * they took.
 */
#include "net/ObjectId.h"

#include "WireBytes.h"
#include "util/NetworkStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <vector>

namespace TheTovrik {
namespace {

using testing::Bytes;
using testing::Hex;

TEST(ObjectIdTest, EmptyIdIsZero) {
    ObjectId id;
    EXPECT_EQ(id.GetNumber(), 0u);
    EXPECT_EQ(id.GetGuid().GetGuid(), platform::GUID{});
    EXPECT_EQ(ObjectId::Empty(), id);
}

TEST(ObjectIdTest, WireFormIsGuidBytesThenLittleEndianNumber) {
    ObjectId id;
    platform::GUID guid;
    guid.Data1 = 0x01020304;
    id.SetGuid(guid);
    id.SetNumber(2);
    NetworkStream stream;
    id.Write(stream);
    // 16 bytes of GUID and 4 of number. Data1 also goes out low byte first, so 0x01020304 appears
    // as 04 03 02 01.
    EXPECT_EQ(Bytes(stream), Hex("04 03 02 01 00 00 00 00 00 00 00 00 00 00 00 00 02 00 00 00"));

    id.SetNumber(0x11223344);
    NetworkStream again;
    id.Write(again);
    again.Rewind();
    ObjectId read;
    read.Read(again);
    EXPECT_EQ(read, id);
    // The high byte of 0x11223344 comes last.
    EXPECT_EQ(Bytes(again).back(), 0x11);
}

TEST(ObjectIdTest, FirstTransactionIdOfAProcessIsTwo) {
    // Runs in a fresh process: ids taken by other tests would have moved the counter on.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const ObjectId origin = ObjectId::GetProcessOrigin();
            ObjectId first;
            first.NewTransactionId();
            ObjectId second;
            second.NewTransactionId();
            const bool ok = origin.GetNumber() == 1 && first.GetNumber() == 2 && second.GetNumber() == 3 &&
                            first.GetGuid() == origin.GetGuid() && !(origin.GetGuid() == GuidString(0));
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(ObjectIdTest, IdsTakenByManyThreadsNeverRepeat) {
    constexpr int kThreads = 4;
    constexpr int kEach = 2000;
    // Sized before the threads start and not resized after, so each thread can append to its own
    // inner vector without a lock.
    std::vector<std::vector<uint32_t>> taken(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&taken, t] {
            for (int i = 0; i < kEach; ++i) {
                ObjectId id;
                id.NewTransactionId();
                taken[t].push_back(id.GetNumber());
            }
        });
    // Replacing the origin GUID meanwhile must not tear an id.
    for (int i = 0; i < 50; ++i)
        ObjectId::SetOriginGuid(ObjectId::GetProcessOrigin().GetGuid().GetGuid());
    for (auto& thread : threads)
        thread.join();
    std::vector<uint32_t> all;
    for (const auto& numbers : taken)
        all.insert(all.end(), numbers.begin(), numbers.end());
    // Sorting puts equal numbers side by side, where adjacent_find can see them.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kEach));
}

TEST(ObjectIdTest, SetOriginGuidKeepsCounting) {
    ObjectId before;
    before.NewTransactionId();
    GuidString logonGuid;
    ObjectId::SetOriginGuid(logonGuid.GetGuid());
    ObjectId after;
    after.NewTransactionId();
    EXPECT_EQ(after.GetGuid(), logonGuid);
    EXPECT_GT(after.GetNumber(), before.GetNumber());
}

TEST(ObjectIdTest, OrderIsGuidThenUnsignedNumber) {
    ObjectId a;
    ObjectId b;
    a.SetNumber(1);
    // As a signed number this would be negative and sort before 1.
    b.SetNumber(0x80000000);
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    platform::GUID high;
    high.Data1 = 1;
    b.SetGuid(high);
    b.SetNumber(0);
    // The largest number under the lower GUID still sorts before 0 under the higher one.
    a.SetNumber(0xFFFFFFFF);
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(a < a);
}

} // namespace
} // namespace TheTovrik

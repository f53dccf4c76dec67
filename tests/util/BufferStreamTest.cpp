/*
 * Pins down how the memory streams store bytes and report errors. A growable stream keeps up to
 * 512 bytes inside itself and moves more to a heap block, which the tests detect by comparing the
 * addresses GetBuffer returns. Heap blocks change owner both ways: in through the constructor or
 * Adopt, out through DetachBuffer or TakeHeapBlock, after which the test frees them. Failures are
 * compared as codes through StreamErrorOf, in places along with the cursor or size they must leave
 * alone. The last tests cover the text dump, StrStream and length-prefixed net strings.
 */
#include "util/BufferStream.h"
#include "util/NetworkStream.h"
#include "util/StrStream.h"

#include "SerialiserTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace TheTovrik {
namespace {

using testing::ToHex;

using testing::StreamErrorOf;

// Uses malloc because blocks handed to a stream may come back from it and are then released with
// std::free.
uint8_t* HeapBlock(std::initializer_list<uint8_t> bytes) {
    auto* block = static_cast<uint8_t*>(std::malloc(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), block);
    return block;
}

// Each byte holds its own index modulo 256, so a misplaced copy shows up in a comparison: index
// 300 holds 44.
std::vector<uint8_t> Sequence(int n) {
    std::vector<uint8_t> bytes(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    return bytes;
}

TEST(BufferStreamTest, GrowableStreamStaysInlineUpTo512BytesThenGrowsInSteps) {
    BufferStream s(0, true);
    EXPECT_EQ(s.GetSize(), 0);
    const uint8_t* inlineStorage = s.GetBuffer();
    const auto bytes = Sequence(1100);
    s.Write(bytes.data(), 512);
    EXPECT_EQ(s.GetBuffer(), inlineStorage) << "512 bytes fit inline";
    s.WriteByte(0xAB);
    EXPECT_NE(s.GetBuffer(), inlineStorage) << "the 513th byte moves to the heap";
    EXPECT_EQ(s.GetSize(), 513);
    EXPECT_EQ(std::memcmp(s.GetBuffer(), bytes.data(), 512), 0);
    EXPECT_EQ(s.GetBuffer()[512], 0xAB);
    // 1024 bytes of capacity: the next 511 bytes need no new block.
    const uint8_t* heap = s.GetBuffer();
    s.Write(bytes.data(), 511);
    EXPECT_EQ(s.GetBuffer(), heap);
    s.SetSize(10);
    EXPECT_EQ(s.GetBuffer(), inlineStorage) << "shrinking to 512 or less returns inline";
    // The bytes must be copied back from the heap block before it is dropped.
    EXPECT_EQ(std::memcmp(s.GetBuffer(), bytes.data(), 10), 0);
}

TEST(BufferStreamTest, ReservedRoomKeepsTheBytesInPlaceAndTheHeapBlockCanBeTaken) {
    NetworkStream stream;
    EXPECT_EQ(stream.TakeHeapBlock(), nullptr) << "inline bytes stay";
    stream.Reserve(100'000);
    stream.WriteByte(1);
    const uint8_t* start = stream.GetBuffer();
    std::vector<uint8_t> bytes(99'999, 7);
    // With the byte already written this makes exactly the 100,000 reserved, so the block must not
    // move.
    stream.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(stream.GetBuffer(), start);
    EXPECT_EQ(stream.GetSize(), 100'000);

    uint8_t* block = stream.TakeHeapBlock();
    // Ends the test on a mismatch, since the lines below read and free the block.
    ASSERT_EQ(block, start);
    EXPECT_EQ(block[0], 1);
    EXPECT_EQ(block[99'999], 7);
    std::free(block);
    // Empty and usable again.
    EXPECT_EQ(stream.GetSize(), 0);
    stream.Write(bytes.data(), 3);
    EXPECT_EQ(stream.GetSize(), 3);

    // The two flags say whether the bytes are copied and whether the stream may grow. This one
    // uses the block itself and can't grow, and Reserve reports that as a write failure rather
    // than as a full buffer.
    BufferStream fixed(HeapBlock({1, 2}), 2, false, false);
    EXPECT_EQ(StreamErrorOf([&] { fixed.Reserve(10); }), kStreamWriteFailure);
}

TEST(BufferStreamTest, StreamMadeForNBytesHoldsThem) {
    BufferStream s(700, true);
    EXPECT_EQ(s.GetSize(), 700);
    EXPECT_EQ(s.Tell(), 0);
    // Filled through the pointer, which doesn't move the cursor, so the read below starts at the
    // first byte.
    std::memset(s.GetBuffer(), 7, 700);
    EXPECT_EQ(s.ReadByte(), 7);
}

TEST(BufferStreamTest, FixedStreamNeverGrows) {
    BufferStream s(100, false);
    EXPECT_EQ(s.GetSize(), 100);
    const auto bytes = Sequence(100);
    // A fixed stream has its full length from the start; this write only moves the cursor from 0
    // to 100, where no room is left.
    s.Write(bytes.data(), 100);
    EXPECT_EQ(StreamErrorOf([&] { s.WriteByte(1); }), kStreamFixedBufferFull);
    EXPECT_EQ(StreamErrorOf([&] { s.Write(bytes.data(), 1); }), kStreamFixedBufferFull);
    // Even shrinking is refused; only the size it already has is accepted.
    EXPECT_EQ(StreamErrorOf([&] { s.SetSize(50); }), kStreamFixedBufferFull);
    s.SetSize(100);
    EXPECT_EQ(s.GetSize(), 100);
    s.Seek(99);
    s.WriteByte(0xEE);
    EXPECT_EQ(s.GetBuffer()[99], 0xEE);
}

// Writes that fit are copied where the cursor stands whatever their length; one that does not fit
// a fixed stream fails whole.
TEST(BufferStreamTest, WritesUpToTheRoomLeftFitAndOneByteMoreDoesNotInAFixedStream) {
    const auto bytes = Sequence(512);
    for (const int32_t length : {1, 16, 17, 100, 250}) {
        SCOPED_TRACE(length);
        BufferStream fixed(300, false);
        // With a length of 100 the cursor goes to 200 and the write ends exactly at 300. From 201
        // the same write would need 301 bytes and must fail.
        fixed.Seek(300 - length);
        fixed.Write(bytes.data(), length);
        EXPECT_EQ(fixed.Tell(), 300);
        EXPECT_EQ(std::memcmp(fixed.GetBuffer() + 300 - length, bytes.data(), static_cast<size_t>(length)), 0);
        fixed.Seek(300 - length + 1);
        EXPECT_EQ(StreamErrorOf([&] { fixed.Write(bytes.data(), length); }), kStreamFixedBufferFull);
        // A failed write copies no part and leaves cursor and size as they were.
        EXPECT_EQ(fixed.Tell(), 300 - length + 1);
        EXPECT_EQ(fixed.GetSize(), 300);

        BufferStream growable(0, true);
        // For a length of 16 this writes 496 bytes, the next write fills the inline room to 512,
        // and the third makes 528 and forces the move to the heap.
        growable.Write(bytes.data(), 512 - length);
        const uint8_t* inlineStorage = growable.GetBuffer();
        growable.Write(bytes.data(), length);
        EXPECT_EQ(growable.GetBuffer(), inlineStorage) << "the inline room is filled to its last byte";
        growable.Write(bytes.data(), length);
        EXPECT_NE(growable.GetBuffer(), inlineStorage);
        EXPECT_EQ(growable.GetSize(), 512 + length);
        EXPECT_EQ(std::memcmp(growable.GetBuffer() + 512, bytes.data(), static_cast<size_t>(length)), 0);
    }
}

// A copied block of up to 512 bytes lives inline; a larger one on the heap; both grow on.
TEST(BufferStreamTest, CopiedBytesLiveInlineUpTo512) {
    auto bytes = Sequence(600);
    for (const int32_t length : {0, 1, 110, 512, 513}) {
        SCOPED_TRACE(length);
        NetworkStream copy(bytes.data(), length, true, true);
        EXPECT_EQ(copy.GetSize(), length);
        EXPECT_EQ(copy.Tell(), 0);
        EXPECT_NE(copy.GetBuffer(), bytes.data());
        EXPECT_EQ(std::memcmp(copy.GetBuffer(), bytes.data(), static_cast<size_t>(length)), 0);
        uint8_t* heap = copy.TakeHeapBlock();
        // Null means that the bytes are inline, so 512 still gives null and 513 gives a block.
        // Freeing null does nothing.
        EXPECT_EQ(heap == nullptr, length <= 512);
        std::free(heap);
    }
    NetworkStream copy(bytes.data(), 510, true, true);
    copy.Seek(510);
    copy.Write(bytes.data(), 20);
    EXPECT_EQ(copy.GetSize(), 530);
    // The write crosses the inline limit: 510 copied bytes plus 20 new ones make 530, and the last
    // of the new ones has the value 19.
    EXPECT_EQ(copy.GetBuffer()[529], 19);
}

TEST(BufferStreamTest, ReadsStopAtTheEnd) {
    auto bytes = Sequence(20);
    BufferStream s(bytes.data(), 20, true, false);
    s.Seek(20);
    EXPECT_EQ(StreamErrorOf([&] { s.ReadByte(); }), kStreamPastEnd);
    EXPECT_EQ(StreamErrorOf([&] { s.Seek(21); }), kStreamPastEnd);
    EXPECT_EQ(StreamErrorOf([&] { s.Seek(-1); }), kStreamPastEnd);
    s.Seek(5);
    // A null destination skips the bytes: the cursor moves from 5 to 15 and nothing is copied.
    EXPECT_EQ(s.Read(nullptr, 10), 10);
    EXPECT_EQ(s.Tell(), 15);
    // Only 5 bytes remain after 15, so asking for 10 fails as a whole instead of returning a short
    // read.
    EXPECT_EQ(StreamErrorOf([&] { s.Read(nullptr, 10); }), kStreamPastEnd);
    EXPECT_EQ(s.Tell(), 15) << "a failed read leaves the stream unchanged";
    uint8_t out[5];
    EXPECT_EQ(StreamErrorOf([&] { s.Read(out, -1); }), kStreamPastEnd);
    // Added to the cursor at 15 this length would overflow int32_t; it must still be reported as
    // past the end.
    EXPECT_EQ(StreamErrorOf([&] { s.Read(out, INT32_MAX); }), kStreamPastEnd);
    EXPECT_EQ(s.Read(out, 5), 5);
    EXPECT_EQ(ToHex(out, 5), "0f 10 11 12 13");
    // Three before the end of 20 is 17. Reading that byte leaves the cursor at 18, and the step of
    // 1 below brings it to 19.
    s.SeekFrom(-3, KQStream::kSeekFromEnd);
    EXPECT_EQ(s.ReadByte(), 17);
    s.SeekFrom(1, KQStream::kSeekFromCurrent);
    EXPECT_EQ(s.ReadByte(), 19);
    s.SeekFrom(2, KQStream::kSeekFromStart);
    EXPECT_EQ(s.ReadByte(), 2);
    // An origin of 9 doesn't move the cursor, which stays at 3 where the last read left it.
    s.SeekFrom(0, 9);
    EXPECT_EQ(s.Tell(), 3);
    EXPECT_EQ(StreamErrorOf([&] { s.SeekFrom(INT32_MAX, KQStream::kSeekFromCurrent); }), kStreamPastEnd);
}

TEST(BufferStreamTest, WritesRejectBadArguments) {
    BufferStream s(0, true);
    // A null source is accepted as long as nothing is to be copied.
    s.Write(nullptr, 0);
    EXPECT_EQ(StreamErrorOf([&] { s.Write(nullptr, 1); }), kStreamWriteFailure);
    const uint8_t byte = 1;
    EXPECT_EQ(StreamErrorOf([&] { s.Write(&byte, -1); }), kStreamWriteFailure);
    s.WriteByte(1);
    // The cursor stands at 1, so the end position would not fit in int32_t.
    EXPECT_EQ(StreamErrorOf([&] { s.Write(&byte, INT32_MAX); }), kStreamWriteFailure);
    // A bad size gives the fixed-buffer code even though this stream can grow.
    EXPECT_EQ(StreamErrorOf([&] { s.SetSize(-1); }), kStreamFixedBufferFull);
    EXPECT_EQ(StreamErrorOf([&] { s.SetSize(INT32_MAX); }), kStreamFixedBufferFull);
    EXPECT_EQ(s.GetSize(), 1);
}

TEST(BufferStreamTest, WritingInsideOverwritesAndExtendsTheLength) {
    BufferStream s(0, true);
    s.Write("abcdef", 6);
    // Two bytes are overwritten and one is added: 4 + 3 makes a length of 7.
    s.Seek(4);
    s.Write("XYZ", 3);
    EXPECT_EQ(s.GetSize(), 7);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(s.GetBuffer()), 7), "abcdXYZ");
}

TEST(BufferStreamTest, SetSizeZeroFillsAndPullsTheCursorBack) {
    BufferStream s(0, true);
    const auto bytes = Sequence(10);
    s.Write(bytes.data(), 10);
    std::memset(s.GetBuffer() + 10, 0xCC, 502); // stale bytes that must not show
    // Growing from 10 to 600 also moves the bytes to the heap, so neither the stale inline bytes
    // nor those of the new block may show.
    s.SetSize(600);
    EXPECT_EQ(s.GetSize(), 600);
    for (int i = 10; i < 600; ++i)
        ASSERT_EQ(s.GetBuffer()[i], 0) << i;
    s.Seek(8);
    // The cursor at 8 would lie beyond the new end and is set to 5.
    s.SetSize(5);
    EXPECT_EQ(s.Tell(), 5);
    EXPECT_EQ(s.GetSize(), 5);
}

TEST(BufferStreamTest, StorageHandOver) {
    BufferStream s(0, true);
    s.Write("0123456789", 10);
    // Ten bytes lie inside the stream, yet the caller still gets a heap block that it must free.
    uint8_t* detached = s.DetachBuffer();
    EXPECT_EQ(std::memcmp(detached, "0123456789", 10), 0);
    std::free(detached);
    EXPECT_EQ(StreamErrorOf([&] { s.GetBuffer(); }), kStreamNoStorage);
    EXPECT_EQ(StreamErrorOf([&] { s.GetSize(); }), kStreamNoStorage);
    EXPECT_EQ(StreamErrorOf([&] { s.ReadByte(); }), kStreamNoStorage);
    EXPECT_EQ(StreamErrorOf([&] { s.WriteByte(0); }), kStreamNoStorage);
    EXPECT_EQ(StreamErrorOf([&] { s.Seek(0); }), kStreamNoStorage);
    uint8_t none[1];
    // Without storage even calls for zero bytes fail, so the storage check comes before the
    // shortcut for an empty length.
    EXPECT_EQ(StreamErrorOf([&] { s.Read(none, 0); }), kStreamNoStorage);
    EXPECT_EQ(StreamErrorOf([&] { s.Write(none, 0); }), kStreamNoStorage);
    EXPECT_EQ(StreamErrorOf([&] { s.SetSize(0); }), kStreamNoStorage);
    EXPECT_EQ(StreamErrorOf([&] { s.DetachBuffer(); }), kStreamNoStorage);

    // A caller's block becomes the storage and comes back unchanged.
    uint8_t* block = HeapBlock({1, 2, 3});
    BufferStream taken(block, 3, false, false);
    EXPECT_EQ(taken.GetBuffer(), block);
    // The same pointer comes back, so the test still holds the one block and frees it once.
    EXPECT_EQ(taken.DetachBuffer(), block);
    std::free(block);

    // A grown heap block is trimmed to its length on the way out.
    BufferStream big(0, true);
    const auto bytes = Sequence(600);
    big.Write(bytes.data(), 600);
    uint8_t* out = big.DetachBuffer();
    EXPECT_EQ(std::memcmp(out, bytes.data(), 600), 0);
    std::free(out);

    BufferStream adopted(0, true);
    // Adopt replaces the storage and its length. The last argument lets the block grow, which the
    // third byte below relies on.
    adopted.Adopt(HeapBlock({4, 5}), 2, true);
    EXPECT_EQ(ToHex(adopted), "04 05");
    adopted.Seek(2);
    adopted.WriteByte(6);
    EXPECT_EQ(ToHex(adopted), "04 05 06");
    auto* large = static_cast<uint8_t*>(std::malloc(1000));
    std::memset(large, 9, 1000);
    adopted.Adopt(large, 1000, false);
    EXPECT_EQ(adopted.GetBuffer(), large);
    // A null block is refused when the length says it holds bytes; the constructor below follows
    // the same rule.
    EXPECT_EQ(StreamErrorOf([&] { adopted.Adopt(nullptr, 1, true); }), kStreamCannotAllocate);

    EXPECT_EQ(StreamErrorOf([] { BufferStream(nullptr, 1, true, true); }), kStreamCannotAllocate);
}

TEST(BufferStreamTest, CallersGrowableBlockGrowsFromItsOwnSize) {
    BufferStream s(HeapBlock({1, 2, 3}), 3, false, true);
    s.Seek(3);
    // The block has exactly 3 bytes, so the fourth needs a larger one and the first three must
    // move with it.
    s.WriteByte(4);
    EXPECT_EQ(ToHex(s), "01 02 03 04");
}

TEST(BufferStreamTest, DumpRowsHexAndCharacters) {
    BufferStream s(0, true);
    s.Write("ABCDEFGHIJKLMNOP\x01\x7f q", 20);
    // The first argument limits the bytes shown and the second is the row width. The 20 bytes give
    // a full row and one of 4, padded so that the character columns line up; 01 and 7F are shown
    // as dots.
    const std::string dump = s.Dump(32, 16);
    EXPECT_EQ(dump, "\r\n"
                    "41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 \tABCDEFGHIJKLMNOP\r\n"
                    "01 7F 20 71                                     \t.. q            ");
    // Cut by the row limit: ends with CR LF.
    EXPECT_EQ(s.Dump(8, 4), "\r\n41 42 43 44 \tABCD\r\n45 46 47 48 \tEFGH\r\n");
    // A row width of 0 yields no rows, only the leading line break.
    EXPECT_EQ(s.Dump(100, 0), "\r\n");
    s.Close();
    // A closed stream can still be dumped without an error.
    EXPECT_EQ(s.Dump(32, 16), "\r\n");
}

TEST(BufferStreamTest, StrStreamBuildsTexts) {
    StrStream s;
    // The empty text and the null pointer both add nothing.
    s << "count=" << 42 << ' ' << -7 << ' ' << 4000000000u << "" << static_cast<const char*>(nullptr);
    // Writes the terminator that the C string comparison below needs; it counts in the size, 22
    // characters plus 1.
    s << '\0';
    EXPECT_STREQ(reinterpret_cast<const char*>(s.GetBuffer()), "count=42 -7 4000000000");
    EXPECT_EQ(s.GetSize(), 23);
}

TEST(BufferStreamTest, NetworkStreamIsACountedMemoryStream) {
    KQRef_Ptr<KQStream> shared(new NetworkStream());
    shared->WriteNetString("hi");
    // A net string is a two-byte length, high byte first, followed by the characters: 2 + 2 bytes
    // here.
    EXPECT_EQ(shared->GetSize(), 4);
    uint8_t bytes[] = {0, 1, 'x'};
    NetworkStream copy(bytes, 3, true, true);
    std::string text;
    copy.ReadNetString(text);
    EXPECT_EQ(text, "x");
}

TEST(BufferStreamTest, NetStringsAreCheckedBeforeAnythingIsAllocated) {
    // The length 0x8000 is above the largest allowed, 0x7FFF, and is a format error whatever
    // follows. 0x7FFF itself is allowed but runs past the single byte present. In the last case 3
    // bytes are stored, but the text ends at the zero inside them.
    const struct {
        std::vector<uint8_t> bytes;
        int error;
        const char* text;
    } cases[] = {
        {{0x80, 0x00}, kStreamBadFormat, nullptr},
        {{0xFF, 0xFF, 'a'}, kStreamBadFormat, nullptr},
        {{0x7F, 0xFF, 'a'}, kStreamPastEnd, nullptr},
        {{0x00}, kStreamPastEnd, nullptr},
        {{0x00, 0x00}, 0, ""},
        {{0x00, 0x03, 'a', 0, 'b'}, 0, "a"},
    };
    for (const auto& c : cases) {
        auto bytes = c.bytes;
        BufferStream s(bytes.data(), static_cast<int32_t>(bytes.size()), true, false);
        // The preset text makes the empty case meaningful: reading a length of 0 must clear it.
        std::string text = "unchanged";
        EXPECT_EQ(StreamErrorOf([&] { s.ReadNetString(text); }), c.error);
        if (c.text) {
            EXPECT_EQ(text, c.text);
        }
    }
    BufferStream out(0, true);
    // The longest text that can be written, 32767 characters, takes 32769 bytes with its length;
    // one character more is refused.
    out.WriteNetString(std::string(0x7FFF, 'a'));
    EXPECT_EQ(out.GetSize(), 0x7FFF + 2);
    EXPECT_EQ(StreamErrorOf([&] { out.WriteNetString(std::string(0x8000, 'a')); }), kStreamWriteFailure);
}

} // namespace
} // namespace TheTovrik

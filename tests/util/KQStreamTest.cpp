/*
 * Runs the default implementations of KQStream on a subclass that supplies only reading and
 * writing one byte over a vector. Block reads, skips and length-prefixed strings all pass through
 * those two, so the byte counter and the vector show what the base class did. Reads advance next_
 * while writes append at the end.
 */
#include "util/KQStream.h"

#include "SerialiserTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace TheTovrik {
namespace {

using testing::StreamErrorOf;

// Only the two pure operations: everything else is the base behaviour.
class ByteOnlyStream : public KQStream {
public:
    explicit ByteOnlyStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    uint8_t ReadByte() override {
        ++byteReads;
        if (next_ >= bytes_.size())
            KQ_THROW_STREAM(kStreamPastEnd);
        return bytes_[next_++];
    }
    void WriteByte(uint8_t byte) override { bytes_.push_back(byte); }

    std::vector<uint8_t> bytes_;
    size_t next_ = 0;
    int byteReads = 0;
};

TEST(KQStreamTest, BaseOperationsWorkByteByByte) {
    ByteOnlyStream s({1, 2, 3, 4, 5});
    EXPECT_FALSE(s.CanGetSize());
    EXPECT_FALSE(s.CanSeek());
    EXPECT_FALSE(s.CanRewind());
    EXPECT_EQ(s.GetSize(), -1);
    EXPECT_EQ(s.Tell(), -1);
    EXPECT_EQ(s.Remaining(), -1);
    // These three do nothing on such a stream: the read below still starts at the first byte.
    s.Seek(3);
    s.SetSize(0);
    s.Rewind();
    uint8_t two[2];
    EXPECT_EQ(s.Read(two, 2), 2);
    EXPECT_EQ(two[1], 2);
    EXPECT_EQ(s.Read(nullptr, 2), 2) << "a stream that cannot seek skips by reading";
    EXPECT_EQ(s.byteReads, 4);
    EXPECT_EQ(s.ReadByte(), 5);
    // All five bytes are used up by now. A negative count is refused with the same error.
    EXPECT_EQ(StreamErrorOf([&] { s.Read(two, 1); }), kStreamPastEnd);
    EXPECT_EQ(StreamErrorOf([&] { s.Read(two, -1); }), kStreamPastEnd);

    s.Write("ab", 2);
    EXPECT_EQ(s.bytes_.size(), 7u);
    EXPECT_EQ(StreamErrorOf([&] { s.Write(nullptr, 0); }), kStreamWriteFailure);
    EXPECT_EQ(StreamErrorOf([&] { s.Write("a", -1); }), kStreamWriteFailure);
    s.WriteNetString("");
    // Five bytes plus "ab" make 7, and an empty string still writes its two length bytes.
    EXPECT_EQ(s.bytes_.size(), 9u);
}

TEST(KQStreamTest, NetStringThroughTheBaseOperations) {
    ByteOnlyStream s({});
    s.WriteNetString("abc");
    EXPECT_EQ(s.bytes_, (std::vector<uint8_t>{0, 3, 'a', 'b', 'c'}));
    std::string text;
    s.ReadNetString(text);
    EXPECT_EQ(text, "abc");
    // The prefix announces 32767 bytes but one follows; the target text must stay as it was.
    ByteOnlyStream forged({0x7F, 0xFF, 'a'});
    EXPECT_EQ(StreamErrorOf([&] { forged.ReadNetString(text); }), kStreamPastEnd);
    EXPECT_EQ(text, "abc");
}

} // namespace
} // namespace TheTovrik

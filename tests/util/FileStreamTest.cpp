/*
 * Checks a file stream against real files in a temporary directory that is made for each test and
 * removed afterwards. The tests cover what each open mode does to a file, how reads, skips and
 * seeks move the position, and how resizing treats content and position. Failures are compared by
 * the error code caught from the call, and file content is read back separately from the stream
 * under test.
 */
#include "util/FileStream.h"

#include "SerialiserTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>

namespace TheTovrik {
namespace {

using testing::StreamErrorOf;

class FileStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name into this array, so it must be a writable copy and not a
        // pointer to a literal.
        char pattern[] = "/tmp/filestream-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string Path(const char* name) const { return (dir_ / name).string(); }
    // Reads through a separate handle, so it shows what has reached the file even while the stream
    // is open. A missing file gives an empty string.
    std::string Contents(const char* name) const {
        std::ifstream in(dir_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    std::filesystem::path dir_;
};

// Reading alone needs an existing file and writing alone empties it, while both together keep the
// content or create the file.
TEST_F(FileStreamTest, OpenModes) {
    EXPECT_EQ(StreamErrorOf([&] { FileStream(Path("missing").c_str(), FileStream::GENERIC_READ); }),
              kStreamCannotAllocate);
    EXPECT_EQ(StreamErrorOf([&] { FileStream(Path("f").c_str(), 0x12345678); }), kStreamCannotAllocate);
    {
        FileStream created(Path("f").c_str(), FileStream::GENERIC_WRITE);
        created.Write("hello", 5);
    }
    {
        FileStream both(Path("f").c_str(), FileStream::GENERIC_READ | FileStream::GENERIC_WRITE);
        EXPECT_EQ(both.GetSize(), 5);
        // Opening leaves the position at the start, so appending needs this seek.
        both.Seek(5);
        both.WriteByte('!');
    }
    EXPECT_EQ(Contents("f"), "hello!");
    {
        FileStream truncated(Path("f").c_str(), FileStream::GENERIC_WRITE);
        EXPECT_EQ(truncated.GetSize(), 0);
    }
    FileStream created(Path("g").c_str(), FileStream::GENERIC_READ | FileStream::GENERIC_WRITE);
    EXPECT_EQ(created.GetSize(), 0);
}

TEST_F(FileStreamTest, ReadsSkipsAndEnds) {
    {
        FileStream out(Path("f").c_str(), FileStream::GENERIC_WRITE);
        out.Write("0123456789", 10);
    }
    FileStream in(Path("f").c_str(), FileStream::GENERIC_READ);
    EXPECT_EQ(in.ReadByte(), '0');
    char buffer[4] = {};
    EXPECT_EQ(in.Read(buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "123");
    // A null buffer skips bytes: 1 + 3 + 2 puts the position at 6.
    EXPECT_EQ(in.Read(nullptr, 2), 2);
    EXPECT_EQ(in.Tell(), 6);
    // Only 4 bytes remain. A skip that is too long fails without moving, whereas the failed read
    // after it uses up the rest, so the next ReadByte fails too.
    EXPECT_EQ(StreamErrorOf([&] { in.Read(nullptr, 5); }), kStreamPastEnd);
    EXPECT_EQ(in.Tell(), 6);
    EXPECT_EQ(StreamErrorOf([&] { in.Read(buffer, 5); }), kStreamPastEnd);
    EXPECT_EQ(StreamErrorOf([&] { in.ReadByte(); }), kStreamPastEnd);
    EXPECT_EQ(StreamErrorOf([&] { in.Read(buffer, -1); }), kStreamPastEnd);
    EXPECT_EQ(StreamErrorOf([&] { in.WriteByte(1); }), kStreamWriteFailure);
    in.Seek(2);
    // Seeks outside 0 to 10 are ignored without an error; 10 itself, the end, is allowed.
    in.Seek(-1);
    EXPECT_EQ(in.Tell(), 2);
    in.Seek(11);
    EXPECT_EQ(in.Tell(), 2);
    in.Seek(10);
    EXPECT_EQ(in.Tell(), 10);
    in.Rewind();
    EXPECT_EQ(in.ReadByte(), '0');
    in.Close();
    // A second Close does nothing, but later use reports missing storage.
    in.Close();
    EXPECT_EQ(StreamErrorOf([&] { in.ReadByte(); }), kStreamNoStorage);
    EXPECT_EQ(StreamErrorOf([&] { in.Tell(); }), kStreamNoStorage);
}

TEST_F(FileStreamTest, SetSizeAppendsZerosOrTruncates) {
    FileStream f(Path("f").c_str(), FileStream::GENERIC_READ | FileStream::GENERIC_WRITE);
    f.Write("abcdef", 6);
    f.Seek(2);
    f.SetSize(10);
    EXPECT_EQ(f.GetSize(), 10);
    EXPECT_EQ(f.Tell(), 2);
    // The explicit length keeps the four zero bytes; without it the string would stop after
    // "abcdef".
    EXPECT_EQ(Contents("f"), std::string("abcdef\0\0\0\0", 10));
    f.SetSize(4);
    EXPECT_EQ(f.Tell(), 2);
    f.Seek(4);
    f.SetSize(3);
    EXPECT_EQ(f.Tell(), 3) << "a position beyond the new end stays at that end";
    // A negative size is ignored, leaving the three bytes in place.
    f.SetSize(-1);
    EXPECT_EQ(Contents("f"), "abc");
    EXPECT_EQ(StreamErrorOf([&] { f.Write(nullptr, 1); }), kStreamWriteFailure);
}

} // namespace
} // namespace TheTovrik

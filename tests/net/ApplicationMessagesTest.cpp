/*
 * Checks the wire form of the application messages byte by byte, then reads the same bytes back. A
 * frame starts with a ten-byte header: a big-endian size that counts the whole frame, four bytes
 * that tell the kinds of message apart, and a two-byte command. Many kinds follow it with a
 * transaction header, then their own fields and an optional body. Tests fill a message, call Pack
 * and compare the buffer, and SessionRegistry then rebuilds the message from its frame.
 * Hand-written frames cover input that the classes would not pack themselves, such as lengths that
 * run past the end.
 */
#include "WireBytes.h"
#include "net/ChangePasswordMessage.h"
#include "net/ImageClientRequestMessage.h"
#include "net/ImageStatusMessage.h"
#include "net/ImageUpdateMessage.h"
#include "net/ListTransportMessage.h"
#include "net/LogonMessage.h"
#include "net/LowLevelProtocolMsg.h"
#include "net/MessageTypeRegistry.h"
#include "net/PasswordTransform.h"
#include "net/PersistentObjectRequestMessage.h"

#include <gtest/gtest.h>

namespace TheTovrik {
namespace {

using testing::Bytes;
using testing::Concat;
using testing::Hex;

// GuidString(n) with a small n has n in its first byte on the wire and zeros after it. Using 5, 6
// and 7 for different fields makes a swapped GUID show up in a comparison.
const std::vector<uint8_t> kGuid5 = Hex("05 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
const std::vector<uint8_t> kGuid6 = Hex("06 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
const std::vector<uint8_t> kGuid7 = Hex("07 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
// Transaction id (GUID 5, number 2), error code 0, two empty texts.
const std::vector<uint8_t> kEmptyTransactionHeader =
    Concat({kGuid5, Hex("02 00 00 00"), Hex("00 00 00 00"), Hex("00 00 00 00")});

// Gives the transaction id that kEmptyTransactionHeader spells out. The number 2 goes out as 02 00
// 00 00, low byte first, unlike the big-endian frame size.
ObjectId FixedId() {
    ObjectId id;
    id.SetGuid(GuidString(5).GetGuid());
    id.SetNumber(2);
    return id;
}

// The session's registry, filed in the session's order.
class SessionRegistry {
public:
    // One prototype is filed for each message type. ListTransportMessage appears twice because the
    // class serves two types, the plain list and the list request notice.
    SessionRegistry() {
        registry_.Register(std::make_unique<ImageUpdateMessage>(0, GuidString(0)));
        registry_.Register(std::make_unique<ImageClientRequestMessage>(0, GuidString(0)));
        registry_.Register(std::make_unique<ImageStatusMessage>(0, GuidString(0)));
        registry_.Register(std::make_unique<LogonMessage>(3));
        registry_.Register(std::make_unique<ListTransportMessage>(0));
        registry_.Register(std::make_unique<PersistentObjectRequestMessage>(GuidString(0), 0, 0, 0));
        registry_.Register(std::make_unique<ChangePasswordMessage>(0));
        registry_.Register(std::make_unique<ListTransportMessage>(0, MessageType::kListRequestNotice));
        // The list is given the address of registry_, so the two have to stay together for as long
        // as frames are read.
        list_.Add(&registry_);
    }

    // Packs the message and makes a new one of its frame through the registry.
    template <class T> std::unique_ptr<T> RoundTrip(MessageObject& message) {
        // Pack has to come first, because it completes the frame that Bytes then copies.
        message.Pack();
        auto frame = Bytes(message);
        std::unique_ptr<MessageObject> made =
            list_.CreateMessage(frame.data(), static_cast<int32_t>(frame.size()));
        EXPECT_TRUE(made);
        // EXPECT_TRUE does not end the function, so the null case must leave here before the
        // pointer is used. Callers check the result with ASSERT_TRUE.
        if (!made)
            return nullptr;
        // The dereferenced pointer gives the dynamic type, so this demands exactly T and would not
        // accept a class derived from it.
        EXPECT_EQ(typeid(*made), typeid(T));
        EXPECT_EQ(made->GetType(), message.GetType());
        EXPECT_EQ(made->GetCmd(), message.GetCmd());
        EXPECT_EQ(made->GetVersion(), message.GetVersion());
        EXPECT_EQ(made->GetTransactionId(), message.GetTransactionId());
        // Packing the received message again must give the same bytes, which catches a field that
        // is read but not written back.
        made->Pack();
        EXPECT_EQ(Bytes(*made), frame);
        // Ownership moves from the base pointer to the typed one that the caller receives.
        return std::unique_ptr<T>(dynamic_cast<T*>(made.release()));
    }

private:
    // Declared before list_, so it is destroyed after the list that points to it.
    MessageTypeRegistry registry_;
    MessageTypeRegistryList list_;
};

TEST(ImageUpdateMessageTest, ExactBytesAndRoundTrip) {
    ImageUpdateMessage message(ImageUpdateMessage::kIncrementalUpdate, GuidString(5));
    // The fixed part is 10 bytes of header, 16 of GUID and 4 of value, so a new message stands at
    // 30, where the body begins. SetValue leaves that position alone: the 0xFF written next lands
    // behind the value and makes the size 31, or 0x1F.
    EXPECT_EQ(message.Tell(), 30);
    message.SetValue(0x0A0B0C0D);
    message.WriteU8(0xFF);
    message.Pack();
    EXPECT_EQ(Bytes(message), Concat({Hex("00 00 00 1F 01 00 03 E9 00 01"), kGuid5, Hex("0A 0B 0C 0D FF")}));
    EXPECT_EQ(message.GetBodyLength(), 1);

    auto made = SessionRegistry().RoundTrip<ImageUpdateMessage>(message);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetImageGuid(), GuidString(5));
    EXPECT_EQ(made->GetValue(), 0x0A0B0C0Du);
    // The read position must be put behind the GUID and the value before the body byte can be
    // read.
    made->SeekToBody();
    EXPECT_EQ(made->ReadU8(), 0xFF);
}

TEST(ImageUpdateMessageTest, CommandNames) {
    ImageUpdateMessage message(0, GuidString(0));
    EXPECT_STREQ(message.GetCommandName(), "FullImageUpdate");
    message.SetCmd(1);
    EXPECT_STREQ(message.GetCommandName(), "ImageUpdate");
    message.SetCmd(2);
    EXPECT_STREQ(message.GetCommandName(), "Unknown");
}

// The code ImageRevived is 3 and sits in the command field. Behind the GUID come four zero bytes,
// a value this test never sets, which gives 10 + 16 + 4 = 30.
TEST(ImageStatusMessageTest, PacksTo30Bytes) {
    ImageStatusMessage message(ImageStatusCode::ImageRevived, GuidString(0x11));
    message.Pack();
    EXPECT_EQ(Bytes(message),
              Hex("00 00 00 1E 01 00 03 EF 00 03 11 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
                  "00 00 00 00"));
    auto made = SessionRegistry().RoundTrip<ImageStatusMessage>(message);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetImageGuid(), GuidString(0x11));
}

TEST(ImageStatusMessageTest, CommandNames) {
    const char* names[] = {"ImageDied",           "ImageStale",           "ImageMoved",
                           "ImageRevived",        "FailedToReviveImage",  "FailedToRestoreImage",
                           "ImageRestored",       "MaximumLoad",          "RequestTimedOut",
                           "TransactionTimedOut", "DataPermissionDenied", "DataPermissionAllowed"};
    // The index in the table is the status code itself, so the order of the names matters. The
    // codes 12 and -1 below test just past both ends.
    for (int code = 0; code < 12; ++code)
        EXPECT_STREQ(ImageStatusMessage(code, GuidString(0)).GetCommandName(), names[code]);
    EXPECT_STREQ(ImageStatusMessage(12, GuidString(0)).GetCommandName(), "Unknown");
    EXPECT_STREQ(ImageStatusMessage(-1, GuidString(0)).GetCommandName(), "Unknown");
}

// The numeric fields all differ, so two of them exchanged in packing or reading would be noticed.
ImageRecord SampleImageRecord() {
    ImageRecord record;
    record.screenId = 0x0102;
    record.version = 3;
    record.value1 = 4;
    record.value2 = 5;
    record.text = "abc";
    record.imageGuid = GuidString(6);
    return record;
}

// The record takes 33 bytes: two 16-bit fields, two 32-bit fields, a text with a two-byte length,
// and the GUID. That is 2 + 2 + 4 + 4 + 2 + 3 + 16.
const std::vector<uint8_t> kSampleImageRecordBytes =
    Concat({Hex("01 02 00 03 00 00 00 04 00 00 00 05 00 03 61 62 63"), kGuid6});

TEST(ImageClientRequestMessageTest, CreateImageExactBytes) {
    ImageClientRequestMessage message(ImageRequestCode::CreateImage, GuidString(5));
    message.SetTransactionId(FixedId());
    message.SetFlags(0x10008);
    ASSERT_TRUE(message.WriteImageRecord(SampleImageRecord()));
    message.Pack();
    EXPECT_EQ(Bytes(message), Concat({Hex("00 00 00 5B 00 00 03 EB 00 64"), kEmptyTransactionHeader, kGuid5,
                                      Hex("00 01 00 08"), kSampleImageRecordBytes}));
    // 38 is the frame header of 10 plus the transaction header of 28. The remaining 53 are the
    // GUID (16), the flags (4) and the record (33), so the whole frame is 91 bytes, or 0x5B.
    EXPECT_EQ(message.GetSize() - 38, 53);

    auto made = SessionRegistry().RoundTrip<ImageClientRequestMessage>(message);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetImageGuid(), GuidString(5));
    EXPECT_EQ(made->GetFlags(), 0x10008u);
    ImageRecord record;
    ASSERT_TRUE(made->ReadImageRecord(record));
    EXPECT_EQ(record.screenId, 0x0102);
    EXPECT_EQ(record.version, 3);
    EXPECT_EQ(record.value1, 4u);
    EXPECT_EQ(record.value2, 5u);
    EXPECT_EQ(record.text, "abc");
    EXPECT_EQ(record.imageGuid, GuidString(6));
}

// The frame stops right after an empty text, 14 bytes into the record. The GUID at the end is
// optional: the read succeeds, and the caller's 42 stays in place.
TEST(ImageClientRequestMessageTest, RecordWithoutGuidKeepsTheOldOne) {
    auto frame = Concat({Hex("00 00 00 48 00 00 03 EB 00 74"), kEmptyTransactionHeader, kGuid5,
                         Hex("00 00 00 00"), Hex("00 07 00 01 00 00 00 08 00 00 00 09 00 00")});
    ImageClientRequestMessage message(frame.data(), static_cast<int32_t>(frame.size()));
    ImageRecord record;
    record.imageGuid = GuidString(42);
    ASSERT_TRUE(message.ReadImageRecord(record));
    EXPECT_EQ(record.screenId, 7);
    EXPECT_EQ(record.value2, 9u);
    EXPECT_EQ(record.imageGuid, GuidString(42));
    ImageCreateRecord create;
    // A create record has a second text after the GUID, and this frame has no bytes for either.
    EXPECT_FALSE(message.ReadImageCreateRecord(create));
}

// The two bytes would be enough for a screen id of 1, yet the record keeps 0x0102. A read that
// fails partway must not leave some fields new and others old.
TEST(ImageClientRequestMessageTest, ShortRecordReadsFalseAndChangesNothing) {
    ImageClientRequestMessage message(ImageRequestCode::OpenImage, GuidString(5));
    message.WriteU16(1);
    message.Pack();
    ImageRecord record = SampleImageRecord();
    EXPECT_FALSE(message.ReadImageRecord(record));
    EXPECT_EQ(record.text, "abc");
    EXPECT_EQ(record.screenId, 0x0102);
}

// The frame is the 91-byte layout of an image record plus four bytes for the second text, "xy"
// with its two-byte length, which makes 95, or 0x5F.
TEST(ImageClientRequestMessageTest, ImageCreateRecordFromTheServer) {
    auto frame = Concat({Hex("00 00 00 5F 00 00 03 EB 00 74"), kEmptyTransactionHeader, kGuid5,
                         Hex("00 00 00 00"), kSampleImageRecordBytes, Hex("00 02 78 79")});
    ImageClientRequestMessage message(frame.data(), static_cast<int32_t>(frame.size()));
    EXPECT_EQ(message.GetCommandName(), "Image Create Request");
    ImageCreateRecord record;
    ASSERT_TRUE(message.ReadImageCreateRecord(record));
    EXPECT_EQ(record.text, "abc");
    EXPECT_EQ(record.imageGuid, GuidString(6));
    EXPECT_EQ(record.text2, "xy");
}

TEST(ImageClientRequestMessageTest, RestoreRecordExactBytes) {
    ImageClientRequestMessage message(ImageRequestCode::RestoreImage, GuidString(5));
    message.SetTransactionId(FixedId());
    RestoreRecord record;
    // The cast assigns just the ImageRecord part, leaving the fields that RestoreRecord adds as
    // they were.
    static_cast<ImageRecord&>(record) = SampleImageRecord();
    // Setting the first and last of the four values shows their order on the wire. The two between
    // them are expected as zeros.
    record.values[0] = 1;
    record.values[3] = 4;
    record.savedState = {0xAB, 0xCD};
    record.trailingValues[0] = 0x10;
    record.trailingValues[1] = 0x20;
    ASSERT_TRUE(message.WriteRestoreRecord(record));
    message.Pack();
    // After the 33-byte record come four 32-bit values (16), a four-byte count with the saved
    // state (4 + 2) and two trailing values (8). With the 58 bytes ahead of the record that makes
    // 121, or 0x79.
    EXPECT_EQ(Bytes(message), Concat({Hex("00 00 00 79 00 00 03 EB 00 6A"), kEmptyTransactionHeader, kGuid5,
                                      Hex("00 00 00 00"), kSampleImageRecordBytes,
                                      Hex("00 00 00 01 00 00 00 00 00 00 00 00 00 00 00 04"),
                                      Hex("00 00 00 02 AB CD"), Hex("00 00 00 10 00 00 00 20")}));
}

// The codes 115 and 3 lie in or just past the known ranges and must come out as "Unknown", not as
// the name of a neighbour.
TEST(ImageClientRequestMessageTest, CommandNames) {
    const std::pair<int32_t, const char*> names[] = {{51, "Result Pending"},
                                                     {100, "Create Image"},
                                                     {101, "Delete Image"},
                                                     {102, "Open Image"},
                                                     {103, "Close Image"},
                                                     {104, "Save Image"},
                                                     {105, "Save All Images"},
                                                     {106, "Restore Image"},
                                                     {107, "Manual Update"},
                                                     {108, "Request Full Update"},
                                                     {109, "Request Save Info"},
                                                     {110, "Take Ownership"},
                                                     {111, "Release Ownership"},
                                                     {112, "Add Reference"},
                                                     {113, "Revive Image"},
                                                     {114, "Kill Image"},
                                                     {115, "Unknown"},
                                                     {116, "Image Create Request"},
                                                     {1000, "Request InterfaceFile"},
                                                     {0, "Command Succeeded"},
                                                     {1, "Command Failed"},
                                                     {2, "Command Timed Out"},
                                                     {3, "Unknown"}};
    for (const auto& [code, name] : names)
        EXPECT_EQ(ImageClientRequestMessage(code, GuidString(0)).GetCommandName(), name) << code;
}

// The fixed part after the two headers is 40 bytes: class (4), GUID (16), selector (4), eight zero
// bytes and two lengths (8). Both lengths stand before the text and the data, so 2 and 3 are
// followed by "ws" and then 01 02 03. The total is 38 + 40 + 5 = 83, or 0x53.
TEST(PersistentObjectRequestMessageTest, ExactBytesAndRoundTrip) {
    PersistentObjectRequestMessage message(GuidString(5), 103, PersistentObjectOp::RetrieveObject, 1);
    message.SetTransactionId(FixedId());
    message.SetText("ws");
    const uint8_t data[] = {1, 2, 3};
    message.GetData().Write(data, 3);
    message.Pack();
    EXPECT_EQ(Bytes(message), Concat({Hex("00 00 00 53 00 00 03 EC 00 65"), kEmptyTransactionHeader,
                                      Hex("00 00 00 67"), kGuid5, Hex("00 00 00 01 00 00 00 00 00 00 00 00"),
                                      Hex("00 00 00 02 00 00 00 03 77 73 01 02 03")}));

    auto made = SessionRegistry().RoundTrip<PersistentObjectRequestMessage>(message);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetObjectClass(), 103u);
    EXPECT_EQ(made->GetObjectGuid(), GuidString(5));
    EXPECT_EQ(made->GetSelector(), 1u);
    EXPECT_EQ(made->GetText(), "ws");
    EXPECT_EQ(Bytes(made->GetData()), Hex("01 02 03"));
    // Text and data belong to the message's own fields, so nothing is left over to count as body.
    EXPECT_EQ(made->GetBodyLength(), 0);
    EXPECT_STREQ(made->GetOperationName(), "RetrieveObject");
}

TEST(PersistentObjectRequestMessageTest, ExtraBytesFollowTheData) {
    PersistentObjectRequestMessage message(GuidString(5), 200, PersistentObjectOp::StoreObject, 0xFFFFFFFF);
    auto extra = std::make_unique<NetworkStream>();
    extra->WriteByte(0xEE);
    // The message takes over the extra stream, whose byte is packed last, after the empty text and
    // data.
    message.SetExtra(std::move(extra));
    message.Pack();
    auto bytes = Bytes(message);
    ASSERT_EQ(bytes.size(), 38u + 40u + 1u);
    EXPECT_EQ(bytes.back(), 0xEE);
    // The selector lies at 58: 38 bytes of headers, 4 of class and 16 of GUID.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 58, bytes.begin() + 62), Hex("FF FF FF FF"));
}

// The length field has to match the cut text, so it reads 0x3FF, or 1023, instead of 1500. It
// starts 32 bytes into the fixed part, with the data length of zero right behind it.
TEST(PersistentObjectRequestMessageTest, LongTextGoesOutCutTo1023Bytes) {
    PersistentObjectRequestMessage message(GuidString(5), 103, PersistentObjectOp::SQLQuery, 1);
    message.SetText(std::string(1500, 'q'));
    message.Pack();
    EXPECT_EQ(message.GetSize(), 38 + 40 + 1023);
    EXPECT_EQ(std::vector<uint8_t>(message.GetBuffer() + 38 + 32, message.GetBuffer() + 38 + 40),
              Hex("00 00 03 FF 00 00 00 00"));
}

// Builds a received frame by hand so that the two lengths can disagree with the bytes in the tail,
// which Pack would not produce. Only these lengths can be wrong: the frame size in the header is
// worked out from what is really there.
std::vector<uint8_t> PersistentFrame(uint32_t textLength, uint32_t dataLength,
                                     const std::vector<uint8_t>& tail) {
    auto body = Concat({Hex("00 00 00 67"), kGuid5, Hex("00 00 00 01 00 00 00 00 00 00 00 00")});
    const uint8_t lengths[8] = {
        static_cast<uint8_t>(textLength >> 24), static_cast<uint8_t>(textLength >> 16),
        static_cast<uint8_t>(textLength >> 8),  static_cast<uint8_t>(textLength),
        static_cast<uint8_t>(dataLength >> 24), static_cast<uint8_t>(dataLength >> 16),
        static_cast<uint8_t>(dataLength >> 8),  static_cast<uint8_t>(dataLength)};
    body.insert(body.end(), lengths, lengths + 8);
    body.insert(body.end(), tail.begin(), tail.end());
    const uint32_t size = static_cast<uint32_t>(10 + kEmptyTransactionHeader.size() + body.size());
    std::vector<uint8_t> header = {static_cast<uint8_t>(size >> 24),
                                   static_cast<uint8_t>(size >> 16),
                                   static_cast<uint8_t>(size >> 8),
                                   static_cast<uint8_t>(size),
                                   0,
                                   0,
                                   0x03,
                                   0xEC,
                                   0,
                                   50};
    return Concat({header, kEmptyTransactionHeader, body});
}

// The message keeps the first 1023 bytes of the text but must step over all 1500. Were it to move
// on by 1023 only, the data would begin with two of the remaining 477 text bytes in place of D1
// D2.
TEST(PersistentObjectRequestMessageTest, ReceivedLongTextIsSkippedWhole) {
    std::vector<uint8_t> tail(1500, 't');
    tail.insert(tail.end(), {0xD1, 0xD2});
    auto frame = PersistentFrame(1500, 2, tail);
    PersistentObjectRequestMessage message(frame.data(), static_cast<int32_t>(frame.size()));
    EXPECT_EQ(message.GetText(), std::string(1023, 't'));
    EXPECT_EQ(Bytes(message.GetData()), Hex("D1 D2"));
    EXPECT_EQ(message.GetBodyLength(), 0);
    EXPECT_STREQ(message.GetOperationName(), "ResultIsList");
}

TEST(PersistentObjectRequestMessageTest, LengthsOverrunningTheFrameThrow) {
    // The tail holds two bytes. With {1, 2} each length fits alone but the sum does not.
    // 0xFFFFFFFF would be -1 if taken as signed, and 1 + 0xFFFFFFFF wraps to 0 in 32 bits, so a
    // check that simply adds the two would let it pass.
    for (auto [text, data] :
         {std::pair<uint32_t, uint32_t>{3, 0}, {0, 3}, {1, 2}, {0xFFFFFFFF, 0}, {1, 0xFFFFFFFF}}) {
        auto frame = PersistentFrame(text, data, Hex("01 02"));
        try {
            PersistentObjectRequestMessage message(frame.data(), static_cast<int32_t>(frame.size()));
            // Reached only when the constructor accepted the lengths. The try block is used so
            // that the exception id can be checked as well as the type.
            ADD_FAILURE() << text << " " << data;
        } catch (const StreamException& e) {
            EXPECT_EQ(e.GetExceptionId(), kStreamBadFormat);
        }
    }
}

TEST(PersistentObjectRequestMessageTest, OperationNames) {
    const std::pair<int32_t, const char*> names[] = {
        {50, "ResultIsList"}, {100, "StoreObject"},  {101, "RetrieveObject"}, {102, "UpdateObject"},
        {103, "SQLQuery"},    {104, "RemoveObject"}, {1, "Command Failed"},   {99, "Unknown"}};
    for (const auto& [code, name] : names)
        EXPECT_STREQ(PersistentObjectRequestMessage(GuidString(0), 0, code, 0).GetOperationName(), name);
}

const uint8_t kPassword[] = {0x10, 0x20, 0x30, 0x40};

// Text B is left unset on purpose of the layout: it must still show up as an empty field between A
// and C. The user text is stored in its encoded form, in the first text of the transaction header.
LogonMessage SampleLogon(int32_t command) {
    LogonMessage message(command);
    message.SetTransactionId(FixedId());
    message.SetText1(message.EncodeUserText("user"));
    message.SetPasswordData(kPassword, sizeof kPassword);
    message.SetGuid(GuidString(7));
    message.SetTextA("a");
    message.SetTextC("cc");
    return message;
}

// The logon record is 33 bytes: password length and bytes (4 + 4), GUID (16), and three texts with
// two-byte lengths (3 + 2 + 4). The encoded user adds four bytes to the transaction header, so the
// record starts at 42 and the frame is 75 bytes, or 0x4B.
TEST(LogonMessageTest, ExactBytesAndRoundTrip) {
    LogonMessage message = SampleLogon(0);
    EXPECT_EQ(message.GetLogonRecordLength(), 33);
    message.Pack();
    EXPECT_EQ(Bytes(message),
              Concat({Hex("00 00 00 4B 00 00 03 ED 00 00"), kGuid5, Hex("02 00 00 00 00 00 00 00"),
                      Hex("00 04 6D 3F FD 28 00 00"), Hex("00 00 00 04 10 20 30 40"), kGuid7,
                      Hex("00 01 61 00 00 00 02 63 63")}));
    EXPECT_EQ(message.GetBodyLength(), 0);

    auto made = SessionRegistry().RoundTrip<LogonMessage>(message);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetPasswordData(), std::vector<uint8_t>(std::begin(kPassword), std::end(kPassword)));
    EXPECT_EQ(made->GetGuid(), GuidString(7));
    EXPECT_EQ(made->GetTextA(), "a");
    EXPECT_EQ(made->GetTextB(), "");
    EXPECT_EQ(made->GetTextC(), "cc");
    // ApplyToText undoes EncodeUserText, turning the four encoded bytes back into "user".
    EXPECT_EQ(made->ApplyToText(made->GetText1()), "user");
}

// For command 2 the reported record length is 0, although Pack still writes the 33 bytes. They
// therefore count as body, which starts at 42, while the same message with command 0 has an empty
// body.
TEST(LogonMessageTest, CommandTwoCountsNoRecordButCarriesOne) {
    LogonMessage message = SampleLogon(2);
    EXPECT_EQ(message.GetLogonRecordLength(), 0);
    message.Pack();
    EXPECT_EQ(message.GetSize(), 42 + 33);
    message.SeekToBody();
    EXPECT_EQ(message.Tell(), 42);
    EXPECT_EQ(message.GetBodyLength(), 33);
}

// The length field says 5, but only four bytes are left in the frame.
TEST(LogonMessageTest, PasswordLengthOverrunningTheFrameThrows) {
    auto frame = Concat(
        {Hex("00 00 00 2E 00 00 03 ED 00 00"), kEmptyTransactionHeader, Hex("00 00 00 05 01 02 03 04")});
    EXPECT_THROW(LogonMessage(frame.data(), static_cast<int32_t>(frame.size())), StreamException);
}

TEST(LogonMessageTest, EmptyPasswordInputLeavesItEmpty) {
    LogonMessage message(0);
    message.SetPasswordData(kPassword, sizeof kPassword);
    // Null data with a length, and data with a length of zero, both clear what was stored before.
    // The password is set again in between so that the second check does not start from an empty
    // one.
    message.SetPasswordData(nullptr, 4);
    EXPECT_TRUE(message.GetPasswordData().empty());
    message.SetPasswordData(kPassword, sizeof kPassword);
    message.SetPasswordData(kPassword, 0);
    EXPECT_TRUE(message.GetPasswordData().empty());
}

// Each password field is a four-byte length followed by its bytes, and the two need not be equally
// long. The size is 38 + 4 + 16 + 4 + 2 = 64, or 0x40.
TEST(ChangePasswordMessageTest, ExactBytesAndRoundTrip) {
    ChangePasswordMessage message(0);
    message.SetTransactionId(FixedId());
    std::vector<uint8_t> oldDigest(16, 0xAA);
    const uint8_t newDigest[] = {0x01, 0x02};
    message.SetPasswordData1(oldDigest.data(), oldDigest.size());
    message.SetPasswordData2(newDigest, sizeof newDigest);
    message.Pack();
    EXPECT_EQ(Bytes(message), Concat({Hex("00 00 00 40 00 00 04 10 00 00"), kEmptyTransactionHeader,
                                      Hex("00 00 00 10"), oldDigest, Hex("00 00 00 02 01 02")}));
    // Unlike the logon message, this class leaves the user text as it is.
    EXPECT_EQ(message.EncodeUserText("user"), "user");

    auto made = SessionRegistry().RoundTrip<ChangePasswordMessage>(message);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetPasswordData1(), oldDigest);
    EXPECT_EQ(made->GetPasswordData2(), Hex("01 02"));
}

// The first field is empty and valid, so the error can only come from the second, which claims one
// byte where the frame has ended.
TEST(ChangePasswordMessageTest, SecondLengthOverrunningTheFrameThrows) {
    auto frame = Concat(
        {Hex("00 00 00 2E 00 00 04 10 00 00"), kEmptyTransactionHeader, Hex("00 00 00 00 00 00 00 01")});
    EXPECT_THROW(ChangePasswordMessage(frame.data(), static_cast<int32_t>(frame.size())), StreamException);
}

// A packed password change carrying the sample password twice and the user "user".
void FillSampleChange(ChangePasswordMessage& change) {
    change.SetPasswordData1(kPassword, sizeof kPassword);
    change.SetPasswordData2(kPassword, sizeof kPassword);
    // The encoding changes nothing for this class, so the frame really contains the plain word
    // "user" that the tests search for.
    change.SetText1(change.EncodeUserText("user"));
    change.Pack();
}

TEST(CredentialMessagesTest, DescribeShowsNoPasswordOrUserText) {
    LogonMessage logon = SampleLogon(0);
    logon.Pack();
    ChangePasswordMessage change(0);
    FillSampleChange(change);
    // A plain copy made for sending, turned into a send-failure notice, is withheld as well.
    MessageObject notice(logon);
    // The failed type must be saved before SetType replaces it. Afterwards GetType would give
    // kSendFailed, and the notice would no longer tell which kind of message it carries.
    notice.SetFailedType(notice.GetType());
    notice.SetType(MessageType::kSendFailed);
    for (MessageObject* message :
         {static_cast<MessageObject*>(&logon), static_cast<MessageObject*>(&change), &notice}) {
        const std::string text = message->Describe();
        // The searches cover the forms in which the contents could appear: the password as hex and
        // as raw bytes, and the user name as plain text and as encoded hex.
        EXPECT_EQ(text.find("10 20 30 40"), std::string::npos) << text;
        EXPECT_EQ(text.find("user"), std::string::npos) << text;
        EXPECT_EQ(text.find("6D 3F FD 28"), std::string::npos) << text;
        EXPECT_EQ(text.find(std::string(reinterpret_cast<const char*>(kPassword), 4)), std::string::npos);
        EXPECT_EQ(text.find("MessageObject Type="), 0u) << text;
    }
}

// A registry without the credential classes (or with the plain fallback) makes plain messages of
// their frames; the digest must not reach a log that way either.
TEST(CredentialMessagesTest, FramesReadAsPlainMessagesAreWithheldToo) {
    LogonMessage logon = SampleLogon(0);
    logon.Pack();
    ChangePasswordMessage change(0);
    FillSampleChange(change);
    for (MessageObject* credential : {static_cast<MessageObject*>(&logon), static_cast<MessageObject*>(&change)}) {
        // Built from the raw frame as a base MessageObject, so no credential class takes part. The
        // decision to withhold has to come from the type, or from the failed type in the notice.
        MessageObject plain(credential->GetBuffer(), credential->GetSize());
        MessageObject notice(plain);
        notice.SetFailedType(notice.GetType());
        notice.SetType(MessageType::kSendFailed);
        for (MessageObject* message : {&plain, &notice}) {
            const std::string text = message->Describe();
            EXPECT_EQ(text, "MessageObject Type=" + std::to_string(message->GetType()) +
                                " CMD=0 (contents withheld)");
        }
    }
    // Other failed sends are still shown.
    MessageObject other(2000, 1, 0, true);
    other.SetFailedType(2000);
    other.SetType(MessageType::kSendFailed);
    // These four bytes are the size field of a frame with only a header, so finding them shows
    // that the dump is still printed for other types.
    EXPECT_NE(other.Describe().find("00 00 00 0A"), std::string::npos);
}

TEST(PasswordTransformTest, TableIsAPermutationAndItsInverseUndoesIt) {
    std::vector<uint8_t> all(256);
    for (int b = 0; b < 256; ++b)
        all[static_cast<size_t>(b)] = static_cast<uint8_t>(b);
    std::vector<uint8_t> bytes = all;
    LogonMessage logon(0);
    ChangePasswordMessage change(0);
    ASSERT_TRUE(logon.ApplyToBuffer(bytes.data(), bytes.size()));
    // Sorting the transformed bytes must give 0 to 255 again. That holds only if no two inputs
    // share an output, which is what makes an inverse possible.
    std::vector<uint8_t> sorted = bytes;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, all);
    EXPECT_NE(bytes, all);
    EXPECT_EQ(bytes[0], 0x5A);
    EXPECT_EQ(bytes[1], 0x01);
    EXPECT_EQ(bytes[0x41], 0xC1);
    EXPECT_EQ(bytes[0xFF], 0xB3);
    // The inverse is called on the other message class, so this also shows that both use the same
    // table.
    ASSERT_TRUE(change.ApplyInverseToBuffer(bytes.data(), bytes.size()));
    EXPECT_EQ(bytes, all);
    EXPECT_EQ(logon.ApplyToText(logon.EncodeUserText("Some User")), "Some User");
    EXPECT_EQ(change.ApplyToText("A"), logon.ApplyToText("A"));
}

// The list id travels in the command field, here 7, and the body byte brings the size to 11. The
// notice uses the same class with another type and has no body, so it is just the ten-byte header.
TEST(ListTransportMessageTest, ExactBytesAndRoundTrip) {
    ListTransportMessage message(7);
    message.WriteU8(0x64);
    message.Pack();
    EXPECT_EQ(Bytes(message), Hex("00 00 00 0B 00 00 03 EA 00 07 64"));
    auto made = SessionRegistry().RoundTrip<ListTransportMessage>(message);
    ASSERT_TRUE(made);
    // No seek is needed, even though RoundTrip has packed the message again.
    EXPECT_EQ(made->ReadU8(), 0x64);

    ListTransportMessage notice(9, MessageType::kListRequestNotice);
    notice.Pack();
    EXPECT_EQ(Bytes(notice), Hex("00 00 00 0A 00 00 03 F9 00 09"));
    EXPECT_TRUE(SessionRegistry().RoundTrip<ListTransportMessage>(notice));
}

// The length in front of the embedded frame has its low byte first, while the frame's own size is
// big-endian. Reading stops at 4 + 11 = 15, so the 0xEE that follows is left for the next reader.
TEST(ListTransportMessageTest, CreateFromStreamTakesTheEmbeddedFrame) {
    auto bytes = Concat({Hex("0B 00 00 00"), Hex("00 00 00 0B 00 00 03 EA 00 07 64"), Hex("EE")});
    NetworkStream stream(bytes.data(), static_cast<int32_t>(bytes.size()), true, true);
    auto message = ListTransportMessage::CreateFromStream(stream);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->GetCmd(), 7);
    EXPECT_EQ(Bytes(*message), Hex("00 00 00 0B 00 00 03 EA 00 07 64"));
    EXPECT_EQ(stream.Tell(), 15);
}

TEST(ListTransportMessageTest, CreateFromStreamRefusesBadLengths) {
    // Nine is less than a frame header, and twelve is one more than the eleven bytes that follow.
    // The last two are negative when read as signed 32-bit numbers: -1 and the lowest value there
    // is.
    for (const char* head : {"09 00 00 00", "0C 00 00 00", "FF FF FF FF", "00 00 00 80"}) {
        auto bytes = Concat({Hex(head), Hex("00 00 00 0B 00 00 03 EA 00 07 64")});
        NetworkStream stream(bytes.data(), static_cast<int32_t>(bytes.size()), true, true);
        EXPECT_THROW(ListTransportMessage::CreateFromStream(stream), StreamException) << head;
    }
}

// The connection id and the sender are kept in the object only; the ten packed bytes have no room
// for them.
TEST(LowLevelProtocolMsgTest, HeaderOnlyControlMessage) {
    LowLevelProtocolMsg message(MessageType::kHeartbeatMissed, ConnectionId(3, 0));
    message.Pack();
    EXPECT_EQ(Bytes(message), Hex("00 00 00 0A 01 00 00 69 00 00"));
    EXPECT_EQ(message.GetConnectionId(), ConnectionId(3));
    EXPECT_STREQ(message.GetSender(), "INTERNAL");
    EXPECT_EQ(message.GetKind(), MessageKind::Local);
}

} // namespace
} // namespace TheTovrik

namespace TheTovrik {
namespace {

// Packs a reply and reads it back from its bytes, so the tests get a message in the state of a
// received one, standing at its body. Text and data stay empty, which leaves the given bytes as
// the body.
std::unique_ptr<PersistentObjectRequestMessage> ListReply(int32_t command, const std::vector<uint8_t>& body) {
    PersistentObjectRequestMessage reply(GuidString(5), 103, command, 0xFFFFFFFF);
    reply.Write(body.data(), static_cast<int32_t>(body.size()));
    reply.Pack();
    auto frame = Bytes(reply);
    return std::make_unique<PersistentObjectRequestMessage>(frame.data(), static_cast<int32_t>(frame.size()));
}

TEST(PersistentObjectRequestMessageTest, ResultListIsHandedToTheSink) {
    auto reply = ListReply(PersistentObjectOp::ResultIsList,
                           Concat({Hex("0B 00 00 00"), Hex("00 00 00 0B 00 00 03 EA 00 07 64")}));
    const int32_t body = reply->Tell();
    int32_t listId = -1;
    EXPECT_TRUE(reply->ReadResultList([&listId](ListTransportMessage& list) { listId = list.GetCmd(); }));
    EXPECT_EQ(listId, 7);
    // The position is back at the start of the body, so the list could be read again.
    EXPECT_EQ(reply->Tell(), body);

    // A stream exception thrown by the sink does not reach the caller. It turns into a false
    // result, and the position is restored as it is after a success.
    EXPECT_FALSE(reply->ReadResultList([](ListTransportMessage&) { KQ_THROW_STREAM(kStreamBadFormat); }));
    EXPECT_EQ(reply->Tell(), body);
}

TEST(PersistentObjectRequestMessageTest, ResultListRefusesOtherCommandsAndBadLengths) {
    int calls = 0;
    auto count = [&calls](ListTransportMessage&) { ++calls; };
    // The body is the valid one from the test above, so only the command can be the reason for the
    // refusal.
    auto other = ListReply(PersistentObjectOp::RetrieveObject,
                           Concat({Hex("0B 00 00 00"), Hex("00 00 00 0B 00 00 03 EA 00 07 64")}));
    EXPECT_FALSE(other->ReadResultList(count));
    // The length announces eleven bytes but only four follow. The position must be restored after
    // this failure too.
    auto truncated = ListReply(PersistentObjectOp::ResultIsList, Hex("0B 00 00 00 00 00 00 0B"));
    const int32_t body = truncated->Tell();
    EXPECT_FALSE(truncated->ReadResultList(count));
    EXPECT_EQ(truncated->Tell(), body);
    // The sink must not be called in either case, not even with a partly read list.
    EXPECT_EQ(calls, 0);
}

} // namespace
} // namespace TheTovrik

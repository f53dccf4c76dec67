/*
 * Pins down the bytes of both interface file layouts and the way KQInterface loads, saves and
 * refuses them. Most tests build the expected file by hand, compare it with a save, then load it
 * into a store created with a different kind or number, so that values left over from before would
 * show. Custom definitions, files on disk and buffer growth are covered too. Changing an expected
 * array here means changing the file format.
 */
#include "InterfaceTestBytes.h"
#include "interface/IfaceDefCustom.h"
#include "interface/InterfaceDefinitionRegistry.h"
#include "interface/KQInterface.h"
#include "util/BufferStream.h"
#include "util/KQDate.h"

#include "../common/FuzzCorpus.h"
#include "../common/BuildPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace TheTovrik {
namespace {

using BytesBuilder = testing::Bytes;
using testing::LoadBytes;
using testing::SaveBytes;

// After the header come the field count, one pair of id and block offset per field, the size of
// the property block and the block itself.
constexpr int32_t kIndexed = 0;
// Fields and properties follow one another in a compact form and are closed by end marks, so the
// header gives no data size.
constexpr int32_t kMemberwise = 1;

// One field with a value of every type (the newest first in the block), one field without any.
KQInterface AllTypes() {
    KQInterface store(3, 77);
    // Added as 9 and then 5, while the files list 5 first: fields are kept by id, not by order of
    // creation.
    store.AddField(9);
    store.AddField(5);
    // The ids fall into ranges that match the types: 1 is an integer, 2000 a double, 4000 a date,
    // 6000 an object, 8000 a string and 10000 binary data.
    store.SetInt(5, 1, -2);
    store.SetDouble(5, 2000, 0.5);
    store.SetDate(5, 4000, KQDate(2018, 6, 20));
    store.SetObject(5, 6000, 7);
    store.SetString(5, 8000, "ab");
    store.SetBinary(5, 10000, "\x01\x02", 2);
    return store;
}

std::vector<uint8_t> AllTypesBuffer() {
    // Each property is a 32-bit id followed by its value, and 0x3FFF closes the field. Strings and
    // binary data start with a size that counts its own four bytes: "ab" gives 4 + 2 + 1 for the
    // terminating zero = 7, and the two binary bytes give 4 + 2 = 6. With the end mark this makes
    // 10 + 11 + 8 + 8 + 12 + 8 + 4 = 61 bytes.
    return BytesBuilder()
        .Le32(10000)
        .Le32(6)
        .U8({1, 2})
        .Le32(8000)
        .Le32(7)
        .Text("ab")
        .U8({0})
        .Le32(6000)
        .Le32(7)
        .Le32(4000)
        .U8({20, 6})
        .Le16(2018)
        .Le32(2000)
        .U8({0, 0, 0, 0, 0, 0, 0xE0, 0x3F})
        .Le32(1)
        .Le32(-2)
        .Le32(0x3FFF)
        .data;
}

TEST(KQInterfaceFileTest, EmptyStoreIndexedImage) {
    KQInterface store(1, 0);
    // The data size of 8 covers the field count and the block size, both zero.
    const auto expected = BytesBuilder().Header(1, 0, kIndexed, 0, 0, 8).Le32(0).Le32(0).data;
    EXPECT_EQ(SaveBytes(store, kIndexed), expected);
    EXPECT_EQ(SaveBytes(store, -1), expected) << "the general kind saves indexed by default";
    // Starts as kind 2 with number 5, so the checks below prove that both are replaced by the
    // file's values.
    KQInterface loaded(2, 5);
    ASSERT_TRUE(LoadBytes(loaded, expected));
    EXPECT_EQ(loaded.GetElementCount(), 0);
    EXPECT_EQ(loaded.GetNumber(), 0);
    EXPECT_EQ(loaded.GetDefinition()->GetKind(), 1);
}

TEST(KQInterfaceFileTest, EmptyStoreMemberwise) {
    KQInterface store(2, 0);
    // The data size is written as 0xFFFFFFFF. The body is a zero field count, a zero size hint and
    // F8 FF as the end of the fields.
    const auto expected =
        BytesBuilder().Header(2, 0, kMemberwise, 0, 0, 0xFFFFFFFF).U8({0x00, 0x00, 0xF8, 0xFF}).data;
    EXPECT_EQ(SaveBytes(store, kMemberwise), expected);
    EXPECT_EQ(SaveBytes(store, -1), expected) << "screens save member-wise by default";
    KQInterface loaded(1, 0);
    ASSERT_TRUE(LoadBytes(loaded, expected));
    EXPECT_EQ(loaded.GetElementCount(), 0);
    EXPECT_EQ(loaded.GetDefinition()->GetKind(), 2);
}

TEST(KQInterfaceFileTest, AllTypesIndexedImageBytes) {
    KQInterface store = AllTypes();
    const auto buffer = AllTypesBuffer();
    // The data size is 4 for the count, 4 for the block size, 2 * 8 for the table and 61 for the
    // block, 85 in all. Field 5 starts at offset 0, and field 9 has -1 because it owns no block.
    const auto expected = BytesBuilder()
                              .Header(3, 0, kIndexed, 77, 0, 8 + 16 + buffer.size())
                              .Le32(2)
                              .Le32(5)
                              .Le32(0)
                              .Le32(9)
                              .Le32(-1)
                              .Le32(static_cast<int64_t>(buffer.size()))
                              .Append(buffer)
                              .data;
    const auto saved = SaveBytes(store, kIndexed);
    EXPECT_EQ(saved, expected);
    KQInterface loaded(1, 0);
    ASSERT_TRUE(LoadBytes(loaded, saved));
    // Saving the loaded store again shows that the order inside the block survives, not just the
    // values.
    EXPECT_EQ(SaveBytes(loaded, kIndexed), saved);
    EXPECT_EQ(loaded.GetFirstProperty(9), nullptr);
    EXPECT_FALSE(loaded.HasProperty(9, 1));
}

TEST(KQInterfaceFileTest, AllTypesMemberwiseBytes) {
    KQInterface store = AllTypes();
    // The body opens with the field count 2 and the size hint 0x3D, the 61 bytes of the indexed
    // block. An id below 128 takes one byte. The larger ids here take two, high byte first with
    // the top bit set: 10000 is 0x2710 and becomes A7 10, and the end mark 0x3FFF becomes BF FF.
    // The string length 3 counts the terminating zero, unlike the indexed size of 7. The object at
    // 6000 is written as its id alone, with no value after it.
    const auto expected = BytesBuilder()
                              .Header(3, 0, kMemberwise, 77, 0, 0xFFFFFFFF)
                              .U8({0x02, 0x3D})
                              .U8({0x05})
                              .U8({0xA7, 0x10, 0x02, 0x01, 0x02})
                              .U8({0x9F, 0x40, 0x03, 'a', 'b', 0x00})
                              .U8({0x97, 0x70})
                              .U8({0x8F, 0xA0, 0x38, 0xD4})
                              .U8({0x87, 0xD0, 0xE1, 0xC0, 0x00})
                              .U8({0x01, 0xF8, 0xFE})
                              .U8({0xBF, 0xFF})
                              .U8({0x09, 0xBF, 0xFF})
                              .U8({0xF8, 0xFF})
                              .data;
    const auto saved = SaveBytes(store, kMemberwise);
    EXPECT_EQ(saved, expected);
    KQInterface loaded(1, 0);
    ASSERT_TRUE(LoadBytes(loaded, saved));
    EXPECT_EQ(SaveBytes(loaded, kMemberwise), saved);
    EXPECT_EQ(loaded.GetIntOr(5, 1, 0), -2);
    double d = 0;
    EXPECT_TRUE(loaded.GetDouble(5, 2000, &d));
    EXPECT_EQ(d, 0.5);
    KQDate date;
    EXPECT_TRUE(loaded.GetDate(5, 4000, &date));
    EXPECT_EQ(date, KQDate(2018, 6, 20));
    // The 7 set in AllTypes is not in the file. The property itself still exists, or the fallback
    // of -1 would come back instead of 0.
    EXPECT_EQ(loaded.GetIntOr(5, 6000, -1), 0) << "no object reference survives a member-wise file";
    EXPECT_STREQ(loaded.GetStringOr(5, 8000, ""), "ab");
    int32_t length = 0;
    // No buffer is passed as a fallback, so a pointer other than null can only come from the
    // store.
    EXPECT_NE(loaded.GetBinaryOr(5, 10000, &length, nullptr, 0), nullptr);
    EXPECT_EQ(length, 2);
    EXPECT_EQ(loaded.GetFirstProperty(9), nullptr);
}

TEST(KQInterfaceFileTest, FieldsWithoutPropertiesInBothLayouts) {
    KQInterface store(1, 3);
    store.AddField(4);
    store.AddField(8);
    EXPECT_EQ(
        SaveBytes(store, kIndexed),
        BytesBuilder().Header(1, 0, kIndexed, 3, 0, 24).Le32(2).Le32(4).Le32(-1).Le32(8).Le32(-1).Le32(0).data);
    EXPECT_EQ(SaveBytes(store, kMemberwise),
              BytesBuilder()
                  .Header(1, 0, kMemberwise, 3, 0, 0xFFFFFFFF)
                  .U8({0x02, 0x00, 0x04, 0xBF, 0xFF, 0x08, 0xBF, 0xFF, 0xF8, 0xFF})
                  .data);
    for (int32_t layout : {kIndexed, kMemberwise}) {
        KQInterface loaded(1, 0);
        ASSERT_TRUE(LoadBytes(loaded, SaveBytes(store, layout)));
        EXPECT_EQ(loaded.GetElementCount(), 2);
        EXPECT_EQ(loaded.GetFirstProperty(4), nullptr) << layout;
        EXPECT_EQ(loaded.GetFirstProperty(8), nullptr) << layout;
        // A field loaded without a block must be able to get one later, so the first property is
        // set after the load.
        EXPECT_TRUE(loaded.SetInt(8, 1, 1));
        EXPECT_EQ(loaded.GetIntOr(8, 1, 0), 1);
    }
}

TEST(KQInterfaceFileTest, HeaderValueRoundTripsAsSigned) {
    // 0xFFFF in the 16-bit header value has to come back as -1 and be saved as the same two bytes.
    auto bytes = BytesBuilder().Header(1, 0xFFFF, kIndexed, -1, 0, 8).Le32(0).Le32(0).data;
    KQInterface store(1, 0);
    ASSERT_TRUE(LoadBytes(store, bytes));
    EXPECT_EQ(store.GetHeaderValue(), -1);
    EXPECT_EQ(store.GetNumber(), -1);
    EXPECT_EQ(SaveBytes(store, kIndexed), bytes);
}

TEST(KQInterfaceFileTest, KindsWithoutARegisteredDefinitionLoadAsGeneral) {
    for (int32_t kind : {0, 12}) {
        // Created as kind 2, so ending up with definition 1 shows a real fallback and not the old
        // definition kept.
        KQInterface store(2, 0);
        ASSERT_TRUE(LoadBytes(store, BytesBuilder().Header(kind, 0, kIndexed, 0, 0, 8).Le32(0).Le32(0).data));
        EXPECT_EQ(store.GetDefinition(), GetInterfaceDefinition(1));
        // The fallback also reaches the saved file: kind 0 or 12 is written back as 1, so the kind
        // originally in the file is lost.
        EXPECT_EQ(SaveBytes(store, kIndexed), BytesBuilder().Header(1, 0, kIndexed, 0, 0, 8).Le32(0).Le32(0).data);
    }
}

TEST(KQInterfaceFileTest, BadHeadersAreRefusedWithoutAnException) {
    // In order: a wrong signature, a wrong first and a wrong second version byte, the unknown
    // layout 2, a signature cut short, and no bytes at all.
    const std::vector<std::vector<uint8_t>> files = {
        BytesBuilder().Text("QWMX").U8({2, 0}).data,
        BytesBuilder().Text("QWMT").U8({3, 0}).data,
        BytesBuilder().Text("QWMT").U8({2, 1}).data,
        BytesBuilder().Header(1, 0, 2, 0, 0, 8).Le32(0).Le32(0).data,
        BytesBuilder().Text("QWM").data,
        {},
    };
    for (const auto& file : files) {
        KQInterface store(1, 0);
        // The field gives the failed load something to clear. Without it an untouched store would
        // pass the checks too.
        store.AddField(1);
        EXPECT_FALSE(LoadBytes(store, file));
        EXPECT_EQ(store.GetElementCount(), 0);
        EXPECT_EQ(store.GetNumber(), 0);
    }
}

TEST(KQInterfaceFileTest, AnUnknownLayoutIsNotSaved) {
    KQInterface store(1, 0);
    BufferStream stream(0, true);
    EXPECT_FALSE(store.SaveToStream(&stream, 2));
    // The layout is checked before the header is written, so the refused stream stays empty.
    EXPECT_EQ(stream.GetSize(), 0);
}

TEST(KQInterfaceFileTest, MemberwiseWithUnknownFieldCountReadsEveryField) {
    // The count is F8 FF instead of a number, followed by a size hint of 0. Field 1 holds property
    // 2 with value 5, and field 3 holds nothing. The reader can stop only at the closing F8 FF,
    // and it must not trust the hint for its storage.
    const auto bytes = BytesBuilder()
                           .Header(2, 0, kMemberwise, 1, 0, 0xFFFFFFFF)
                           .U8({0xF8, 0xFF, 0x00})
                           .U8({0x01, 0x02, 0x05, 0xBF, 0xFF})
                           .U8({0x03, 0xBF, 0xFF})
                           .U8({0xF8, 0xFF})
                           .data;
    KQInterface store(1, 0);
    ASSERT_TRUE(LoadBytes(store, bytes));
    EXPECT_EQ(store.GetElementCount(), 2);
    EXPECT_EQ(store.GetIntOr(1, 2, 0), 5);
    EXPECT_TRUE(store.HasField(3));
}

TEST(KQInterfaceFileTest, CustomDefinitionTravelsWithTheFile) {
    // Layout -1 (the base's), pattern "P%d", entries 8010 "A" and 10 "BC": written sorted by id.
    const auto block = BytesBuilder()
                           .Le16(-1)
                           .U8({3})
                           .Text("P%d")
                           .Le16(2)
                           .Le16(8010)
                           .U8({1})
                           .Text("A")
                           .Le16(10)
                           .U8({2})
                           .Text("BC")
                           .data;
    const auto sorted = BytesBuilder()
                            .Le16(-1)
                            .U8({3})
                            .Text("P%d")
                            .Le16(2)
                            .Le16(10)
                            .U8({2})
                            .Text("BC")
                            .Le16(8010)
                            .U8({1})
                            .Text("A")
                            .data;
    // 5 bytes for the layout, the pattern length and the entry count, 3 for "P%d", 4 for the entry
    // "A" and 5 for "BC": 17 in all.
    const int32_t size = 5 + 3 + 4 + 5;
    ASSERT_EQ(block.size(), static_cast<size_t>(size));
    // The definition block stands between the header and the data. Its 17 bytes are counted in the
    // custom size and not in the data size, which stays 8.
    const auto file = BytesBuilder().Header(2, 0, kIndexed, 6, size, 8).Append(block).Le32(0).Le32(0).data;
    KQInterface store(1, 0);
    ASSERT_TRUE(LoadBytes(store, file));
    const InterfaceDefinition* definition = store.GetDefinition();
    ASSERT_TRUE(definition->IsCustom());
    EXPECT_EQ(definition->GetKind(), 2);
    EXPECT_STREQ(definition->GetPropertyName(10), "BC");
    // The block does not name 8000, so this name comes from the base, kind 2. The member-wise
    // default two lines down is inherited in the same way, because the block's layout is -1.
    EXPECT_STREQ(definition->GetPropertyName(8000), "Title");
    EXPECT_EQ(definition->GetDefaultLayout(), InterfaceFileLayout::Memberwise);
    std::string name;
    // The block's own pattern replaces the base's. It has one placeholder, so version 1 leaves no
    // trace in "P4".
    EXPECT_TRUE(definition->FormatFileNameByNumber(&name, 4, 1));
    EXPECT_EQ(name, "P4");
    const auto saved = SaveBytes(store, kIndexed);
    // The entries come out as 10 and then 8010 although they were read the other way round, so
    // only a file that is already sorted is reproduced byte for byte.
    EXPECT_EQ(saved, BytesBuilder().Header(2, 0, kIndexed, 6, size, 8).Append(sorted).Le32(0).Le32(0).data);

    KQInterface again(1, 0);
    ASSERT_TRUE(LoadBytes(again, saved));
    EXPECT_EQ(SaveBytes(again, kIndexed), saved);
    const KQInterface copy(again);
    EXPECT_NE(copy.GetDefinition(), again.GetDefinition()) << "a copy owns its own custom definition";
    EXPECT_STREQ(copy.GetDefinition()->GetPropertyName(8010), "A");
}

TEST(KQInterfaceFileTest, CustomDefinitionWithoutBase) {
    // Layout 1, no pattern and the single entry 5 named "X": 2 + 1 + 2 + 2 + 1 + 1 = 9 bytes.
    const auto block = BytesBuilder().Le16(1).U8({0}).Le16(1).Le16(5).U8({1}).Text("X").data;
    const auto file = BytesBuilder()
                          .Header(0, 0, kIndexed, 0, static_cast<int32_t>(block.size()), 8)
                          .Append(block)
                          .Le32(0)
                          .Le32(0)
                          .data;
    KQInterface store(1, 0);
    ASSERT_TRUE(LoadBytes(store, file));
    // With a definition block, kind 0 is kept and written back, whereas a file of kind 0 without
    // one turns into kind 1. As there is no base, the one entry is all it has.
    EXPECT_EQ(store.GetDefinition()->GetKind(), 0);
    EXPECT_EQ(store.GetDefinition()->GetPropertyCount(), 1);
    EXPECT_EQ(SaveBytes(store, kIndexed), file);
}

TEST(KQInterfaceFileTest, UntypedIdsCannotBeWrittenMemberwise) {
    KQInterface store(1, 0);
    store.AddField(1);
    // 12000 lies outside the id ranges that imply a type. A member-wise file writes ids without
    // types, so such a value could not be read back and the save is refused. The indexed layout
    // can still carry it.
    store.SetString(1, 12000, "x");
    EXPECT_TRUE(SaveBytes(store, kMemberwise).empty());
    KQInterface loaded(1, 0);
    ASSERT_TRUE(LoadBytes(loaded, SaveBytes(store, kIndexed)));
    EXPECT_STREQ(loaded.GetStringOr(1, 12000, ""), "x");
}

// The folder lives as long as the object. An assertion that ends the test early still runs the
// destructor, which removes the folder with all its contents.
class TemporaryFolder {
public:
    TemporaryFolder() {
        // mkdtemp changes this array in place, so it cannot be a string literal.
        char pattern[] = "/tmp/interface-test-XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~TemporaryFolder() { std::filesystem::remove_all(path_); }
    std::string File(const char* name) const { return path_ + "/" + name; }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

TEST(KQInterfaceFileTest, FilesRoundTripAndFailuresAreFalse) {
    TemporaryFolder folder;
    KQInterface store = AllTypes();
    const std::string path = folder.File("all.dcif");
    ASSERT_TRUE(store.SaveToFile(path.c_str()));
    // Counts the entries in the folder: after a save, only the target file itself may be there.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1)
        << "no temporary left";
    KQInterface loaded(1, 0);
    ASSERT_TRUE(loaded.LoadFromFile(path.c_str()));
    EXPECT_EQ(SaveBytes(loaded, kIndexed), SaveBytes(store, kIndexed));

    KQInterface empty(1, 0);
    empty.AddField(1);
    empty.AddField(2);
    ASSERT_TRUE(empty.SaveToFile(folder.File("empty.if").c_str()));
    // 24 for the header, 4 for the count, 2 * 8 for the table and 4 for the block size make 48
    // bytes, which also shows that the general kind saves indexed to files.
    EXPECT_EQ(std::filesystem::file_size(folder.File("empty.if")), 24u + 4 + 16 + 4);

    EXPECT_FALSE(loaded.LoadFromFile(folder.File("missing.if").c_str()));
    // The store still held the data of the earlier load, so a missing file clears it just as a bad
    // one does.
    EXPECT_EQ(loaded.GetElementCount(), 0);
    // Saving does not create missing folders.
    EXPECT_FALSE(store.SaveToFile(folder.File("no/such/folder.if").c_str()));
    EXPECT_FALSE(loaded.LoadFromFile(nullptr));
}

TEST(KQInterfaceFileTest, AFailedSaveLeavesTheOldFile) {
    TemporaryFolder folder;
    const std::string path = folder.File("Screen0001.sif");
    KQInterface good(2, 1);
    ASSERT_TRUE(good.SaveToFile(path.c_str()));
    const auto size = std::filesystem::file_size(path);
    KQInterface bad(2, 1);
    bad.AddField(1);
    // Screens save member-wise by default and this id has no member-wise form, so the save fails
    // on the content and not on the path.
    bad.SetString(1, 12000, "no type, so no member-wise form");
    EXPECT_FALSE(bad.SaveToFile(path.c_str()));
    // The size must be unchanged and the file must still load: a failed save may neither shorten
    // nor partly overwrite its target.
    EXPECT_EQ(std::filesystem::file_size(path), size);
    KQInterface loaded(1, 0);
    EXPECT_TRUE(loaded.LoadFromFile(path.c_str()));
    EXPECT_EQ(loaded.GetNumber(), 1);
}

// A server's screen whose size hint says one byte: the buffer is moved a number of times that grows
// with the logarithm of the size, not the size itself (4,000 fields took 375 moves in 128-byte steps).
TEST(KQInterfaceFileTest, ATooSmallSizeHintGrowsTheBufferGeometrically) {
    const auto bytes = testing::ReadFuzzInput(std::filesystem::path(TOVRIK_FIXTURES_DIR) / "interface" /
                                              "hostile" / "memberwise_size_hint_one.if");
    ASSERT_FALSE(bytes.empty());
    KQInterface store(1, 0);
    ASSERT_TRUE(LoadBytes(store, bytes));
    EXPECT_EQ(store.GetElementCount(), 4000);
    EXPECT_EQ(store.GetIntOr(4000, 1, 0), 4000);
    // Each field has one integer property: 4 bytes of id, 4 of value and 4 for the end mark.
    EXPECT_EQ(store.GetUsedSize(), 4000 * 12);
    // Doubling from one byte passes 48,000 after 16 steps (65,536), so 20 leaves some room, while
    // growth by a fixed step would go far beyond it.
    EXPECT_LE(store.GetGrowthCount(), 20);
    // Puts a limit on the other side, so that few moves are not bought with an oversized buffer.
    EXPECT_LE(store.GetCapacity(), store.GetUsedSize() * 2);

    // One property set after another stays linear as well.
    KQInterface built(1, 0);
    // Here no size hint exists at all, so the growth comes purely from adding fields and setting
    // properties.
    for (int32_t field = 1; field <= 4000; ++field) {
        built.AddField(field);
        built.SetInt(field, 1, field);
    }
    EXPECT_LE(built.GetGrowthCount(), 20);
}

} // namespace
} // namespace TheTovrik

/*
 * Pins down a store that keeps fields by ascending id, each with a block of typed properties in
 * one growing buffer. The property id selects the type: the tests use ids below 2000 for integers,
 * then doubles from 2000, dates from 4000, objects from 6000, texts from 8000 and bytes from
 * 10000. A field must be added before its properties can be set. Each test builds its own store,
 * so they share no state, and several check the used size to fix the layout of the buffer.
 */
#include "interface/KQInterface.h"
#include "interface/IfaceDefPredefined.h"
#include "interface/InterfaceDefinitionRegistry.h"
#include "util/KQDate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace TheTovrik {
namespace {

// Collects the ids in stored order. NextProperty returns the current id and advances the cursor,
// which turns null at the end; an empty block starts with null and gives an empty vector.
std::vector<int32_t> PropertyIds(const KQInterface& store, int32_t field) {
    std::vector<int32_t> ids;
    KQInterface::PropertyCursor cursor = store.GetFirstProperty(field);
    while (cursor)
        ids.push_back(store.NextProperty(&cursor));
    return ids;
}

TEST(KQInterfaceTest, NewStoreTakesTheRegisteredDefinitionOfItsKind) {
    KQInterface store(2, 42);
    // Compared by address: the store refers to the registered definition and does not hold one of
    // its own.
    EXPECT_EQ(store.GetDefinition(), GetInterfaceDefinition(2));
    EXPECT_EQ(store.GetNumber(), 42);
    EXPECT_EQ(store.GetHeaderValue(), 0);
    EXPECT_EQ(store.HasFields(), 0);
    EXPECT_FALSE(store.IsChanged());
    EXPECT_FALSE(store.GetCompareBeforeWrite());
}

TEST(KQInterfaceTest, SetOnAFieldThatWasNeverAddedIsRefused) {
    KQInterface store(1, 0);
    EXPECT_FALSE(store.SetInt(5, 0, 1));
    EXPECT_FALSE(store.SetString(5, 8000, "x"));
    EXPECT_FALSE(store.HasProperty(5, 0));
    // A refused set leaves no trace, so not even the buffer is allocated.
    EXPECT_EQ(store.GetUsedSize(), 0);
    EXPECT_EQ(store.GetCapacity(), 0);
}

TEST(KQInterfaceTest, FieldsStayAscendingAndIterateWithAOneBasedCursor) {
    KQInterface store(1, 0);
    // The second 10 is accepted with true but adds nothing, so the count below is 3.
    for (int32_t id : {30, 10, 20, 10})
        EXPECT_TRUE(store.AddField(id));
    EXPECT_EQ(store.GetElementCount(), 3);
    EXPECT_EQ(store.FindFieldIndex(20), 1);
    EXPECT_EQ(store.FindFieldIndex(25), -1);
    // Id 25 would go before 30, which is at index 2. For 31 no field follows, and -1 stands for
    // appending at the end.
    EXPECT_EQ(store.FindFieldInsertPosition(25), 2);
    EXPECT_EQ(store.FindFieldInsertPosition(31), -1);
    std::vector<int32_t> ids;
    // HasFields doubles as the start cursor: it is 0 for an empty store, and NextField sets the
    // cursor to 0 after the last field.
    for (int32_t cursor = store.HasFields(); cursor != 0;)
        ids.push_back(store.NextField(&cursor));
    EXPECT_EQ(ids, (std::vector<int32_t>{10, 20, 30}));
}

TEST(KQInterfaceTest, TheLaterPropertyComesFirstInTheBlock) {
    KQInterface store(2, 0);
    store.AddField(1);
    store.SetInt(1, 1, 10);
    store.SetString(1, 8000, "Title");
    // A new property goes to the front of its block, so 8000, set last, is read first.
    EXPECT_EQ(PropertyIds(store, 1), (std::vector<int32_t>{8000, 1}));
}

TEST(KQInterfaceTest, EveryTypeReadsBackWhatWasSet) {
    KQInterface store(2, 0);
    store.AddField(7);
    const KQDate date(2001, 2, 7);
    // The zero inside the data would cut it short if it were handled as text; the explicit length
    // keeps all 4 bytes.
    const uint8_t bytes[] = {1, 0, 2, 0xFF};
    ASSERT_TRUE(store.SetInt(7, 22, -5));
    ASSERT_TRUE(store.SetDouble(7, 2000, 1.25));
    ASSERT_TRUE(store.SetDate(7, 4000, date));
    ASSERT_TRUE(store.SetObject(7, 6000, 99));
    ASSERT_TRUE(store.SetString(7, 8001, "text"));
    ASSERT_TRUE(store.SetBinary(7, 10000, bytes, 4));

    int32_t i = 0;
    double d = 0;
    KQDate readDate;
    const char* text = nullptr;
    const void* data = nullptr;
    int32_t length = 0;
    EXPECT_TRUE(store.GetInt(7, 22, &i));
    EXPECT_EQ(i, -5);
    EXPECT_TRUE(store.GetDouble(7, 2000, &d));
    EXPECT_EQ(d, 1.25);
    EXPECT_TRUE(store.GetDate(7, 4000, &readDate));
    EXPECT_EQ(readDate, date);
    // An object value has the width of an integer and is read through GetInt.
    EXPECT_TRUE(store.GetInt(7, 6000, &i));
    EXPECT_EQ(i, 99);
    EXPECT_TRUE(store.GetString(7, 8001, &text));
    EXPECT_STREQ(text, "text");
    EXPECT_TRUE(store.GetBinary(7, 10000, &data, &length));
    ASSERT_EQ(length, 4);
    EXPECT_EQ(std::memcmp(data, bytes, 4), 0);
    EXPECT_EQ(store.GetIntOr(7, 23, -1), -1);
    EXPECT_STREQ(store.GetStringOr(7, 8002, "none"), "none");
}

TEST(KQInterfaceTest, UnnamedIdsKeepTheTypeOfTheirBlock) {
    KQInterface store(2, 0);
    store.AddField(1);
    // An id needs no name to have a type: 1500 is still an integer and 3999 still a double.
    EXPECT_EQ(store.GetDefinition()->GetPropertyName(1500), nullptr);
    EXPECT_TRUE(store.SetInt(1, 1500, 3));
    EXPECT_TRUE(store.SetDouble(1, 3999, 2.5));
    EXPECT_EQ(store.GetIntOr(1, 1500, 0), 3);
}

TEST(KQInterfaceTest, AccessorsOfTheWrongWidthAreRefused) {
    KQInterface store(2, 0);
    store.AddField(1);
    EXPECT_FALSE(store.SetInt(1, 2000, 1));
    EXPECT_FALSE(store.SetDouble(1, 0, 1.0));
    EXPECT_FALSE(store.SetString(1, 0, "x"));
    EXPECT_FALSE(store.SetInt(1, 8000, 1));
    // This id marks the end of a block, so storing it as a property would cut off what follows it.
    EXPECT_FALSE(store.SetBinary(1, InterfaceEndOfProperties, "x", 1));
    ASSERT_TRUE(store.SetBinary(1, 10000, "ab", 2));
    const char* text = nullptr;
    EXPECT_FALSE(store.GetString(1, 10000, &text)) << "bytes without a terminator are no text";
    EXPECT_FALSE(store.GetInt(1, 10000, nullptr));
    // The one accepted write takes 4 bytes of id, 4 of length, 2 of data and 4 for the end marker,
    // 14 in all. The refused ones added nothing.
    EXPECT_EQ(store.GetUsedSize(), 4 + 4 + 2 + 4);
}

TEST(KQInterfaceTest, CompareBeforeWriteTracksRealChanges) {
    KQInterface store(2, 0);
    store.AddField(1);
    ASSERT_TRUE(store.SetInt(1, 1, 5));
    EXPECT_TRUE(store.IsChanged());
    // While comparing is on, IsChanged speaks of the latest write only: writing an equal value
    // clears it again, even after an earlier real change. The setters return true in both cases.
    store.SetCompareBeforeWrite(true);
    EXPECT_FALSE(store.IsChanged()) << "turning the flag on clears changed";
    EXPECT_TRUE(store.SetInt(1, 1, 5));
    EXPECT_FALSE(store.IsChanged());
    EXPECT_TRUE(store.SetInt(1, 1, 6));
    EXPECT_TRUE(store.IsChanged());
    ASSERT_TRUE(store.SetString(1, 8000, "abc"));
    EXPECT_TRUE(store.SetString(1, 8000, "abc"));
    EXPECT_FALSE(store.IsChanged());
    // Only the first 3 characters count, so this equals the stored "abc".
    EXPECT_TRUE(store.SetFixedString(1, 8000, "abcdef", 3));
    EXPECT_FALSE(store.IsChanged());
    EXPECT_TRUE(store.SetString(1, 8000, "abd"));
    EXPECT_TRUE(store.IsChanged());
    EXPECT_TRUE(store.SetDate(1, 4000, KQDate(2020, 0, 1)));
    EXPECT_TRUE(store.SetDate(1, 4000, KQDate(2020, 0, 1)));
    EXPECT_FALSE(store.IsChanged());
    EXPECT_TRUE(store.SetDouble(1, 2000, 0.5));
    EXPECT_TRUE(store.SetDouble(1, 2000, 0.5));
    EXPECT_FALSE(store.IsChanged());
}

TEST(KQInterfaceTest, WithoutCompareEveryWriteCountsAsAChange) {
    KQInterface store(2, 0);
    store.AddField(1);
    store.SetInt(1, 1, 5);
    // Without comparing, even an equal value marks the store as changed.
    EXPECT_TRUE(store.SetInt(1, 1, 5));
    EXPECT_TRUE(store.IsChanged());
}

TEST(KQInterfaceTest, GrowingAnEarlyStringKeepsLaterFieldsReadable) {
    KQInterface store(2, 0);
    for (int32_t field = 1; field <= 3; ++field) {
        store.AddField(field);
        store.SetString(field, 8000, ("title " + std::to_string(field)).c_str());
        store.SetInt(field, 1, field * 100);
    }
    const std::string longText(300, 'x');
    // The block of field 1 grows by far more than its old size, so the blocks of fields 2 and 3
    // have to move and their offsets must follow.
    ASSERT_TRUE(store.SetString(1, 8000, longText.c_str()));
    const int32_t capacity = store.GetCapacity();
    // The buffer grows in steps of 128 bytes.
    EXPECT_EQ(capacity % 128, 0);
    EXPECT_STREQ(store.GetStringOr(1, 8000, ""), longText.c_str());
    for (int32_t field = 2; field <= 3; ++field) {
        EXPECT_STREQ(store.GetStringOr(field, 8000, ""), ("title " + std::to_string(field)).c_str());
        EXPECT_EQ(store.GetIntOr(field, 1, 0), field * 100);
    }
    // Shrinking moves the later blocks back but keeps the buffer. The integer in the same block
    // must survive as well.
    ASSERT_TRUE(store.SetString(1, 8000, "t"));
    EXPECT_EQ(store.GetCapacity(), capacity) << "the capacity never shrinks";
    EXPECT_STREQ(store.GetStringOr(1, 8000, ""), "t");
    EXPECT_EQ(store.GetIntOr(1, 1, 0), 100);
    EXPECT_STREQ(store.GetStringOr(3, 8000, ""), "title 3");
    EXPECT_EQ(store.GetIntOr(3, 1, 0), 300);
}

TEST(KQInterfaceTest, NullTextIsTheEmptyText) {
    KQInterface store(2, 0);
    store.AddField(1);
    ASSERT_TRUE(store.SetString(1, 8000, nullptr));
    EXPECT_STREQ(store.GetStringOr(1, 8000, "x"), "");
    // The empty text still stores its terminator, so the size is 13 bytes.
    EXPECT_EQ(store.GetUsedSize(), 4 + 4 + 1 + 4) << "L = 5";
}

TEST(KQInterfaceTest, NullBinaryDataStoresZerosAndAlwaysChanges) {
    KQInterface store(2, 0);
    store.AddField(1);
    store.SetCompareBeforeWrite(true);
    ASSERT_TRUE(store.SetBinary(1, 10000, nullptr, 3));
    // The same write again counts as a change even with comparing on, because there is no data to
    // compare with.
    ASSERT_TRUE(store.SetBinary(1, 10000, nullptr, 3));
    EXPECT_TRUE(store.IsChanged());
    const void* data = nullptr;
    int32_t length = 0;
    ASSERT_TRUE(store.GetBinary(1, 10000, &data, &length));
    ASSERT_EQ(length, 3);
    EXPECT_EQ(std::memcmp(data, "\0\0\0", 3), 0);
}

TEST(KQInterfaceTest, RemovingTheLastPropertyLeavesAnEmptyBlock) {
    KQInterface store(2, 0);
    store.AddField(1);
    store.AddField(2);
    store.SetInt(1, 1, 1);
    store.SetInt(2, 2, 2);
    EXPECT_TRUE(store.RemoveProperty(1, 1));
    EXPECT_FALSE(store.RemoveProperty(1, 1));
    EXPECT_EQ(store.GetFirstProperty(1), nullptr);
    EXPECT_EQ(store.GetIntOr(2, 2, 0), 2);
    // The emptied block of field 1 keeps its 4-byte end marker; field 2 has 8 bytes for id and
    // value plus its own marker.
    EXPECT_EQ(store.GetUsedSize(), 4 + 8 + 4);
    // An emptied block takes new properties again, and field 2 behind it stays readable.
    EXPECT_TRUE(store.SetInt(1, 3, 3));
    EXPECT_EQ(store.GetIntOr(1, 3, 0), 3);
    EXPECT_EQ(store.GetIntOr(2, 2, 0), 2);
}

TEST(KQInterfaceTest, ACopyReadsTheSameAndKeepsFieldsWithoutProperties) {
    KQInterface store(2, 9);
    store.AddField(1);
    store.AddField(2);
    store.AddField(3);
    store.SetString(1, 8000, "one");
    store.SetDouble(3, 2000, 3.5);
    const KQInterface copy(store);
    EXPECT_EQ(copy.GetNumber(), 9);
    EXPECT_EQ(copy.GetDefinition(), store.GetDefinition());
    EXPECT_EQ(copy.GetElementCount(), 3);
    // Field 2 never got a property, yet it must still be counted in the copy and not be dropped as
    // empty.
    EXPECT_EQ(copy.GetFirstProperty(2), nullptr);
    EXPECT_STREQ(copy.GetStringOr(1, 8000, ""), "one");
    double d = 0;
    EXPECT_TRUE(copy.GetDouble(3, 2000, &d));
    EXPECT_EQ(d, 3.5);
    EXPECT_EQ(copy.GetCapacity(), store.GetCapacity());
}

TEST(KQInterfaceTest, ClearKeepsTheDefinitionAndFlags) {
    KQInterface store(5, 3);
    store.AddField(1);
    store.SetInt(1, 1, 1);
    store.SetCompareBeforeWrite(true);
    // Clear drops the number, the fields and the buffer, while the kind and the compare flag stay.
    store.Clear();
    EXPECT_EQ(store.GetNumber(), 0);
    EXPECT_EQ(store.GetElementCount(), 0);
    EXPECT_EQ(store.GetCapacity(), 0);
    EXPECT_EQ(store.GetDefinition()->GetKind(), 5);
    EXPECT_TRUE(store.GetCompareBeforeWrite());
}

struct FormatCase {
    int32_t prop;
    const char* expected;
};

TEST(KQInterfaceTest, FormatPropertyTextByType) {
    KQInterface store(3, 0);
    store.AddField(1);
    store.SetInt(1, 1, -42);
    store.SetDouble(1, 2000, 1.5);
    store.SetDate(1, 4000, KQDate(2001, 2, 7));
    store.SetObject(1, 6000, 1234);
    store.SetString(1, 8000, "name");
    store.SetBinary(1, 10000, "abcde", 5);
    // The month in KQDate counts from 0, so 2 is printed as 3. An object has no text form, but
    // formatting it succeeds with an empty text.
    const FormatCase cases[] = {
        {1, "-42"}, {2000, "1.50000000"}, {4000, "3/7/2001"}, {6000, ""}, {8000, "name"}, {10000, "5 Bytes"},
    };
    for (const FormatCase& c : cases) {
        // Starts with other text, so that the empty result for the object shows it was really
        // overwritten.
        std::string text = "unchanged";
        EXPECT_TRUE(store.FormatPropertyText(1, c.prop, &text)) << c.prop;
        EXPECT_EQ(text, c.expected) << c.prop;
    }
    std::string text;
    EXPECT_FALSE(store.FormatPropertyText(1, 2, &text));
}

TEST(KQInterfaceTest, IdsWithoutATypeAreStoredAsVariableSizeAndHaveNoText) {
    KQInterface store(1, 0);
    store.AddField(1);
    // Id 12000 lies beyond the typed ranges. The value can be stored and read back, but without a
    // type it cannot be formatted.
    ASSERT_TRUE(store.SetString(1, 12000, "v"));
    EXPECT_STREQ(store.GetStringOr(1, 12000, ""), "v");
    std::string text;
    EXPECT_FALSE(store.FormatPropertyText(1, 12000, &text));
}

TEST(KQInterfaceTest, ManyFieldsAndPropertiesStayConsistent) {
    KQInterface store(2, 0);
    // Added in descending order, so each new field has to be inserted before all the others.
    for (int32_t field = 199; field >= 0; --field)
        store.AddField(field * 3);
    for (int32_t round = 0; round < 3; ++round) {
        for (int32_t field = 0; field < 200; ++field) {
            // The length varies from round to round: for field 10 it is 30, then 3, then 16.
            // Blocks thus grow and shrink in the middle of the buffer, and the blocks behind them
            // move each time.
            const std::string text(static_cast<size_t>((field * 7 + round * 13) % 40), 'a' + round);
            ASSERT_TRUE(store.SetString(field * 3, 8001, text.c_str()));
            ASSERT_TRUE(store.SetInt(field * 3, round, field + round));
        }
    }
    for (int32_t field = 0; field < 200; ++field) {
        const std::string text(static_cast<size_t>((field * 7 + 2 * 13) % 40), 'c');
        EXPECT_STREQ(store.GetStringOr(field * 3, 8001, "?"), text.c_str());
        // The rounds wrote the integers under ids 0, 1 and 2, so all three survive, whereas the
        // text under 8001 is that of the last round.
        for (int32_t round = 0; round < 3; ++round)
            EXPECT_EQ(store.GetIntOr(field * 3, round, -1), field + round);
    }
}

} // namespace
} // namespace TheTovrik

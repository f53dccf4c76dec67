/*
 * Checks the tables that tie field type codes to names and makers, the factory that builds a field
 * from a code, and the 64-bit flag word. The factory tests cover fields made with and without a
 * list, and codes that yield no field. Much of the table checking walks the codes from -1 to one
 * past the last, so both edges are covered.
 */
#include "fields/FieldType.h"
#include "FieldTestSupport.h"
#include "fields/BaseField.h"
#include "fields/FieldFlags.h"
#include "fields/FieldList.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <set>
#include <vector>

namespace TheTovrik {
namespace {

TEST(FieldTypeTest, TheNameTableHoldsFortyNineCodesInItsOrder) {
    const std::vector<int32_t> order{28, 32, 52, 14, 0,  30, 36, 37, 50, 51, 22, 12, 11, 34, 6, 54, 33,
                                     1,  2,  10, 20, 31, 35, 25, 5,  23, 27, 13, 53, 21, 26, 3, 15, 38,
                                     41, 39, 40, 42, 44, 45, 46, 19, 47, 55, 56, 57, 58, 49, 59};
    // Must hold before the loop, which indexes order by the table's count.
    ASSERT_EQ(order.size(), static_cast<size_t>(kFieldTypeNameCount));
    std::set<int32_t> seen;
    for (int i = 0; i < kFieldTypeNameCount; ++i) {
        EXPECT_EQ(FieldTypeNameTable[i].type, order[i]) << i;
        // The second part of the insert result is false for a code already seen, so a duplicate
        // row fails here.
        EXPECT_TRUE(seen.insert(FieldTypeNameTable[i].type).second) << i;
    }
}

TEST(FieldTypeTest, NamesByCode) {
    const std::vector<std::pair<int32_t, const char*>> cases{
        {0, "Caption Field"},     {2, "Horz. Line Field"},         {13, "String Field"},
        {19, "3D Toggle Button"}, {36, "Combo List Field"},        {42, "GridControl Field"},
        {47, "Scroll Pane"},      {59, "File Import Export Field"}};
    for (const auto& [code, name] : cases) {
        ASSERT_NE(GetFieldTypeName(code), nullptr) << code;
        EXPECT_STREQ(GetFieldTypeName(code), name) << code;
    }
    // Gaps between the codes and values beyond both ends give null rather than an empty name, so
    // callers have to check the result.
    for (int32_t code : {4, 7, 8, 9, 16, 17, 18, 24, 29, 43, 48, 60, -1, 61, INT_MIN})
        EXPECT_EQ(GetFieldTypeName(code), nullptr) << code;
}

TEST(FieldTypeTest, OnlyTheFourValueCodesArePlainValueFields) {
    // Starts one below the first code and ends one above the last, so a range test that is off at
    // either end shows up.
    for (int32_t type = -1; type <= kLastFieldType + 1; ++type)
        EXPECT_EQ(IsPlainValueField(type), type >= FT_INTEGER && type <= FT_STRING) << type;
}

TEST(FieldTypeTest, CodesWithoutAClassMakeNoField) {
    FieldList list(1);
    // Code 47 has a name, Scroll Pane, but still makes no field: a name does not imply a class.
    for (int32_t code : {4, 7, 8, 9, 16, 17, 18, 24, 29, 43, 47, -1, 61, 1000, INT_MIN, INT_MAX})
        EXPECT_EQ(BaseField::Create(code, 5, &list), nullptr) << code;
    // A refused code must not leave a half-made entry in the list.
    EXPECT_EQ(list.GetFieldCount(), 0);
}

TEST(FieldTypeTest, ACaptionIsAPlainBaseFieldWithItsTextFormatted) {
    // Made without a list, so the test holds the field in a unique_ptr; the fields registered in a
    // list below are not deleted by the test.
    std::unique_ptr<BaseField> field(BaseField::Create(FT_CAPTION, 7, nullptr));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetType(), FT_CAPTION);
    EXPECT_EQ(field->GetId(), 7);
    EXPECT_EQ(field->GetText(), "Value");
    EXPECT_EQ(field->GetFieldList(), nullptr);
}

TEST(FieldTypeTest, AFieldMadeForAListIsRegisteredThere) {
    FieldList list(1);
    BaseField* first = BaseField::Create(FT_CAPTION, 7, &list);
    BaseField* second = BaseField::Create(FT_CAPTION, 8, &list);
    EXPECT_EQ(list.GetFieldCount(), 2);
    EXPECT_EQ(list.GetFieldAt(1), second);
    EXPECT_EQ(list.FindField(7), first);
    EXPECT_EQ(first->GetFieldList(), &list);
}

TEST(FieldTypeTest, EveryKindOfTheTableMakesAFieldOfItsCodeButThoseMadeAbove) {
    std::set<int32_t> seen;
    std::set<int32_t> withoutMaker;
    for (const FieldKind& kind : FieldKindTable) {
        EXPECT_TRUE(seen.insert(kind.type).second) << kind.type;
        EXPECT_EQ(GetFieldTypeName(kind.type), kind.name) << kind.type;
        // Entries without a maker are set aside before Create is tried, and the collected set is
        // compared afterwards.
        if (!kind.make) {
            withoutMaker.insert(kind.type);
            continue;
        }
        std::unique_ptr<BaseField> field(BaseField::Create(kind.type, 3, nullptr));
        ASSERT_NE(field, nullptr) << kind.type;
        EXPECT_EQ(field->GetType(), kind.type);
        // Compares addresses: the lookup returns the table's own entry, not a copy.
        EXPECT_EQ(FindFieldKind(kind.type), &kind);
    }
    // The grid field is registered from the controls; the scroll pane has a name and no class.
    EXPECT_EQ(withoutMaker, (std::set<int32_t>{FT_GRIDCONTROL, FT_SCROLLPANE}));
    // Checks the lookup in both directions: it finds every code in the table and none in this
    // range that the table lacks.
    for (int32_t type = -1; type <= kLastFieldType + 1; ++type)
        EXPECT_EQ(FindFieldKind(type) != nullptr, seen.count(type) == 1) << type;
    EXPECT_EQ(FindFieldKind(FT_LISTROOT), nullptr);
}

TEST(FieldFlagsTest, SetResetAndTest) {
    FieldFlags flags;
    EXPECT_TRUE(flags.IsEmpty());
    flags.Set(5);
    // Bit 33 lies beyond a 32-bit word, so shifts done in 32 bits would fail here. With bit 5 the
    // mask is 8589934592 + 32.
    flags.Set(33);
    EXPECT_TRUE(flags.Test(5));
    EXPECT_TRUE(flags.Test(33));
    EXPECT_FALSE(flags.Test(0));
    EXPECT_EQ(flags.GetMask(), (uint64_t{1} << 33) + (uint64_t{1} << 5));
    EXPECT_EQ(flags.Reset(33).GetMask(), uint64_t{1} << 5);
    EXPECT_FALSE(flags.Test(64));
    flags.Clear();
    EXPECT_EQ(flags.GetMask(), 0u);
}

TEST(FieldFlagsTest, BitsOutsideTheWordChangeNothing) {
    FieldFlags flags(0x10);
    // Shifting a 64-bit value by 64 or more, or by a negative count, is undefined in C++, so the
    // bit number needs a range check first. If it wrapped instead, 65 would set bit 1 and turn
    // 0x10 into 0x12.
    for (int bit : {64, 65, 200, -1, INT_MIN}) {
        EXPECT_EQ(flags.Set(bit).GetMask(), 0x10u) << bit;
        EXPECT_EQ(flags.Reset(bit).GetMask(), 0x10u) << bit;
        EXPECT_FALSE(flags.Test(bit)) << bit;
    }
    // Bit 63 is the highest valid one, so the range check must still let it through.
    flags.Set(63);
    EXPECT_TRUE(flags.Test(63));
    const FieldFlags copy = flags;
    EXPECT_EQ(copy, flags);
}

} // namespace
} // namespace TheTovrik

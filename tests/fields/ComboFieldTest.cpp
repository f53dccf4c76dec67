/*
 * Checks how a combo field moves between a listed item and free text. The fixture gives it two
 * items and selects the first; SetStringValue then either selects an item by name or stores the
 * text as free text. Integer value, shown text and string value are read back to tell the two
 * cases apart.
 */
#include "fields/ComboField.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"

#include <gtest/gtest.h>

#include <memory>

namespace TheTovrik {
namespace {

class ComboFieldTest : public ::testing::Test {
protected:
    ComboFieldTest() {
        field = new ComboField(5, &list);
        // Entries are split at the bar, each a name and its value. The flags are cleared last so
        // that tests see only their own changes.
        field->SetListText("Spot=1|Forward=2");
        field->SetIntValue(1);
        field->GetChangeFlags().Clear();
    }

    FieldList list{1};
    ComboField* field = nullptr;
};

TEST_F(ComboFieldTest, TheFactoryMakesItUnderItsOwnType) {
    std::unique_ptr<BaseField> made(BaseField::Create(FT_COMBOLIST, 3, nullptr));
    ASSERT_NE(dynamic_cast<ComboField*>(made.get()), nullptr);
    EXPECT_EQ(made->GetType(), FT_COMBOLIST);
}

TEST_F(ComboFieldTest, ATextNamingNoItemBecomesTheFreeTextOnce) {
    EXPECT_TRUE(field->SetStringValue("Swap"));
    EXPECT_EQ(field->GetIntValue(), ComboField::kNoItem);
    EXPECT_EQ(field->GetText(), "Swap");
    EXPECT_STREQ(field->GetStringValue(), "Swap");
    EXPECT_TRUE(field->GetChangeFlags().Test(FieldFlags::F_VALUE));
    field->GetChangeFlags().Clear();
    EXPECT_FALSE(field->SetStringValue("Swap"));
    EXPECT_FALSE(field->GetChangeFlags().Test(FieldFlags::F_VALUE));
}

TEST_F(ComboFieldTest, AnItemsNameSelectsItAndKeepsTheFreeText) {
    field->SetStringValue("Swap");
    // Selecting an item leaves the earlier free text stored, but GetStringValue gives null as long
    // as the item is selected.
    EXPECT_TRUE(field->SetStringValue("Forward"));
    EXPECT_EQ(field->GetIntValue(), 2);
    EXPECT_EQ(field->GetText(), "Forward");
    EXPECT_EQ(field->GetFreeText(), "Swap");
    EXPECT_EQ(field->GetStringValue(), nullptr);
}

TEST_F(ComboFieldTest, ANewFilterMarksItsGroupAndACopyKeepsIt) {
    EXPECT_TRUE(field->SetFilterString("C[0-9]+"));
    EXPECT_TRUE(field->GetChangeFlags().Test(FieldFlags::F_CUSTOM3));
    EXPECT_FALSE(field->SetFilterString("C[0-9]+"));
    field->SetStringValue("C1");
    std::unique_ptr<BaseField> copy = field->Clone();
    EXPECT_STREQ(dynamic_cast<const ComboField&>(*copy).GetFilterString(), "C[0-9]+");
    EXPECT_EQ(copy->GetText(), "C1");
    // A null widget value is accepted without effect: the text stays C1.
    field->AcceptWidgetValue(nullptr);
    EXPECT_EQ(field->GetText(), "C1");
}

} // namespace
} // namespace TheTovrik

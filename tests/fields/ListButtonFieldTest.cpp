/*
 * Checks how list fields turn item text into rows, values and shown text, and how the button kinds
 * act on those rows when clicked. Items are separated by bars and may carry an explicit value, as
 * in "A=10|B=20"; a text such as "@1" makes a field share the items of the field with that id. The
 * list tests set the text first and then a value or a row, and read the resulting text. The button
 * tests add fields to a fixture whose fake container counts the events of a click.
 */
#include "FieldTestSupport.h"
#include "fields/ButtonField.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "fields/ListField.h"
#include "platform/gui/ColorManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace TheTovrik {
namespace {

using testing::FakeContainer;

std::string ListTextOf(const ListField& field) {
    std::string text;
    field.GetListText(text);
    return text;
}

// One row of the table below: the item text, the value and format given to the field, and the text
// it must then show.
struct FormatCase {
    const char* items;
    int32_t value;
    int32_t format;
    const char* text;
};

class ListFieldFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ListFieldFormatTest, ShowsTheItemsOfTheValue) {
    const FormatCase& c = GetParam();
    FieldList list(1);
    auto* field = new ListField(5, &list);
    // The default string is what shows when no item fits the value, as for value 5 in format 0.
    field->SetDefaultString("none");
    field->SetListText(c.items);
    field->SetFormat(c.format);
    field->SetIntValue(c.value);
    field->FormatText();
    EXPECT_EQ(field->GetText(), c.text);
}

// Formats 11 to 14 read the value as bits: 5 is 1 + 4, so A and C show and B=2 does not, and only
// the separator differs. Format 0 needs an exact match, so 5 falls back to the default while 4
// gives C. Items without a value count from 0, and "=0" is a real item with empty text, so no
// default appears. -2147483647 has the top and the lowest bit set and shows High ahead of Low,
// although Low is listed first. Three=3 covers two bits and is left out for 3.
INSTANTIATE_TEST_SUITE_P(
    Formats, ListFieldFormatTest,
    ::testing::Values(FormatCase{"A=1|B=2|C=4", 5, 11, "A,C"}, FormatCase{"A=1|B=2|C=4", 5, 12, "A.C"},
                      FormatCase{"A=1|B=2|C=4", 5, 13, "A/C"}, FormatCase{"A=1|B=2|C=4", 5, 14, "A-C"},
                      FormatCase{"A=1|B=2|C=4", 5, 15, "2"}, FormatCase{"A=1|B=2|C=4", 5, 0, "none"},
                      FormatCase{"A=1|B=2|C=4", 4, 0, "C"}, FormatCase{"A|B|C", 1, 0, "B"},
                      FormatCase{"=0", 0, 0, ""},
                      FormatCase{"Low=1|High=-2147483648", -2147483647, 11, "High,Low"},
                      FormatCase{"Low=1|Three=3", 3, 11, "Low"}));

TEST(ListFieldTest, SelectsRowsByIndex) {
    ListField field(5, nullptr);
    // A, B and C take the values 0, 1 and 2 from their positions, while the fourth row carries -1.
    field.SetListText("A|B|C|Never=-1");
    field.SetIntValue(1);
    EXPECT_EQ(field.GetSelectedIndex(), 1);
    EXPECT_TRUE(field.SelectIndex(2));
    EXPECT_EQ(field.GetIntValue(), 2);
    EXPECT_EQ(field.GetText(), "C");
    // Row 7 does not exist. Row 3 does, but its value is -1 and it cannot be chosen either; both
    // refusals leave the value at 2.
    EXPECT_FALSE(field.SelectIndex(7));
    EXPECT_FALSE(field.SelectIndex(3));
    EXPECT_EQ(field.GetIntValue(), 2);
}

TEST(ListFieldTest, TheSameTextChangesNothing) {
    FieldList list(1);
    auto* field = new ListField(5, &list);
    EXPECT_TRUE(field->SetListText("A|B"));
    field->GetChangeFlags().Clear();
    EXPECT_FALSE(field->SetListText("A|B"));
    EXPECT_TRUE(field->GetChangeFlags().IsEmpty());
    field->SetState(BaseField::kStateBlank);
    EXPECT_TRUE(field->SetDefaultString("x"));
    // Setting the same default again reports no change but still brings a blank field back to the
    // normal state. The return value alone does not tell whether the field was touched.
    field->SetState(BaseField::kStateBlank);
    EXPECT_FALSE(field->SetDefaultString("x"));
    EXPECT_EQ(field->GetState(), BaseField::kStateNormal);
}

TEST(ListFieldTest, SharedItemsFollowANewTextUnlessItIsAReference) {
    FieldList list(1);
    auto* first = new ListField(1, &list);
    auto* second = new ListField(2, &list);
    auto* third = new ListField(3, &list);
    auto* other = new ListField(4, &list);
    first->SetListText("X|Y");
    EXPECT_TRUE(second->SetListText("@1"));
    EXPECT_TRUE(third->SetListText("@1"));
    other->SetListText("M|N");
    // Sharing means one mapping object, not equal copies, so pointers are compared.
    EXPECT_EQ(second->GetStringMapping(), first->GetStringMapping());
    EXPECT_TRUE(first->IsListShared());
    EXPECT_FALSE(other->IsListShared());

    // Gives the third field a shown text, Y, so that the next step can prove it is formatted anew:
    // value 1 is Q in the new items.
    third->SetIntValue(1);
    EXPECT_TRUE(first->SetListText("P|Q|R"));
    EXPECT_EQ(ListTextOf(*second), "P|Q|R");
    EXPECT_EQ(ListTextOf(*third), "P|Q|R");
    EXPECT_EQ(third->GetText(), "Q");

    // A reference moves only the field that takes it.
    EXPECT_TRUE(first->SetListText("@4"));
    EXPECT_EQ(ListTextOf(*first), "M|N");
    // The second field keeps the shared items even though the field it referred to has moved to
    // those of field 4.
    EXPECT_EQ(ListTextOf(*second), "P|Q|R");
}

TEST(ListFieldTest, TheRegistryEntryFollowsTheFieldsId) {
    FieldList list(1);
    auto* field = new ListField(5, &list);
    field->SetListText("A|B");
    EXPECT_EQ(list.GetStringMappings().Lookup(5), field->GetStringMapping());
    // The registry is keyed by field id, so a new id has to move the entry; one left under 5 would
    // still answer for an id that nobody has.
    ASSERT_TRUE(field->SetId(6));
    EXPECT_EQ(list.GetStringMappings().Lookup(5), nullptr);
    EXPECT_EQ(list.GetStringMappings().Lookup(6), field->GetStringMapping());
    std::unique_ptr<BaseField> copy = field->Clone();
    auto* copied = dynamic_cast<ListField*>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(ListTextOf(*copied), "A|B");
    // The copy has equal items in a mapping of its own, so it does not join the group that shares
    // the original's items.
    EXPECT_NE(copied->GetStringMapping(), field->GetStringMapping());
}

class ButtonClickTest : public ::testing::Test {
protected:
    ButtonClickTest() { list.SetContainer(&container); }
    ~ButtonClickTest() override { list.SetContainer(nullptr); }

    // Null items leave the button without any text. The flags are cleared last, because setting
    // the items can raise some, and the tests want to see those of the click.
    ButtonField* Add(int32_t id, int32_t type, const char* items) {
        auto* button = new ButtonField(id, &list, type);
        if (items)
            button->SetListText(items);
        button->GetChangeFlags().Clear();
        return button;
    }

    FakeContainer container;
    FieldList list{1};
};

TEST_F(ButtonClickTest, EachKindActsOnItsValue) {
    ButtonField* toggle = Add(1, FT_TOGGLEBUTTON, nullptr);
    // A toggle holds only 0 or 1, so 5 is stored as 1.
    toggle->SetIntValue(5);
    EXPECT_EQ(toggle->GetIntValue(), 1);
    toggle->Click();
    EXPECT_EQ(toggle->GetIntValue(), 0);
    toggle->Click();
    EXPECT_EQ(toggle->GetIntValue(), 1);

    ButtonField* cycle = Add(2, FT_CYCLEBUTTON, "A=10|B=20|C=30");
    // Setting the items is enough to move the value to the first row, since 0 is not among 10, 20
    // and 30. Three clicks then go through 20 and 30 and wrap round to 10.
    EXPECT_EQ(cycle->GetIntValue(), 10);
    std::vector<int32_t> seen;
    for (int i = 0; i < 3; ++i) {
        cycle->Click();
        seen.push_back(cycle->GetIntValue());
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{20, 30, 10}));

    ButtonField* push = Add(3, FT_PUSHBUTTON, "Send");
    push->Click();
    EXPECT_EQ(push->GetIntValue(), 0);
    // Compares the whole flag set: the press raises F_VALUE and nothing else, though the value
    // remains 0.
    EXPECT_EQ(push->GetChangeFlags(), FieldFlags().Set(FieldFlags::F_VALUE));

    ButtonField* command = Add(4, FT_COMMANDBUTTON, "Run");
    // The buttons clicked earlier in this test left events behind, and the count below is for one
    // press.
    container.events.clear();
    command->Click();
    EXPECT_EQ(command->GetIntValue(), 0);
    EXPECT_TRUE(command->GetChangeFlags().IsEmpty());
    // The container hears of the press (the field list names its pressed field, none here).
    EXPECT_EQ(container.events.size(), 1u);
}

TEST_F(ButtonClickTest, ASelectButtonChoosesItsRowInTheGroup) {
    std::vector<ButtonField*> group;
    for (int32_t i = 0; i < 3; ++i) {
        // The button with id 10 has to come first, as the other two refer to its items. The format
        // of a select button is the row it stands for, here 0, 1 and 2.
        ButtonField* button = Add(10 + i, FT_SELECTBUTTON, i == 0 ? "A|B|C" : "@10");
        button->SetFormat(i);
        group.push_back(button);
    }
    // This button has the same text but its own mapping. The click passes it by, so a group is
    // made by shared items and not by equal ones.
    ButtonField* outsider = Add(20, FT_SELECTBUTTON, "A|B|C");
    group[2]->Click();
    for (ButtonField* button : group)
        EXPECT_EQ(button->GetIntValue(), 2);
    EXPECT_EQ(outsider->GetIntValue(), 0);
    EXPECT_TRUE(group[2]->IsSelected());
    EXPECT_FALSE(group[0]->IsSelected());
}

TEST_F(ButtonClickTest, ACycleButtonOffItsRowsShowsTheFirstRow) {
    ButtonField* cycle = Add(2, FT_CYCLEBUTTON, "A=10|B=20|C=30");
    cycle->SetIntValue(30);
    EXPECT_EQ(cycle->GetText(), "C");
    // 15 lies between two rows, and the value itself is corrected to 10, not just the text.
    cycle->SetIntValue(15);
    EXPECT_EQ(cycle->GetIntValue(), 10);
    EXPECT_EQ(cycle->GetText(), "A");
    ButtonField* empty = Add(3, FT_CYCLEBUTTON, nullptr);
    // With no rows there is nothing to step to, and the click leaves 0.
    empty->Click();
    EXPECT_EQ(empty->GetIntValue(), 0);
}

TEST_F(ButtonClickTest, TheTitleOfAPushButtonIsItsItems) {
    ButtonField* push = Add(3, FT_PUSHBUTTON, nullptr);
    EXPECT_TRUE(push->SetTitle("Two\nlines~Long"));
    // The title is kept unsplit, while the captions are cut from it: the tilde divides first from
    // second caption and a newline divides lines. The second caption gains a colon and a space in
    // front.
    EXPECT_EQ(push->GetTitle(), "Two\nlines~Long");
    EXPECT_EQ(push->GetCaptionLines(), (std::vector<std::string>{"Two", "lines"}));
    EXPECT_EQ(push->GetSecondCaptionLines(), (std::vector<std::string>{": Long"}));
    ButtonField* cycle = Add(4, FT_CYCLEBUTTON, "A|B");
    EXPECT_FALSE(cycle->SetTitle("X"));
    EXPECT_EQ(cycle->GetTitle(), "");
}

} // namespace
} // namespace TheTovrik

namespace TheTovrik {
namespace {

TEST(ButtonFieldTest, TheColourSchemeDecidesWhetherCaptionsAreBold) {
    ButtonField button(1, nullptr, FT_PUSHBUTTON);
    constexpr int32_t kBold = 8;
    ColorManager& colors = ColorManager::Instance();
    // The active table belongs to a singleton shared with the other tests, so it is remembered
    // here and put back at the end. The checks between are EXPECTs, which do not leave the
    // function, so the restoring line is reached even after a failure.
    const int scheme = colors.GetActiveTable();
    colors.SetActiveTable(ColorManager::DarkBackground);
    button.SetFontStyle(2);
    EXPECT_EQ(button.GetFontStyle() & kBold, kBold);
    colors.SetActiveTable(ColorManager::WindowsScheme);
    button.SetFontStyle(kBold | 2);
    EXPECT_EQ(button.GetFontStyle() & kBold, 0);
    colors.SetActiveTable(ColorManager::LightBackground);
    // No style is set after this change of table, yet bold is back: the bit follows the table
    // active when the style is read.
    EXPECT_EQ(button.GetFontStyle() & kBold, kBold);
    colors.SetActiveTable(scheme);
}

} // namespace
} // namespace TheTovrik

/*
 * Checks which properties each field class offers for editing and how their texts are read and
 * written. The first suite creates a field from its type number, asks for its property peer and
 * compares the ordered names and chosen details with a table. The second gives a field to Use,
 * then reads and sets properties by name through Text and Set and looks at the field itself for
 * the outcome. Both need the property lists registered first, and the term and basis choices also
 * need two lists in the global registry, which the second fixture adds and removes around each
 * test.
 */
#include "PeerTestSupport.h"
#include "fields/ArrowAndDoubleField.h"
#include "fields/ArrowField.h"
#include "fields/BasisField.h"
#include "fields/ButtonField.h"
#include "fields/ChartField.h"
#include "fields/CheckboxField.h"
#include "fields/ComboBoxField.h"
#include "fields/ComboField.h"
#include "fields/EditField.h"
#include "fields/ElapsedTimeField.h"
#include "fields/FieldList.h"
#include "fields/ListField.h"
#include "fields/RadioButtonField.h"
#include "fields/SignalField.h"
#include "fields/SpinButtonField.h"
#include "fields/StringOverrideField.h"
#include "fields/TermField.h"
#include "fields/TimerField.h"
#include "fields/WebBrowserField.h"
#include "lists/StringMapping.h"
#include "lists/StringMappingRegistry.h"
#include "peers/BaseFieldPropertyPeer.h"
#include "peers/FieldPropertyLists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace TheTovrik {
namespace {

using testing::Joined;
using testing::NamesOf;

using Names = std::vector<std::string>;

// The name constants are built from one another while the program starts, in the order they are
// defined here, so a constant must stay below those it uses.
const Names kCommon = testing::CommonPropertyNames();
// The value part in the order a plain value field offers it. Classes that offer it in another
// order spell their names out in the table instead.
const Names kValue = {"Value",      "State",           "Blankable",     "Manual",     "Manual Support Mask",
                      "Format",     "Round To Format", "Justification", "Reset Time", "Fore Color",
                      "Back Color", "Title Width"};

// Works on its own copy and keeps the order of the remaining names, which matters because whole
// lists are compared. A name that is not present is passed over without complaint, so a misspelt
// one removes nothing.
Names Without(Names names, const Names& removed) {
    std::erase_if(names, [&](const std::string& n) {
        return std::find(removed.begin(), removed.end(), n) != removed.end();
    });
    return names;
}

struct Entry {
    const char* name;
    // Bits are reused between classes: 5 is List Data for a list, Arrow Value for an arrow with a
    // number and Yellow Threshold for an elapsed time. A bit therefore means something only
    // together with the field's class.
    int bit;
    // In the table kind 0 goes with list 0 or -1, kinds 1 and 3 with a numbered list, and kind 2
    // with either a numbered list or 0.
    int kind;
    // Number of the registered list with the property's choices, such as 23 for the colours.
    int list;
};

struct ListCase {
    const char* name;
    int32_t type;
    // The complete list of names in the order offered, so an added, dropped or moved property
    // fails the case.
    Names names;
    // Details of selected properties only; those left out are checked by name and place alone.
    std::vector<Entry> entries;
};

class ClassPropertyListTest : public ::testing::TestWithParam<ListCase> {
protected:
    // Runs once before the suite. The other suite and the colour list test register as well, so
    // registering has to bear repetition within one process.
    static void SetUpTestSuite() { FieldPropertyLists::RegisterResource(); }
};

TEST_P(ClassPropertyListTest, TheClassOffersItsProperties) {
    const ListCase& c = GetParam();
    // Declared before the peer, so the field outlives the peer that works on it.
    std::unique_ptr<BaseField> field(BaseField::Create(c.type, 1, nullptr));
    ASSERT_NE(field, nullptr);
    std::unique_ptr<BaseFieldPropertyPeer> peer = BaseFieldPropertyPeer::CreatePropertyPeer(field.get());
    EXPECT_EQ(NamesOf(*peer), c.names);
    for (const Entry& e : c.entries) {
        // Looks the property up by name, so these checks do not depend on its place in the list,
        // which the comparison above covers.
        const BaseFieldPropertyPeer::PropertyInfo* info =
            peer->GetPropertyAt(peer->FindPropertyByName(e.name));
        ASSERT_NE(info, nullptr) << e.name;
        EXPECT_EQ(info->bit, e.bit) << e.name;
        EXPECT_EQ(info->kind, e.kind) << e.name;
        EXPECT_EQ(info->list, e.list) << e.name;
    }
}


// Shared by the button cases. The untitled variant below also drops Title, for the cycle and
// select buttons.
const Names kButtonCommon = Without(kCommon, {"Title Justification"});
const Names kUntitledButtonCommon = Without(kButtonCommon, {"Title"});

// The common part for timer, browser, check box and radio button. The timer test at the end checks
// the same five names from the other side, by asking for them and getting -1.
const Names kControlCommon =
    Without(kCommon, {"Alignment", "Title Fore Color", "Title Back Color", "Blink Interval", "Tool Tip"});

// List Data comes before Value here, and Value and Format come after the colours, unlike in
// kValue. Taking kValue and adding List Data would give the wrong order.
const Names kListNames =
    Joined(kCommon, {"State", "Blankable", "Manual", "Manual Support Mask", "Round To Format", "Justification",
                     "Reset Time", "Fore Color", "Back Color", "Title Width", "List Data", "Value", "Format",
                     "Default String"});

// The name of a case becomes part of its test name, so it must be unique and made of letters,
// digits or underscores. Signal and Arrow take Value out of kValue and add it again at the end,
// because the order is compared and these classes offer it last. Elsewhere, where the order
// differs more, the names are written out in full.
const ListCase kListCases[] = {
    {"List",
     FT_LIST,
     kListNames,
     {{"List Data", 5, 0, 0}, {"Value", 0, 2, 0}, {"Format", 8, 0, 0}, {"Default String", 6, 0, 0}}},
    {"Edit",
     FT_EDIT,
     // A new edit field holds a string: the value part offers the string's length and filter.
     {"Left", "Top", "Visible", "Enable", "Alignment", "Width", "Height", "Font Type", "Font Size", "Font Name",
      "Font Style", "Value", "Format", "String Length", "Filter String", "Round To Format", "Justification",
      "Fore Color", "Back Color", "Edit Style", "Data Type"},
     {{"Value", 0, 0, 0}, {"Edit Style", 36, 1, 28}, {"Data Type", 39, 1, 32}}},
    // A tab strip is edited as a list field.
    {"Tab", FT_TABCTRL, kListNames, {{"List Data", 5, 0, 0}, {"Value", 0, 2, 0}}},
    {"Timer", FT_TIMERCONTROL, Joined(kControlCommon, {"Value"}), {{"Value", 0, 0, -1}}},
    {"WebBrowser", FT_WEBBROWSER, kControlCommon, {{"Title", 13, 0, 0}}},
    {"ComboList",
     FT_COMBOLIST,
     Joined(kCommon, {"State", "Blankable", "Manual", "Manual Support Mask", "Round To Format",
                      "Justification", "Reset Time", "Fore Color", "Back Color", "Title Width", "List Data",
                      "Value", "Format", "Default String", "Filter String"}),
     {{"Value", 0, 2, 0}, {"Filter String", 29, 0, -1}}},
    {"ComboBox",
     FT_COMBOBOXCONTROL,
     Joined(Without(kCommon, {"Tool Tip", "Title Justification", "Paint Frame", "Blink Interval", "Title",
                              "Title Fore Color", "Title Back Color"}),
            {"Round To Format", "Justification", "Fore Color", "Back Color", "List Data", "Value", "Format",
             "Default String", "Filter String", "ComboBox Style"}),
     {{"Filter String", 29, 0, -1}, {"ComboBox Style", 36, 1, 29}}},
    {"ToggleButton3D",
     FT_3DTOGGLEBUTTON,
     Joined(kButtonCommon, {"Justification", "Default String", "Value", "Selected Fore Color",
                            "Selected Back Color", "Bitmap Justification"}),
     {{"Value", 0, 1, 19},
      {"Selected Fore Color", 19, 2, 23},
      {"Selected Back Color", 20, 2, 23},
      {"Bitmap Justification", 15, 1, 4}}},
    {"ToggleButton",
     FT_TOGGLEBUTTON,
     Joined(kButtonCommon, {"Justification", "Default String", "Value", "Selected Fore Color",
                            "Selected Back Color", "Bitmap Justification"}),
     {{"Value", 0, 1, 19}}},
    {"CycleButton",
     FT_CYCLEBUTTON,
     Joined(kUntitledButtonCommon,
            {"Justification", "List Data", "Value", "Default String", "Bitmap Justification"}),
     {{"Value", 0, 2, 0}}},
    {"SelectButton",
     FT_SELECTBUTTON,
     Joined(kUntitledButtonCommon, {"Justification", "List Data", "Value", "Format", "Default String",
                                    "Selected Fore Color", "Selected Back Color", "Bitmap Justification"}),
     {{"Format", 8, 0, 0}}},
    {"PushButton",
     FT_PUSHBUTTON,
     Joined(kButtonCommon, {"Justification", "Default String", "Bitmap Justification"}),
     {{"Title", 13, 0, 0}}},
    {"CommandButton",
     FT_COMMANDBUTTON,
     Joined(kButtonCommon,
            {"Justification", "List Data", "Value", "Format", "Default String", "Bitmap Justification"}),
     {{"List Data", 5, 0, 0}}},
    {"Term",
     FT_TERM,
     Joined(kCommon, {"State", "Blankable", "Manual", "Manual Support Mask", "Round To Format",
                      "Justification", "Reset Time", "Fore Color", "Back Color", "Title Width",
                      "Value(TermUnit)", "Value(TermCount)", "Format"}),
     {{"Value(TermUnit)", 5, 1, 14}, {"Value(TermCount)", 6, 0, 0}, {"Format", 8, 1, 20}}},
    {"Basis",
     FT_BASIS,
     Joined(kCommon, {"State", "Blankable", "Manual", "Manual Support Mask", "Format", "Round To Format",
                      "Justification", "Reset Time", "Fore Color", "Back Color", "Title Width",
                      "Value(TermUnit)", "Value(TermCount)", "Value(DayCount)"}),
     {{"Value(TermUnit)", 5, 1, 14},
      {"Value(TermCount)", 6, 0, 0},
      {"Value(DayCount)", 29, 1, 15},
      {"Format", 8, 2, 13}}},
    {"Signal",
     FT_SIGNAL,
     Joined(Joined(kCommon, Without(kValue, {"Value"})), {"Value"}),
     {{"Value", 0, 1, 16}}},
    {"Arrow",
     FT_ARROW,
     Joined(Joined(kCommon, Without(kValue, {"Value"})), {"Value"}),
     {{"Value", 0, 1, 17}}},
    {"ArrowAndDouble",
     FT_ARROWANDDOUBLE,
     Joined(Joined(kCommon, kValue), {"Arrow Value"}),
     {{"Arrow Value", 5, 1, 17}, {"Value", 0, 0, 0}}},
    {"ElapsedTime",
     FT_ELAPSEDTIME,
     Joined(Joined(Without(kCommon, {"Tool Tip"}), kValue),
            {"Yellow Threshold", "Red Threshold", "Message", "Display Mask"}),
     {{"Yellow Threshold", 5, 0, 0},
      {"Red Threshold", 6, 0, 0},
      {"Message", 29, 0, 0},
      {"Display Mask", 30, 3, 25}}},
    {"StringOverride",
     FT_STRINGOVERRIDE,
     Joined(Joined(kCommon, kValue), {"List Data"}),
     {{"List Data", 5, 0, 0}}},
    {"Chart",
     FT_CHART,
     Joined(kCommon, {"State", "Blankable", "Manual", "Manual Support Mask", "Round To Format",
                      "Justification", "Reset Time", "Fore Color", "Back Color", "Format"}),
     {{"Format", 8, 0, 0}}},
    {"CheckBox", FT_CHECKBOX, Joined(kControlCommon, {"Value"}), {{"Value", 0, 1, 19}}},
    {"RadioButton", FT_RADIOBUTTON, Joined(kControlCommon, {"Value"}), {{"Value", 0, 1, 19}}},
    {"SpinButton",
     FT_SPINCONTROL,
     {"Left", "Top", "Visible", "Enable", "Width", "Height", "Font Type", "Font Size", "Font Name",
      "Font Style", "Value", "Justification", "Fore Color", "Back Color", "Lower Range", "Upper Range",
      "Step Value", "Data Type"},
     {{"Value", 0, 0, 0},
      {"Justification", 16, 1, 4},
      {"Fore Color", 19, 1, 23},
      {"Back Color", 20, 1, 23},
      {"Lower Range", 34, 0, 0},
      {"Upper Range", 35, 0, 0},
      {"Step Value", 29, 0, 0},
      {"Data Type", 39, 1, 31}}},
    {"Currency",
     FT_CURRENCY,
     Joined(kCommon, {"State", "Blankable", "Manual", "Manual Support Mask", "Round To Format",
                      "Justification", "Reset Time", "Fore Color", "Back Color", "Title Width", "Value",
                      "Format", "Default String"}),
     {{"Format", 8, 0, 0}}},
    {"Curve",
     FT_CURVE,
     Joined(kCommon, {"State", "Blankable", "Manual", "Manual Support Mask", "Round To Format",
                      "Justification", "Reset Time", "Fore Color", "Back Color", "Title Width", "Value",
                      "Format", "Default String"}),
     {{"Value", 0, 2, 0}}},
    {"DoubleButton",
     FT_DOUBLEBUTTON,
     Joined(Without(kCommon, {"Title Justification", "Title"}), {"Value", "Format", "Justification"}),
     {{"Value", 0, 0, 0}, {"Format", 8, 2, 13}, {"Justification", 16, 1, 4}}},
    {"PopupButton",
     FT_POPUPBUTTON,
     Joined(kButtonCommon,
            {"Justification", "List Data", "Value", "Format", "Default String", "Bitmap Justification"}),
     {{"Title", 13, 0, 0}}},
    {"DynamicPopupButton",
     FT_DYNAMICPOPUPBUTTON,
     Joined(kCommon, {"Value", "Format", "Justification", "Popup Button Field Id", "Paint Arrow"}),
     {{"Format", 8, 2, 13}, {"Popup Button Field Id", 5, 0, 0}, {"Paint Arrow", 29, 1, 3}}},
    {"DynamicList",
     FT_DYNAMICLIST,
     Joined(kCommon, {"State", "Blankable", "Manual", "Manual Support Mask", "Round To Format",
                      "Justification", "Reset Time", "Fore Color", "Back Color", "Title Width", "List Data ID",
                      "Default String", "Value"}),
     {{"List Data ID", 5, 0, 0}, {"Default String", 6, 0, 0}, {"Value", 0, 2, 0}}},
    {"URLButton",
     FT_URLBUTTON,
     {"Left", "Top", "Visible", "Enable", "Paint Frame", "Alignment", "Width", "Height", "Tool Tip",
      "Blink Interval", "Title", "Title Fore Color", "Title Back Color", "Font Type", "Font Size", "Font Name",
      "Font Style", "Justification", "Default String", "Bitmap Justification"},
     {{"Bitmap Justification", 15, 1, 4}, {"Tool Tip", 30, 0, 0}}},
};

INSTANTIATE_TEST_SUITE_P(Classes, ClassPropertyListTest, ::testing::ValuesIn(kListCases),
                         [](const ::testing::TestParamInfo<ListCase>& info) { return info.param.name; });

// Reads and writes one field's properties by name.
class ClassPropertyTextTest : public ::testing::Test {
protected:
    // The global lists the term and basis choices refer to.
    static constexpr int32_t kTermUnitNames = 3;
    // These two numbers are fixed by the property peers, which look the choices up under them; the
    // texts in the constructor have to be stored under the same ones.
    static constexpr int32_t kDayCountNames = 5;

    static void SetUpTestSuite() { FieldPropertyLists::RegisterResource(); }
    // The position in each list matters, not just the text: counted from 0, M is 3 and Y is 4
    // among the units, and AJP is 2 among the day counts. Reordering the entries would change the
    // field values the term and basis tests expect.
    ClassPropertyTextTest() {
        StringMappingRegistry::Global().SetText(
            kTermUnitNames, "D~Days|B~Business Days|W~Weeks|M~Months|Y~Years|MO~Month Only");
        StringMappingRegistry::Global().SetText(kDayCountNames, "A60|A65|AJP|AA|I65|BIS|BPS|BSI|B60|B65");
    }
    // The registry is shared by the whole process, so the lists are taken out again to keep them
    // from other tests.
    ~ClassPropertyTextTest() override {
        StringMappingRegistry::Global().Remove(kTermUnitNames);
        StringMappingRegistry::Global().Remove(kDayCountNames);
    }

    // Has to be called before Text or Set, and again whenever a test turns to another field, since
    // both act on the field given last.
    void Use(BaseField& field) { peer = BaseFieldPropertyPeer::CreatePropertyPeer(&field); }
    std::string Text(const char* name) {
        // The starting text shows up in a failed comparison if the peer writes nothing, which an
        // empty string would hide.
        std::string text = "unchanged";
        peer->GetPropertyText(peer->FindPropertyByName(name), text);
        return text;
    }
    // The result alone does not tell whether the field changed: an arrow returns true for a number
    // it refuses, and a combo box returns false for a free text it takes. The tests therefore
    // check the field as well.
    bool Set(const char* name, const char* text) {
        return peer->SetPropertyText(peer->FindPropertyByName(name), text);
    }

    // Made anew by each Use. The fields are mostly locals of a test, so nothing may be read
    // through it once its field is gone.
    std::unique_ptr<BaseFieldPropertyPeer> peer;
};

TEST_F(ClassPropertyTextTest, AListValueByItemOrNumberAndAToggleByOnOrOff) {
    FieldList list(1);
    auto* field = new ListField(5, &list);
    field->SetListText("Low=1|High=2");
    Use(*field);
    field->SetIntValue(2);
    EXPECT_EQ(Text("Value"), "High");
    // No item has the number 7, so the number itself is the text. In the other direction an item's
    // text is taken first as in Low, a plain number is accepted without an item as in 5, and
    // Middle is neither.
    field->SetIntValue(7);
    EXPECT_EQ(Text("Value"), "7");
    EXPECT_TRUE(Set("Value", "Low"));
    EXPECT_EQ(field->GetIntValue(), 1);
    EXPECT_TRUE(Set("Value", "5"));
    EXPECT_EQ(field->GetIntValue(), 5);
    EXPECT_FALSE(Set("Value", "Middle"));
    // Setting the very text the list already holds gives false.
    EXPECT_FALSE(Set("List Data", "Low=1|High=2"));
    // Numbers may be given in hexadecimal: 0x0b is stored as 11 and reads back in decimal.
    EXPECT_TRUE(Set("Format", "0x0b"));
    EXPECT_EQ(Text("Format"), "11");

    auto* toggle = new ButtonField(6, &list, FT_TOGGLEBUTTON);
    Use(*toggle);
    toggle->SetIntValue(1);
    EXPECT_EQ(Text("Value"), "On");
    // A toggle takes only the texts of its choice list, so the number is refused here although a
    // list field would accept it.
    EXPECT_FALSE(Set("Value", "1"));
    EXPECT_TRUE(Set("Value", "Off"));
    EXPECT_EQ(toggle->GetIntValue(), 0);

    auto* push = new ButtonField(7, &list, FT_PUSHBUTTON);
    Use(*push);
    EXPECT_TRUE(Set("Title", "Send"));
    // The title of a push button is kept as its list text, so it is read back from there.
    std::string items;
    push->GetListText(items);
    EXPECT_EQ(items, "Send");
}

TEST_F(ClassPropertyTextTest, AnArrowValueByNameOrNumber) {
    ArrowField field(1, nullptr);
    Use(field);
    field.SetIntValue(1);
    EXPECT_EQ(Text("Value"), "Solid Green Up");
    // The names stand for signed numbers: Solid Green Up is 1 and Hollow Red Down is -2.
    EXPECT_TRUE(Set("Value", "Hollow Red Down"));
    EXPECT_EQ(field.GetIntValue(), -2);
    EXPECT_TRUE(Set("Value", "2"));
    EXPECT_EQ(field.GetIntValue(), 2);
    // A number the field refuses is still understood.
    EXPECT_TRUE(Set("Value", "7"));
    EXPECT_EQ(field.GetIntValue(), 2);
    // Neither a name in the list nor a number, so unlike the 7 above it is not understood at all.
    EXPECT_FALSE(Set("Value", "Sideways"));

    SignalField signal(2, nullptr);
    Use(signal);
    EXPECT_TRUE(Set("Value", "Bright Red"));
    EXPECT_EQ(signal.GetIntValue(), 3);
    EXPECT_EQ(Text("Value"), "Bright Red");
}

TEST_F(ClassPropertyTextTest, TheElapsedTimeParts) {
    ElapsedTimeField field(1, nullptr);
    Use(field);
    // One text stands for the whole mask: MeS is stored as 5, and 5 reads back as MeS.
    EXPECT_TRUE(Set("Display Mask", "MeS"));
    EXPECT_EQ(field.GetDisplayMask(), 5);
    EXPECT_EQ(Text("Display Mask"), "MeS");
    EXPECT_FALSE(Set("Display Mask", "x"));
    EXPECT_TRUE(Set("Yellow Threshold", "45"));
    EXPECT_EQ(Text("Yellow Threshold"), "45");
    EXPECT_FALSE(Set("Red Threshold", "soon"));
    // The refused text leaves the threshold at the 300 a new field starts with.
    EXPECT_EQ(Text("Red Threshold"), "300");
    EXPECT_TRUE(Set("Message", "Stale"));
    EXPECT_EQ(Text("Message"), "Stale");
    EXPECT_EQ(peer->FindPropertyByName("Tool Tip"), -1);
}

TEST_F(ClassPropertyTextTest, TheTermParts) {
    TermField field(1, nullptr);
    Use(field);
    // A term is count * 10 + unit, with the unit as a position in the global list: 33 is a count
    // of 3 and unit 3, which is M. A count of 12 then gives 12 * 10 + 3 = 123.
    field.SetIntValue(33);
    EXPECT_EQ(Text("Value(TermUnit)"), "M");
    EXPECT_EQ(Text("Value(TermCount)"), "3");
    EXPECT_TRUE(Set("Value(TermCount)", "12"));
    EXPECT_EQ(field.GetIntValue(), 123);
    EXPECT_TRUE(Set("Value(TermCount)", "-2"));
    // The sign covers the whole number: -2 with unit 3 is -(2 * 10 + 3) = -23, not -20 + 3 = -17.
    EXPECT_EQ(field.GetIntValue(), -23);
    // A text without a number is accepted as a count of 0, which leaves the unit 3 alone.
    EXPECT_TRUE(Set("Value(TermCount)", "none"));
    EXPECT_EQ(field.GetIntValue(), 3);
    // Restores the count so that the unit change can be seen on its own: 33 becomes 34.
    field.SetIntValue(33);
    EXPECT_TRUE(Set("Value(TermUnit)", "Y"));
    EXPECT_EQ(field.GetIntValue(), 34);
    EXPECT_FALSE(Set("Value(TermUnit)", "Q"));
    EXPECT_EQ(Text("Format"), "Long");
    EXPECT_TRUE(Set("Format", "Today Short"));
    EXPECT_EQ(field.GetFormat(), 204);
}

TEST_F(ClassPropertyTextTest, TheBasisParts) {
    BasisField field(1, nullptr);
    Use(field);
    // A basis is count * 1000 + unit * 100 + day count, so 6301 is a count of 6, unit 3 (M) and
    // day count 1 (A65). AJP makes the last part 2, giving 6302, and W makes the unit 2, giving
    // 6202. Setting one part must leave the others as they are.
    field.SetIntValue(6301);
    EXPECT_TRUE(Set("Value(DayCount)", "AJP"));
    EXPECT_EQ(field.GetIntValue(), 6302);
    EXPECT_TRUE(Set("Value(TermUnit)", "W"));
    EXPECT_EQ(field.GetIntValue(), 6202);
    EXPECT_FALSE(Set("Value(DayCount)", "nothing"));
    EXPECT_EQ(field.GetIntValue(), 6202);
    EXPECT_EQ(Text("Value(TermCount)"), "6");
}

TEST_F(ClassPropertyTextTest, ACheckStateIsOnOrOff) {
    for (const int32_t type : {FT_CHECKBOX, FT_RADIOBUTTON}) {
        std::unique_ptr<BaseField> field(BaseField::Create(type, 1, nullptr));
        Use(*field);
        field->SetIntValue(1);
        EXPECT_EQ(Text("Value"), "On");
        // Only 0 and 1 have a text, so another value reads as an index error mark, where a list
        // field would show the number.
        field->SetIntValue(2);
        EXPECT_EQ(Text("Value"), "!Index");
        EXPECT_TRUE(Set("Value", "Off"));
        EXPECT_EQ(field->GetIntValue(), 0);
        EXPECT_FALSE(Set("Value", "1"));
        EXPECT_EQ(field->GetIntValue(), 0);
    }
}

TEST_F(ClassPropertyTextTest, SpinNumbersFollowTheDataType) {
    SpinButtonField field(1, nullptr, FT_SPINCONTROL);
    Use(field);
    // The trailing space belongs to the choice, and the texts set below have to match it too.
    EXPECT_EQ(Text("Data Type"), "Integer ");
    EXPECT_TRUE(Set("Upper Range", "50"));
    EXPECT_EQ(field.GetMaxInt(), 50);
    EXPECT_FALSE(Set("Step Value", "x"));
    EXPECT_TRUE(Set("Data Type", "Double "));
    EXPECT_EQ(field.GetDataType(), SpinButtonField::kDouble);
    // A spin button has its own list of data types, without the date that the edit field accepts
    // under the same text.
    EXPECT_FALSE(Set("Data Type", " Date "));
    EXPECT_EQ(field.GetDataType(), SpinButtonField::kDouble);
    // Needs the switch to Double above; the fraction has to survive the way in and out.
    EXPECT_TRUE(Set("Value", "2.5"));
    EXPECT_EQ(Text("Value"), "2.5");
    EXPECT_TRUE(Set("Fore Color", "17"));
    EXPECT_EQ(field.GetForeColor(), 17);
}

TEST_F(ClassPropertyTextTest, EditStylesToggleOneFlagPerChoice) {
    EditField field(1, nullptr, FT_EDIT);
    Use(field);
    EXPECT_EQ(peer->FindPropertyByName("Title"), -1);
    EXPECT_EQ(peer->FindPropertyByName("State"), -1);
    // A style reads as its flag names, each followed by a bar.
    EXPECT_EQ(Text("Edit Style"), "ES_AUTOHSCROLL|");
    const struct {
        const char* choice;
        int32_t style;
    } steps[] = {{"ES_PASSWORD", 160}, {"ES_NUMBER", 8320}, {"ES_AUTOHSCROLL", 8192},
                 {"ES_UPPERCASE", 8200}, {"ES_LOWERCASE", 8208}, {"no such style", 8208}};
    for (const auto& step : steps) {
        EXPECT_TRUE(Set("Edit Style", step.choice));
        EXPECT_EQ(field.GetControlStyle(), step.style) << step.choice;
    }
    EXPECT_EQ(Text("Data Type"), "String ");
    EXPECT_TRUE(Set("Data Type", " Date "));
    EXPECT_EQ(field.GetValueType(), BaseField::kValueDate);
    EXPECT_FALSE(Set("Data Type", "Money"));
}

TEST_F(ClassPropertyTextTest, ComboStylesAndFreeText) {
    FieldList list(1);
    auto* field = new ComboBoxField(5, &list, FT_COMBOBOXCONTROL);
    field->SetListText("Spot=1|Forward=2");
    Use(*field);
    EXPECT_EQ(Text("ComboBox Style"), "CBS_SIMPLE|CBS_DROPDOWN|");
    EXPECT_FALSE(Set("ComboBox Style", "CBS_SIMPLE"));
    EXPECT_EQ(field->GetControlStyle(), 2);
    // The trailing spaces are part of the choices. Upper and lower case exclude each other, so
    // only the second one, 16384, remains beside the 2.
    Set("ComboBox Style", "CBS_UPPERCASE ");
    Set("ComboBox Style", "CBS_LOWERCASE ");
    EXPECT_EQ(field->GetControlStyle(), 2 | 16384);
    EXPECT_TRUE(Set("Value", "Forward"));
    EXPECT_EQ(field->GetIntValue(), 2);
    // False here does not mean that nothing happened: the text names no item, so the number
    // becomes -1 and the text itself is kept as the value.
    EXPECT_FALSE(Set("Value", "Swap"));
    EXPECT_EQ(field->GetIntValue(), -1);
    EXPECT_EQ(Text("Value"), "Swap");
    EXPECT_TRUE(Set("Filter String", "[A-Z]*"));
    EXPECT_EQ(Text("Filter String"), "[A-Z]*");
}

TEST_F(ClassPropertyTextTest, AComboListValueNamingNoItemBecomesItsFreeText) {
    FieldList list(1);
    auto* field = new ComboField(5, &list);
    field->SetListText("Spot=1|Forward=2");
    Use(*field);
    EXPECT_TRUE(Set("Value", "Forward"));
    EXPECT_EQ(field->GetIntValue(), 2);
    // No item has this number, yet it is understood as a number and not as free text, so the
    // result is true.
    EXPECT_TRUE(Set("Value", "7"));
    EXPECT_EQ(Text("Value"), "7");
    EXPECT_FALSE(Set("Value", "Swap"));
    EXPECT_EQ(field->GetIntValue(), -1);
    EXPECT_EQ(Text("Value"), "Swap");
    EXPECT_EQ(field->GetText(), "Swap");
    EXPECT_TRUE(Set("Filter String", "C[0-9]+"));
    // The same filter a second time changes nothing and gives false.
    EXPECT_FALSE(Set("Filter String", "C[0-9]+"));
    EXPECT_EQ(Text("Filter String"), "C[0-9]+");
}

TEST_F(ClassPropertyTextTest, TimerSecondsAndTheControlCommonsLeftOut) {
    TimerField timer(1, nullptr, FT_TIMERCONTROL);
    Use(timer);
    // A new timer starts at 30, and a text that is no number is refused below.
    EXPECT_EQ(Text("Value"), "30");
    EXPECT_TRUE(Set("Value", "120"));
    EXPECT_EQ(timer.GetIntValue(), 120);
    EXPECT_FALSE(Set("Value", "soon"));
    WebBrowserField browser(2, nullptr, FT_WEBBROWSER);
    Use(browser);
    EXPECT_EQ(peer->FindPropertyByName("Value"), -1);
    // The casts give both entries one type, without which the braced list has no common element
    // type.
    for (const BaseField* field : {static_cast<const BaseField*>(&timer), static_cast<const BaseField*>(&browser)}) {
        // Use needs a field it may change. Removing const is allowed because both objects were
        // declared without it.
        Use(*const_cast<BaseField*>(field));
        for (const char* name : {"Alignment", "Title Fore Color", "Title Back Color", "Blink Interval", "Tool Tip"})
            EXPECT_EQ(peer->FindPropertyByName(name), -1) << name;
    }
}

TEST(FieldPropertyListsTest, TheColourListEndsWithALineBreak) {
    FieldPropertyLists::RegisterResource();
    // A registry of its own, so the lists come from this Load and not from what other tests left
    // in the global one.
    StringMappingRegistry lists;
    ASSERT_TRUE(FieldPropertyLists::Load(lists));
    std::string text;
    ASSERT_NE(lists.Lookup(23), nullptr);
    lists.Lookup(23)->GetText(text);
    // With fewer than three characters the subtraction below would wrap round and substr would
    // throw.
    ASSERT_GE(text.size(), 3u);
    // The separator after the last colour and the line break are part of the list's text, so
    // reading it must not trim them.
    EXPECT_EQ(text.substr(text.size() - 3), "|\r\n");
}

} // namespace
} // namespace TheTovrik

/*
 * Drives the property peers of the value, binary and select box fields the way a property editor
 * would: a property is looked up by its name, read as text or written as text, and the field is
 * then asked what it holds. A peer works on the field whose address it is given, so the tests
 * declare the field first and the peer goes out of scope before it. Reads start from a marker
 * string, and writes report success as a bool, so the tests can tell refused text and untouched
 * output apart. The last test checks which peer class the factory picks for a field's type code.
 */
#include "PeerTestSupport.h"
#include "fields/BinaryField.h"
#include "fields/FieldFlags.h"
#include "fields/SelectBoxField.h"
#include "fields/ValueField.h"
#include "peers/BinaryFieldPropertyPeer.h"
#include "peers/SelectboxFieldPropertyPeer.h"
#include "peers/ValueFieldPropertyPeer.h"
#include "util/KQDate.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace TheTovrik {
namespace {

using testing::Joined;
using testing::NamesOf;

// Returns the marker "unchanged" when the peer writes nothing, so a property with no text to show
// differs from one whose text is empty. The index from the lookup is passed straight on, and the
// result of GetPropertyText is not looked at.
std::string Text(BaseFieldPropertyPeer& peer, const char* name) {
    std::string text = "unchanged";
    peer.GetPropertyText(peer.FindPropertyByName(name), text);
    return text;
}

// Passes back the peer's own answer. False means that the text was refused, but it can also mean
// that nothing changed, as the repeated Filter String below shows.
bool Set(BaseFieldPropertyPeer& peer, const char* name, const char* text) {
    return peer.SetPropertyText(peer.FindPropertyByName(name), text);
}

// The peers under test list these names ahead of their own. The name lists are compared as
// vectors, so the order of the properties counts as much as their presence.
const std::vector<std::string> kCommonNames = testing::CommonPropertyNames();

TEST(ValuePropertyPeerTest, APlainNumberFieldOffersItsBoundsAndChecks) {
    ValueField field(1, nullptr, FT_DOUBLE);
    ValueFieldPropertyPeer peer(&field);
    EXPECT_EQ(
        NamesOf(peer),
        Joined(kCommonNames, {"Value", "State", "Blankable", "Manual", "Manual Support Mask", "Format",
                              "Round To Format", "Justification", "Reset Time", "Fore Color", "Back Color",
                              "Title Width", "Click Capture", "Min Value", "Max Value", "Validity Check"}));
    // The numbers are written out instead of using the enumerators, so renumbering a flag, a kind
    // or a choice list makes the test fail even where the code still agrees with itself.
    struct Entry {
        const char* name;
        int bit;
        int kind;
        int list;
    };
    // Blankable, Round To Format, Click Capture and Validity Check share list 3, and the two
    // colours share list 23. Format is the one entry of kind 2: it takes a name from its list or a
    // bare number, as the format test below shows.
    for (const Entry& e :
         {Entry{"Value", 0, 0, 0}, Entry{"State", 1, 1, 1}, Entry{"Blankable", 7, 1, 3},
          Entry{"Manual", 2, 1, 2}, Entry{"Manual Support Mask", 27, 3, 9}, Entry{"Format", 8, 2, 13},
          Entry{"Round To Format", 28, 1, 3}, Entry{"Justification", 16, 1, 4}, Entry{"Reset Time", 18, 0, 0},
          Entry{"Fore Color", 19, 1, 23}, Entry{"Back Color", 20, 1, 23}, Entry{"Title Width", 14, 0, 0},
          Entry{"Click Capture", 6, 1, 3}, Entry{"Min Value", 34, 0, 0}, Entry{"Max Value", 35, 0, 0},
          Entry{"Validity Check", 37, 1, 3}}) {
        const BaseFieldPropertyPeer::PropertyInfo* info = peer.GetPropertyAt(peer.FindPropertyByName(e.name));
        // ASSERT leaves the test at once, because the lines after it dereference info.
        ASSERT_NE(info, nullptr) << e.name;
        EXPECT_EQ(info->bit, e.bit) << e.name;
        EXPECT_EQ(info->kind, e.kind) << e.name;
        EXPECT_EQ(info->list, e.list) << e.name;
    }
}

// String Length and Filter String appear between Format and Round To Format. The rest of the list
// has the same names in the same order as for a number field.
TEST(ValuePropertyPeerTest, AStringFieldOffersItsLengthAndFilter) {
    ValueField field(1, nullptr, FT_STRING);
    ValueFieldPropertyPeer peer(&field);
    EXPECT_EQ(NamesOf(peer),
              Joined(kCommonNames, {"Value", "State", "Blankable", "Manual", "Manual Support Mask", "Format",
                                    "String Length", "Filter String", "Round To Format", "Justification",
                                    "Reset Time", "Fore Color", "Back Color", "Title Width", "Click Capture",
                                    "Min Value", "Max Value", "Validity Check"}));
    // The choice list depends on the value type: a string field gets list 24, where number fields
    // get 13. That is why "Password" can be chosen below.
    EXPECT_EQ(peer.GetPropertyAt(peer.FindPropertyByName("Format"))->list, 24);

    EXPECT_TRUE(Set(peer, "Format", "Password"));
    EXPECT_EQ(field.GetFormat(), ValueField::kPasswordFormat);
    // The length has to be set before the value for the cut to show: with 4, the six letters of
    // "Abcdef" are stored as "Abcd". The write still returns true, so a shortened text counts as
    // accepted.
    EXPECT_TRUE(Set(peer, "String Length", "4"));
    EXPECT_TRUE(Set(peer, "Value", "Abcdef"));
    // The password format does not mask the text here: the property gives the stored letters.
    EXPECT_EQ(Text(peer, "Value"), "Abcd");
    EXPECT_EQ(Text(peer, "String Length"), "4");
    EXPECT_TRUE(Set(peer, "Filter String", "[a-z]*"));
    // Writing the text that is already there returns false, and the filter stays as it was.
    EXPECT_FALSE(Set(peer, "Filter String", "[a-z]*"));
    EXPECT_EQ(Text(peer, "Filter String"), "[a-z]*");
    // A string has no bounds to show.
    EXPECT_EQ(Text(peer, "Min Value"), "unchanged");
}

// The same peer class is used as for plain fields, but the field is a SelectBoxField, so what is
// offered depends on the field and not on the peer alone. FindPropertyByName answers -1 for a name
// that is not offered.
TEST(ValuePropertyPeerTest, ADerivedClassOffersNoPlainFieldProperties) {
    SelectBoxField box(1, nullptr);
    ValueFieldPropertyPeer peer(&box);
    for (const char* name : {"Click Capture", "Min Value", "Max Value", "Validity Check", "String Length"})
        EXPECT_EQ(peer.FindPropertyByName(name), -1) << name;
    // The box still has a Format property and gets the list of the number fields, 13.
    EXPECT_EQ(peer.GetPropertyAt(peer.FindPropertyByName("Format"))->list, 13);
}

TEST(ValuePropertyPeerTest, TheFormatShowsItsChoiceOrItsNumber) {
    ValueField field(1, nullptr, FT_DOUBLE);
    ValueFieldPropertyPeer peer(&field);
    // The format is set on the field itself, so the next line tests the reading direction alone:
    // 1302 has an entry in the list and shows as its name.
    field.SetFormat(1302);
    EXPECT_EQ(Text(peer, "Format"), "Fractions (1/8)");
    // The default format of a double, 1042, has no entry in the list, so the text falls back to
    // the number instead of staying empty.
    field.SetFormat(ValueField::kDefaultDoubleFormat);
    EXPECT_EQ(Text(peer, "Format"), "1042");
    // Writing works both ways too: a name is turned into its number, "Bond Price" into 1504, and
    // digits such as "77" are stored as they are.
    EXPECT_TRUE(Set(peer, "Format", "Bond Price"));
    EXPECT_EQ(field.GetFormat(), 1504);
    EXPECT_TRUE(Set(peer, "Format", "77"));
    EXPECT_EQ(field.GetFormat(), 77);
    // Text that is neither a listed name nor a number is refused, and the format stays at 77.
    EXPECT_FALSE(Set(peer, "Format", "Nothing"));
    EXPECT_EQ(field.GetFormat(), 77);
}

TEST(ValuePropertyPeerTest, FlagsAreChoicesOfTheBooleanList) {
    ValueField field(1, nullptr, FT_INTEGER);
    ValueFieldPropertyPeer peer(&field);
    // A new field starts with its validity check off. The flag is then switched on and back off,
    // so both directions of the write are tested.
    EXPECT_EQ(Text(peer, "Validity Check"), "False");
    EXPECT_TRUE(Set(peer, "Validity Check", "True"));
    EXPECT_TRUE(field.GetValidityCheck());
    EXPECT_TRUE(Set(peer, "Validity Check", "False"));
    EXPECT_FALSE(field.GetValidityCheck());
    EXPECT_TRUE(Set(peer, "Click Capture", "True"));
    EXPECT_TRUE(field.GetClickCapture());
    EXPECT_EQ(Text(peer, "Click Capture"), "True");
    EXPECT_TRUE(Set(peer, "Blankable", "True"));
    EXPECT_TRUE(field.IsBlankable());
    EXPECT_TRUE(Set(peer, "Round To Format", "True"));
    EXPECT_EQ(Text(peer, "Round To Format"), "True");
    // "Yes" is not an entry of the boolean list. The write fails and leaves the flag on, instead
    // of treating unknown text as false.
    EXPECT_FALSE(Set(peer, "Blankable", "Yes"));
    EXPECT_TRUE(field.IsBlankable());
}

TEST(ValuePropertyPeerTest, StateManualJustificationAndColoursAreChoices) {
    ValueField field(1, nullptr, FT_INTEGER);
    ValueFieldPropertyPeer peer(&field);
    // The choice is written by name, checked on the field as its constant, and read back as the
    // same name.
    EXPECT_TRUE(Set(peer, "Manual", "Local"));
    EXPECT_EQ(field.GetManual(), BaseField::kManualLocal);
    EXPECT_EQ(Text(peer, "Manual"), "Local");
    // The value's setter resets the State, so the State is set last.
    EXPECT_TRUE(Set(peer, "Value", "0x1F"));
    // The 0x prefix is honoured when an integer is read: 0x1F is 1 * 16 + 15 = 31.
    EXPECT_EQ(field.GetIntValue(), 31);
    EXPECT_TRUE(Set(peer, "State", "N/A"));
    EXPECT_EQ(field.GetState(), BaseField::kStateNotAvailable);
    EXPECT_EQ(Text(peer, "State"), "N/A");
    // Right is what a new integer field shows before anything is written. Left is stored as -1.
    EXPECT_EQ(Text(peer, "Justification"), "Right");
    EXPECT_TRUE(Set(peer, "Justification", "Left"));
    EXPECT_EQ(field.GetJustify(), -1);
    EXPECT_TRUE(Set(peer, "Fore Color", "eFocus"));
    EXPECT_EQ(field.GetForeColor(), 41);
    // A colour can be given by number as well as by name, but it reads back as the name when the
    // list has one: 17 shows as "eButtonSelBack".
    EXPECT_TRUE(Set(peer, "Back Color", "17"));
    EXPECT_EQ(Text(peer, "Back Color"), "eButtonSelBack");
    EXPECT_TRUE(Set(peer, "Reset Time", "25"));
    EXPECT_EQ(Text(peer, "Reset Time"), "25");
    EXPECT_TRUE(Set(peer, "Title Width", "40"));
    EXPECT_EQ(field.GetTitleWidth(), 40);
    // A plain number property refuses text without a number in it.
    EXPECT_FALSE(Set(peer, "Title Width", "wide"));
}

TEST(ValuePropertyPeerTest, TheManualSupportMaskIsOneLetterPerFlag) {
    ValueField field(1, nullptr, FT_INTEGER);
    ValueFieldPropertyPeer peer(&field);
    field.SetManualSupportMask(3);
    // The letters stand for bits 3 down to 0, and upper case marks a set bit. The mask 3 is binary
    // 0011, so P and T are lower case while L and N are upper case.
    EXPECT_EQ(Text(peer, "Manual Support Mask"), "ptLN");
    // The same rule backwards: "PtlN" is binary 1001, which is 8 + 1 = 9. The case of the letters
    // carries the value, so folding it would lose the mask.
    EXPECT_TRUE(Set(peer, "Manual Support Mask", "PtlN"));
    EXPECT_EQ(field.GetManualSupportMask(), 9);
    // A letter outside the four is refused, and the mask keeps its 9 instead of being cleared.
    EXPECT_FALSE(Set(peer, "Manual Support Mask", "x"));
    EXPECT_EQ(field.GetManualSupportMask(), 9);
}

TEST(ValuePropertyPeerTest, BoundsShowByValueType) {
    ValueField integer(1, nullptr, FT_INTEGER);
    ValueFieldPropertyPeer integerPeer(&integer);
    // Without bounds of its own, an integer field shows the full range of a 32-bit integer.
    EXPECT_EQ(Text(integerPeer, "Min Value"), "-2147483648");
    EXPECT_EQ(Text(integerPeer, "Max Value"), "2147483647");
    // A fraction is accepted for an integer bound but shows cut towards zero: -10.7 becomes -10,
    // not -11.
    EXPECT_TRUE(Set(integerPeer, "Min Value", "-10.7"));
    EXPECT_TRUE(Set(integerPeer, "Validity Check", "True"));
    EXPECT_EQ(Text(integerPeer, "Min Value"), "-10");
    EXPECT_FALSE(Set(integerPeer, "Max Value", "high"));

    ValueField real(2, nullptr, FT_DOUBLE);
    ValueFieldPropertyPeer realPeer(&real);
    // The default lower bound is the most negative finite double, printed with 16 significant
    // digits, so its last digit is rounded.
    EXPECT_EQ(Text(realPeer, "Min Value"), "-1.797693134862316e+308");
    EXPECT_TRUE(Set(realPeer, "Max Value", "0.25"));
    // 0.25 has an exact binary form, so comparing with == is sound here. The same goes for 2.5 in
    // the next test.
    EXPECT_EQ(real.GetMaxValue(), 0.25);
    EXPECT_EQ(Text(realPeer, "Max Value"), "0.25");

    ValueField date(3, nullptr, FT_DATE);
    ValueFieldPropertyPeer datePeer(&date);
    // A date bound shows as its day serial.
    EXPECT_EQ(Text(datePeer, "Min Value"), "367");
}

TEST(ValuePropertyPeerTest, EachValueTypeShowsAndTakesItsValue) {
    ValueField real(1, nullptr, FT_DOUBLE);
    ValueFieldPropertyPeer realPeer(&real);
    EXPECT_TRUE(Set(realPeer, "Value", "2.5"));
    EXPECT_EQ(real.GetDoubleValue(), 2.5);
    EXPECT_EQ(Text(realPeer, "Value"), "2.5");
    // Refused text must not disturb the value: the field still holds 2.5 and has not dropped to
    // zero.
    EXPECT_FALSE(Set(realPeer, "Value", "abc"));
    EXPECT_EQ(real.GetDoubleValue(), 2.5);

    ValueField date(2, nullptr, FT_DATE);
    ValueFieldPropertyPeer datePeer(&date);
    const BaseFieldPropertyPeer::PropertyInfo* info =
        datePeer.GetPropertyAt(datePeer.FindPropertyByName("Value"));
    // A date value has a kind that the value peer defines itself, while the bounds of a date field
    // go out as plain numbers.
    EXPECT_EQ(info->kind, ValueFieldPropertyPeer::kDateKind);
    date.SetDateValue(KQDate(2026, 11, 12));
    // The expected text comes from the peer's own formatter, so the test does not depend on how a
    // date is laid out.
    std::string shown;
    BaseFieldPropertyPeer::FormatDate(shown, KQDate(2026, 11, 12));
    EXPECT_EQ(Text(datePeer, "Value"), shown);
    // The date is reset first. Otherwise the field would already hold the expected day, and a
    // write that did nothing would pass.
    date.SetDateValue(KQDate());
    EXPECT_TRUE(Set(datePeer, "Value", shown.c_str()));
    EXPECT_EQ(date.GetDateValue(), KQDate(2026, 11, 12));
    EXPECT_FALSE(Set(datePeer, "Value", "not a date"));

    ValueField integer(3, nullptr, FT_INTEGER);
    ValueFieldPropertyPeer integerPeer(&integer);
    EXPECT_FALSE(Set(integerPeer, "Value", "x"));
    EXPECT_TRUE(Set(integerPeer, "Value", "-12"));
    EXPECT_EQ(Text(integerPeer, "Value"), "-12");
    // Common properties still go to the base.
    EXPECT_TRUE(Set(integerPeer, "Left", "010"));
    // A leading zero makes the number octal, so "010" gives 8. Someone who pads a position with
    // zeros gets a different number from the one they typed.
    EXPECT_EQ(integer.GetLeft(), 8);
}

TEST(BinaryPropertyPeerTest, OffersNoValueAndAPlainNumberFormat) {
    BinaryField field(1, nullptr);
    BinaryFieldPropertyPeer peer(&field);
    // There is no Value in the list, and Format comes last instead of following the manual mask as
    // it does for value fields.
    EXPECT_EQ(NamesOf(peer), Joined(kCommonNames, {"State", "Blankable", "Manual", "Manual Support Mask",
                                                   "Round To Format", "Justification", "Reset Time",
                                                   "Fore Color", "Back Color", "Title Width", "Format"}));
    const BaseFieldPropertyPeer::PropertyInfo* format = peer.GetPropertyAt(peer.FindPropertyByName("Format"));
    EXPECT_EQ(format->bit, FieldFlags::F_FORMAT);
    // Format is free text without a choice list here, so digits are accepted, while a format name
    // that a number field takes, such as "Bond Price", is refused and the 2 stays.
    EXPECT_EQ(format->kind, BaseFieldPropertyPeer::PK_TEXT);
    EXPECT_EQ(format->list, 0);
    EXPECT_TRUE(Set(peer, "Format", "2"));
    EXPECT_EQ(field.GetFormat(), 2);
    EXPECT_EQ(Text(peer, "Format"), "2");
    EXPECT_FALSE(Set(peer, "Format", "Bond Price"));
    EXPECT_EQ(field.GetFormat(), 2);
    // The properties shared with the value fields keep their choice lists: the State is still
    // written by name.
    EXPECT_TRUE(Set(peer, "State", "Error"));
    EXPECT_EQ(field.GetState(), BaseField::kStateError);
}

TEST(SelectboxPropertyPeerTest, TheValueIsOnOrOff) {
    SelectBoxField box(1, nullptr);
    SelectboxFieldPropertyPeer peer(&box);
    // The names are written out in full, without kCommonNames. Value moves to the very end, behind
    // the shared properties, because this peer offers it in its own form.
    EXPECT_EQ(NamesOf(peer), (std::vector<std::string>{"Left",
                                                       "Top",
                                                       "Title Justification",
                                                       "Visible",
                                                       "Enable",
                                                       "Paint Frame",
                                                       "Width",
                                                       "Height",
                                                       "Tool Tip",
                                                       "Blink Interval",
                                                       "Title",
                                                       "Title Fore Color",
                                                       "Title Back Color",
                                                       "State",
                                                       "Blankable",
                                                       "Manual",
                                                       "Manual Support Mask",
                                                       "Format",
                                                       "Round To Format",
                                                       "Justification",
                                                       "Reset Time",
                                                       "Fore Color",
                                                       "Back Color",
                                                       "Title Width",
                                                       "Value"}));
    const BaseFieldPropertyPeer::PropertyInfo* value = peer.GetPropertyAt(peer.FindPropertyByName("Value"));
    EXPECT_EQ(value->kind, BaseFieldPropertyPeer::PK_CHOICE);
    EXPECT_EQ(value->list, SelectboxFieldPropertyPeer::kToggleButtonValuesList);
    EXPECT_EQ(Text(peer, "Value"), "Off");
    EXPECT_TRUE(Set(peer, "Value", "On"));
    EXPECT_EQ(box.GetIntValue(), 1);
    EXPECT_EQ(Text(peer, "Value"), "On");
    // The field stores On as 1, but the digit is not an entry of the list and is refused. The
    // value must be written by name.
    EXPECT_FALSE(Set(peer, "Value", "1"));
    EXPECT_TRUE(Set(peer, "Value", "Off"));
    EXPECT_EQ(box.GetIntValue(), 0);
}

TEST(ValuePropertyPeerFactoryTest, PicksTheValueFamilysPeers) {
    struct Case {
        int32_t type;
        // A type_info cannot be copied, so the case keeps a reference. The object behind typeid
        // lives until the program ends, so the reference stays valid.
        const std::type_info& peerClass;
    };
    const std::vector<Case> cases = {
        {FT_INTEGER, typeid(ValueFieldPropertyPeer)},       {FT_DOUBLE, typeid(ValueFieldPropertyPeer)},
        {FT_DATE, typeid(ValueFieldPropertyPeer)},          {FT_STRING, typeid(ValueFieldPropertyPeer)},
        {FT_BINARY, typeid(BinaryFieldPropertyPeer)},       {FT_FILE, typeid(BinaryFieldPropertyPeer)},
        {FT_SELECTBOX, typeid(SelectboxFieldPropertyPeer)},
    };
    for (const Case& c : cases) {
        std::unique_ptr<BaseField> field(BaseField::Create(c.type, 1, nullptr));
        // The factory may have no class for a type code. A plain BaseField carrying that code then
        // stands in, and the peer must still be the right one.
        if (!field)
            field = std::make_unique<BaseField>(1, nullptr, c.type);
        std::unique_ptr<BaseFieldPropertyPeer> peer = BaseFieldPropertyPeer::CreatePropertyPeer(field.get());
        ASSERT_NE(peer, nullptr);
        // Dereferencing the pointer makes typeid give the class of the actual object. The match is
        // exact, so a class derived from the expected peer would fail.
        EXPECT_EQ(typeid(*peer), c.peerClass) << c.type;
    }
}

} // namespace
} // namespace TheTovrik

/*
 * Covers the field that holds an integer, a double, a date or a string: its setters and bounds,
 * the text made from its format, the editor it opens and its painting. A click goes through the
 * FieldList to the field, which asks the fake factory for an editor. A test then writes a value
 * into that editor and calls ReleaseWidget, where true takes the value over and false drops it.
 * Results are read from the field, from the fake container's events, commands and canvas, and from
 * the calls the editor recorded. Colour table, profile entries and held keys are shared by all
 * tests, so whoever changes them must mind the next one.
 */
#include "fields/ValueField.h"
#include "FieldTestSupport.h"
#include "WidgetTestSupport.h"
#include "fields/FieldFlags.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/ColorManager.h"
#include "platform/gui/DC.h"
#include "util/Profile.h"
#include "util/ValueFormat.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace TheTovrik {
namespace {

using platform::COLORREF;
using platform::RECT;
using testing::CommandContainer;
using testing::FakeValueWidget;
using testing::FakeWidgetFactory;

COLORREF ValueColor(int index) {
    // The index is looked up in the table active at the moment of the call, so the result can
    // change with the active colour table.
    return ColorManager::Instance().GetColor(index);
}

// How many pixels of a rectangle of the canvas have the colour.
int CountValueColor(const testing::FakeContainer& container, const RECT& rect, COLORREF color) {
    int count = 0;
    // Right and bottom are excluded, as usual for a RECT: 80, 0, 130, 30 covers 50 by 30, which is
    // 1500 pixels.
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            count += container.At(x, y) == color ? 1 : 0;
    return count;
}

// A currency field as the date editor looks for it: type code 50 with a market id as its value.
class CurrencyProbe : public BaseField {
public:
    CurrencyProbe(int32_t id, FieldList* list, int32_t market)
        : BaseField(id, list, FT_CURRENCY), market(market) {}
    int32_t GetIntValue() const override { return market; }
    // Left public so that a test can change the market after the field has joined its list.
    int32_t market;
};

class ValueFieldTest : public ::testing::Test {
protected:
    ValueFieldTest() {
        list.SetContainer(&container);
        // Null for both entry and value drops the whole section, so no choice of editor is carried
        // over from an earlier test.
        WriteProfileString(ValueField::kSmallWidgetsSection, nullptr, nullptr);
    }
    ~ValueFieldTest() override {
        // Held keys outlive the fixture, so they are let go here even when a failed assertion
        // ended the test early.
        testing::HoldKeys(false, false);
        list.SetContainer(nullptr);
    }

    // Creating the field and setting its rectangle may leave marks. The flags are cleared last, so
    // whatever a test finds in them comes from its own calls. The field belongs to the list, and a
    // test with several fields has to pass different ids.
    ValueField* Make(int32_t type, int32_t id = 1) {
        auto* field = static_cast<ValueField*>(BaseField::Create(type, id, &list));
        field->SetRect(0, 0, 120, 20);
        field->GetChangeFlags().Clear();
        return field;
    }
    // Clicks the field as the list does and gives back the editor it opened.
    FakeValueWidget* Open(ValueField* field) {
        list.ActivateField(field);
        return factory.Last();
    }
    void Paint(BaseField* field) {
        // The container lends the device context and takes it back by move, so the pointer must
        // not be used after the release.
        auto dc = container.CreateClientDC();
        field->Paint(*dc);
        container.ReleaseClientDC(std::move(dc));
    }

    CommandContainer container;
    FieldList list{1};
    FakeWidgetFactory factory;
};

TEST_F(ValueFieldTest, EachTypeStartsWithItsBoundsFormatAndText) {
    const ValueFormat& format = ValueFormat::Instance();
    struct Case {
        int32_t type;
        int32_t valueType;
        double min;
        double max;
        int32_t format;
        std::string text;
    };
    const double big = std::numeric_limits<double>::max();
    const std::vector<Case> cases{
        {FT_INTEGER, 0, -2147483648.0, 2147483647.0, 0, format.FormatInt(0, 1000)},
        {FT_DOUBLE, 1, -big, big, 1042, format.FormatValue(0.0, 1042)},
        {FT_DATE, 2, KQDate::MinValue(), KQDate::MaxValue(), 0, format.FormatDate(KQDate(1901, 0, 1), 2000)},
        {FT_STRING, 4, -big, big, 0, ""},
    };
    for (const Case& c : cases) {
        // Made without a list, the field has no other owner, so the unique_ptr has to delete it.
        std::unique_ptr<BaseField> made(BaseField::Create(c.type, 7, nullptr));
        auto* field = dynamic_cast<ValueField*>(made.get());
        ASSERT_NE(field, nullptr) << c.type;
        EXPECT_EQ(field->GetType(), c.type);
        EXPECT_EQ(field->GetValueType(), c.valueType);
        EXPECT_EQ(field->GetMinValue(), c.min) << c.type;
        EXPECT_EQ(field->GetMaxValue(), c.max) << c.type;
        EXPECT_EQ(field->GetFormat(), c.format);
        EXPECT_EQ(field->GetText(), c.text) << c.type;
        // Keeps the comparison above from passing on nothing: had the formatter given an empty
        // string for a number or a date, both sides would be equal and still wrong.
        EXPECT_FALSE(c.text.empty() && c.type != FT_STRING);
        EXPECT_TRUE(field->IsEnabled());
        EXPECT_EQ(field->GetTitleJustify(), 1);
        EXPECT_EQ(field->GetHeight(), 16);
        EXPECT_FALSE(field->GetValidityCheck());
        EXPECT_TRUE(field->GetChangeFlags().IsEmpty());
    }
    EXPECT_EQ(ValueField(1, nullptr, FT_DATE).GetDateValue(), KQDate(1901, 0, 1));
    EXPECT_EQ(ValueField(1, nullptr, FT_DATE).GetMaxDate(), KQDate(2999, 11, 31));
}

TEST_F(ValueFieldTest, AnotherTypeCodeMakesADoubleField) {
    // The constructor is called directly with a type that is not one of its four. It falls back to
    // FT_DOUBLE together with that type's starting format, and GetType no longer tells what was
    // asked for.
    ValueField field(1, nullptr, FT_SIGNAL);
    EXPECT_EQ(field.GetType(), FT_DOUBLE);
    EXPECT_EQ(field.GetValueType(), BaseField::kValueDouble);
    EXPECT_EQ(field.GetFormat(), 1042);
}

TEST_F(ValueFieldTest, ANearlyEqualDoubleChangesNothingButResetsTheState) {
    ValueField* field = Make(FT_DOUBLE);
    field->SetDoubleValue(1.0);
    field->SetState(BaseField::kStateNotAvailable);
    field->GetChangeFlags().Clear();
    // The two values differ by 0.00000000001, which counts as equal. The setter answers false and
    // keeps the old 1.0, yet the state still goes back to normal.
    EXPECT_FALSE(field->SetDoubleValue(1.00000000001));
    EXPECT_EQ(field->GetDoubleValue(), 1.0);
    EXPECT_FALSE(field->GetChangeFlags().Test(FieldFlags::F_VALUE));
    EXPECT_EQ(field->GetState(), BaseField::kStateNormal);
    field->SetTrackAllChanges(true);
    // With tracking on, the answer and the flag part ways: false still says that the value stayed
    // the same, while F_VALUE is set all the same.
    EXPECT_FALSE(field->SetDoubleValue(1.00000000001));
    EXPECT_TRUE(field->GetChangeFlags().Test(FieldFlags::F_VALUE));
    EXPECT_TRUE(field->SetDoubleValue(2.5));
    EXPECT_EQ(field->GetText(), ValueFormat::Instance().FormatValue(2.5, 1042));
}

TEST_F(ValueFieldTest, TheSameValueBringsAnUnavailableFieldBackToItsValue) {
    ValueField* field = Make(FT_INTEGER);
    // A text colour of its own lets the pixel counts tell a normal value from one shown as not
    // available.
    field->SetForeColor(183);
    field->SetIntValue(42);
    field->SetState(BaseField::kStateNotAvailable);
    Paint(field);
    const RECT area{0, 0, 120, 20};
    EXPECT_GT(CountValueColor(container, area, ValueColor(ValueField::kColorNotAvailable)), 0);
    // The number does not change and the answer is false, but the state is reset, and the next
    // painting shows the value in its own colour again.
    EXPECT_FALSE(field->SetIntValue(42));
    EXPECT_EQ(field->GetState(), BaseField::kStateNormal);
    Paint(field);
    EXPECT_EQ(CountValueColor(container, area, ValueColor(ValueField::kColorNotAvailable)), 0);
    EXPECT_GT(CountValueColor(container, area, ValueColor(183)), 0);
}

TEST_F(ValueFieldTest, TheStringLengthCutsTheText) {
    ValueField* field = Make(FT_STRING);
    // In a string field the integer value is the greatest length of the text, so 5 cuts "abcdefgh"
    // down to "abcde".
    field->SetIntValue(5);
    EXPECT_TRUE(field->SetStringValue("abcdefgh"));
    EXPECT_STREQ(field->GetStringValue(), "abcde");
    field->GetChangeFlags().Clear();
    EXPECT_FALSE(field->SetStringValue("abcde"));
    EXPECT_TRUE(field->GetChangeFlags().IsEmpty());
    // A shorter limit cuts the text already stored. Both groups are marked, because the limit went
    // from 5 to 3 and the value from "abcde" to "abc".
    EXPECT_TRUE(field->SetIntValue(3));
    EXPECT_STREQ(field->GetStringValue(), "abc");
    EXPECT_TRUE(field->GetChangeFlags().Test(ValueField::F_STRINGLENGTH));
    EXPECT_TRUE(field->GetChangeFlags().Test(FieldFlags::F_VALUE));
    EXPECT_EQ(field->GetIntValue(), 3);
    EXPECT_EQ(field->GetText(), "abc");
    // Null is taken as an empty string, so a string field never hands out null after it.
    EXPECT_TRUE(field->SetStringValue(nullptr));
    EXPECT_STREQ(field->GetStringValue(), "");
}

TEST_F(ValueFieldTest, SettersOfOtherValueTypesAnswerFalseAndMarkNothing) {
    ValueField* field = Make(FT_INTEGER);
    // Tracking would mark even an unchanged value. Switching it on shows that a setter of the
    // wrong type is turned away before it gets that far.
    field->SetTrackAllChanges(true);
    EXPECT_FALSE(field->SetDoubleValue(2.0));
    EXPECT_FALSE(field->SetStringValue("x"));
    EXPECT_FALSE(field->SetFilterString("[0-9]*"));
    EXPECT_FALSE(field->SetDateValue(KQDate(2018, 0, 1)));
    EXPECT_FALSE(field->SetMinDate(KQDate(2018, 0, 1)));
    EXPECT_TRUE(field->GetChangeFlags().IsEmpty());
    // An integer field answers null for text and filter, where a string field without text answers
    // an empty string. Callers can tell the two apart.
    EXPECT_EQ(field->GetStringValue(), nullptr);
    EXPECT_EQ(field->GetFilterString(), nullptr);
    EXPECT_EQ(field->GetDoubleValue(), 0.0);
}

TEST_F(ValueFieldTest, BoundSettersGoToTheTypesOwn) {
    ValueField* integer = Make(FT_INTEGER, 1);
    // The bound is cut toward zero, so -7.9 becomes -7 and not -8, and 99.5 becomes 99.
    // SetMinInt(-7) then finds the same bound and answers false.
    EXPECT_TRUE(integer->SetMinValue(-7.9));
    EXPECT_EQ(integer->GetMinValue(), -7.0);
    EXPECT_TRUE(integer->GetChangeFlags().Test(ValueField::F_MINVALUE));
    EXPECT_FALSE(integer->SetMinInt(-7));
    EXPECT_TRUE(integer->SetMaxValue(99.5));
    EXPECT_EQ(integer->GetMaxValue(), 99.0);
    // Beyond the integer range the bound saturates.
    EXPECT_TRUE(integer->SetMaxValue(1e20));
    EXPECT_EQ(integer->GetMaxValue(), 2147483647.0);
    // The integer bounds show only while they are checked.
    EXPECT_EQ(integer->GetMinInt(), std::numeric_limits<int32_t>::min());
    EXPECT_TRUE(integer->SetValidityCheck(true));
    EXPECT_TRUE(integer->GetChangeFlags().Test(ValueField::F_VALIDITYCHECK));
    EXPECT_EQ(integer->GetMinInt(), -7);

    ValueField* date = Make(FT_DATE, 2);
    EXPECT_TRUE(date->SetMinValue(KQDate(2018, 0, 1).AsDouble()));
    EXPECT_EQ(date->GetMinDate(), KQDate(2018, 0, 1));
    // A number that gives no usable date is refused, and the old bound of 31 December 2999 stays.
    EXPECT_FALSE(date->SetMaxValue(-5.0));
    EXPECT_EQ(date->GetMaxDate(), KQDate(2999, 11, 31));

    ValueField* text = Make(FT_STRING, 3);
    // A string field takes no bounds. Its getters go on giving the starting values, the one for
    // dates included.
    EXPECT_FALSE(text->SetMinValue(1.0));
    EXPECT_EQ(text->GetMinValue(), -std::numeric_limits<double>::max());
    EXPECT_EQ(text->GetMinDate(), KQDate(1901, 0, 1));
}

TEST_F(ValueFieldTest, FilterAndClickCaptureMarkTheirGroupsAndResetTheState) {
    ValueField* field = Make(FT_STRING);
    // The field is put into another state first, as otherwise the return to normal could not be
    // seen. The same is done again before the click capture is set.
    field->SetState(BaseField::kStateError);
    EXPECT_TRUE(field->SetFilterString("[A-Z]+"));
    EXPECT_STREQ(field->GetFilterString(), "[A-Z]+");
    EXPECT_TRUE(field->GetChangeFlags().Test(ValueField::F_FILTERSTRING));
    EXPECT_EQ(field->GetState(), BaseField::kStateNormal);
    EXPECT_TRUE(field->SetFilterString(nullptr));
    EXPECT_STREQ(field->GetFilterString(), "");

    field->SetState(BaseField::kStateBlank);
    field->SetClickCapture(true);
    EXPECT_TRUE(field->GetClickCapture());
    EXPECT_TRUE(field->GetChangeFlags().Test(ValueField::F_CLICKCAPTURE));
    EXPECT_EQ(field->GetState(), BaseField::kStateNormal);
}

TEST_F(ValueFieldTest, AFormatTheFormatterRejectsShowsNoText) {
    // The test rests on 7777 being no valid code, so that is checked first.
    ASSERT_FALSE(ValueFormat::IsValidCode(7777));
    for (int32_t type : {FT_INTEGER, FT_DOUBLE, FT_DATE}) {
        // The type serves as the id too, which gives the three fields different ids.
        ValueField* field = Make(type, type);
        field->SetFormat(7777);
        EXPECT_EQ(field->GetText(), "") << type;
    }
}

TEST_F(ValueFieldTest, RoundToFormatRoundsOnlyTheText) {
    ValueField* field = Make(FT_DOUBLE);
    field->SetFormat(1002);
    field->SetRoundToFormat(true);
    field->SetDoubleValue(2.345678);
    // The expected text is rounded first and formatted second. The stored value keeps all its
    // digits, so only the display loses precision.
    EXPECT_EQ(field->GetText(),
              ValueFormat::Instance().FormatValue(ValueFormat::RoundForFormat(2.345678, 1002), 1002));
    EXPECT_EQ(field->GetDoubleValue(), 2.345678);
}

TEST_F(ValueFieldTest, APasswordFormatMasksOnlyStrings) {
    ValueField* secret = Make(FT_STRING, 1);
    secret->SetStringValue("abcde");
    secret->SetFormat(ValueField::kPasswordFormat);
    Paint(secret);
    auto masked =
        platform::Bitmap::CreateCompatible(testing::FakeContainer::kWidth, testing::FakeContainer::kHeight);
    // After the swap, masked holds the picture just painted and the container has a fresh canvas
    // of the same size for the second field.
    std::swap(masked, container.canvas);
    // The list must let go of the field before it is deleted, or it would keep a pointer to a dead
    // object and paint it later.
    list.RemoveField(secret);
    delete secret;

    ValueField* stars = Make(FT_STRING, 2);
    // Five stars stand for the five letters of "abcde", so a masked text must match them pixel for
    // pixel.
    stars->SetStringValue("*****");
    Paint(stars);
    EXPECT_TRUE(container.canvas->SamePixels(*masked));
    EXPECT_STREQ(stars->GetStringValue(), "*****");

    ValueField* number = Make(FT_INTEGER, 3);
    number->SetFormat(ValueField::kPasswordFormat);
    // A number ignores the password format and stays readable, since masking is for strings alone.
    EXPECT_EQ(number->GetText().find('*'), std::string::npos);
}

TEST_F(ValueFieldTest, WithoutTheCheckAnEditorValueOutsideTheBoundsIsApplied) {
    ValueField* field = Make(FT_INTEGER);
    field->SetMinInt(1);
    field->SetMaxInt(10);
    // The bounds 1 and 10 are stored but not in force, so the getters give the full integer range.
    EXPECT_EQ(field->GetMinInt(), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(field->GetMaxInt(), std::numeric_limits<int32_t>::max());
    FakeValueWidget* editor = Open(field);
    ASSERT_NE(editor, nullptr);
    editor->intValue = 11;
    // The editor's manual mode comes over together with its value, so both are compared below.
    editor->manual = BaseField::kManualLocal;
    field->ReleaseWidget(true);
    EXPECT_EQ(field->GetIntValue(), 11);
    EXPECT_EQ(field->GetManual(), BaseField::kManualLocal);
    // The container records the error message as a command. None here means that 11 went through
    // without complaint, although it is above 10.
    EXPECT_TRUE(container.commands.empty());
    ASSERT_EQ(container.events.size(), 1u);
    EXPECT_EQ(container.events[0], field);
}

TEST_F(ValueFieldTest, TheCheckRejectsAnIntegerOutsideTheBounds) {
    ValueField* field = Make(FT_INTEGER);
    field->SetMinInt(1);
    field->SetMaxInt(10);
    field->SetValidityCheck(true);
    FakeValueWidget* editor = Open(field);
    // 11 lies above the upper bound of 10. The refusal covers everything the editor holds: the
    // value stays 0, the blank state is not taken over and no event goes out.
    editor->intValue = 11;
    editor->state = BaseField::kStateBlank;
    field->ReleaseWidget(true);
    EXPECT_EQ(field->GetIntValue(), 0);
    EXPECT_EQ(field->GetState(), BaseField::kStateNormal);
    EXPECT_TRUE(container.events.empty());
    ASSERT_EQ(container.commands.size(), 1u);
    EXPECT_EQ(container.commands[0], "Input amount must be greater or equal to 1\n OR less or equal to 10!");
    EXPECT_EQ(container.captions[0], "ERROR IN INPUT");

    editor = Open(field);
    // The bounds belong to the range, so 10 is accepted. The count of commands stays at one, which
    // is the message from the first try.
    editor->intValue = 10;
    field->ReleaseWidget(true);
    EXPECT_EQ(field->GetIntValue(), 10);
    EXPECT_EQ(container.commands.size(), 1u);
    EXPECT_EQ(container.events.size(), 1u);
}

TEST_F(ValueFieldTest, TheCheckOfADateFieldShowsItsBoundsAsDateNumbers) {
    ValueField* field = Make(FT_DATE);
    // The message writes a date as year, month and day in one number: 1 January 2018 is 20180101
    // and 31 December 2018 is 20181231.
    field->SetMinDate(KQDate(2018, 0, 1));
    field->SetMaxDate(KQDate(2018, 11, 31));
    field->SetValidityCheck(true);
    FakeValueWidget* editor = Open(field);
    // With months from zero this is 4 March 2019, past the upper bound. The field keeps its
    // starting date of 1 January 1901.
    editor->dateValue = KQDate(2019, 2, 4);
    field->ReleaseWidget(true);
    EXPECT_EQ(field->GetDateValue(), KQDate(1901, 0, 1));
    ASSERT_EQ(container.commands.size(), 1u);
    EXPECT_EQ(container.commands[0],
              "Input amount must be greater or equal to 20180101\n OR less or equal to 20181231!");

    editor = Open(field);
    // This is 30 June 2018, inside the bounds.
    editor->dateValue = KQDate(2018, 5, 30);
    field->ReleaseWidget(true);
    EXPECT_EQ(field->GetDateValue(), KQDate(2018, 5, 30));
}

TEST_F(ValueFieldTest, TheCheckOfADoubleFieldPassesNaN) {
    ValueField* field = Make(FT_DOUBLE);
    field->SetMinValue(0.0);
    field->SetMaxValue(1.0);
    // CheckRange answers true when the value is outside, and it shows the message as well. 1.5 is
    // above 1 and -0.5 below 0. NaN is neither below nor above a bound, since comparisons with it
    // are false, so it counts as inside.
    EXPECT_TRUE(field->CheckRange(1.5));
    EXPECT_TRUE(field->CheckRange(-0.5));
    EXPECT_FALSE(field->CheckRange(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(container.commands.back(),
              "Input amount must be greater or equal to 0\n OR less or equal to 1!");
}

TEST_F(ValueFieldTest, AStringEditorValueIsTakenUnchecked) {
    ValueField* field = Make(FT_STRING);
    // The check is on and still has no say over a string. The blank state is taken over too,
    // unlike the state that comes with a refused integer.
    field->SetValidityCheck(true);
    FakeValueWidget* editor = Open(field);
    ASSERT_EQ(editor->kind, "KeyBoard:KeyBoardWidget");
    editor->stringValue = "EUR";
    editor->state = BaseField::kStateBlank;
    field->ReleaseWidget(true);
    EXPECT_STREQ(field->GetStringValue(), "EUR");
    EXPECT_EQ(field->GetState(), BaseField::kStateBlank);
}

TEST_F(ValueFieldTest, AClickOnADisabledFieldOnlyReportsIt) {
    ValueField* field = Make(FT_DOUBLE);
    field->SetEnabled(false);
    field->Click();
    // No editor is opened, but the container still hears of the click once.
    EXPECT_TRUE(factory.widgets.empty());
    EXPECT_EQ(container.events.size(), 1u);
}

TEST_F(ValueFieldTest, TheFormatChoosesTheEditor) {
    struct Case {
        int32_t type;
        int32_t format;
        const char* kind;
    };
    // The fixture has emptied the profile section, so the full editors are expected. For numbers
    // the format decides, even to the point of giving a date editor, whereas date and string
    // fields are chosen by their type.
    const std::vector<Case> cases{
        {FT_DOUBLE, 1302, "Price"},
        {FT_DOUBLE, 22403000, "Date"},
        {FT_DOUBLE, 1002, "KeyPad"},
        {FT_INTEGER, 1220, "Price"},
        {FT_INTEGER, 2003, "Date"},
        {FT_DATE, 0, "Date"},
        {FT_STRING, 0, "KeyBoard:KeyBoardWidget"},
    };
    for (const Case& c : cases) {
        // Each round opens one editor, so the count grows by one and the ids run 100, 101, 102 and
        // so on without a clash.
        ValueField* field = Make(c.type, 100 + static_cast<int32_t>(factory.widgets.size()));
        field->SetFormat(c.format);
        FakeValueWidget* editor = Open(field);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->kind, c.kind) << c.format;
        // The editor is closed before the next field opens its own, and without taking its value.
        field->ReleaseWidget(false);
    }
}

TEST_F(ValueFieldTest, TheProfileChoosesCompactEditorsAndCtrlAlwaysGivesThem) {
    ValueField* price = Make(FT_DOUBLE);
    price->SetFormat(1302);
    ValueField* number = Make(FT_DOUBLE, 2);
    number->SetFormat(1002);
    ValueField* date = Make(FT_DATE, 3);
    ValueField* text = Make(FT_STRING, 4);
    struct Editors {
        ValueField* field;
        const char* compact;
        const char* full;
    };
    // The two number fields share one compact editor but have different full ones, and so do the
    // date and the string field.
    const Editors editors[] = {{price, "SimpleKeyPad", "Price"},
                               {number, "SimpleKeyPad", "KeyPad"},
                               {date, "SimpleKeyBoard:SimpleKeyBoardWidget", "Date"},
                               {text, "SimpleKeyBoard:SimpleKeyBoardWidget", "KeyBoard:KeyBoardWidget"}};
    for (const char* chosen : {"N", "Y"}) {
        for (const char* entry : {"Fraction", "Regular", "Date", "String"})
            WriteProfileString(ValueField::kSmallWidgetsSection, entry, chosen);
        for (const bool ctrl : {false, true}) {
            testing::HoldKeys(false, ctrl);
            for (const Editors& e : editors) {
                // Of the four combinations only "N" without Ctrl gives the full editors. Ctrl
                // turns "N" into compact and leaves "Y" as it is.
                const bool compact = ctrl || chosen[0] == 'Y';
                EXPECT_EQ(Open(e.field)->kind, compact ? e.compact : e.full)
                    << e.field->GetId() << " profile " << chosen << (ctrl ? " with Ctrl" : "");
                e.field->ReleaseWidget(false);
            }
        }
        // The keys are let go before the next profile letter is written, so that each round starts
        // alike.
        testing::HoldKeys(false, false);
    }
}

TEST_F(ValueFieldTest, EachNumberFormatHasItsProfileEntry) {
    struct Case {
        int32_t format;
        const char* key;
    };
    for (const Case& c :
         {Case{1504, "Bondprice"}, Case{1220, "Price"}, Case{5301, "Fraction"}, Case{1002, "Regular"}}) {
        // The section is emptied in each round, so just one entry says yes. A compact editor can
        // then come from that entry alone, and a format tied to the wrong key would show at once.
        WriteProfileString(ValueField::kSmallWidgetsSection, nullptr, nullptr);
        // The letter is written in lower case here, so either case has to count as yes.
        WriteProfileString(ValueField::kSmallWidgetsSection, c.key, "y");
        EXPECT_TRUE(UseSmallEditor(c.key));
        ValueField* field = Make(FT_DOUBLE, c.format);
        field->SetFormat(c.format);
        EXPECT_EQ(Open(field)->kind, "SimpleKeyPad") << c.format;
        field->ReleaseWidget(false);
    }
}

TEST_F(ValueFieldTest, AMissingProfileEntryIsWrittenAsNo) {
    // The fallback comes back only if the entry does not exist, which makes sure that the "N"
    // found at the end was written by opening the editor.
    ASSERT_EQ(GetProfileString(ValueField::kSmallWidgetsSection, "Price", "missing"), "missing");
    ValueField* field = Make(FT_DOUBLE);
    field->SetFormat(1220);
    EXPECT_EQ(Open(field)->kind, "Price");
    EXPECT_EQ(GetProfileString(ValueField::kSmallWidgetsSection, "Price", "missing"), "N");
}

TEST_F(ValueFieldTest, EditorsGetTheirParametersInOrder) {
    ValueField* number = Make(FT_INTEGER, 1);
    number->SetIntValue(5);
    number->SetTitle("Bid");
    number->SetManual(BaseField::kManualTemporaryGlobal);
    number->SetManualSupportMask(6);
    number->SetBlankable(false);
    // The whole vector is compared, so the order counts as well as the values. For a number the
    // title is handed over before the value.
    EXPECT_EQ(Open(number)->calls, (std::vector<std::string>{"Blankable=0", "Manual=2", "State=0",
                                                             "ManualSupportMask=6", "Title=Bid", "Int=5"}));
    number->ReleaseWidget(false);

    ValueField* text = Make(FT_STRING, 2);
    // The 8 is the length limit of the text and reaches the editor as "Int=8", ahead of the string
    // it applies to.
    text->SetIntValue(8);
    text->SetStringValue("abc");
    text->SetFilterString("[a-z]*");
    text->SetFormat(ValueField::kPasswordFormat);
    text->SetTitle("Code");
    // Here the title comes last, after the string and its filter. The format is passed as well, so
    // the keyboard can know that it edits a password.
    EXPECT_EQ(Open(text)->calls,
              (std::vector<std::string>{"Blankable=1", "Manual=0", "State=0", "ManualSupportMask=2",
                                        "Format=5000", "Int=8", "String=abc/3/[a-z]*", "Title=Code"}));
    text->ReleaseWidget(false);

    // Switches to the compact date editor, which is given no title although the field has one.
    WriteProfileString(ValueField::kSmallWidgetsSection, "Date", "Y");
    ValueField* date = Make(FT_DATE, 3);
    date->SetDateValue(KQDate(2020, 1, 29));
    date->SetTitle("Settle");
    EXPECT_EQ(Open(date)->calls, (std::vector<std::string>{
                                     "Blankable=1", "Manual=0", "State=0", "Format=0", "ManualSupportMask=2",
                                     "Date=" + std::to_string(KQDate(2020, 1, 29).AsSerial())}));
    date->ReleaseWidget(false);
    // Back to the full editor, because the number field with a date format below is meant to get
    // the full date editor.
    WriteProfileString(ValueField::kSmallWidgetsSection, "Date", "N");

    // A number field with a date format gives the full editor the date of its value.
    ValueField* serial = Make(FT_DOUBLE, 4);
    serial->SetFormat(2000);
    serial->SetDoubleValue(KQDate(2020, 1, 29).AsDouble());
    // The double holds a date as a number, and the editor gets it turned back into that date, 29
    // February 2020.
    EXPECT_EQ(Open(serial)->calls.back(), "Date=" + std::to_string(KQDate(2020, 1, 29).AsSerial()));
    serial->ReleaseWidget(false);
}

TEST_F(ValueFieldTest, TheDateEditorTakesTheMarketOfACurrencyField) {
    // Two currency fields stand in the same list, and the id of the date field settles which
    // market it gets: 10005 ends up with London from currency 10001, while 30005 ends up with the
    // default one.
    new CurrencyProbe(10001, &list, KQMarket::kLondonId);
    new CurrencyProbe(100000001, &list, KQMarket::kDefaultId);
    ValueField* other = Make(FT_DATE, 30005);
    Open(other);
    other->ReleaseWidget(false);
    EXPECT_EQ(factory.marketId, KQMarket::kDefaultId);

    ValueField* field = Make(FT_DATE, 10005);
    Open(field);
    field->ReleaseWidget(false);
    EXPECT_EQ(factory.marketId, KQMarket::kLondonId);
    EXPECT_EQ(field->GetMarket().GetId(), KQMarket::kLondonId);

    // A value that is no market keeps the market shown last.
    static_cast<CurrencyProbe*>(list.FindField(10001))->market = 999999;
    Open(field);
    field->ReleaseWidget(false);
    EXPECT_EQ(factory.marketId, KQMarket::kLondonId);
}

TEST_F(ValueFieldTest, TheDateEditorLooksForCurrenciesInTheScreensList) {
    FieldList screen{2};
    // The field's own list holds no currency field, so London can only have come from the screen's
    // list that the factory names as the top level.
    new CurrencyProbe(5, &screen, KQMarket::kLondonId);
    factory.topLevel = &screen;
    ValueField* field = Make(FT_DATE, 7);
    Open(field);
    field->ReleaseWidget(false);
    EXPECT_EQ(factory.marketId, KQMarket::kLondonId);
}

TEST_F(ValueFieldTest, AClosedEditorWithoutOkChangesNothing) {
    ValueField* field = Make(FT_INTEGER);
    FakeValueWidget* editor = Open(field);
    editor->intValue = 9;
    field->ReleaseWidget(false);
    EXPECT_EQ(field->GetIntValue(), 0);
    // A null editor is tolerated: no value is taken and no event is sent.
    field->AcceptWidgetValue(nullptr);
    EXPECT_TRUE(container.events.empty());
}

TEST_F(ValueFieldTest, ArrowPolygonsPointByTheSign) {
    std::array<platform::POINT, 7> points;
    RECT rect{0, 0, 14, 12};
    // ArrowPolygon shrinks the rectangle it is given by one on each side, so the caller sees 1, 1,
    // 13, 11 afterwards. The return value is the number of points that were filled in.
    ASSERT_EQ(ArrowPolygon(points, rect, false), 7);
    EXPECT_EQ(rect, (RECT{1, 1, 13, 11}));
    // w 12, h 10: x1 5, x2 7, x3 9, x4 12.
    EXPECT_EQ(points, (std::array<platform::POINT, 7>{
                          platform::POINT{7, 1}, {1, 6}, {5, 6}, {5, 10}, {9, 10}, {9, 6}, {12, 6}}));
    // The rectangle was shrunk by the call above and must be set anew, or the second arrow would
    // come out smaller.
    rect = RECT{0, 0, 14, 12};
    ASSERT_EQ(ArrowPolygon(points, rect, true), 7);
    // Turned over, the tip moves from y 1 to 10 and the shoulders from 6 to 5. The end of the
    // shaft lies at y 2 and not at 1, so the two arrows are no exact mirror images.
    EXPECT_EQ(points[0], (platform::POINT{7, 10}));
    EXPECT_EQ(points[1], (platform::POINT{1, 5}));
    EXPECT_EQ(points[3], (platform::POINT{5, 2}));
    // Five pixels are too narrow for an arrow. The answer 0 tells the caller that there is nothing
    // to draw.
    rect = RECT{0, 0, 5, 12};
    EXPECT_EQ(ArrowPolygon(points, rect, false), 0);
}

TEST_F(ValueFieldTest, ArrowsAreSolidForOneAndHollowOtherwise) {
    ValueField* field = Make(FT_DOUBLE);
    auto dc = container.CreateClientDC();
    // The point 15, 20 lies inside the arrow. For -1 it has the signal colour itself, while for 2
    // the inside is white and the colour is found on the outline only.
    field->PaintArrow(*dc, RECT{0, 0, 30, 30}, -1, 0);
    EXPECT_EQ(container.At(15, 20), ValueColor(ValueField::kColorSignalNegativeLight));
    field->PaintArrow(*dc, RECT{40, 0, 70, 30}, 2, 0);
    EXPECT_EQ(container.At(55, 20), ValueColor(BaseField::kColorMonochromePrintWhite));
    EXPECT_GT(CountValueColor(container, RECT{40, 0, 70, 30}, ValueColor(ValueField::kColorSignalPositiveLight)), 0);
    // The first rectangle is too narrow, and the second call passes 1 as its last argument.
    // Neither paints, so the whole stretch from x 80 to 130 must still be 0.
    field->PaintArrow(*dc, RECT{80, 0, 85, 30}, 1, 0);
    field->PaintArrow(*dc, RECT{100, 0, 130, 30}, 1, 1);
    container.ReleaseClientDC(std::move(dc));
    EXPECT_EQ(CountValueColor(container, RECT{80, 0, 130, 30}, 0), 50 * 30);
}

TEST_F(ValueFieldTest, SignalLampsTakeTheirColourFromTheValue) {
    ValueField* field = Make(FT_DOUBLE);
    auto dc = container.CreateClientDC();
    for (int value : {0, -3, -2, -1, 1, 2, 3}) {
        field->PaintSignal(*dc, RECT{0, 0, 30, 30}, value, 0);
        // For -1, -2 and -3 the index runs up from the dark colour by 0, 1 and 2: with -3 it is
        // dark + 3 - 1, thus dark + 2. For 1, 2 and 3 it runs up from the light colour in the same
        // way, and 0 has a colour to itself.
        const int expected = value == 0  ? ValueField::kColorBlank
                             : value < 0 ? ValueField::kColorSignalPositiveDark - value - 1
                                         : ValueField::kColorSignalPositiveLight + value - 1;
        EXPECT_EQ(container.At(15, 15), ValueColor(expected)) << value;
    }
    // With 1 as the last argument the middle of the lamp shows the context's background. An odd
    // colour is set so that it cannot be mistaken for one of the lamp's.
    dc->SetBkColor(0x123456);
    field->PaintSignal(*dc, RECT{0, 0, 30, 30}, 1, 1);
    EXPECT_EQ(container.At(15, 15), 0x123456u);
    container.ReleaseClientDC(std::move(dc));
}

TEST_F(ValueFieldTest, TheCaretFollowsTheTextAndThePoint) {
    ValueField* field = Make(FT_STRING);
    field->SetJustify(-1);
    field->SetAlign(-1);
    field->SetStringValue("abcdef");
    // Six letters have seven places for the caret, 0 to 6. 7 is refused and the caret stays where
    // it was.
    field->SetCaretPos(7);
    EXPECT_EQ(field->GetCaretPos(), 0);
    field->SetCaretPos(6);
    EXPECT_EQ(field->GetCaretPos(), 6);
    // x 1 is at the left edge, before the first letter, and x 119 lies beyond the text, so the
    // caret goes to the end.
    field->SetCaretFromPoint(platform::POINT{1, 5});
    EXPECT_EQ(field->GetCaretPos(), 0);
    field->SetCaretFromPoint(platform::POINT{119, 5});
    EXPECT_EQ(field->GetCaretPos(), 6);
    container.ClearRecords();
    field->SetTitleWidth(20);
    // Changing the title width may ask for painting itself. The records are cleared so that the
    // request found below comes from the click.
    container.ClearRecords();
    // With a title 20 wide, x 10 lies in the title. The caret keeps its place, but the field still
    // asks to be painted.
    field->SetCaretFromPoint(platform::POINT{10, 5});
    EXPECT_EQ(field->GetCaretPos(), 6);
    EXPECT_FALSE(container.invalidated.empty());

    field->ShowCaret(true);
    EXPECT_TRUE(field->IsCaretShown());
    field->SetCaretPos(2);
    Paint(field);
    // The caret bar is a blend of the text and the back colour.
    ColorManager& colors = ColorManager::Instance();
    auto dc = container.CreateClientDC();
    // The expected colour is made with the same blend the painting uses and read back from the
    // context, so the test holds for whatever colours the table contains. The count then starts at
    // x 20, right of the title.
    colors.SetBkColorBlend(*dc, field->GetStateColor(), 1, FieldList::kColorNormal, 3);
    const COLORREF bar = dc->GetBkColor();
    container.ReleaseClientDC(std::move(dc));
    EXPECT_GT(CountValueColor(container, RECT{20, 0, 120, 20}, bar), 0);
}

TEST_F(ValueFieldTest, ACloneKeepsTheValueMembers) {
    ValueField* field = Make(FT_STRING);
    // The limit goes in before the text, and "abcd" just fits into 4.
    field->SetIntValue(4);
    field->SetStringValue("abcd");
    field->SetFilterString("[a-d]*");
    field->SetValidityCheck(true);
    field->SetClickCapture(true);
    field->ShowCaret(true);
    field->SetCaretPos(2);
    std::unique_ptr<BaseField> copy = field->Clone();
    auto* value = dynamic_cast<ValueField*>(copy.get());
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value->GetStringValue(), "abcd");
    EXPECT_EQ(value->GetIntValue(), 4);
    EXPECT_STREQ(value->GetFilterString(), "[a-d]*");
    EXPECT_TRUE(value->GetValidityCheck());
    EXPECT_TRUE(value->GetClickCapture());
    EXPECT_TRUE(value->IsCaretShown());
    EXPECT_EQ(value->GetCaretPos(), 2);
    // The copy belongs to no list, so the caller owns it and has to see to its deletion.
    EXPECT_EQ(value->GetFieldList(), nullptr);
}

TEST_F(ValueFieldTest, TheTitleAreaIsPaintedInTheTitleColours) {
    ValueField* field = Make(FT_INTEGER);
    field->SetTitle("Qty");
    field->SetTitleWidth(40);
    field->SetTitleBackColor(184);
    field->SetBackColor(183);
    Paint(field);
    // The title is 40 wide, so x 1 falls into the title and x 41 into the value. Both points lie
    // near the top edge, clear of the text.
    EXPECT_EQ(container.At(1, 1), ValueColor(184));
    EXPECT_EQ(container.At(41, 1), ValueColor(183));
    // A blinking value swaps its colours.
    field->SetBlinkOn(true);
    field->SetForeColor(186);
    Paint(field);
    EXPECT_EQ(container.At(41, 1), ValueColor(186));
}

TEST_F(ValueFieldTest, MarkedAndFocusedValuesTakeTheirBackColours) {
    ValueField* field = Make(FT_INTEGER);
    field->SetFocusMark(true, nullptr);
    Paint(field);
    EXPECT_EQ(container.At(5, 5), ValueColor(ValueField::kColorFocus));
    // The focus mark is still on, so this shows which one wins: the colour for marked values
    // covers the one for focus.
    field->SetMarked(true);
    Paint(field);
    EXPECT_EQ(container.At(5, 5), ValueColor(ValueField::kColorPending));
}

TEST_F(ValueFieldTest, ANewValueFlashesOnlyDuringAnUpdate) {
    ValueField* field = Make(FT_INTEGER);
    EXPECT_TRUE(field->SetIntValue(4));
    // The picture is taken with the value 4, and the field comes back to 4 later. Any difference
    // between the pictures is then due to the flash and not to the digits.
    const auto unflashed = testing::PaintList(list, 120, 20);
    EXPECT_TRUE(field->SetIntValue(3));
    EXPECT_FALSE(field->IsBlinkOn());
    // The flash depends on the list being in an update. The step to 3 before it changed the value
    // too, yet started no flash.
    list.SetApplyingUpdate(true);
    EXPECT_TRUE(field->SetIntValue(4));
    EXPECT_TRUE(field->IsBlinkOn());
    list.SetApplyingUpdate(false);
    EXPECT_FALSE(testing::PaintList(list, 120, 20)->SamePixels(*unflashed));
    container.ClearRecords();
    // Running the ticks for the reset time ends the flash without any real waiting.
    testing::RunTicks(field->GetResetTime());
    EXPECT_FALSE(field->IsBlinkOn());
    // The flash's end asks for the field to be painted again, and then it shows no trace of it.
    EXPECT_EQ(container.invalidated, (std::vector<RECT>{field->GetRect()}));
    EXPECT_TRUE(testing::PaintList(list, 120, 20)->SamePixels(*unflashed));
}

// A new value and its flash show in the value's area alone, so only that area is painted again:
// a live screen's titles are not drawn on every update. A kind that draws a change across the
// whole field has all of it painted.
TEST_F(ValueFieldTest, AnUpdateRepaintsOnlyTheValuesAreaUnlessTheKindDrawsAcrossTheField) {
    ValueField* field = Make(FT_INTEGER);
    field->SetTitle("Qty");
    field->SetTitleWidth(40);
    // The title takes the first 40 pixels, so the value's area runs from 40 to 120.
    const RECT valueArea{40, 0, 120, 20};
    const auto before = testing::PaintList(list, 120, 20);
    container.ClearRecords();
    list.SetApplyingUpdate(true);
    EXPECT_TRUE(field->SetIntValue(7));
    list.SetApplyingUpdate(false);
    ASSERT_TRUE(field->IsBlinkOn());
    // A request to paint the whole container would make the check of single rectangles worthless,
    // so it is ruled out first.
    EXPECT_EQ(container.invalidatedAll, 0);
    ASSERT_FALSE(container.invalidated.empty());
    for (const RECT& asked : container.invalidated)
        EXPECT_EQ(asked, valueArea);
    // Outside the area the flashed field looks as before.
    const auto flashed = testing::PaintList(list, 120, 20);
    // Only the columns 0 to 39 are compared. The value's own area has to differ, since it shows a
    // new number and a flash.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < valueArea.left; ++x)
            ASSERT_EQ(flashed->GetPixel(x, y), before->GetPixel(x, y)) << x << "," << y;
    container.ClearRecords();
    testing::RunTicks(field->GetResetTime());
    EXPECT_FALSE(field->IsBlinkOn());
    EXPECT_EQ(container.invalidated, (std::vector<RECT>{valueArea}));

    ValueField* signal = Make(FT_SIGNAL, 2);
    // Placed below the first field, so that a request for one cannot be taken for a request for
    // the other.
    signal->SetRect(0, 30, 120, 20);
    signal->SetTitle("Lamp");
    signal->SetTitleWidth(40);
    container.ClearRecords();
    list.SetApplyingUpdate(true);
    EXPECT_TRUE(signal->SetIntValue(1));
    list.SetApplyingUpdate(false);
    ASSERT_FALSE(container.invalidated.empty());
    // The title is 40 wide here too, but the request covers the full rectangle from x 0 on.
    for (const RECT& asked : container.invalidated)
        EXPECT_EQ(asked, signal->GetRect());
}

TEST_F(ValueFieldTest, UnderTheWindowsSchemeABlinkDarkensTheBackground) {
    ColorManager::Instance().SetActiveTable(ColorManager::WindowsScheme);
    ValueField* field = Make(FT_INTEGER);
    field->SetBackColor(186);
    field->SetBlinkOn(true);
    Paint(field);
    // The active table is shared by all tests, so it is set back before anything is compared. The
    // expected colour is therefore looked up in the light table, and the test relies on index 186
    // having the same colour in both.
    ColorManager::Instance().SetActiveTable(ColorManager::LightBackground);
    EXPECT_EQ(container.At(3, 3), ColorManager::Shift(ValueColor(186), -32));
}

// A field keeps its title and value laid out from paint to paint: after each change a field
// painted all along looks as one made with the change and painted once.
TEST(ValueFieldLayoutTest, AFieldPaintedAgainAfterAChangeLooksAsOneMadeWithIt) {
    using Change = std::function<void(FieldList&, ValueField&)>;
    // The changes build on each other, and their order matters: "same value" repeats the number
    // before it, and "value when zoomed" needs the zoom of the step ahead of it.
    const std::vector<std::pair<const char*, Change>> changes = {
        {"value", [](FieldList&, ValueField& f) { f.SetDoubleValue(101.375); }},
        {"same value", [](FieldList&, ValueField& f) { f.SetDoubleValue(101.375); }},
        {"title", [](FieldList&, ValueField& f) { f.SetTitle("Offer"); }},
        {"font size", [](FieldList&, ValueField& f) { f.SetFontSize(18); }},
        {"zoom", [](FieldList& l, ValueField&) { l.SetZoom(1.5); }},
        {"value when zoomed", [](FieldList&, ValueField& f) { f.SetDoubleValue(99.5); }},
        {"zoom back", [](FieldList& l, ValueField&) { l.SetZoom(1.0); }},
    };
    const auto make = [](FieldList& list) {
        auto* field = new ValueField(1, &list, FT_DOUBLE);
        field->SetRect(10, 10, 200, ValueField::kValueFieldHeight);
        field->SetTitle("Bid");
        field->SetTitleWidth(80);
        field->SetDoubleValue(100.25);
        return field;
    };
    FieldList kept(1);
    ValueField* field = make(kept);
    // The first painting comes before any change, so the field already has a layout that each
    // later change has to bring up to date.
    testing::PaintList(kept, 400, 80);
    for (size_t step = 0; step < changes.size(); ++step) {
        SCOPED_TRACE(changes[step].first);
        changes[step].second(kept, *field);
        const auto painted = testing::PaintList(kept, 400, 80);
        FieldList fresh(1);
        ValueField* made = make(fresh);
        // The new field goes through all the changes up to this step before it is painted for the
        // first time. At the third step that is value, same value and title. A layout left stale
        // in the kept field then shows as a difference in pixels, and the trace names the change
        // that caused it.
        for (size_t i = 0; i <= step; ++i)
            changes[i].second(fresh, *made);
        EXPECT_TRUE(painted->SamePixels(*testing::PaintList(fresh, 400, 80)));
    }
}

} // namespace
} // namespace TheTovrik

/*
 * Checks the fields that show a value in a special form: names from a table, arrows, signal lamps,
 * a number with an arrow, and elapsed time with a lamp. Fields are made in the fixture's list,
 * changed through their setters and then examined in three ways: change flags, areas the container
 * was asked to repaint, and pixels on its canvas. A manual clock replaces the real one, so elapsed
 * times are exact and move only when a test advances the clock. The elapsed time tests also run
 * the timer ticks by hand.
 */
#include "FieldTestSupport.h"
#include "fields/ArrowAndDoubleField.h"
#include "fields/ArrowField.h"
#include "fields/ElapsedTimeField.h"
#include "fields/FieldFlags.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "fields/SignalField.h"
#include "fields/StringOverrideField.h"
#include "platform/WallClock.h"
#include "platform/gui/ColorManager.h"
#include "platform/gui/DC.h"
#include "util/SystemClock.h"
#include "util/ValueFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace TheTovrik {
namespace {

using platform::COLORREF;
using platform::RECT;
using testing::FakeContainer;

// Time values are counted in days, so a second is 1/86400.
constexpr double kSecond = 1.0 / 86400.0;
// 2026-01-01 12:00:00 UTC.
constexpr int64_t kNowMs = 1767268800000;

COLORREF DisplayColor(int index) {
    return ColorManager::Instance().GetColor(index);
}

// Right and bottom edges are exclusive, so a full match on a 30 by 30 rectangle gives 900.
int CountColor(const FakeContainer& container, const RECT& rect, COLORREF color) {
    int count = 0;
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            count += container.At(x, y) == color ? 1 : 0;
    return count;
}

class DisplayFieldTest : public ::testing::Test {
protected:
    DisplayFieldTest() { list.SetContainer(&container); }
    ~DisplayFieldTest() override { list.SetContainer(nullptr); }

    // Creating and placing a field leaves marks and repaint requests of its own. Both are cleared
    // before the field is returned, so a test sees only what it causes itself.
    template <class T> T* Make(int32_t type, RECT rect, int32_t id = 1) {
        auto* field = dynamic_cast<T*>(BaseField::Create(type, id, &list));
        EXPECT_NE(field, nullptr);
        // The rectangle is given as edges, but SetRect wants a position with a width and a height.
        field->SetRect(rect.left, rect.top, rect.Width(), rect.Height());
        field->GetChangeFlags().Clear();
        container.ClearRecords();
        return field;
    }
    void Paint(BaseField* field) {
        auto dc = container.CreateClientDC();
        field->Paint(*dc);
        container.ReleaseClientDC(std::move(dc));
    }
    // Tests fill the canvas with a colour they do not expect from the field. Where that colour
    // survives, the field did not paint.
    void ClearCanvas(COLORREF color) {
        auto dc = container.CreateClientDC();
        dc->FillRect(RECT{0, 0, FakeContainer::kWidth, FakeContainer::kHeight}, platform::Brush(color));
        container.ReleaseClientDC(std::move(dc));
    }
    static double Now() { return SystemClock::NowServerAdjusted(true); }

    // The clock is declared before the list, so it is in place before the first field is made and
    // remains until the list is gone.
    platform::ManualWallClock wall{kNowMs};
    platform::ScopedWallClock scopedWall{wall};
    FakeContainer container;
    FieldList list{1};
};

TEST_F(DisplayFieldTest, TheFactoryMakesEachClassWithItsDefaults) {
    struct Case {
        int32_t type;
        int32_t valueType;
        bool enabled;
        int width;
        int32_t format;
    };
    // The columns are type, value type, enabled at the start, width and format.
    const std::vector<Case> cases{
        {FT_STRINGOVERRIDE, BaseField::kValueDouble, true, BaseField::kDefaultWidth, 1042},
        {FT_ARROW, BaseField::kValueInteger, false, 9, 0},
        {FT_SIGNAL, BaseField::kValueInteger, false, 16, 0},
        {FT_ARROWANDDOUBLE, BaseField::kValueDouble, true, BaseField::kDefaultWidth, 1042},
        {FT_ELAPSEDTIME, BaseField::kValueDouble, false, BaseField::kDefaultWidth, 3104},
    };
    for (const Case& c : cases) {
        std::unique_ptr<BaseField> field(BaseField::Create(c.type, 3, nullptr));
        ASSERT_NE(dynamic_cast<ValueField*>(field.get()), nullptr) << c.type;
        EXPECT_EQ(field->GetType(), c.type);
        EXPECT_EQ(field->GetValueType(), c.valueType) << c.type;
        EXPECT_EQ(field->IsEnabled(), c.enabled) << c.type;
        EXPECT_EQ(field->GetWidth(), c.width) << c.type;
        EXPECT_EQ(field->GetHeight(), ValueField::kValueFieldHeight) << c.type;
        EXPECT_EQ(field->GetFormat(), c.format) << c.type;
        EXPECT_TRUE(field->GetChangeFlags().IsEmpty()) << c.type;
        EXPECT_EQ(field->Clone()->GetType(), c.type);
    }
}

TEST_F(DisplayFieldTest, AWholeValueListedInTheTableShowsItsShortName) {
    auto* field = Make<StringOverrideField>(FT_STRINGOVERRIDE, RECT{0, 0, 100, 16});
    EXPECT_STREQ(field->GetStringValue(), "");
    // For this field the string value is the table of names, not the value. Setting it marks
    // F_LISTTEXT and leaves the number at 0, which the table does not list and which is therefore
    // shown as a plain number.
    EXPECT_TRUE(field->SetStringValue("Low=1|High=2"));
    EXPECT_TRUE(field->GetChangeFlags().Test(StringOverrideField::F_LISTTEXT));
    EXPECT_FALSE(field->GetChangeFlags().Test(FieldFlags::F_VALUE));
    EXPECT_STREQ(field->GetStringValue(), "Low=1|High=2");
    EXPECT_EQ(field->GetDoubleValue(), 0.0);
    EXPECT_EQ(field->GetText(), ValueFormat::Instance().FormatValue(0.0, 1042));

    const ValueFormat& format = ValueFormat::Instance();
    // Only an exact whole number may match. 2.5 must not be cut to 2, and 4294967298 is 2 to the
    // power of 32 plus 2, which would become 2 and show High if it were cut to 32 bits.
    const std::vector<std::pair<double, std::string>> cases{
        {1.0, "Low"},
        {2.0, "High"},
        {2.5, format.FormatValue(2.5, 1042)},
        {3.0, format.FormatValue(3.0, 1042)},
        {-1.0, format.FormatValue(-1.0, 1042)},
        {4294967298.0, format.FormatValue(4294967298.0, 1042)},
    };
    for (const auto& [value, text] : cases) {
        field->SetDoubleValue(value);
        EXPECT_EQ(field->GetText(), text) << value;
    }
    // NaN equals no number, so it must not pick up a name from the table.
    field->SetDoubleValue(std::nan(""));
    EXPECT_NE(field->GetText(), "Low");
}

TEST_F(DisplayFieldTest, TheSameListTextChangesNothingAndMarksOnlyWhileTrackingAll) {
    auto* field = Make<StringOverrideField>(FT_STRINGOVERRIDE, RECT{0, 0, 100, 16});
    field->SetStringValue("A=1");
    field->GetChangeFlags().Clear();
    container.ClearRecords();
    EXPECT_FALSE(field->SetStringValue("A=1"));
    EXPECT_TRUE(field->GetChangeFlags().IsEmpty());
    EXPECT_TRUE(container.invalidated.empty());
    field->SetTrackAllChanges(true);
    // While all changes are tracked the call still returns false for an equal text, but it marks
    // the list text.
    EXPECT_FALSE(field->SetStringValue("A=1"));
    EXPECT_TRUE(field->GetChangeFlags().Test(StringOverrideField::F_LISTTEXT));
    field->SetTrackAllChanges(false);
    // Null stands for an empty list: the text becomes empty and the table loses its rows.
    EXPECT_TRUE(field->SetStringValue(nullptr));
    EXPECT_STREQ(field->GetStringValue(), "");
    EXPECT_EQ(field->GetOverrides().GetRowCount(), 0);
    field->SetDoubleValue(0.0);
    EXPECT_EQ(field->GetText(), ValueFormat::Instance().FormatValue(0.0, 1042));
}

TEST_F(DisplayFieldTest, ACopiedStringOverrideFieldKeepsTableAndListText) {
    auto* field = Make<StringOverrideField>(FT_STRINGOVERRIDE, RECT{0, 0, 100, 16});
    // Without explicit values the names are numbered from 0, so the value 1 shows On.
    field->SetStringValue("Off|On");
    field->SetDoubleValue(1.0);
    std::unique_ptr<BaseField> copy = field->Clone();
    EXPECT_STREQ(copy->GetStringValue(), "Off|On");
    copy->FormatText();
    EXPECT_EQ(copy->GetText(), "On");
    // The copy has a table of its own. If it shared the original's, formatting it again would now
    // show Y.
    field->SetStringValue("X|Y");
    copy->FormatText();
    EXPECT_EQ(copy->GetText(), "On");
}

TEST_F(DisplayFieldTest, ArrowAndSignalValuesOutsideTheirRangeAreRefused) {
    auto* arrow = Make<ArrowField>(FT_ARROW, RECT{0, 0, 20, 20}, 1);
    auto* signal = Make<SignalField>(FT_SIGNAL, RECT{30, 0, 50, 20}, 2);
    // Arrows take -2 to 2 and signals -3 to 3. The smallest integer is included because it has no
    // positive counterpart, so a range check that merely flips the sign would overflow on it.
    for (int32_t value : {3, -3, 100, std::numeric_limits<int32_t>::min()}) {
        EXPECT_FALSE(arrow->SetIntValue(value)) << value;
        EXPECT_EQ(arrow->GetIntValue(), 0);
    }
    for (int32_t value : {4, -4, std::numeric_limits<int32_t>::max()}) {
        EXPECT_FALSE(signal->SetIntValue(value)) << value;
        EXPECT_EQ(signal->GetIntValue(), 0);
    }
    arrow->SetTrackAllChanges(true);
    arrow->SetState(BaseField::kStateError);
    arrow->GetChangeFlags().Clear();
    // A refused value stops before anything else happens: even with tracking on, nothing is marked
    // and the error state stays. An accepted one, as below, resets the state to normal.
    EXPECT_FALSE(arrow->SetIntValue(3));
    EXPECT_TRUE(arrow->GetChangeFlags().IsEmpty());
    EXPECT_EQ(arrow->GetState(), BaseField::kStateError);
    arrow->SetTrackAllChanges(false);
    EXPECT_TRUE(arrow->SetIntValue(-2));
    EXPECT_TRUE(arrow->GetChangeFlags().Test(FieldFlags::F_VALUE));
    EXPECT_EQ(arrow->GetState(), BaseField::kStateNormal);
    EXPECT_TRUE(signal->SetIntValue(-3));
    EXPECT_EQ(signal->GetIntValue(), -3);
}

TEST_F(DisplayFieldTest, ArrowsPaintByValueOverTheStateColour) {
    const COLORREF back = DisplayColor(ValueField::kColorDataBackground);
    const COLORREF red = DisplayColor(ValueField::kColorSignalNegativeLight);
    const COLORREF green = DisplayColor(ValueField::kColorSignalPositiveLight);
    const COLORREF white = DisplayColor(BaseField::kColorMonochromePrintWhite);
    ASSERT_NE(back, red);
    ASSERT_NE(back, white);
    auto* field = Make<ArrowField>(FT_ARROW, RECT{0, 0, 30, 30});
    // This colour belongs to nothing the field draws. A count of 0 afterwards shows that the field
    // painted its whole area.
    ClearCanvas(0x000001);
    field->SetIntValue(-2);
    Paint(field);
    // Hollow and pointing down: a red outline around white, the head at the bottom.
    EXPECT_EQ(container.At(15, 20), white);
    EXPECT_GT(CountColor(container, RECT{0, 0, 30, 30}, red), 0);
    EXPECT_EQ(CountColor(container, RECT{0, 0, 30, 30}, green), 0);
    EXPECT_EQ(container.At(1, 1), back);
    EXPECT_EQ(CountColor(container, RECT{0, 0, 30, 30}, 0x000001), 0);

    field->SetIntValue(1);
    Paint(field);
    EXPECT_EQ(container.At(15, 20), green);
    // The second painting must remove the first completely, so no red or white may be left from
    // the hollow arrow.
    EXPECT_EQ(CountColor(container, RECT{0, 0, 30, 30}, red), 0);
    EXPECT_EQ(CountColor(container, RECT{0, 0, 30, 30}, white), 0);
}

TEST_F(DisplayFieldTest, AnArrowInAStateOtherThanNormalFillsItsAreaAndDrawsNoArrow) {
    auto* field = Make<ArrowField>(FT_ARROW, RECT{0, 0, 30, 30});
    field->SetIntValue(1);
    field->SetState(BaseField::kStateNotAvailable);
    Paint(field);
    // The area holds 30 × 30 = 900 pixels, so a full count means the arrow was left out, although
    // the value is 1.
    EXPECT_EQ(CountColor(container, RECT{0, 0, 30, 30}, DisplayColor(ValueField::kColorDataBackground)), 900);
    // In the flash the state's text colour becomes the fill.
    field->SetBlinkOn(true);
    Paint(field);
    EXPECT_EQ(CountColor(container, RECT{0, 0, 30, 30}, DisplayColor(ValueField::kColorNotAvailable)), 900);
}

TEST_F(DisplayFieldTest, AnEnabledArrowDrawsTheEnableLineUnderItsValueArea) {
    auto* field = Make<ArrowField>(FT_ARROW, RECT{0, 0, 40, 30});
    field->SetTitleWidth(10);
    field->SetEnabled(true);
    ClearCanvas(0x000001);
    Paint(field);
    const COLORREF enable = DisplayColor(BaseField::kColorEnable);
    // The title takes the first 10 columns, so the line runs across the remaining 30. It lies in
    // row 28, the second row from the bottom; row 29 keeps the state colour.
    EXPECT_EQ(CountColor(container, RECT{10, 28, 40, 29}, enable), 30);
    EXPECT_EQ(CountColor(container, RECT{0, 28, 10, 29}, enable), 0);
    EXPECT_EQ(container.At(20, 29), DisplayColor(field->GetStateColor()));
}

TEST_F(DisplayFieldTest, SignalLampsShowTheValueAndTheEnableLineSpansTheField) {
    auto* field = Make<SignalField>(FT_SIGNAL, RECT{0, 0, 50, 30});
    field->SetTitleWidth(20);
    field->SetEnabled(true);
    for (int value : {-3, -2, -1, 1, 2, 3}) {
        field->SetIntValue(value);
        Paint(field);
        // The dark colours serve negative values and the light ones positive values, in order of
        // size. -1 and 1 give the first of their group, and -3 and 3 the one two places further.
        const int expected = value < 0 ? ValueField::kColorSignalPositiveDark - value - 1
                                       : ValueField::kColorSignalPositiveLight + value - 1;
        // The value area runs from column 20 to 50, so its middle, where the lamp is, lies at 35.
        EXPECT_EQ(container.At(35, 15), DisplayColor(expected)) << value;
    }
    // Unlike the arrow's, this line also runs under the title: all 50 columns are counted.
    EXPECT_EQ(CountColor(container, RECT{0, 28, 50, 29}, DisplayColor(BaseField::kColorEnable)), 50);
}

TEST_F(DisplayFieldTest, ASignalNarrowerThanItsTitleWidthPaintsNoValue) {
    auto* field = Make<SignalField>(FT_SIGNAL, RECT{0, 0, 16, 20});
    // The title is wider than the field's 16 columns, so no room is left for the value.
    field->SetTitleWidth(20);
    field->SetIntValue(3);
    ClearCanvas(0x000001);
    Paint(field);
    EXPECT_EQ(CountColor(container, RECT{0, 0, 16, 20}, DisplayColor(ValueField::kColorSignalNegativeLight)), 0);
}

TEST_F(DisplayFieldTest, TheArrowOfAnArrowAndDoubleFieldIsItsIntegerValue) {
    auto* field = Make<ArrowAndDoubleField>(FT_ARROWANDDOUBLE, RECT{0, 0, 100, 32});
    // A refused arrow leaves no trace: no mark and no repaint request.
    EXPECT_FALSE(field->SetIntValue(3));
    EXPECT_EQ(field->GetIntValue(), 0);
    EXPECT_TRUE(field->GetChangeFlags().IsEmpty());
    EXPECT_TRUE(container.invalidated.empty());
    EXPECT_TRUE(field->SetIntValue(-1));
    EXPECT_EQ(field->GetIntValue(), -1);
    // Arrow and number are separate values. The arrow has its own flag, so F_VALUE stays clear,
    // and setting the number below does not disturb the arrow.
    EXPECT_TRUE(field->GetChangeFlags().Test(ArrowAndDoubleField::F_ARROW));
    EXPECT_FALSE(field->GetChangeFlags().Test(FieldFlags::F_VALUE));
    EXPECT_EQ(container.invalidated.size(), 1u);
    EXPECT_FALSE(field->SetIntValue(-1));
    EXPECT_TRUE(field->SetDoubleValue(1.5));
    EXPECT_EQ(field->GetDoubleValue(), 1.5);
    EXPECT_EQ(field->GetIntValue(), -1);
    EXPECT_EQ(field->Clone()->GetIntValue(), -1);
}

TEST_F(DisplayFieldTest, TheArrowBoxTakesItsSideFromTheJustify) {
    const COLORREF red = DisplayColor(ValueField::kColorSignalNegativeLight);
    auto* field = Make<ArrowAndDoubleField>(FT_ARROWANDDOUBLE, RECT{0, 0, 100, 32});
    field->SetTitleWidth(10);
    field->SetIntValue(-1);
    field->SetJustify(-1);
    ClearCanvas(0x000001);
    Paint(field);
    // 32 × 0.5625: an 18-pixel box at the left of the value area.
    EXPECT_GT(CountColor(container, RECT{10, 0, 28, 32}, red), 0);
    EXPECT_EQ(CountColor(container, RECT{28, 0, 100, 32}, red), 0);
    // The value area is painted completely, box and number together. The title's 10 columns and
    // the last two rows are not part of this check.
    EXPECT_EQ(CountColor(container, RECT{10, 0, 100, 30}, 0x000001), 0);

    field->SetJustify(1);
    // The canvas is filled again so that red from the arrow on the left cannot be counted.
    ClearCanvas(0x000001);
    Paint(field);
    // The same 18 pixels, now at the right end: 100 - 18 = 82.
    EXPECT_GT(CountColor(container, RECT{82, 0, 100, 32}, red), 0);
    EXPECT_EQ(CountColor(container, RECT{0, 0, 82, 32}, red), 0);

    // No split: the arrow is drawn over the whole value area, the text under it.
    field->SetJustify(2);
    // A long number, so that its text reaches under the arrow.
    field->SetDoubleValue(88888);
    ClearCanvas(0x000001);
    Paint(field);
    EXPECT_GT(CountColor(container, RECT{50, 0, 100, 32}, red), 0);
    EXPECT_GT(CountColor(container, RECT{10, 0, 100, 32}, DisplayColor(FieldList::kColorNormal)), 0);
}

TEST_F(DisplayFieldTest, AnArrowAndDoubleFieldShowsTheStateTextInsteadOfTheNumber) {
    auto* field = Make<ArrowAndDoubleField>(FT_ARROWANDDOUBLE, RECT{0, 0, 100, 16});
    field->SetJustify(-1);
    field->SetState(BaseField::kStateError);
    Paint(field);
    EXPECT_GT(CountColor(container, RECT{9, 0, 100, 16}, DisplayColor(ValueField::kColorError)), 0);
    field->SetState(BaseField::kStateBlank);
    Paint(field);
    // A height of 16 makes the arrow box 16 × 0.5625 = 9 wide, which leaves 91 columns. The check
    // stops at row 14, above the enable line, since this field starts enabled. A full count means
    // the blank state shows no text.
    EXPECT_EQ(CountColor(container, RECT{9, 0, 100, 14}, DisplayColor(field->GetStateColor())), 91 * 14);
}

class ElapsedTimeFieldTest : public DisplayFieldTest {
protected:
    // This hides the template of the base class, so the call has to name DisplayFieldTest to reach
    // it.
    ElapsedTimeField* Make(RECT rect = RECT{0, 0, 120, 16}, int32_t id = 1) {
        return DisplayFieldTest::Make<ElapsedTimeField>(FT_ELAPSEDTIME, rect, id);
    }
};

TEST_F(ElapsedTimeFieldTest, TheSettingsPackMaskAndThresholds) {
    ElapsedTimeField* field = Make();
    // The settings are packed in decimal: mask × 100000000 + red threshold × 10000 + yellow
    // threshold. 7, 300 and 60 give 703000060.
    EXPECT_EQ(field->GetSettings(), 703000060);
    EXPECT_EQ(field->GetDisplayMask(), 7);
    EXPECT_EQ(field->GetRedThreshold(), 300);
    EXPECT_EQ(field->GetYellowThreshold(), 60);

    struct Case {
        bool (ElapsedTimeField::*set)(int);
        int argument;
        int bit;
        int32_t settings;
    };
    // The cases run on one field, so each result contains the changes before it and the order
    // counts. The red threshold is cut to 16 bits: 65536 + 120 is stored as 120.
    const std::vector<Case> cases{
        {&ElapsedTimeField::SetRedThreshold, 65536 + 120, ElapsedTimeField::F_REDTHRESHOLD, 701200060},
        {&ElapsedTimeField::SetYellowThreshold, 30, ElapsedTimeField::F_YELLOWTHRESHOLD, 701200030},
        {&ElapsedTimeField::SetDisplayMask, 3, ElapsedTimeField::F_DISPLAYMASK, 301200030},
    };
    for (const Case& c : cases) {
        field->GetChangeFlags().Clear();
        EXPECT_TRUE((field->*c.set)(c.argument));
        EXPECT_EQ(field->GetSettings(), c.settings);
        // Comparing the whole mask shows that each setter marks its own flag and no other.
        EXPECT_EQ(field->GetChangeFlags().GetMask(), uint64_t{1} << c.bit);
        EXPECT_FALSE((field->*c.set)(c.argument));
        EXPECT_FALSE(field->IsBlinkOn());
    }
    EXPECT_EQ(field->GetRedThreshold(), 120);
    // A mask whose packed settings would not fit is refused.
    EXPECT_FALSE(field->SetDisplayMask(22));
    EXPECT_EQ(field->GetSettings(), 301200030);
    std::unique_ptr<BaseField> copy = field->Clone();
    EXPECT_EQ(static_cast<ElapsedTimeField&>(*copy).GetSettings(), 301200030);
}

TEST_F(ElapsedTimeFieldTest, TheTextShowsTheElapsedTimeAndTheMessage) {
    ElapsedTimeField* field = Make();
    // The text is elapsed time, a space and the message. With both parts empty, only the space
    // remains.
    EXPECT_EQ(field->GetText(), " ");
    EXPECT_TRUE(field->SetStringValue("late"));
    EXPECT_TRUE(field->GetChangeFlags().Test(ElapsedTimeField::F_MESSAGE));
    EXPECT_EQ(field->GetText(), " late");
    const double stamp = Now() - 90 * kSecond;
    field->SetDoubleValue(stamp);
    // The clock stands still between setting the stamp and formatting, so both sides come to the
    // same 90 seconds and the texts can be compared exactly.
    const std::string elapsed = ValueFormat::Instance().FormatDateTime(Now() - stamp, 3104);
    EXPECT_FALSE(elapsed.empty());
    EXPECT_EQ(field->GetText(), elapsed + " late");
    EXPECT_NEAR(field->GetElapsedTime(), 90 * kSecond, 1e-9);
    // With format 0 the field falls back to format 1003.
    field->SetFormat(0);
    EXPECT_EQ(field->GetText(), ValueFormat::Instance().FormatDateTime(Now() - stamp, 1003) + " late");
    // Without the elapsed time the space before the message stays. Without the message, in the
    // next step, it goes.
    field->SetDisplayMask(ElapsedTimeField::kShowMessage);
    EXPECT_EQ(field->GetText(), " late");
    field->SetDisplayMask(ElapsedTimeField::kShowElapsedTime);
    EXPECT_EQ(field->GetText(), ValueFormat::Instance().FormatDateTime(Now() - stamp, 1003));
    field->SetDisplayMask(ElapsedTimeField::kShowSignal);
    EXPECT_EQ(field->GetText(), "");
    // A format the formatter does not know leaves the elapsed time out.
    field->SetDisplayMask(ElapsedTimeField::kShowElapsedTime | ElapsedTimeField::kShowMessage);
    field->SetFormat(9999);
    EXPECT_EQ(field->GetText(), " late");
}

TEST_F(ElapsedTimeFieldTest, TheSameMessageChangesNothingButClearsTheState) {
    ElapsedTimeField* field = Make();
    field->SetStringValue("x");
    field->SetState(BaseField::kStateError);
    field->GetChangeFlags().Clear();
    // An equal message returns false and marks nothing, but it still resets the error state.
    EXPECT_FALSE(field->SetStringValue("x"));
    EXPECT_EQ(field->GetState(), BaseField::kStateNormal);
    EXPECT_FALSE(field->GetChangeFlags().Test(ElapsedTimeField::F_MESSAGE));
    std::unique_ptr<BaseField> copy = field->Clone();
    EXPECT_STREQ(copy->GetStringValue(), "x");
}

TEST_F(ElapsedTimeFieldTest, TheLampPassesTheThresholds) {
    ElapsedTimeField* field = Make(RECT{0, 0, 120, 20});
    field->SetJustify(-1);
    // Pairs of age in seconds and lamp code. A threshold belongs to the higher level: 59 gives 1
    // and 60 gives 2, 299 gives 2 and 300 gives 3. A stamp 30 seconds in the future counts as
    // fresh.
    const std::vector<std::pair<int, int>> cases{{0, 1},   {59, 1},  {60, 2},       {299, 2},
                                                 {300, 3}, {-30, 1}, {86400 * 3, 3}};
    for (const auto& [age, lamp] : cases) {
        field->SetDoubleValue(Now() - age * kSecond);
        EXPECT_EQ(field->GetLampCode(), lamp) << age;
        Paint(field);
        EXPECT_EQ(container.At(112, 10), DisplayColor(ValueField::kColorSignalPositiveLight + lamp - 1)) << age;
    }
    // A far-off stamp is past any threshold.
    field->SetDoubleValue(1e300);
    // The stamp lies in the future like the one at -30 seconds, but so far off that it gives 3 and
    // not 1.
    EXPECT_EQ(field->GetLampCode(), 3);
}

TEST_F(ElapsedTimeFieldTest, WithoutAStampTheLampIsBlankAndNoTimeIsShown) {
    ElapsedTimeField* field = Make(RECT{0, 0, 120, 20});
    field->SetJustify(1);
    // A value of 0 means that no stamp has been set. It is not shown as a huge elapsed time, and
    // the lamp code is 0, outside the 1 to 3 of the thresholds.
    EXPECT_EQ(field->GetDoubleValue(), 0.0);
    EXPECT_EQ(field->GetText(), " ");
    EXPECT_EQ(field->GetLampCode(), 0);
    Paint(field);
    // Justify 1 puts the lamp at the left.
    EXPECT_EQ(container.At(8, 10), DisplayColor(ValueField::kColorBlank));
}

TEST_F(ElapsedTimeFieldTest, TheTickRepaintsTheValueOnlyWhenItsTextChanged) {
    ElapsedTimeField* field = Make();
    field->SetTitleWidth(40);
    field->SetDoubleValue(Now() - 10 * kSecond);
    container.ClearRecords();
    const int before = container.createdDCs;
    const std::string text = field->GetText();
    // Running the ticks does not move the clock. Time has to be advanced first, or the text would
    // come out the same.
    wall.Advance(1000);
    testing::RunTicks(ElapsedTimeField::kTickInterval);
    EXPECT_NE(field->GetText(), text);
    // The value area, past the title, is painted again with the window's next paint.
    const RECT value{40, 0, 120, 16};
    EXPECT_EQ(container.invalidated, (std::vector<RECT>{value}));
    // The tick itself makes no device context. It only asks for a repaint and leaves the drawing
    // to the window.
    EXPECT_EQ(container.createdDCs, before);
    EXPECT_TRUE(list.IsRedraw());
    // The same second again: nothing painted.
    container.ClearRecords();
    testing::RunTicks(ElapsedTimeField::kTickInterval);
    EXPECT_TRUE(container.invalidated.empty());

    // With only the signal shown the text is always empty, so a passing second changes nothing in
    // it. The lamp keeps its colour as well, because the age is far below 60 seconds.
    field->SetDisplayMask(ElapsedTimeField::kShowSignal);
    container.ClearRecords();
    wall.Advance(1000);
    testing::RunTicks(ElapsedTimeField::kTickInterval);
    EXPECT_EQ(field->GetText(), "");
    EXPECT_TRUE(container.invalidated.empty());
}

TEST_F(ElapsedTimeFieldTest, APressedFieldIsInvalidatedAndAnInvisibleOneOnlyFormats) {
    ElapsedTimeField* field = Make();
    field->SetDoubleValue(Now() - 10 * kSecond);
    // The clock has not moved since the stamp was set, yet the tick asks for one repaint of the
    // highlighted field.
    field->SetHighlighted(true, nullptr);
    container.ClearRecords();
    int before = container.createdDCs;
    testing::RunTicks(ElapsedTimeField::kTickInterval);
    EXPECT_EQ(container.invalidated.size(), 1u);
    EXPECT_EQ(container.createdDCs, before);
    field->SetHighlighted(false, nullptr);
    field->SetVisible(false);
    container.ClearRecords();
    before = container.createdDCs;
    wall.Advance(5000);
    testing::RunTicks(ElapsedTimeField::kTickInterval);
    EXPECT_TRUE(container.invalidated.empty());
    EXPECT_EQ(container.createdDCs, before);
    // The hidden field asks for no repaint but still keeps time: 10 seconds at the start plus the
    // 5 that passed.
    EXPECT_NEAR(field->GetElapsedTime(), 15 * kSecond, 1e-9);
}

TEST_F(ElapsedTimeFieldTest, EveryFieldTicksFromConstructionToDestruction) {
    // Belongs to no list and lives through all the ticks below, so a tick must cope with a field
    // that has none.
    std::unique_ptr<BaseField> loose(BaseField::Create(FT_ELAPSEDTIME, 2, nullptr));
    ElapsedTimeField* field = Make();
    std::unique_ptr<BaseField> copy = field->Clone();
    EXPECT_TRUE(field->GetText() == " ");
    field->SetDoubleValue(Now() - kSecond);
    copy->SetDoubleValue(Now() - kSecond);
    const std::string first = field->GetText();
    wall.Advance(2000);
    testing::RunTicks(ElapsedTimeField::kTickInterval);
    EXPECT_NE(field->GetText(), first);
    // The copy is not in a list yet, and the ticks leave its text at the first second. Once it has
    // joined the list, the next tick changes it.
    EXPECT_EQ(copy->GetText(), first);
    // The original has to leave the list before it is deleted. This also frees id 1, which the
    // copy shares, so FindField(1) finds the copy afterwards.
    ASSERT_TRUE(list.RemoveField(field));
    delete field;
    ASSERT_TRUE(copy->SetFieldList(&list, -1));
    // The list has taken the copy over, so the unique_ptr must give it up or it would be deleted
    // twice.
    copy.release();
    wall.Advance(1000);
    // These ticks run after the original was deleted, so its timer must have ended with it.
    testing::RunTicks(ElapsedTimeField::kTickInterval);
    EXPECT_NE(list.FindField(1), nullptr);
    EXPECT_NE(list.FindField(1)->GetText(), first);
}

} // namespace
} // namespace TheTovrik

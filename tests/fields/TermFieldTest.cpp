/*
 * Tests packed term and basis values and the two fields that show and edit them. A term packs a
 * unit in its last digit, a count above it and a modifier worth a million, with one sign for the
 * whole; a basis puts a two-digit day count behind a term. The value tests cover packing, validity
 * and repacking, and the field tests cover texts, change flags and the round trip through a fake
 * editor. Basis texts draw on two lists in the global registry, which the fixture installs first
 * and removes afterwards.
 */
#include "fields/TermField.h"
#include "FieldTestSupport.h"
#include "WidgetTestSupport.h"
#include "fields/BasisField.h"
#include "fields/BasisValue.h"
#include "fields/FieldFlags.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "fields/TermValue.h"
#include "lists/StringMappingRegistry.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace TheTovrik {
namespace {

using testing::FakeContainer;
using testing::FakeValueWidget;
using testing::FakeWidgetFactory;

TEST(TermValueTest, ThePartsComeFromTheDigitsWithTheSignOfTheValue) {
    struct Case {
        int32_t value;
        int count;
        int unit;
        bool modifier;
    };
    // The magnitude is count * 10 + unit, plus 1000000 with the modifier: -1000023 leaves 23, so
    // count -2 and unit 3. The count carries the sign and the unit stays positive. 999995 has the
    // largest count, 99999, that fits below the modifier.
    const std::vector<Case> cases{
        {33, 3, 3, false}, {-22, -2, 2, false},         {14, 1, 4, false},       {123, 12, 3, false},
        {3, 0, 3, false},  {1000033, 3, 3, true},       {-1000023, -2, 3, true}, {999995, 99999, 5, false},
        {6, 0, 6, false},  {-999995, -99999, 5, false}, {1000010, 1, 0, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PackTermValue(c.count, c.unit, c.modifier), c.value) << c.value;
        TermValue term;
        term.Set(c.value);
        EXPECT_EQ(term.Get(), c.value);
        EXPECT_EQ(term.GetCount(), c.count) << c.value;
        EXPECT_EQ(term.GetUnit(), c.unit) << c.value;
        EXPECT_EQ(term.HasModifier(), c.modifier) << c.value;
    }
}

TEST(TermValueTest, OnlyUnitsUpToFiveAndTheWholeValueSixAreValid) {
    // 6 is valid only as the bare value; 16, -6 and 1000006 end in the same digit and are refused
    // below.
    for (int32_t value : {0, 1, 5, 6, 10, 33, -22, 1000035, -999995})
        EXPECT_TRUE(TermValue::IsValid(value)) << value;
    for (int32_t value : {7, 8, 9, 16, -6, 1000006, 17, std::numeric_limits<int32_t>::min()})
        EXPECT_FALSE(TermValue::IsValid(value)) << value;
    TermValue term;
    term.Set(33);
    term.Set(7);
    EXPECT_EQ(term.Get(), 33);
}

TEST(TermValueTest, CountAndUnitRepackWithoutACheck) {
    TermValue term;
    term.Set(1000033);
    term.SetCount(0);
    // A zero count keeps unit and modifier: 1000000 + 0 * 10 + 3.
    EXPECT_EQ(term.Get(), 1000003);
    EXPECT_TRUE(term.HasModifier());
    EXPECT_EQ(term.GetUnit(), 3);
    EXPECT_EQ(term.GetCount(), 0);
    term.Set(1000033);
    term.SetCount(-2);
    EXPECT_EQ(term.Get(), -1000023);
    term.Set(6);
    term.SetCount(2);
    // SetCount skips the validity rule: 26 combines a count with unit 6, the form IsValid rejects
    // in 16.
    EXPECT_EQ(term.Get(), 26);
    term.SetUnit(9);
    EXPECT_EQ(term.Get(), 29);
    // Counts beyond the five digits wrap into 32 bits instead of overflowing.
    term.SetCount(std::numeric_limits<int>::max());
    // Computed in 64 bits as 21474836479, which is one less than five times 2^32 and so becomes -1
    // in 32 bits.
    EXPECT_EQ(term.Get(), static_cast<int32_t>(int64_t{std::numeric_limits<int>::max()} * 10 + 9));
}

TEST(BasisValueTest, DayCountAndTermComeFromThePackedBasis) {
    BasisValue basis;
    EXPECT_EQ(basis.Get(), 0);
    EXPECT_EQ(basis.GetTerm(), 0);
    basis.Set(12305);
    // The last two digits are the day count and the rest is the term: 12305 gives 5 and 123, which
    // splits into count 12 and unit 3.
    EXPECT_EQ(basis.GetDayCount(), 5);
    EXPECT_EQ(basis.GetTerm(), 123);
    EXPECT_EQ(basis.GetTermCount(), 12);
    EXPECT_EQ(basis.GetTermUnit(), 3);
    EXPECT_FALSE(basis.HasTermModifier());
    basis.Set(-3301);
    EXPECT_EQ(basis.GetDayCount(), 1);
    EXPECT_EQ(basis.GetTerm(), -33);
    // Each of these has a day count of 10 or more, for example 12 in 12312, and the whole basis is
    // left unchanged.
    for (int32_t refused : {12312, 1799, -1710, std::numeric_limits<int32_t>::min()}) {
        basis.Set(refused);
        EXPECT_EQ(basis.Get(), -3301) << refused;
    }
    // An invalid term part keeps the previous term while the basis is stored.
    basis.Set(702);
    EXPECT_EQ(basis.Get(), 702);
    // After this Get and GetTerm disagree: 702 is stored, but its term 7 is invalid and -33
    // remains.
    EXPECT_EQ(basis.GetTerm(), -33);
}

TEST(BasisValueTest, SettersRepackByTheSignOfTheTerm) {
    BasisValue basis;
    basis.Set(-3301);
    basis.SetDayCount(10);
    EXPECT_EQ(basis.Get(), -3301);
    basis.SetDayCount(-1);
    EXPECT_EQ(basis.Get(), -3301);
    basis.SetDayCount(5);
    // The day count is appended to the magnitude and the term's sign goes in front: -(33 * 100 +
    // 5).
    EXPECT_EQ(basis.Get(), -3305);
    EXPECT_EQ(basis.GetTerm(), -33);
    basis.SetTermCount(2);
    EXPECT_EQ(basis.GetTerm(), 23);
    EXPECT_EQ(basis.Get(), 2305);
    basis.SetTermUnit(4);
    EXPECT_EQ(basis.Get(), 2405);
    basis.SetTermCount(0);
    EXPECT_EQ(basis.Get(), 405);
    basis.Repack();
    EXPECT_EQ(basis.Get(), 405);
}

class TermFieldTest : public ::testing::Test {
protected:
    TermFieldTest() {
        list.SetContainer(&container);
        // The position in each list is the digit it names: unit 3 is M and unit 5 is MO, day count
        // 2 is AJP.
        StringMappingRegistry::Global().SetText(BasisField::kTermUnitsList, "D|B|W|M|Y|MO");
        StringMappingRegistry::Global().SetText(BasisField::kDayCountsList,
                                                "A60|A65|AJP|AA|I65|BIS|BPS|BSI|B60|B65");
    }
    ~TermFieldTest() override {
        // MissingGlobalListsShowAMarker has already removed these lists by now, so Remove must
        // accept a missing entry.
        StringMappingRegistry::Global().Remove(BasisField::kTermUnitsList);
        StringMappingRegistry::Global().Remove(BasisField::kDayCountsList);
        list.SetContainer(nullptr);
    }

    TermField* MakeTerm(int32_t id = 1) {
        auto* field = static_cast<TermField*>(BaseField::Create(FT_TERM, id, &list));
        field->GetChangeFlags().Clear();
        return field;
    }
    BasisField* MakeBasis(int32_t id = 2) {
        auto* field = static_cast<BasisField*>(BaseField::Create(FT_BASIS, id, &list));
        field->GetChangeFlags().Clear();
        return field;
    }

    FakeContainer container;
    FieldList list{1};
    FakeWidgetFactory factory;
};

TEST_F(TermFieldTest, ANewTermIsZeroMonthsInTheLongFormat) {
    TermField* field = MakeTerm();
    EXPECT_EQ(field->GetType(), FT_TERM);
    EXPECT_EQ(field->GetValueType(), BaseField::kValueInteger);
    EXPECT_EQ(field->GetIntValue(), 3);
    EXPECT_EQ(field->GetFormat(), 100);
    EXPECT_FALSE(field->IsBlankable());
    EXPECT_TRUE(field->IsEnabled());
    // 3 is count 0 with unit 3; zero months are a whole number of years, hence the year wording.
    EXPECT_EQ(field->GetText(), "0 Years");
    // MakeTerm clears the flags, so a directly created field is needed to show that construction
    // raises none.
    std::unique_ptr<BaseField> fresh(BaseField::Create(FT_TERM, 4, nullptr));
    EXPECT_TRUE(fresh->GetChangeFlags().IsEmpty());
}

TEST_F(TermFieldTest, TheTextFollowsUnitCountAndFormat) {
    TermField* field = MakeTerm();
    struct Case {
        int32_t value;
        int32_t format;
        const char* text;
    };
    // The last two digits of the format pick the style: 0 spells units out, 4 abbreviates, and 2
    // gives months and years as a bare number of months, so 24 (two years) shows 24. The hundreds
    // word a zero term: Spot for 0, 0 Years for 100, Today for 200. Months in unit 3 fold into
    // years, 15 of them becoming 1Y3, while unit 5 keeps 12 Months. Negative terms go in
    // parentheses, and the modifier puts a tilde in front.
    const std::vector<Case> cases{
        {33, 100, "3 Months"},
        {33, 104, "3M"},
        {33, 102, "3"},
        {153, 104, "1Y3"},
        {153, 100, "1 Y 3 M"},
        {14, 100, "1 Year"},
        {-22, 100, "(2 Weeks)"},
        {3, 0, "Spot"},
        {3, 4, "Sp"},
        {3, 200, "Today"},
        {3, 100, "0 Years"},
        {1000033, 100, "~3 Months"},
        {33, 0, "3 Months"},
        {3, 2, "Sp"},
        {3, 202, "Td"},
        {3, 204, "Td"},
        {3, 302, "Spot"},
        {3, 102, "0"},
        {10, 100, "1 Day"},
        {20, 104, "2 D"},
        {11, 100, "1 Bus Day"},
        {51, 102, "5 BD"},
        {22, 100, "2 Weeks"},
        {12, 104, "1 W"},
        {123, 104, "1Y"},
        {243, 100, "2 Years"},
        {13, 100, "1 Month"},
        {23, 104, "2M"},
        {24, 102, "24"},
        {24, 104, "2Y"},
        {24, 100, "2 Years"},
        {125, 100, "12 Months"},
        {15, 100, "1 Month"},
        {125, 104, "12M"},
        {125, 102, "12"},
        {-123, 104, "(1Y)"},
        {1000003, 200, "~Today"},
        {-1000022, 104, "~(2 W)"},
        {153, 7, "1 Y 3 M"},
        {6, 0, "Spot"},
        {6, 200, "Today"},
        {6, 100, "!Value"},
    };
    for (const Case& c : cases) {
        // Neighbouring rows often share a value and differ in format, so the text must follow the
        // format even when the value stays the same.
        field->SetFormat(c.format);
        field->SetIntValue(c.value);
        EXPECT_EQ(field->GetIntValue(), c.value);
        EXPECT_EQ(field->GetText(), c.text) << c.value << " " << c.format;
    }
}

TEST_F(TermFieldTest, AnInvalidTermAppliesTheCurrentOneAgain) {
    TermField* field = MakeTerm();
    field->SetIntValue(33);
    field->GetChangeFlags().Clear();
    // 7 has no valid unit; the field applies 33 again, which counts as no change unless all
    // changes are tracked, as the flag below shows.
    EXPECT_FALSE(field->SetIntValue(7));
    EXPECT_EQ(field->GetIntValue(), 33);
    EXPECT_FALSE(field->SetIntValue(16));
    EXPECT_TRUE(field->GetChangeFlags().IsEmpty());
    field->SetTrackAllChanges(true);
    EXPECT_FALSE(field->SetIntValue(7));
    EXPECT_TRUE(field->GetChangeFlags().Test(FieldFlags::F_VALUE));
    field->SetTrackAllChanges(false);
    EXPECT_TRUE(field->SetIntValue(6));
    EXPECT_EQ(field->GetIntValue(), 6);
}

TEST_F(TermFieldTest, CountAndUnitSettersApplyTheRepackedTerm) {
    TermField* field = MakeTerm();
    field->SetIntValue(33);
    EXPECT_TRUE(field->SetTermCount(5));
    EXPECT_EQ(field->GetIntValue(), 53);
    EXPECT_EQ(field->GetTermCount(), 5);
    EXPECT_TRUE(field->SetTermUnit(4));
    EXPECT_EQ(field->GetIntValue(), 54);
    EXPECT_EQ(field->GetText(), "5 Years");
    // Not a valid term, applied all the same.
    EXPECT_TRUE(field->SetTermUnit(6));
    EXPECT_EQ(field->GetIntValue(), 56);
    EXPECT_EQ(field->GetTermUnit(), 6);
    EXPECT_EQ(field->GetText(), "!Value");
    std::unique_ptr<BaseField> copy = field->Clone();
    EXPECT_EQ(copy->GetIntValue(), 56);
    copy->FormatText();
    EXPECT_EQ(copy->GetText(), "!Value");
    EXPECT_EQ(static_cast<TermField&>(*copy).GetTermUnit(), 6);
}

TEST_F(TermFieldTest, TheCopyDecodesTheSourceValue) {
    TermField* field = MakeTerm();
    field->SetIntValue(-1000023);
    std::unique_ptr<BaseField> copy = field->Clone();
    auto& term = static_cast<TermField&>(*copy);
    EXPECT_EQ(term.GetTermCount(), -2);
    EXPECT_EQ(term.GetTermUnit(), 3);
    EXPECT_EQ(term.GetText(), "~(2 Months)");
}

TEST_F(TermFieldTest, AClickOpensTheTermEditorWithTheFieldsParameters) {
    TermField* field = MakeTerm();
    field->SetIntValue(153);
    field->SetManual(BaseField::kManualLocal);
    field->SetState(BaseField::kStateBlank);
    field->SetManualSupportMask(6);
    field->SetFormat(104);
    field->SetTitle("Tenor");
    ASSERT_TRUE(list.ActivateField(field));
    FakeValueWidget* editor = factory.Last();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->kind, "Term");
    EXPECT_EQ(editor->calls,
              (std::vector<std::string>{"Blankable=0", "Manual=1", "State=1", "ManualSupportMask=6",
                                        "Format=104", "Int=153", "Title=Tenor"}));
    editor->intValue = 1000024;
    editor->state = BaseField::kStateNormal;
    editor->manual = BaseField::kManualNone;
    container.ClearRecords();
    list.ReleaseActiveWidget(true);
    EXPECT_EQ(field->GetIntValue(), 1000024);
    EXPECT_EQ(field->GetState(), BaseField::kStateNormal);
    EXPECT_EQ(field->GetManual(), BaseField::kManualNone);
    EXPECT_EQ(container.events, (std::vector<BaseField*>{field}));
}

TEST_F(TermFieldTest, AnEditorWithAnInvalidTermKeepsTheValue) {
    TermField* field = MakeTerm();
    field->SetIntValue(33);
    field->SetTitle("");
    ASSERT_TRUE(list.ActivateField(field));
    FakeValueWidget* editor = factory.Last();
    EXPECT_EQ(editor->calls.back(), "Int=33");
    editor->intValue = 19;
    // 19 ends in unit 9 and is refused, yet the release still reports to the container once.
    list.ReleaseActiveWidget(true);
    EXPECT_EQ(field->GetIntValue(), 33);
    // Without a widget nothing is taken over and no second event follows.
    field->AcceptWidgetValue(nullptr);
    EXPECT_EQ(container.events.size(), 1u);
}

TEST_F(TermFieldTest, BasisTextsNameMarketsTermsAndDayCounts) {
    BasisField* field = MakeBasis();
    EXPECT_EQ(field->GetType(), FT_BASIS);
    EXPECT_EQ(field->GetValueType(), BaseField::kValueInteger);
    EXPECT_FALSE(field->IsBlankable());
    EXPECT_EQ(field->GetFormat(), 0);
    EXPECT_EQ(field->GetText(), "0D/M");
    // Terms of 0, 3, 6 and 12 months shrink to Z, Q, S and A, but not with a modifier: 100012300
    // reads ~1Y/M. Day counts 0, 1, 5 and 8 have short names, M, 5, B and E, that follow such a
    // letter directly; the others tried here come from the global list after a slash, as in A/AJP.
    // 24301 folds 24 months into 2Y, while unit 5 stays 12MO. A negative term shows a minus here,
    // not parentheses.
    const std::vector<std::pair<int32_t, const char*>> cases{
        {12300, "AM"},        {6301, "S5"},           {12302, "A/AJP"},    {2401, "2Y/5"},
        {24301, "2Y/5"},      {6005, "6D/B"},         {0, "0D/M"},         {605, "0/B"},
        {100012300, "~1Y/M"}, {12308, "AE"},          {308, "ZE"},         {3309, "Q/B65"},
        {-2203, "-2W/AA"},    {-100003300, "~-3M/M"}, {12507, "12MO/BSI"}, {1501, "1MO/5"},
    };
    for (const auto& [basis, text] : cases) {
        field->SetIntValue(basis);
        EXPECT_EQ(field->GetIntValue(), basis);
        EXPECT_EQ(field->GetText(), text) << basis;
    }
}

TEST_F(TermFieldTest, ABasisWithAnInvalidDayCountIsRefused) {
    BasisField* field = MakeBasis();
    field->SetIntValue(6301);
    field->GetChangeFlags().Clear();
    EXPECT_FALSE(field->SetIntValue(12312));
    EXPECT_FALSE(field->SetIntValue(1799));
    EXPECT_EQ(field->GetIntValue(), 6301);
    EXPECT_TRUE(field->GetChangeFlags().IsEmpty());
}

TEST_F(TermFieldTest, BasisPartSettersApplyTheRepackedBasis) {
    BasisField* field = MakeBasis();
    field->SetIntValue(6301);
    EXPECT_TRUE(field->SetDayCount(5));
    EXPECT_EQ(field->GetIntValue(), 6305);
    EXPECT_EQ(field->GetText(), "SB");
    EXPECT_FALSE(field->SetDayCount(10));
    EXPECT_TRUE(field->SetTermCount(2));
    EXPECT_EQ(field->GetIntValue(), 2305);
    EXPECT_EQ(field->GetTermCount(), 2);
    EXPECT_TRUE(field->SetTermUnit(2));
    EXPECT_EQ(field->GetIntValue(), 2205);
    EXPECT_EQ(field->GetText(), "2W/B");
    // The unit setter skips the validity check, so unit 7 is stored and only the text shows
    // !Value.
    EXPECT_TRUE(field->SetTermUnit(7));
    EXPECT_EQ(field->GetIntValue(), 2705);
    EXPECT_EQ(field->GetTermUnit(), 7);
    EXPECT_EQ(field->GetText(), "!Value");
    std::unique_ptr<BaseField> copy = field->Clone();
    EXPECT_EQ(static_cast<BasisField&>(*copy).GetDayCount(), 5);
    copy->FormatText();
    EXPECT_EQ(copy->GetText(), "!Value");
}

TEST_F(TermFieldTest, MissingGlobalListsShowAMarker) {
    BasisField* field = MakeBasis();
    field->SetIntValue(6302);
    StringMappingRegistry::Global().Remove(BasisField::kDayCountsList);
    // Formatted again by hand, since the removal goes to the registry and not to the field.
    field->FormatText();
    EXPECT_EQ(field->GetText(), "!List");
    // The day-count names of the field itself need no global list.
    field->SetIntValue(6005);
    EXPECT_EQ(field->GetText(), "6D/B");
    StringMappingRegistry::Global().Remove(BasisField::kTermUnitsList);
    field->FormatText();
    // A missing unit list marks just the term part, whereas the missing day-count list replaced
    // the whole text above.
    EXPECT_EQ(field->GetText(), "!List/B");
    field->SetIntValue(6300);
    // Six months with day count 0 needs neither list: S and M are the field's own names.
    EXPECT_EQ(field->GetText(), "SM");
    field->SetIntValue(12301);
    EXPECT_EQ(field->GetText(), "A5");
}

TEST_F(TermFieldTest, AClickOpensTheBasisEditorWithoutTheFormat) {
    BasisField* field = MakeBasis();
    field->SetIntValue(6301);
    field->SetTitle("Basis");
    ASSERT_TRUE(list.ActivateField(field));
    FakeValueWidget* editor = factory.Last();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->kind, "Basis");
    EXPECT_EQ(editor->calls, (std::vector<std::string>{"Blankable=0", "Manual=0", "State=0",
                                                       "ManualSupportMask=2", "Int=6301", "Title=Basis"}));
    editor->intValue = 12305;
    editor->manual = BaseField::kManualTemporaryGlobal;
    list.ReleaseActiveWidget(true);
    EXPECT_EQ(field->GetIntValue(), 12305);
    // 12305 is twelve months with day count 5, so A and B join without a slash.
    EXPECT_EQ(field->GetText(), "AB");
    EXPECT_EQ(field->GetManual(), BaseField::kManualTemporaryGlobal);
    EXPECT_EQ(container.events.size(), 1u);
}

} // namespace
} // namespace TheTovrik

/*
 * Checks price entry at two levels: the arithmetic of PriceParts alone, and the PriceWidget that
 * shows a price as rows of keys. The table tests split a price into a whole part and up to three
 * smaller parts, map field format codes to format indexes, and parse text typed key by key. The
 * widget tests open an editor on a double field, press keys through HandleField or typed
 * characters, and compare the shown price with the selected buttons. A result reaches the screen's
 * field after Enter and a run of the message queue, so the tests pump messages before they read
 * it.
 */
#include "controls/PriceWidget.h"
#include "EditorTestSupport.h"
#include "controls/KeyPadWidget.h"
#include "controls/PriceParts.h"
#include "fields/ButtonField.h"
#include "lists/StringMapping.h"

#include <gtest/gtest.h>

#include <string>

namespace TheTovrik {
namespace {

using testing::EditorScreen;

// One price with its expected parts. The whole part is a magnitude without sign, as -2.75 in
// quarters gives 2 and 3.
struct SplitCase {
    double value;
    int format;
    int64_t whole;
    int first, second, third;
};

TEST(PricePartsTest, PricesSplitIntoTheirParts) {
    // Fractions round to the nearest step and carry: 99.999 in 32nds is 31.97 steps, which rounds
    // to 32 and becomes 100 with no fraction. In format 8 the second part counts eighths of a
    // 32nd: 0.515625 is 16.5 32nds, so 16 and 4. In format 20 the third part is a half step of
    // 0.005, so 4.125 gives 1, 2, 1; in format 21 it is a quarter step of 0.0025.
    const SplitCase cases[] = {
        {99.5, 4, 99, 16, 0, 0},         {99.999, 4, 100, 0, 0, 0},      {101.515625, 8, 101, 16, 4, 0},
        {4.125, 20, 4, 1, 2, 1},         {4.1225, 21, 4, 1, 2, 1},       {-2.75, 1, 2, 3, 0, 0},
        {7.123, 19, 7, 1, 2, 3},         {7.996, 18, 8, 0, 0, 0},        {0.4, 17, 0, 4, 0, 0},
        {12.999, 8, 13, 0, 0, 0},        {3.0078125, 15, 3, 2, 0, 0},    {5.6, 16, 6, 0, 0, 0},
    };
    for (const SplitCase& c : cases) {
        const PriceParts parts = PriceParts::Split(c.value, c.format);
        EXPECT_EQ(parts.whole, c.whole) << c.value << " in " << c.format;
        EXPECT_EQ(parts.first, c.first) << c.value << " in " << c.format;
        EXPECT_EQ(parts.second, c.second) << c.value << " in " << c.format;
        EXPECT_EQ(parts.third, c.third) << c.value << " in " << c.format;
        // Composing the parts gives the price back only where the split lost nothing. The negative
        // price is left out because the parts hold no sign, and the others because they were
        // rounded.
        if (c.value > 0 && c.format != 16 && c.value != 99.999 && c.value != 7.996 && c.value != 12.999) {
            EXPECT_DOUBLE_EQ(parts.Compose(c.format), c.value) << c.value << " in " << c.format;
        }
    }
}

TEST(PricePartsTest, FormatCodesMapToTheFormatList) {
    // The expected index is not simply the last digits of the code: 1304 gives 4, but 1504 gives 8
    // and 1308 has no format and gives -1.
    const std::pair<int32_t, int> codes[] = {{1200, 16}, {1203, 19}, {1220, 20}, {1221, 21}, {1300, 0},
                                             {1620, 0},  {1321, 1},  {1304, 4},  {1327, 7},  {1401, 9},
                                             {1427, 15}, {1504, 8},  {1000, -1}, {1308, -1}};
    for (const auto& [code, format] : codes)
        EXPECT_EQ(PriceParts::FormatOfCode(code), format) << code;
}

// Keys as typed, the normalised text they should leave, and the price that text stands for.
struct TypedCase {
    const char* keys;
    int format;
    const char* text;
    double value;
};

TEST(PricePartsTest, TypedTextIsReadByParts) {
    // Digits after the separator count steps, not decimals, in a fraction format: "99.16" in 32nds
    // is 99.5. "99.40" drops the last zero because 40 is too many 32nds, leaving 4/32 or 99.125. A
    // format with a single fraction ignores a second separator, so "1.2.3" reads as 1 and 23/32.
    const TypedCase cases[] = {
        {"99-16", 4, "99.16", 99.5},   {"99.40", 4, "99.4", 99.125}, {"101'16 4", 8, "101.16.4", 101.515625},
        {"5..1", 1, "5.1", 5.25},      {"1.2.3", 4, "1.23", 1.71875},  {"4.125", 20, "4.125", 4.125},
    };
    for (const TypedCase& c : cases) {
        std::string typed;
        double value = 0;
        // Parse rewrites the text it is given, so the next key is added to the normalised text, as
        // in the editor. Each prefix must parse too, including one that ends in a separator.
        for (const char* k = c.keys; *k; ++k) {
            typed += *k;
            ASSERT_TRUE(PriceParts::Parse(typed, c.format, value)) << c.keys;
        }
        EXPECT_EQ(typed, c.text) << c.keys;
        EXPECT_DOUBLE_EQ(value, c.value) << c.keys;
    }
}

class PriceWidgetTest : public ::testing::Test {
protected:
    // Format, blankable flag and value are set before the widget opens, since it takes its first
    // display from the field. A further call replaces the screen, so a pointer from an earlier
    // call must not be used after it.
    PriceWidget* Open(double value, int32_t format, bool blankable = false) {
        screen_ = std::make_unique<EditorScreen>(FT_DOUBLE, false);
        screen_->field->SetFormat(format);
        screen_->field->SetBlankable(blankable);
        screen_->field->SetDoubleValue(value);
        return screen_->Open<PriceWidget>();
    }
    // Null when the field with this id is not a ButtonField.
    static ButtonField* Button(PriceWidget& editor, int id) {
        return dynamic_cast<ButtonField*>(editor.GetFieldList()->FindField(id));
    }
    // The caption is not stored as a title: the button's format number is looked up in its string
    // mapping. A number without a text gives an empty string.
    static std::string Shown(PriceWidget& editor, int id) {
        ButtonField* button = Button(editor, id);
        const std::string* text = button->GetStringMapping()->GetShortName(button->GetFormat());
        return text ? *text : std::string();
    }
    // Counts visible selected buttons with ids from the first integer key up to 109. Ids without a
    // button are skipped, and hidden buttons do not count even if they are still selected.
    static int SelectedCount(PriceWidget& editor) {
        int count = 0;
        for (int id = PriceWidget::kFirstWhole; id < 110; ++id)
            if (ButtonField* button = Button(editor, id); button && button->IsVisible() && button->IsSelected())
                ++count;
        return count;
    }

    std::unique_ptr<EditorScreen> screen_;
};

TEST_F(PriceWidgetTest, TheFirstDisplayCentresTheIntegerKeys) {
    PriceWidget* editor = Open(99.5, 1304);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetFormatIndex(), 4);
    EXPECT_EQ(Shown(*editor, PriceWidget::kFirstWhole), "93");
    EXPECT_EQ(Shown(*editor, PriceWidget::kLastWhole), "104");
    // The twelve keys run from 93 to 104, so 99 sits at offset 6.
    EXPECT_TRUE(Button(*editor, PriceWidget::kFirstWhole + 6)->IsSelected());
    EXPECT_EQ(Shown(*editor, PriceWidget::kFirstFraction + 16), "16/32");
    EXPECT_TRUE(Button(*editor, PriceWidget::kFirstFraction + 16)->IsSelected());
    EXPECT_EQ(SelectedCount(*editor), 2);
    EXPECT_FALSE(Button(*editor, PriceWidget::kNextPage)->IsVisible());
    EXPECT_FALSE(Button(*editor, PriceWidget::kFirstTenth)->IsVisible());
}

TEST_F(PriceWidgetTest, TypedPricesAndStepsChangeThePrice) {
    PriceWidget* editor = Open(99.5, 1304);
    ASSERT_NE(editor, nullptr);
    EditorScreen::Type(*editor, "99-16");
    EXPECT_EQ(editor->GetTypedText(), "99.16");
    EXPECT_DOUBLE_EQ(editor->GetShownPrice(), 99.5);
    // Five backspaces match the five characters of the normalised "99.16". The price then falls to
    // 99, not to 0.
    EditorScreen::Type(*editor, "\b\b\b\b\b");
    EXPECT_EQ(editor->GetTypedText(), "");
    EXPECT_DOUBLE_EQ(editor->GetShownPrice(), 99.0);

    editor->HandleField(PriceWidget::kFirstFraction + 31);
    EXPECT_DOUBLE_EQ(editor->GetShownPrice(), 99 + 31 / 32.0);
    // One step up is 1/32, so 99 31/32 carries into the whole part. The integer keys still start
    // at 93, which puts 100 at offset 7.
    editor->HandleField(PriceWidget::kUp);
    EXPECT_DOUBLE_EQ(editor->GetShownPrice(), 100.0);
    EXPECT_TRUE(Button(*editor, PriceWidget::kFirstWhole + 7)->IsSelected());
    EXPECT_TRUE(Button(*editor, PriceWidget::kFirstFraction)->IsSelected());

    // An integer key after a fraction keeps the fraction.
    editor->HandleField(PriceWidget::kFirstFraction + 8);
    // Offset 8 has just set 8/32 and offset 2 is 95, hence 95.25.
    editor->HandleField(PriceWidget::kFirstWhole + 2);
    EXPECT_DOUBLE_EQ(editor->GetShownPrice(), 95.25);
    EditorScreen::Type(*editor, "\r");
    testing::PumpMessages();
    EXPECT_DOUBLE_EQ(screen_->field->GetDoubleValue(), 95.25);
}

TEST_F(PriceWidgetTest, NegativeDownAndClear) {
    PriceWidget* editor = Open(0, 1304, true);
    ASSERT_NE(editor, nullptr);
    // Zero has no sign to change, so the key must not stay pressed; it works once the price is
    // -1/32.
    editor->HandleField(PriceWidget::kNegative);
    EXPECT_EQ(editor->GetShownPrice(), 0.0);
    EXPECT_EQ(Button(*editor, PriceWidget::kNegative)->GetIntValue(), 0);
    editor->HandleField(PriceWidget::kDown);
    EXPECT_DOUBLE_EQ(editor->GetShownPrice(), -1 / 32.0);
    editor->HandleField(PriceWidget::kNegative);
    EXPECT_DOUBLE_EQ(editor->GetShownPrice(), 1 / 32.0);
    editor->HandleField(PriceWidget::kClear);
    EXPECT_EQ(editor->GetState(), BaseField::kStateBlank);
    EXPECT_EQ(editor->GetShownPrice(), 0.0);
    EXPECT_EQ(SelectedCount(*editor), 0);
}

TEST_F(PriceWidgetTest, PagedFractionsAndDecimalColumns) {
    PriceWidget* editor = Open(3.75, 1305);
    ASSERT_NE(editor, nullptr);
    // A page holds 32 fractions. 3.75 is 48/64, which lies on the second page at offset 16, so the
    // editor opens there.
    EXPECT_EQ(editor->GetPage(), 1);
    EXPECT_EQ(Shown(*editor, PriceWidget::kFirstFraction + 16), "48/64");
    EXPECT_TRUE(Button(*editor, PriceWidget::kNextPage)->IsVisible());
    editor->HandleField(PriceWidget::kNextPage);
    // Next on the last page stays put.
    EXPECT_EQ(editor->GetPage(), 1);
    editor->HandleField(PriceWidget::kPreviousPage);
    EXPECT_EQ(Shown(*editor, PriceWidget::kFirstFraction + 16), "16/64");

    editor->GetFieldList()->FindField(PriceWidget::kFormatList)->SetIntValue(4);
    editor->HandleField(PriceWidget::kFormatList);
    EXPECT_FALSE(Button(*editor, PriceWidget::kNextPage)->IsVisible());
    // The price survived the paging and is now shown in 32nds: 0.75 is 24/32.
    EXPECT_TRUE(Button(*editor, PriceWidget::kFirstFraction + 24)->IsSelected());

    editor->GetFieldList()->FindField(PriceWidget::kFormatList)->SetIntValue(PriceParts::kHalfSteps);
    editor->HandleField(PriceWidget::kFormatList);
    EXPECT_TRUE(Button(*editor, PriceWidget::kFirstThird + 1)->IsVisible());
    // Half steps need just two keys in the third column, for 0 and 0.005.
    EXPECT_FALSE(Button(*editor, PriceWidget::kFirstThird + 2)->IsVisible());
    editor->HandleField(PriceWidget::kFirstThird + 1);
    EXPECT_DOUBLE_EQ(editor->GetShownPrice(), 3.755);
    editor->HandleField(PriceWidget::kUp);
    // The step here is 0.01, so the half step chosen before is kept.
    EXPECT_DOUBLE_EQ(editor->GetShownPrice(), 3.765);
}

TEST_F(PriceWidgetTest, PercentPricesAreScaledOnce) {
    PriceWidget* editor = Open(0.995, 5304);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetFormatIndex(), 4);
    EXPECT_DOUBLE_EQ(editor->GetShownPrice(), 99.5);
    EditorScreen::Type(*editor, "98-8");
    EXPECT_DOUBLE_EQ(editor->GetShownPrice(), 98.25);
    // The field holds a fraction of one and the editor shows percent, so 98 8/32 is shown as 98.25
    // and given back as 0.9825. Scaling twice would give 0.009825.
    EXPECT_DOUBLE_EQ(editor->GetDoubleValue(), 0.9825);
    EditorScreen::Type(*editor, "\r");
    testing::PumpMessages();
    EXPECT_DOUBLE_EQ(screen_->field->GetDoubleValue(), 0.9825);
}

TEST_F(PriceWidgetTest, TheNestedKeyPadGivesItsValue) {
    PriceWidget* editor = Open(99.5, 1304);
    ASSERT_NE(editor, nullptr);
    FieldList& list = *editor->GetFieldList();
    ASSERT_TRUE(list.ActivateField(list.FindField(PriceWidget::kKeypad)));
    auto* pad = dynamic_cast<KeyPadWidget*>(list.GetActiveWidget());
    ASSERT_NE(pad, nullptr);
    // The key pad works in plain decimals, so ".25" typed there is a quarter and not 25/32. Its
    // Enter closes the price editor as well and the value goes straight to the screen's field.
    EXPECT_EQ(pad->GetText(), "99.5");
    EditorScreen::Type(*pad, "101.25\r");
    testing::PumpMessages();
    EXPECT_DOUBLE_EQ(screen_->field->GetDoubleValue(), 101.25);
    EXPECT_EQ(screen_->List().GetActiveWidget(), nullptr);
}

} // namespace
} // namespace TheTovrik

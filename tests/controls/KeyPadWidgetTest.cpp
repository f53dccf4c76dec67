/*
 * Types into the full and the small number pad on integer and double fields and compares the text
 * shown with the value the field takes. Two tables drive parameterized tests in which each row
 * gives the keys and the expected text; the other tests cover closing, clearing, key ids and
 * placement. A pad works on its own text, and the field changes on OK or Enter, or when the small
 * pad loses the focus after an edit. Where a test opens several pads on one field, it pumps the
 * messages between them.
 */
#include "controls/KeyPadWidget.h"
#include "EditorTestSupport.h"
#include "fields/BaseField.h"
#include "platform/gui/Window.h"

#include <gtest/gtest.h>

#include <string>

namespace TheTovrik {
namespace {

using testing::EditorScreen;

// Makes a row's description usable as a test name, for which GoogleTest accepts letters, digits
// and underscores: "leading zero dropped" becomes "leading_zero_dropped". Two rows of a table must
// still differ after this, since names within a suite have to be unique. The cast matters because
// isalnum is not defined for negative char values.
std::string TestName(std::string name) {
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

// One row of the full pad's table: the field starts with the value, the keys are typed, and the
// text is what the pad must then show. Control characters in the keys stand for editing keys, such
// as \b for backspace.
struct KeySequence {
    const char* name;
    int32_t type;
    // Held as a double for both field types. That loses nothing for integers, as a double holds
    // each 32-bit value exactly.
    double value;
    const char* keys;
    const char* text;
};

// Where the value is 12, the first digit replaces it. The last digit of "21474836471" is refused
// because the number would pass 2147483647. The lowest integer needs its sign before the last
// digit: 214748364 turns negative and then takes the 8, whereas 2147483648 without the sign would
// be out of range. Rows with no keys check only how the pad shows the field's value.
const KeySequence kFullKeyPad[] = {
    {"replace then append", FT_INTEGER, 12, "57", "57"},
    {"leading zero dropped", FT_INTEGER, 12, "05", "5"},
    {"zero point kept", FT_DOUBLE, 12, "0.", "0."},
    {"point on empty", FT_DOUBLE, 12, ".", "."},
    {"second point ignored", FT_DOUBLE, 12, "1.5.2", "1.52"},
    {"integer ignores the point", FT_INTEGER, 12, "5.3", "53"},
    {"integer refuses past the range", FT_INTEGER, 0, "21474836471", "2147483647"},
    {"integer takes the lowest", FT_INTEGER, 0, "214748364-8", "-2147483648"},
    {"sign toggles", FT_DOUBLE, 12, "5--", "5"},
    {"sign on zero does nothing", FT_DOUBLE, 12, "0-", "0"},
    {"backspace to empty shows zero", FT_INTEGER, 12, "5\b", "0"},
    {"tab does nothing when not blankable", FT_INTEGER, 12, "5\t", "5"},
    {"shown double", FT_DOUBLE, 0.125, "", "0.125"},
    {"shown large double", FT_DOUBLE, 1e20, "", "1e+20"},
};

class KeyPadSequenceTest : public ::testing::TestWithParam<KeySequence> {};

TEST_P(KeyPadSequenceTest, TypedKeysMakeTheText) {
    const KeySequence& c = GetParam();
    EditorScreen screen(c.type, false);
    // The row's type also decides which setter fills the field, so an integer field never gets its
    // value through the double setter.
    if (c.type == FT_INTEGER)
        screen.field->SetIntValue(static_cast<int32_t>(c.value));
    else
        screen.field->SetDoubleValue(c.value);
    auto* pad = screen.Open<KeyPadWidget>();
    ASSERT_NE(pad, nullptr);
    EditorScreen::Type(*pad, c.keys);
    EXPECT_EQ(pad->GetText(), c.text);
    EXPECT_EQ(pad->IsIntegerMode(), c.type == FT_INTEGER);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyPadSequenceTest, ::testing::ValuesIn(kFullKeyPad),
                         [](const auto& info) { return TestName(info.param.name); });

TEST(KeyPadWidgetTest, OkGivesTheFieldTheTypedValueAndCancelKeepsItsOwn) {
    EditorScreen screen(FT_INTEGER, false);
    screen.field->SetIntValue(12);
    auto* pad = screen.Open<KeyPadWidget>();
    ASSERT_NE(pad, nullptr);
    EditorScreen::Type(*pad, "57\r");
    EXPECT_EQ(screen.field->GetIntValue(), 57);
    EXPECT_EQ(screen.List().GetActiveWidget(), nullptr);
    // The pad has already given up its place as active widget; this handles what is still queued
    // before the field is opened again.
    testing::PumpMessages();

    pad = screen.Open<KeyPadWidget>();
    ASSERT_NE(pad, nullptr);
    // The 9 is in the pad's text only, so Escape drops it and the field keeps the 57 from the
    // first round.
    EditorScreen::Type(*pad, "9");
    pad->SendMessage(platform::WM_KEYDOWN, platform::VK_ESCAPE, 1);
    EXPECT_EQ(screen.field->GetIntValue(), 57);
    EXPECT_EQ(screen.List().GetActiveWidget(), nullptr);
}

TEST(KeyPadWidgetTest, APercentFieldIsEditedInHundredths) {
    EditorScreen screen(FT_DOUBLE, false);
    screen.field->SetFormat(5002);
    screen.field->SetDoubleValue(0.05);
    auto* pad = screen.Open<KeyPadWidget>();
    ASSERT_NE(pad, nullptr);
    // With this format the pad shows the value times 100, so 0.05 reads "5". Enter without an edit
    // has to divide again, or the field would end up with 5.
    EXPECT_EQ(pad->GetText(), "5");
    EditorScreen::Type(*pad, "\r");
    EXPECT_DOUBLE_EQ(screen.field->GetDoubleValue(), 0.05);
}

TEST(KeyPadWidgetTest, ClearBlanksABlankableValue) {
    EditorScreen screen(FT_DOUBLE, false);
    screen.field->SetBlankable(true);
    screen.field->SetDoubleValue(3.5);
    auto* pad = screen.Open<KeyPadWidget>();
    ASSERT_NE(pad, nullptr);
    EXPECT_TRUE(pad->OnKey(KeyPadBase::kClear));
    // A blankable value is left with an empty text, where one that is not blankable would show
    // "0". Enter hands the blank state on to the field.
    EXPECT_EQ(pad->GetText(), "");
    EXPECT_EQ(pad->GetState(), BaseField::kStateBlank);
    EditorScreen::Type(*pad, "\r");
    EXPECT_EQ(screen.field->GetState(), BaseField::kStateBlank);
}

TEST(KeyPadWidgetTest, ItsOwnKeysEditAndOkCloses) {
    EditorScreen screen(FT_DOUBLE, false);
    screen.field->SetDoubleValue(1);
    auto* pad = screen.Open<KeyPadWidget>();
    ASSERT_NE(pad, nullptr);
    FieldList& keys = *pad->GetFieldList();
    // A number key's id is its number plus 10, and 30 is the decimal point. The first key replaces
    // the 1, so the text grows as "2", "2.", "2.5" and "2.5250", and the sign goes in front.
    for (int id : {12, 30, 15, 260, KeyPadBase::kSign})
        ASSERT_TRUE(keys.ActivateField(keys.FindField(id))) << id;
    EXPECT_EQ(pad->GetText(), "-2.5250");
    ASSERT_TRUE(keys.ActivateField(keys.FindField(KeyPadBase::kOk)));
    EXPECT_DOUBLE_EQ(screen.field->GetDoubleValue(), -2.525);
}

TEST(KeyPadWidgetTest, OnlyTheLayoutsKeysAreKeys) {
    EditorScreen screen(FT_DOUBLE, false);
    auto* pad = screen.Open<KeyPadWidget>();
    ASSERT_NE(pad, nullptr);
    for (int id : {20, 35, 60, 110, 260, 510})
        EXPECT_TRUE(pad->OnKey(id)) << id;
    // The ids less 10 give 10, 25, 50, 100, 250 and 500, written one behind the other.
    EXPECT_EQ(pad->GetText(), "102550100250500");
    // By the same rule these would be 11 and 90, but the layout has no such keys, so OnKey refuses
    // them.
    EXPECT_FALSE(pad->OnKey(21));
    EXPECT_FALSE(pad->OnKey(100));
}

// One row of the small pad's table. Every row starts from the value 12, and the caret is its
// expected place after the keys, counted in characters from the left.
struct SmallSequence {
    const char* name;
    const char* keys;
    const char* text;
    int caret;
};

// The caret starts before the 1. A digit replaces the whole "12", but a point or sign is put in
// front of it and moves the caret to 1.
const SmallSequence kSmallKeyPad[] = {
    {"digit replaces", "5", "5", 1},
    {"point first keeps the old text after it", ".", ".12", 1},
    {"sign on the value", "-", "-12", 1},
    {"digits append", "57", "57", 2},
};

class SimpleKeyPadSequenceTest : public ::testing::TestWithParam<SmallSequence> {};

TEST_P(SimpleKeyPadSequenceTest, TypedKeysMakeTheTextAndMoveTheCaret) {
    const SmallSequence& c = GetParam();
    EditorScreen screen(FT_DOUBLE, true);
    screen.field->SetDoubleValue(12);
    auto* pad = screen.Open<SimpleKeyPadWidget>();
    ASSERT_NE(pad, nullptr);
    EditorScreen::Type(*pad, c.keys);
    EXPECT_EQ(pad->GetText(), c.text);
    EXPECT_EQ(pad->GetCaret(), c.caret);
    EXPECT_TRUE(pad->IsChanged());
}

INSTANTIATE_TEST_SUITE_P(Keys, SimpleKeyPadSequenceTest, ::testing::ValuesIn(kSmallKeyPad),
                         [](const auto& info) { return TestName(info.param.name); });

TEST(SimpleKeyPadWidgetTest, DeleteFirstRemovesAtTheCaretAndSignWorksOnEmpty) {
    EditorScreen screen(FT_INTEGER, true);
    screen.field->SetIntValue(12);
    auto* pad = screen.Open<SimpleKeyPadWidget>();
    ASSERT_NE(pad, nullptr);
    // The caret stands at 0, so Delete takes the 1 of "12". It also ends the replace state, so a
    // digit typed next would be inserted.
    pad->SendMessage(platform::WM_KEYDOWN, platform::VK_DELETE, 1);
    EXPECT_EQ(pad->GetText(), "2");
    EXPECT_FALSE(pad->IsReplaceNext());
    EditorScreen::Type(*pad, "\b");
    EXPECT_EQ(pad->GetText(), "2") << "nothing before the caret";
    // Moves the caret behind the 2, so that this backspace has something to remove. The text
    // becomes empty and is shown as "0" with the caret before it.
    pad->SendMessage(platform::WM_KEYDOWN, platform::VK_RIGHT, 1);
    EditorScreen::Type(*pad, "\b");
    EXPECT_EQ(pad->GetText(), "0") << "an empty text of a value that is not blankable";
    EXPECT_EQ(pad->GetCaret(), 0);
}

TEST(SimpleKeyPadWidgetTest, LeavingAfterAnEditCommitsAndWithoutOneCancels) {
    EditorScreen screen(FT_INTEGER, true);
    screen.field->SetIntValue(12);
    platform::Window elsewhere;
    ASSERT_TRUE(elsewhere.Create(nullptr, platform::RECT{0, 0, 10, 10}, "elsewhere", false));

    auto* pad = screen.Open<SimpleKeyPadWidget>();
    ASSERT_NE(pad, nullptr);
    // Nothing was typed, so losing the focus closes the pad like a cancel.
    pad->SendMessage(platform::WM_KILLFOCUS, elsewhere.GetSafeHwnd());
    EXPECT_EQ(screen.field->GetIntValue(), 12);
    EXPECT_EQ(screen.List().GetActiveWidget(), nullptr);
    testing::PumpMessages();

    pad = screen.Open<SimpleKeyPadWidget>();
    ASSERT_NE(pad, nullptr);
    EditorScreen::Type(*pad, "7");
    pad->SendMessage(platform::WM_KILLFOCUS, elsewhere.GetSafeHwnd());
    EXPECT_EQ(screen.field->GetIntValue(), 7);
    testing::PumpMessages();

    pad = screen.Open<SimpleKeyPadWidget>();
    ASSERT_NE(pad, nullptr);
    EditorScreen::Type(*pad, "8");
    // Escape counts as held down while the focus leaves, which turns the commit of an edited text
    // into a cancel: the 8 is dropped and the 7 stays. The key is released right after, so later
    // tests do not find it pressed.
    testing::HoldKey(platform::VK_ESCAPE, true);
    pad->SendMessage(platform::WM_KILLFOCUS, elsewhere.GetSafeHwnd());
    testing::HoldKey(platform::VK_ESCAPE, false);
    EXPECT_EQ(screen.field->GetIntValue(), 7);
}

TEST(SimpleKeyPadWidgetTest, LiesOverTheFieldsValueArea) {
    EditorScreen screen(FT_INTEGER, true);
    screen.field->SetTitleWidth(40);
    auto* pad = screen.Open<SimpleKeyPadWidget>();
    ASSERT_NE(pad, nullptr);
    const platform::RECT host = screen.field->GetScreenRect();
    const platform::RECT placed = pad->GetWindowRect();
    // Only the left edge moves, by the title's 40, so the title stays visible beside the pad; the
    // other three edges are the field's own.
    EXPECT_EQ(placed.left, host.left + 40);
    EXPECT_EQ(placed.top, host.top);
    EXPECT_EQ(placed.right, host.right);
    EXPECT_EQ(placed.bottom, host.bottom);
}

} // namespace
} // namespace TheTovrik

/*
 * Drives the full and the small on-screen keyboard on a string field and compares the text, caret,
 * state and OK key that result. Input arrives in three ways: key ids given to OnKey, clicks on the
 * key fields, and window messages as from the real keyboard. The keyboard edits a text of its own;
 * the field gets it on OK or Enter, or, with the small keyboard, when the focus leaves after
 * typing. A test that opens a second keyboard on the same field pumps the messages first, so that
 * the earlier one is finished.
 */
#include "controls/KeyBoardWidget.h"
#include "EditorTestSupport.h"
#include "controls/LayoutBuilder.h"
#include "fields/BaseField.h"
#include "fields/ListField.h"
#include "platform/gui/ScriptedInput.h"

#include <gtest/gtest.h>

#include <string>

namespace TheTovrik {
namespace {

using testing::EditorScreen;

// The tests' link between registration and use: OpenPlainKeys hands this name to the widget, so
// the layout must be registered under it before a keyboard is built.
constexpr const char* kPlainKeysLayout = "PlainKeysKeyBoard";

// The keyboard's entry line with a few of its keys as plain fields: pressing them runs the keys'
// actions whatever button classes there are.
void RegisterPlainKeysLayout() {
    LayoutBuilder layout(LayoutBuilder::kEditorKind, "Keyboard Widget");
    layout.Add(KeyBoardBase::kEntryField, FT_STRING, 10, 10, 800, 26).Disabled();
    // Keys are 50 wide and start 60 apart, which leaves a gap of 10: the nine keys begin at 10, 70
    // and so on up to 490, and the last ends at 540, within the entry line's right edge at 810.
    int left = 10;
    for (int id : {101, 200, 300, KeyBoardBase::kShiftLeft, KeyBoardBase::kCapsLock, KeyBoardBase::kSpace,
                   KeyBoardBase::kClear, KeyBoardBase::kOk, KeyBoardBase::kCancel}) {
        layout.Add(id, FT_CAPTION, left, 46, 50, 50).Enabled();
        left += 60;
    }
    layout.Register(kPlainKeysLayout);
}

class KeyBoardWidgetTest : public ::testing::Test {
protected:
    // Runs before each test of the fixture, so OpenPlainKeys can count on the layout even when a
    // single test is run alone.
    void SetUp() override { RegisterPlainKeysLayout(); }

    // The field's own keyboard, opened by a click.
    KeyBoardWidget* OpenByClick() { return screen.Open<KeyBoardWidget>(); }
    // A keyboard of the plain-keys layout on the field.
    KeyBoardWidget* OpenPlainKeys(const char* text, const char* pattern) {
        // The field is made the active one before the keyboard is built on it, since no click does
        // so here. For the same reason the blankable flag and the text are handed over by hand in
        // the lines that follow.
        screen.List().ActivateField(screen.field);
        auto* keyboard = new KeyBoardWidget(screen.field, kPlainKeysLayout);
        keyboard->SetBlankable(screen.field->IsBlankable());
        // The second argument is the text's own length. For an empty text it is 0, and the tests
        // still type into such a keyboard.
        keyboard->SetStringValue(text, static_cast<int>(std::string(text).size()), pattern);
        return keyboard;
    }

    // The second argument picks the keyboard: false opens the full one, true the small one.
    EditorScreen screen{FT_STRING, false};
};

// Caps lock is on from the start, so key 200 shows Q and shift turns it to lower case. The shift
// lasts for one typed character and then drops by itself.
TEST_F(KeyBoardWidgetTest, OpensInCapitalsAndShiftHoldsForOneKey) {
    KeyBoardWidget* keyboard = OpenPlainKeys("", "");
    EXPECT_TRUE(keyboard->IsCapsLock());
    EXPECT_EQ(keyboard->ShownLabel(200), "Q");
    EXPECT_EQ(keyboard->ShownLabel(101), "2");
    EXPECT_EQ(keyboard->ShownLabel(KeyBoardBase::kShiftLeft), "Shift");
    EXPECT_EQ(keyboard->ShownLabel(KeyBoardBase::kCapsLock), "CAPS\nLOCK");

    EXPECT_TRUE(keyboard->OnKey(KeyBoardBase::kShiftLeft, false));
    EXPECT_EQ(keyboard->ShownLabel(200), "q");
    // The label holds a backslash before the @, while the typed text further down holds the @
    // alone.
    EXPECT_EQ(keyboard->ShownLabel(101), "\\@");
    EXPECT_EQ(keyboard->ShownLabel(KeyBoardBase::kShiftLeft), "SHIFT");
    EXPECT_TRUE(keyboard->OnKey(200, false));
    EXPECT_EQ(keyboard->GetStringValue(), "q");
    EXPECT_FALSE(keyboard->IsShift());
    EXPECT_EQ(keyboard->ShownLabel(200), "Q");

    // Shift turns the 2 into @ and is used up by it, so key 200 then types a capital again: "q"
    // becomes "q@" and then "q@Q", with the caret behind the third character.
    EXPECT_TRUE(keyboard->OnKey(KeyBoardBase::kShiftLeft, false));
    EXPECT_TRUE(keyboard->OnKey(101, false));
    EXPECT_TRUE(keyboard->OnKey(200, false));
    EXPECT_EQ(keyboard->GetStringValue(), "q@Q") << "the shifted 2 types @, not its escape";
    EXPECT_EQ(keyboard->GetCaret(), 3);
}

TEST_F(KeyBoardWidgetTest, ItsOwnKeysTypeTheirLabelsAndShowTheShiftState) {
    KeyBoardWidget* keyboard = OpenByClick();
    ASSERT_NE(keyboard, nullptr);
    FieldList& keys = *keyboard->GetFieldList();
    // ASSERT_TRUE leaves only this lambda when it fails, not the test, so the lines after a failed
    // press still run; the streamed id tells which key it was.
    const auto press = [&](int id) { ASSERT_TRUE(keys.ActivateField(keys.FindField(id))) << id; };
    const auto label = [&](int id) {
        std::string text;
        // The cast to a reference throws if the key is missing from the list fields, so a key of
        // another class ends the test instead of giving an empty label.
        dynamic_cast<ListField&>(*keys.FindField(id)).GetListText(text);
        return text;
    };
    EXPECT_EQ(label(200), "Q");
    press(KeyBoardBase::kShiftLeft);
    EXPECT_EQ(label(200), "q");
    EXPECT_EQ(label(103), "$");
    // The left key was pressed, but the right one shows the state too: both shift keys share one
    // shift.
    EXPECT_EQ(label(KeyBoardBase::kShiftRight), "SHIFT");
    // Key 101 types @ and uses up the shift, so key 200 gives Q and the space key completes "@Q ".
    press(101);
    press(200);
    press(KeyBoardBase::kSpace);
    EXPECT_EQ(keyboard->GetStringValue(), "@Q ");
    EXPECT_EQ(label(KeyBoardBase::kShiftRight), "Shift");
    press(KeyBoardBase::kOk);
    EXPECT_STREQ(screen.field->GetStringValue(), "@Q ");
}

// The pattern must match the whole text, not a part of it: "123" enables OK, and "1234", which
// contains it, disables it again.
TEST_F(KeyBoardWidgetTest, AThreeDigitPatternEnablesOkOnlyForExactlyThreeDigits) {
    KeyBoardWidget* keyboard = OpenPlainKeys("", "[0-9][0-9][0-9]");
    BaseField* ok = keyboard->GetFieldList()->FindField(KeyBoardBase::kOk);
    ASSERT_NE(ok, nullptr);
    EXPECT_FALSE(ok->IsEnabled());
    struct Step {
        const char* typed;
        bool enabled;
    };
    // The steps build on each other, so the checked texts are "1", "12", "123" and "1234".
    for (const Step& step : {Step{"1", false}, Step{"2", false}, Step{"3", true}, Step{"4", false}}) {
        EditorScreen::Type(*keyboard, step.typed);
        EXPECT_EQ(ok->IsEnabled(), step.enabled) << keyboard->GetStringValue();
    }
    EditorScreen::Type(*keyboard, "\b");
    EXPECT_TRUE(ok->IsEnabled());
    // Three backspaces empty the "123", then "a23" is typed. It has the right length but a wrong
    // first character, so length alone does not enable OK.
    EditorScreen::Type(*keyboard, "\b\b\ba23");
    EXPECT_FALSE(ok->IsEnabled()) << keyboard->GetStringValue();
}

// The pattern lacks its closing bracket. The keyboard then behaves as if it had none, and OK stays
// enabled for a text that is no digit.
TEST_F(KeyBoardWidgetTest, APatternThatDoesNotCompileChecksNothing) {
    KeyBoardWidget* keyboard = OpenPlainKeys("", "[0-9");
    EXPECT_FALSE(keyboard->HasPattern());
    EditorScreen::Type(*keyboard, "x");
    EXPECT_TRUE(keyboard->GetFieldList()->FindField(KeyBoardBase::kOk)->IsEnabled());
}

TEST_F(KeyBoardWidgetTest, TheMaximumLengthIsKept) {
    // A string field's integer value serves as its maximum length, here 5, which the text set next
    // fills completely.
    screen.field->SetIntValue(5);
    screen.field->SetStringValue("12345");
    KeyBoardWidget* keyboard = OpenByClick();
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(keyboard->GetCaret(), 5);
    // The arrow key ends the state in which the first character replaces everything. Without it
    // the 6 would take the place of "12345" and never meet the limit.
    keyboard->SendMessage(platform::WM_KEYDOWN, platform::VK_RIGHT, 1);
    EditorScreen::Type(*keyboard, "6");
    EXPECT_EQ(keyboard->GetStringValue(), "12345");
}

TEST_F(KeyBoardWidgetTest, TypingReplacesFirstThenInsertsAtTheCaretAndOkGivesTheText) {
    screen.field->SetStringValue("old");
    KeyBoardWidget* keyboard = OpenByClick();
    ASSERT_NE(keyboard, nullptr);
    EXPECT_TRUE(keyboard->IsReplaceNext());
    EditorScreen::Type(*keyboard, "ab");
    EXPECT_EQ(keyboard->GetStringValue(), "ab") << "the first character replaces, typed as it is";
    // The caret moves between a and b, X makes it "aXb", and Delete then removes the b behind the
    // caret, which leaves "aX".
    keyboard->SendMessage(platform::WM_KEYDOWN, platform::VK_LEFT, 1);
    EditorScreen::Type(*keyboard, "X");
    keyboard->SendMessage(platform::WM_KEYDOWN, platform::VK_DELETE, 1);
    EXPECT_EQ(keyboard->GetStringValue(), "aX");
    EditorScreen::Type(*keyboard, "\r");
    EXPECT_STREQ(screen.field->GetStringValue(), "aX");
}

TEST_F(KeyBoardWidgetTest, ClearWorksOnlyOnABlankableValue) {
    KeyBoardWidget* keyboard = OpenPlainKeys("abc", "");
    EXPECT_FALSE(keyboard->GetFieldList()->FindField(KeyBoardBase::kClear)->IsEnabled());
    // OnKey returns true although nothing changes: the key counts as handled even while it is
    // disabled.
    EXPECT_TRUE(keyboard->OnKey(KeyBoardBase::kClear, false));
    EXPECT_EQ(keyboard->GetStringValue(), "abc");
    keyboard->SetBlankable(true);
    EXPECT_TRUE(keyboard->OnKey(KeyBoardBase::kClear, false));
    EXPECT_EQ(keyboard->GetStringValue(), "");
    // An empty text and the blank state are separate things, so both are checked. The next typed
    // character brings the state back to normal.
    EXPECT_EQ(keyboard->GetState(), BaseField::kStateBlank);
    EditorScreen::Type(*keyboard, "q");
    EXPECT_EQ(keyboard->GetState(), BaseField::kStateNormal);
    EXPECT_EQ(keyboard->GetStringValue(), "q");
}

// Tab is the Clear key's character: typed on the real keyboard it clears a blankable value, and
// the editor neither commits nor gives up the focus.
TEST_F(KeyBoardWidgetTest, TabClearsABlankableValueAndKeepsTheEditorOpen) {
    for (const bool blankable : {true, false}) {
        SCOPED_TRACE(blankable ? "blankable" : "not blankable");
        // Both rounds use the same screen and field, so the flag and the text are set anew before
        // the keyboard opens.
        screen.field->SetBlankable(blankable);
        screen.field->SetStringValue("old");
        KeyBoardWidget* keyboard = OpenByClick();
        ASSERT_NE(keyboard, nullptr);
        EditorScreen::Type(*keyboard, "ab");
        platform::ScriptedInput::PressKey(*keyboard, platform::VK_TAB);
        testing::PumpMessages();
        EXPECT_EQ(screen.List().GetActiveWidget(), keyboard);
        EXPECT_EQ(keyboard->GetStringValue(), blankable ? "" : "ab");
        EXPECT_EQ(keyboard->GetState(), blankable ? BaseField::kStateBlank : BaseField::kStateNormal);
        // The field still holds its old text while the keyboard shows an empty text or "ab": Tab
        // has passed nothing on.
        EXPECT_STREQ(screen.field->GetStringValue(), "old");
        // Closes the keyboard without OK, and the pump lets the close finish before the next round
        // opens another on the same field.
        keyboard->SendMessage(platform::WM_CLOSE);
        testing::PumpMessages();
    }
}

// A letter of the code page that the on-screen keys lack (Ü, ö, é, ß, the euro) is entered as typed
// at the user's keyboard, in either keyboard; a control code is no text.
TEST(KeyBoardTypingTest, EveryCharacterOfTheCodePageIsEnteredAsTyped) {
    struct Case {
        const char* typed;
        const char* entered;
    };
    // Some literals are split because a hex escape takes in every hex digit that follows: "\xDCb"
    // would read the b as part of the number. In the last case the codes 7F and 01 are dropped and
    // only "ab" remains.
    const Case cases[] = {
        {"J\xFCrgen", "J\xFCrgen"},
        {"\xDC"
         "bersicht",
         "\xDC"
         "bersicht"},
        {"Gr\xF6\xDF"
         "e caf\xE9",
         "Gr\xF6\xDF"
         "e caf\xE9"},
        {"\x80"
         "5 \x8A\x9C\xFF",
         "\x80"
         "5 \x8A\x9C\xFF"},
        {"a\x7F"
         "b\x01",
         "ab"},
    };
    for (const bool small : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(small ? "small " : "") + c.typed);
            // A new screen for each case, so no text or open keyboard is carried over from the one
            // before.
            EditorScreen screen(FT_STRING, small);
            // The two keyboards are different classes, so they are held by their common window
            // base; the cast gives both branches of the conditional one type.
            platform::Window* keyboard =
                small ? static_cast<platform::Window*>(screen.Open<SimpleKeyBoardWidget>())
                      : screen.Open<KeyBoardWidget>();
            ASSERT_NE(keyboard, nullptr);
            platform::ScriptedInput::TypeText(*keyboard, c.typed);
            EXPECT_EQ(dynamic_cast<KeyBoardBase&>(*keyboard).GetStringValue(), c.entered);
            platform::ScriptedInput::PressKey(*keyboard, platform::VK_RETURN);
            testing::PumpMessages();
            EXPECT_STREQ(screen.field->GetStringValue(), c.entered) << "the field takes it";
        }
    }
}

TEST(SimpleKeyBoardWidgetTest, LeavingAfterTypingGivesTheFieldItsText) {
    EditorScreen screen(FT_STRING, true);
    screen.field->SetStringValue("old");
    // A real window to receive the focus: its handle goes along with the message as the one the
    // focus moves to.
    platform::Window elsewhere;
    ASSERT_TRUE(elsewhere.Create(nullptr, platform::RECT{0, 0, 10, 10}, "elsewhere", false));
    auto* keyboard = screen.Open<SimpleKeyBoardWidget>();
    ASSERT_NE(keyboard, nullptr);
    // Nothing was typed yet, so leaving does not change the field. After typing, the same message
    // below commits the text.
    keyboard->SendMessage(platform::WM_KILLFOCUS, elsewhere.GetSafeHwnd());
    EXPECT_STREQ(screen.field->GetStringValue(), "old");
    testing::PumpMessages();

    keyboard = screen.Open<SimpleKeyBoardWidget>();
    ASSERT_NE(keyboard, nullptr);
    EditorScreen::Type(*keyboard, "new");
    keyboard->SendMessage(platform::WM_KILLFOCUS, elsewhere.GetSafeHwnd());
    EXPECT_STREQ(screen.field->GetStringValue(), "new");
}

} // namespace
} // namespace TheTovrik

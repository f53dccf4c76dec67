/*
 * Drives the small popup editors of a value field with scripted clicks and keys, and checks what
 * reaches the field. SetUp switches the small form on in the profile and shows a screen with one
 * field. A test then sets a start value, clicks the field to open its editor and types into
 * whatever window has the focus; the typing tests read the field back after Return. Messages are
 * pumped after clicks and keys, since the checks look at the state that follows.
 */
#include "../common/ReferencePicture.h"
#include "EditorTestSupport.h"
#include "controls/KeyBoardWidget.h"
#include "controls/KeyPadWidget.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/ScriptedInput.h"
#include "util/KQDate.h"
#include "util/Profile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace TheTovrik {
namespace {

using platform::ScriptedInput;
using platform::Window;

// One editor kind in its small form: the field that opens it and the profile entry choosing it.
struct SmallCase {
    // Goes into the test name, so letters, digits and underscores only, and into the file name of
    // the reference picture.
    const char* name;
    int32_t type;
    int32_t format;
    const char* entry;
    // True expects a SimpleKeyBoardWidget, false a SimpleKeyPadWidget; the caret test skips the
    // key pads.
    bool keyboard;
};

const SmallCase kSmallCases[] = {
    {"KeyPad", FT_INTEGER, 0, "Regular", false},
    {"PriceKeyPad", FT_DOUBLE, 1304, "Fraction", false},
    {"KeyBoard", FT_STRING, 0, "String", true},
    {"DateKeyBoard", FT_DATE, 0, "Date", true},
};

// A shown screen of one value field, whose click opens the field's small editor.
class SmallEditorTest : public ::testing::TestWithParam<SmallCase> {
protected:
    void SetUp() override {
        PopupEditorFactory::Install();
        platform::SetDesktopRectForTesting(&desktop_);
        // All four entries are written, not just the one under test, so an "N" left by a test that
        // stopped early does not carry over.
        for (const SmallCase& c : kSmallCases)
            WriteProfileString(ValueField::kSmallWidgetsSection, c.entry, "Y");
        auto list = std::make_unique<FieldList>(1);
        field_ = new ValueField(5, list.get(), GetParam().type);
        field_->SetRect(20, 20, 160, 24);
        field_->SetTitleWidth(40);
        field_->SetTitle("Qty");
        field_->SetEnabled(true);
        field_->SetBlankable(false);
        if (GetParam().format)
            field_->SetFormat(GetParam().format);
        // Moving the pointer leaves the list itself in place, so field_ stays valid.
        screen_.SetFieldList(std::move(list));
        ASSERT_TRUE(screen_.CreateIndirect(nullptr));
        screen_.MoveWindow(platform::RECT{100, 100, 400, 200});
        screen_.ShowWindow(true);
        screen_.SetActiveWindow();
        screen_.SetFocus();
        testing::PumpMessages();
    }
    void TearDown() override {
        testing::HoldKey(platform::VK_CONTROL, false);
        if (Window* open = List().GetActiveWidget())
            open->SendMessage(platform::WM_CLOSE);
        testing::PumpMessages();
        // The override was given the address of a member, so it is taken back before the fixture
        // goes.
        platform::SetDesktopRectForTesting(nullptr);
    }

    FieldList& List() { return *screen_.GetFieldList(); }
    BaseWidget* Editor() { return dynamic_cast<BaseWidget*>(List().GetActiveWidget()); }

    // A click on the field's value, as the user gives it.
    BaseWidget* ClickField() {
        // 80 from the left is past the title's width of 40, so the click lands on the value and
        // not on the title.
        ScriptedInput::Click(screen_, platform::POINT{field_->GetLeft() + 80, field_->GetTop() + 10});
        testing::PumpMessages();
        return Editor();
    }
    // Keys go where the keyboard focus is, as typing does.
    static void Press(platform::UINT key) {
        // The focus is looked up for each key because an earlier one may have closed the editor;
        // with no focus the key is dropped.
        if (Window* focus = Window::GetFocus())
            ScriptedInput::PressKey(*focus, key);
        testing::PumpMessages();
    }
    static void Type(std::string_view text) {
        if (Window* focus = Window::GetFocus())
            ScriptedInput::TypeText(*focus, text);
        testing::PumpMessages();
    }
    // What the field shows as its value.
    std::string FieldText() const {
        switch (GetParam().type) {
        case FT_INTEGER:
            return std::to_string(field_->GetIntValue());
        case FT_DOUBLE: {
            char text[32];
            std::snprintf(text, sizeof text, "%g", field_->GetDoubleValue());
            return text;
        }
        case FT_DATE: {
            const KQDate date = field_->GetDateValue();
            // GetMonth counts from 0, so a stored month of 11 prints as 12; day and month are not
            // padded.
            return std::to_string(date.GetYear()) + "-" + std::to_string(date.GetMonth() + 1) + "-" +
                   std::to_string(date.GetDay());
        }
        default:
            return field_->GetStringValue() ? field_->GetStringValue() : "";
        }
    }
    // The value the field starts with, and what End, Backspace and typing make of it.
    void SetStartValue() {
        switch (GetParam().type) {
        case FT_INTEGER:
            field_->SetIntValue(12);
            break;
        case FT_DOUBLE:
            field_->SetDoubleValue(99.5);
            break;
        case FT_DATE:
            field_->SetDateValue(KQDate(2026, 11, 13));
            break;
        default:
            field_->SetStringValue("abc");
            break;
        }
    }

    platform::RECT desktop_{0, 0, 1200, 900};
    BaseDialog screen_{nullptr, false};
    ValueField* field_ = nullptr;
};

TEST_P(SmallEditorTest, OpensSmallWithTheFocusAndTakesWhatIsTyped) {
    SetStartValue();
    BaseWidget* editor = ClickField();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(GetParam().keyboard, dynamic_cast<SimpleKeyBoardWidget*>(editor) != nullptr);
    EXPECT_EQ(!GetParam().keyboard, dynamic_cast<SimpleKeyPadWidget*>(editor) != nullptr);
    EXPECT_EQ(Window::GetFocus(), editor) << "typing would go elsewhere";
    // End comes first because typing into a freshly opened editor replaces the whole value.
    // Backspace then takes the last character: 12 becomes 1 and, with 34 typed, 134; 99.5 becomes
    // 99.34; abc becomes abxy; in the date the 6 of 2026 gives way to 7.
    Press(platform::VK_END);
    Press(platform::VK_BACK);
    Type(GetParam().type == FT_STRING ? "xy" : GetParam().type == FT_DATE ? "7" : "34");
    Press(platform::VK_RETURN);
    EXPECT_EQ(List().GetActiveWidget(), nullptr);
    const std::string expected = GetParam().type == FT_INTEGER  ? "134"
                                 : GetParam().type == FT_DOUBLE ? "99.34"
                                 : GetParam().type == FT_DATE   ? "2027-12-13"
                                                                : "abxy";
    EXPECT_EQ(FieldText(), expected);
}

TEST_P(SmallEditorTest, TheFirstKeyReplacesTheWholeValue) {
    SetStartValue();
    ASSERT_NE(ClickField(), nullptr);
    // No End here, so the first key clears the start value and later ones add to it: 12 becomes 5,
    // and abc becomes xy rather than y. The date is read month first, so 1/2/2025 is 2 January.
    Type(GetParam().type == FT_STRING ? "xy" : GetParam().type == FT_DATE ? "1/2/2025" : "5");
    Press(platform::VK_RETURN);
    const std::string expected = GetParam().type == FT_INTEGER  ? "5"
                                 : GetParam().type == FT_DOUBLE ? "5"
                                 : GetParam().type == FT_DATE   ? "2025-1-2"
                                                                : "xy";
    EXPECT_EQ(FieldText(), expected);
}

// A click opens the editor the profile chooses; with Ctrl held it opens the small one whatever
// the profile says.
TEST_P(SmallEditorTest, CtrlClickOpensTheSmallEditorWhateverTheProfile) {
    SetStartValue();
    for (const char* chosen : {"N", "Y"}) {
        SCOPED_TRACE(chosen);
        WriteProfileString(ValueField::kSmallWidgetsSection, GetParam().entry, chosen);
        for (const bool ctrl : {false, true}) {
            SCOPED_TRACE(ctrl ? "Ctrl+click" : "click");
            testing::HoldKey(platform::VK_CONTROL, ctrl);
            BaseWidget* editor = ClickField();
            // Released before the checks, so a failed ASSERT cannot leave it held and the close
            // below does not run with Ctrl down.
            testing::HoldKey(platform::VK_CONTROL, false);
            ASSERT_NE(editor, nullptr);
            const bool small = dynamic_cast<SimpleKeyBoardWidget*>(editor) || dynamic_cast<SimpleKeyPadWidget*>(editor);
            // Of the four passes only the plain click with "N" expects an editor that is not
            // small.
            EXPECT_EQ(small, ctrl || chosen[0] == 'Y');
            EXPECT_EQ(Window::GetFocus(), editor);
            editor->SendMessage(platform::WM_CLOSE);
            testing::PumpMessages();
            ASSERT_EQ(Editor(), nullptr);
        }
    }
}

TEST_P(SmallEditorTest, ClickedItShowsItsTextAndCaret) {
    SetStartValue();
    BaseWidget* editor = ClickField();
    ASSERT_NE(editor, nullptr);
    ScriptedInput::Click(*editor, platform::POINT{30, 10});
    testing::PumpMessages();
    // Only the address is compared, so a closed editor stops the test before it is used again.
    ASSERT_EQ(Editor(), editor) << "a click inside the editor closed it";
    const platform::RECT client = editor->GetClientRect();
    auto painted = platform::Bitmap::CreateCompatible(client.right, client.bottom);
    ASSERT_TRUE(editor->PrintWindow(*painted));
    EXPECT_TRUE(testing::MatchesReferencePicture(*painted, std::string("gui/small-editor-") +
                                                               GetParam().name + ".png"));
}

TEST_P(SmallEditorTest, TypingAfterAClickGoesWhereTheCaretWasPut) {
    if (!GetParam().keyboard)
        GTEST_SKIP() << "digits of a key pad go to the end wherever the caret is";
    SetStartValue();
    auto* editor = dynamic_cast<KeyBoardBase*>(ClickField());
    ASSERT_NE(editor, nullptr);
    ScriptedInput::Click(*editor, platform::POINT{30, 10});
    testing::PumpMessages();
    // Text and caret are read after the click, so the test needs no fixed pixel-to-character
    // position. With "abc" and the caret at 2, typing 1 must give "ab1c" and a caret of 3. It also
    // shows that after a click the first key inserts and no longer replaces.
    const std::string before = editor->GetStringValue();
    const int caret = editor->GetCaret();
    EXPECT_GT(caret, 0) << "the click put the caret at the start";
    Type("1");
    EXPECT_EQ(editor->GetStringValue(), before.substr(0, caret) + "1" + before.substr(caret));
    EXPECT_EQ(editor->GetCaret(), caret + 1);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, SmallEditorTest, ::testing::ValuesIn(kSmallCases),
                         [](const ::testing::TestParamInfo<SmallCase>& info) { return info.param.name; });

} // namespace
} // namespace TheTovrik

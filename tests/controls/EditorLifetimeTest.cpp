/*
 * Opens a popup editor on a field, takes away something the editor depends on, and checks that the
 * editor's window is gone. Three fixtures share this plan: one nests an editor inside another, one
 * ends the field or its list, and one moves the keyboard focus. Tests that destroy something first
 * note the editor's window handle, because a pointer to the editor could dangle once its owner has
 * gone. Messages are pumped after each step before the result is read. A handle that can still be
 * found afterwards means that the editor survived.
 */
#include "EditorTestSupport.h"
#include "controls/ComboWidget.h"
#include "controls/KeyBoardWidget.h"
#include "controls/KeyPadWidget.h"
#include "controls/PriceWidget.h"
#include "controls/TermWidget.h"
#include "fields/ComboField.h"
#include "fields/TermField.h"
#include "platform/gui/ScriptedInput.h"
#include "util/Profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace TheTovrik {
namespace {

using platform::HWND;
using platform::ScriptedInput;
using platform::Window;

// How an editor left open is ended next.
enum class Ending { Escape, Enter, FocusLoss };

// The text becomes part of the generated test names, so two endings must not share one.
const char* NameOf(Ending ending) {
    switch (ending) {
    case Ending::Escape:
        return "Escape";
    case Ending::Enter:
        return "Enter";
    case Ending::FocusLoss:
        return "FocusLoss";
    }
    return "?";
}

// Ends the editor behind a handle when it is still there; true when it was.
bool EndIfOpen(HWND handle, Ending ending, Window& elsewhere) {
    Window* editor = Window::FromHandle(handle);
    if (!editor)
        return false;
    switch (ending) {
    case Ending::Escape:
        ScriptedInput::PressKey(*editor, platform::VK_ESCAPE);
        break;
    case Ending::Enter:
        ScriptedInput::PressKey(*editor, platform::VK_RETURN);
        break;
    case Ending::FocusLoss:
        // The focus loss is sent as a message and names another real window as the one gaining the
        // focus, as the platform does when the user clicks elsewhere.
        editor->SendMessage(platform::WM_KILLFOCUS, elsewhere.GetSafeHwnd());
        break;
    }
    // Closing may be finished by queued messages, so they are handled before the caller checks
    // anything else.
    testing::PumpMessages();
    return true;
}

// ---- An editor opened on top of another one, whose outer editor is closed from outside ----

enum class Outer { Price, Term, Combo };

// One run: the kind of outer editor, and what is sent to the nested one if it is still there.
struct NestedCase {
    Outer outer;
    Ending ending;
};

class NestedEditorTest : public ::testing::TestWithParam<NestedCase> {
protected:
    // The outer editor on its field, then the editor its own key opens; the nested one's window.
    HWND OpenNested() {
        FieldList* inner = nullptr;
        int key = 0;
        switch (GetParam().outer) {
        case Outer::Price:
            priceScreen_ = std::make_unique<testing::EditorScreen>(FT_DOUBLE, false);
            priceScreen_->field->SetFormat(1304);
            priceScreen_->field->SetDoubleValue(99.5);
            if (auto* price = priceScreen_->Open<PriceWidget>())
                inner = price->GetFieldList();
            key = PriceWidget::kKeypad;
            break;
        case Outer::Term:
            termScreen_ = std::make_unique<testing::FieldScreen<TermField>>();
            termScreen_->field->SetIntValue(70);
            if (auto* term = termScreen_->Open<TermWidget>())
                inner = term->GetFieldList();
            key = TermWidget::kKeyPad;
            break;
        case Outer::Combo:
            comboScreen_ = std::make_unique<testing::FieldScreen<ComboField>>();
            comboScreen_->field->SetListText("A~Alpha=5|B~Beta=7");
            comboScreen_->field->SetIntValue(5);
            if (auto* combo = comboScreen_->Open<ComboWidget>())
                inner = combo->GetFieldList();
            key = ComboWidget::kText;
            break;
        }
        // The checks run left to right, so the list is used only when it exists and its active
        // widget is read only after the activation succeeded.
        if (!inner || !inner->ActivateField(inner->FindField(key)) || !inner->GetActiveWidget())
            return 0;
        testing::PumpMessages();
        return inner->GetActiveWidget()->GetSafeHwnd();
    }

    // Exactly one of the three screens exists after OpenNested, chosen by the case. Calling this
    // before OpenNested would dereference a null comboScreen_.
    FieldList& ScreenList() {
        return priceScreen_ ? priceScreen_->List() : termScreen_ ? termScreen_->List() : comboScreen_->List();
    }

    std::unique_ptr<testing::EditorScreen> priceScreen_;
    std::unique_ptr<testing::FieldScreen<TermField>> termScreen_;
    std::unique_ptr<testing::FieldScreen<ComboField>> comboScreen_;
    // Declared last and so destroyed first. It has to be created before its handle can serve as
    // the window that takes the focus.
    Window elsewhere_;
};

TEST_P(NestedEditorTest, TheNestedEditorEndsWithTheEditorItWasOpenedOn) {
    ASSERT_TRUE(elsewhere_.Create(nullptr, platform::RECT{0, 0, 50, 50}, "elsewhere", false));
    // Only the handle is kept. The nested editor sits on a field inside the outer editor, so both
    // may be gone by the time it is used again.
    const HWND nested = OpenNested();
    ASSERT_NE(nested, 0) << "no nested editor opened";
    // The image ends on the server: the view closes its open editor, the outer one.
    ScreenList().CloseActiveWidget(false);
    testing::PumpMessages();
    EXPECT_FALSE(EndIfOpen(nested, GetParam().ending, elsewhere_))
        << "the nested editor outlived the editor its host field belonged to";
    // The screen's own list must have let go of the outer editor as well, so that no entry for a
    // closed window remains.
    EXPECT_EQ(ScreenList().GetActiveWidget(), nullptr);
}

// All nine pairs of three outer editors and three endings are listed by hand, so a new value in
// either enum needs its own lines here.
INSTANTIATE_TEST_SUITE_P(
    EveryOuterEditorAndEnding, NestedEditorTest,
    ::testing::Values(NestedCase{Outer::Price, Ending::Escape}, NestedCase{Outer::Price, Ending::Enter},
                      NestedCase{Outer::Price, Ending::FocusLoss}, NestedCase{Outer::Term, Ending::Escape},
                      NestedCase{Outer::Term, Ending::Enter}, NestedCase{Outer::Term, Ending::FocusLoss},
                      NestedCase{Outer::Combo, Ending::Escape}, NestedCase{Outer::Combo, Ending::Enter},
                      NestedCase{Outer::Combo, Ending::FocusLoss}),
    [](const ::testing::TestParamInfo<NestedCase>& info) {
        // Builds names such as "PriceEscape" or "ComboFocusLoss". GoogleTest accepts only letters,
        // digits and underscores in them, and each must be unique within the suite.
        const char* outer = info.param.outer == Outer::Price  ? "Price"
                            : info.param.outer == Outer::Term ? "Term"
                                                              : "Combo";
        std::string ending = NameOf(info.param.ending);
        ending.erase(std::remove(ending.begin(), ending.end(), ' '), ending.end());
        return std::string(outer) + ending;
    });

// ---- An editor whose screen's field list goes while it is open ----

enum class ListEnd { Replaced, DialogDeleted };

// The value type is handed to the field's constructor. The end is read only by the test that takes
// the list away, and the ending only by tests that call EndIfOpen.
struct OrphanCase {
    int32_t valueType;
    ListEnd end;
    Ending ending;
};

// A screen of one value field, standing for a view or a dialog whose list can go.
class OrphanedEditorTest : public ::testing::TestWithParam<OrphanCase> {
protected:
    // The field is built on the list while the fixture still holds it. Moving the unique_ptr into
    // the dialog does not move the list itself, so the field's pointer to it stays good. The
    // editor factory is installed before any field is activated.
    void SetUp() override {
        PopupEditorFactory::Install();
        platform::SetDesktopRectForTesting(&desktop_);
        ASSERT_TRUE(elsewhere_.Create(nullptr, platform::RECT{0, 0, 50, 50}, "elsewhere", false));
        screen_ = std::make_unique<BaseDialog>(nullptr, false);
        auto list = std::make_unique<FieldList>(1);
        field_ = new ValueField(5, list.get(), GetParam().valueType);
        field_->SetRect(20, 20, 120, 20);
        field_->SetEnabled(true);
        screen_->SetFieldList(std::move(list));
        ASSERT_TRUE(screen_->CreateIndirect(nullptr));
    }
    // The dialog may already be gone, and resetting an empty pointer does nothing. The desktop
    // rectangle is withdrawn last, before the member it points to is destroyed.
    void TearDown() override {
        screen_.reset();
        testing::PumpMessages();
        platform::SetDesktopRectForTesting(nullptr);
    }

    platform::RECT desktop_{0, 0, 1200, 900};
    std::unique_ptr<BaseDialog> screen_;
    // Not owned by the fixture. After the list or the dialog has been taken away it must not be
    // used, and TearDown leaves it alone.
    ValueField* field_ = nullptr;
    Window elsewhere_;
};

// The pointer to the list is good only up to the replacement or the reset. After that the test
// works with the window handle alone.
TEST_P(OrphanedEditorTest, TheEditorEndsWithTheListOfItsField) {
    FieldList* list = screen_->GetFieldList();
    ASSERT_TRUE(list->ActivateField(field_));
    ASSERT_NE(list->GetActiveWidget(), nullptr);
    const HWND editor = list->GetActiveWidget()->GetSafeHwnd();
    // Messages queued while the editor opened are handled first, so the list is taken away from an
    // editor that has settled.
    testing::PumpMessages();
    if (GetParam().end == ListEnd::Replaced)
        screen_->SetFieldList(std::make_unique<FieldList>(2)); // a new screen definition arrived
    else
        screen_.reset(); // the dialog ended, by the server or its own time-out
    testing::PumpMessages();
    EXPECT_FALSE(EndIfOpen(editor, GetParam().ending, elsewhere_)) << "the editor outlived its field's list";
}

// Eight of the twelve possible combinations. They apply to every parameterised test of this
// fixture, including the two defined further down, which gives 24 runs. Those two do not read the
// end, so for them cases that differ only in it repeat the same steps.
INSTANTIATE_TEST_SUITE_P(KeyPadsAndKeyboards, OrphanedEditorTest,
                         ::testing::Values(OrphanCase{FT_INTEGER, ListEnd::Replaced, Ending::Enter},
                                           OrphanCase{FT_INTEGER, ListEnd::Replaced, Ending::Escape},
                                           OrphanCase{FT_INTEGER, ListEnd::Replaced, Ending::FocusLoss},
                                           OrphanCase{FT_STRING, ListEnd::Replaced, Ending::Enter},
                                           OrphanCase{FT_STRING, ListEnd::Replaced, Ending::FocusLoss},
                                           OrphanCase{FT_STRING, ListEnd::DialogDeleted, Ending::Enter},
                                           OrphanCase{FT_STRING, ListEnd::DialogDeleted, Ending::Escape},
                                           OrphanCase{FT_INTEGER, ListEnd::DialogDeleted,
                                                      Ending::FocusLoss}));

TEST_P(OrphanedEditorTest, TheEditorEndsWithItsFieldWhenTheFieldAloneGoes) {
    FieldList* list = screen_->GetFieldList();
    ASSERT_TRUE(list->ActivateField(field_));
    ASSERT_NE(list->GetActiveWidget(), nullptr);
    const HWND editor = list->GetActiveWidget()->GetSafeHwnd();
    // The order matters: the field is taken out of the list before it is deleted, so the list
    // never holds a pointer to freed memory. RemoveField does not delete the field, which is why
    // the test does.
    ASSERT_TRUE(list->RemoveField(field_));
    delete field_;
    field_ = nullptr;
    testing::PumpMessages();
    EXPECT_FALSE(EndIfOpen(editor, GetParam().ending, elsewhere_)) << "the editor outlived its field";
    // Unlike in the list test, the list is still alive here and can be asked whether it forgot the
    // editor.
    EXPECT_EQ(list->GetActiveWidget(), nullptr);
}

TEST_P(OrphanedEditorTest, AnEditorDestroyedUnreleasedIsForgottenAndTheFieldOpensAgain) {
    FieldList* list = screen_->GetFieldList();
    ASSERT_TRUE(list->ActivateField(field_));
    ASSERT_NE(list->GetActiveWidget(), nullptr);
    // Closed behind the list's back, as the owner of a window closes what it owns.
    list->GetActiveWidget()->SendMessage(platform::WM_CLOSE);
    testing::PumpMessages();
    EXPECT_EQ(list->GetActiveWidget(), nullptr);
    // A list that kept the old editor as its active one could refuse the second activation or hand
    // back a dead pointer. Both the result and the new widget are therefore checked.
    EXPECT_TRUE(list->ActivateField(field_)) << "the list still waits for the editor that went";
    EXPECT_NE(list->GetActiveWidget(), nullptr);
}

// ---- Focus leaving an editor closes it ----

// A dialog of two text fields, as the logon dialog's Name and Password.
class EditorFocusTest : public ::testing::TestWithParam<bool> {
protected:
    // The parameter is stored as the profile's "String" entry, "Y" for small editors and "N" for
    // large ones, before any click opens one. The dialog is also shown, activated and focused,
    // because these tests compare the focus window and count visible windows.
    void SetUp() override {
        PopupEditorFactory::Install();
        platform::SetDesktopRectForTesting(&desktop_);
        WriteProfileString(ValueField::kSmallWidgetsSection, "String", GetParam() ? "Y" : "N");
        auto list = std::make_unique<FieldList>(1);
        for (int32_t id : {kName, kPassword}) {
            auto* field = new ValueField(id, list.get(), FT_STRING);
            // The two fields stand 40 units apart and are 20 high, so a click meant for one cannot
            // land on the other.
            field->SetRect(20, id == kName ? 20 : 60, 120, 20);
            field->SetEnabled(true);
        }
        screen_.SetFieldList(std::move(list));
        ASSERT_TRUE(screen_.CreateIndirect(nullptr));
        screen_.MoveWindow(platform::RECT{100, 100, 400, 300});
        screen_.ShowWindow(true);
        screen_.SetActiveWindow();
        screen_.SetFocus();
        testing::PumpMessages();
    }
    // The editor is closed while the dialog and its list still exist, since the members are
    // destroyed only after TearDown.
    void TearDown() override {
        if (Window* open = List().GetActiveWidget())
            open->SendMessage(platform::WM_CLOSE);
        testing::PumpMessages();
        platform::SetDesktopRectForTesting(nullptr);
    }

    FieldList& List() { return *screen_.GetFieldList(); }
    BaseField* Field(int32_t id) { return List().FindField(id); }
    // The editors on the screen, whoever knows of them.
    static int ShownEditors() {
        int shown = 0;
        for (Window* window : Window::GetTopLevelWindows())
            shown += dynamic_cast<BaseWidget*>(window) && window->IsWindowVisible() ? 1 : 0;
        return shown;
    }
    void ClickOn(int32_t id) {
        const BaseField* field = Field(id);
        // Clicks 10 units inside the field's top left corner: for kName at 20, 20 that is the
        // point 30, 30, and for kPassword it is 30, 70.
        ScriptedInput::Click(screen_, platform::POINT{field->GetLeft() + 10, field->GetTop() + 10});
        testing::PumpMessages();
    }

    static constexpr int32_t kName = 1;
    static constexpr int32_t kPassword = 2;
    platform::RECT desktop_{0, 0, 1200, 900};
    BaseDialog screen_{nullptr, false};
};

TEST_P(EditorFocusTest, AnEditorOpensWithTheKeyboardFocus) {
    ClickOn(kName);
    Window* editor = List().GetActiveWidget();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Window::GetFocus(), editor) << "typing would go elsewhere";
}

TEST_P(EditorFocusTest, FocusGoingBackToTheScreenClosesTheEditor) {
    ClickOn(kName);
    ASSERT_NE(List().GetActiveWidget(), nullptr);
    // No close is requested here. Activating and focusing the dialog is the only thing that can
    // end the editor.
    screen_.SetActiveWindow();
    screen_.SetFocus();
    testing::PumpMessages();
    EXPECT_EQ(List().GetActiveWidget(), nullptr);
    // The list could drop its pointer while the window stays on the screen, so both are checked.
    EXPECT_EQ(ShownEditors(), 0);
}

TEST_P(EditorFocusTest, PressingAnotherFieldLeavesOnlyItsEditorOpen) {
    ClickOn(kName);
    ASSERT_NE(List().GetActiveWidget(), nullptr);
    // The first editor is still open when the second field is pressed, so one click has to end the
    // old editor and open the new one.
    ClickOn(kPassword);
    auto* editor = dynamic_cast<BaseWidget*>(List().GetActiveWidget());
    ASSERT_NE(editor, nullptr);
    // The host shows that the open editor belongs to the second field and is not the first one
    // left over.
    EXPECT_EQ(editor->GetHost(), Field(kPassword));
    EXPECT_EQ(ShownEditors(), 1);
}

// Bool() gives false and true, so each of the three tests runs once with large and once with small
// editors.
INSTANTIATE_TEST_SUITE_P(LargeAndSmall, EditorFocusTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Small" : "Large");
                         });

} // namespace
} // namespace TheTovrik

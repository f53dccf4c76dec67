/*
 * Drives the native controls, which wrap Qt widgets, and checks what they report back through
 * their virtual handlers. Each probe class overrides the handlers of one control and notes the
 * calls in order. The tests then act either through the control's own methods or by sending Qt
 * events straight to its widget. A recurring rule is that a change made by the user is reported,
 * while a selection set by the program in a combo box or a tab bar is not.
 */
#include "platform/gui/ButtonControl.h"
#include "GuiTestSupport.h"
#include "platform/gui/ComboBoxControl.h"
#include "platform/gui/EditControl.h"
#include "platform/gui/TabControl.h"
#include "platform/gui/Window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QWidget>

#include <vector>

namespace TheTovrik::platform {
namespace {

// Notes keys, clicks and lost focus. Tab is the one key it claims for itself by returning true;
// the others go on to their usual handling.
class ProbeButton : public ButtonControl {
public:
    bool PreTranslateKeyDown(UINT key) override {
        keys.push_back(key);
        return key == VK_TAB;
    }
    // Notes the check state as it is during the handler, which shows whether the button had
    // already changed itself by then.
    void OnClicked() override { clicks.push_back(GetCheck()); }
    void OnKillFocus(Window*) override { ++focusLosses; }
    // Hands out the Qt widget, so that a test can send it events without a real keyboard or mouse.
    QWidget* Control() const { return GetControl(); }

    std::vector<UINT> keys;
    std::vector<int> clicks;
    int focusLosses = 0;
};

class ProbeEdit : public EditControl {
public:
    void OnChange() override { texts.push_back(GetText()); }
    // Takes text dropped from elsewhere and declines text dragged from the edit itself, but notes
    // both.
    bool OnDropText(const std::string& text, bool fromSelf) override {
        drops.push_back(text);
        return !fromSelf;
    }
    QWidget* Control() const { return GetControl(); }
    std::vector<std::string> texts;
    std::vector<std::string> drops;
};

// All handlers write to one list, so that the order between different kinds of events can be
// checked as well.
class ProbeCombo : public ComboBoxControl {
public:
    void OnSelEndOk() override { events.push_back("selendok"); }
    void OnEditChange() override { events.push_back("edit:" + GetText()); }
    void OnCloseUp() override { events.push_back("closeup:" + std::to_string(GetCurSel())); }
    std::vector<std::string> events;
};

class ProbeTabs : public TabControl {
public:
    void OnSelChange() override { changes.push_back(GetCurSel()); }
    std::vector<int> changes;
};

// The box toggles before it reports: the first click is noted as 1 and the second as 0.
TEST(NativeControlTest, CheckBoxChecksItselfAndReportsTheClick) {
    Parent parent;
    ProbeButton box;
    ASSERT_TRUE(
        box.CreateButton(&parent, RECT{0, 0, 80, 20}, 12, ButtonControl::Kind::AutoCheckBox, "Label"));
    EXPECT_EQ(box.GetDlgCtrlID(), 12);
    EXPECT_EQ(box.GetText(), "Label");
    box.Click();
    box.Click();
    EXPECT_EQ(box.clicks, (std::vector<int>{1, 0}));
}

// Unlike an automatic check box, a click only reports: the state is still 0 in the handler, and
// once the owner has set it to 1 another click leaves it there.
TEST(NativeControlTest, RadioButtonLeavesItsStateToItsOwner) {
    Parent parent;
    ProbeButton radio;
    ASSERT_TRUE(radio.CreateButton(&parent, RECT{0, 0, 80, 20}, 15, ButtonControl::Kind::RadioButton, "One"));
    radio.Click();
    EXPECT_EQ(radio.clicks, std::vector<int>{0});
    radio.SetCheck(1);
    radio.Click();
    EXPECT_EQ(radio.GetCheck(), 1);
}

TEST(NativeControlTest, KeysPassTheWindowFirstAndMayBeConsumed) {
    Parent parent;
    ProbeButton box;
    ASSERT_TRUE(
        box.CreateButton(&parent, RECT{0, 0, 80, 20}, 12, ButtonControl::Kind::AutoCheckBox, "Label"));
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(box.Control(), &tab);
    QApplication::sendEvent(box.Control(), &space);
    // Both keys reach the window's handler, whether it consumes them, as it does Tab, or lets them
    // through, as it does the space.
    EXPECT_EQ(box.keys, (std::vector<UINT>{VK_TAB, VK_SPACE}));
    EXPECT_TRUE(tab.isAccepted());
}

// A dialog that notes the keys it is given.
class KeyNotingDialog final : public Window {
public:
    KeyNotingDialog() { Create(nullptr, RECT{0, 0, 300, 200}, "dialog"); }
    ~KeyNotingDialog() override { DestroyWindow(); }
    // Answering true here is what makes controls inside this window hand Escape and Enter to it.
    bool IsDialogWindow() const override { return true; }
    std::vector<UINT> keys;

protected:
    void OnKeyDown(UINT key, UINT, UINT) override { keys.push_back(key); }
};

// Escape and Enter go to the dialog from its controls; a multi-line edit keeps its Enter, and
// outside a dialog the control keeps both.
TEST(NativeControlTest, DialogKeysGoToTheDialogUnlessTheControlTakesThem) {
    KeyNotingDialog dialog;
    ProbeButton button;
    ProbeEdit line;
    ProbeEdit lines;
    // ES_WANTRETURN together with ES_MULTILINE lets this edit use Enter for a new line instead of
    // giving it to the dialog.
    ASSERT_TRUE(button.CreateButton(&dialog, RECT{0, 0, 80, 20}, 12, ButtonControl::Kind::PushButton, "Go"));
    ASSERT_TRUE(line.CreateEdit(&dialog, RECT{0, 30, 80, 50}, 13, 0, ""));
    ASSERT_TRUE(lines.CreateEdit(&dialog, RECT{0, 60, 80, 120}, 14, ES_MULTILINE | ES_WANTRETURN, "a"));
    for (QWidget* control : {button.Control(), line.Control(), lines.Control()}) {
        for (auto [key, text] : {std::pair{Qt::Key_Escape, QString(QChar(0x1B))}, std::pair{Qt::Key_Return, QString("\r")}}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
            QApplication::sendEvent(control, &press);
        }
    }
    // Three controls get two keys each, and five of the six presses arrive: the Enter sent to the
    // multi-line edit is the missing one.
    EXPECT_EQ(dialog.keys, (std::vector<UINT>{VK_ESCAPE, VK_RETURN, VK_ESCAPE, VK_RETURN, VK_ESCAPE}));
    // The button's own handler sees both keys too, because the control is asked before its dialog.
    EXPECT_EQ(button.keys, (std::vector<UINT>{VK_ESCAPE, VK_RETURN}));
    // The kept Enter must have changed the text and not merely been swallowed.
    EXPECT_NE(lines.GetText(), "a");

    Parent frame;
    ProbeButton outside;
    ASSERT_TRUE(outside.CreateButton(&frame, RECT{0, 0, 80, 20}, 15, ButtonControl::Kind::PushButton, "Go"));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(outside.Control(), &escape);
    EXPECT_EQ(outside.keys, std::vector<UINT>{VK_ESCAPE});
    // The count is unchanged: a key sent to a control in another frame does not find its way to
    // this dialog.
    EXPECT_EQ(dialog.keys.size(), 5u);
}

TEST(NativeControlTest, EditReportsEveryChangeAndKeepsTheCaret) {
    Parent parent;
    ProbeEdit edit;
    ASSERT_TRUE(edit.CreateEdit(&parent, RECT{0, 0, 80, 20}, 11, ES_RIGHT, "12"));
    EXPECT_EQ(edit.GetText(), "12");
    edit.SetText("123");
    edit.SetCaretToEnd();
    // Starting at -1, which is no caret position, shows that GetSel really filled both in.
    int start = -1;
    int end = -1;
    edit.GetSel(start, end);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 3);
    // Only the later SetText is reported; the initial "12" given at creation is not a change.
    EXPECT_EQ(edit.texts, std::vector<std::string>{"123"});
    edit.SetMultiLine(true);
    EXPECT_TRUE(edit.IsMultiLine());
    EXPECT_EQ(edit.GetText(), "123");
}

TEST(NativeControlTest, DroppedTextReachesTheWindowFirst) {
    Parent parent;
    ProbeEdit edit;
    ASSERT_TRUE(edit.CreateEdit(&parent, RECT{0, 0, 80, 20}, 11, ES_LEFT, "12"));
    QMimeData data;
    data.setText("dropped");
    // A drop follows a drag that entered the widget, so the enter event is sent first.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit.Control(), &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit.Control(), &drop);
    EXPECT_EQ(edit.drops, std::vector<std::string>{"dropped"});
    EXPECT_TRUE(drop.isAccepted());
    // Data without text is not offered to OnDropText, so the count of drops stays at 1.
    QMimeData image;
    image.setImageData(QVariant());
    QDropEvent other(QPointF(5, 5), Qt::CopyAction, &image, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit.Control(), &other);
    EXPECT_EQ(edit.drops.size(), 1u);
}

TEST(NativeControlTest, ComboBoxKeepsItemsWithValuesAndReportsTheUser) {
    Parent parent;
    ProbeCombo combo;
    ASSERT_TRUE(combo.CreateComboBox(&parent, RECT{0, 0, 100, 20}, 14));
    combo.AddString("One", 10);
    combo.AddString("Two", 20);
    EXPECT_EQ(combo.GetCount(), 2);
    EXPECT_EQ(combo.GetItemData(1), 20);
    EXPECT_EQ(combo.FindStringExact("Two"), 1);
    // The whole text must match: "Tw" is only the beginning of "Two" and gives -1.
    EXPECT_EQ(combo.FindStringExact("Tw"), -1);
    combo.SetCurSel(0);
    // The program's own SetCurSel is silent; the two calls below stand for the user and are
    // reported.
    EXPECT_TRUE(combo.events.empty());
    combo.ChooseItem(1);
    combo.TypeText("free");
    EXPECT_EQ(combo.events, (std::vector<std::string>{"selendok", "edit:free"}));
}

// Closing the program hides the windows of a view after its controls are gone: an open list
// closing then must not reach the control.
TEST(NativeControlTest, AComboBoxWhoseWindowIsGoneReportsNothing) {
    Parent parent;
    ProbeCombo combo;
    ASSERT_TRUE(combo.CreateComboBox(&parent, RECT{0, 0, 100, 20}, 14));
    combo.AddString("One", 10);
    combo.ShowDropDown(true);
    // Drops whatever opening the list reported, so that only events from the destruction below can
    // fail the test.
    combo.events.clear();
    combo.DestroyWindow();
    parent.DestroyWindow();
    EXPECT_TRUE(combo.events.empty()) << ::testing::PrintToString(combo.events);
}

TEST(NativeControlTest, TabsReportOnlyTheUsersChoice) {
    Parent parent;
    ProbeTabs tabs;
    ASSERT_TRUE(tabs.CreateTabs(&parent, RECT{0, 0, 200, 20}, 14));
    tabs.InsertItem(0, "A");
    tabs.InsertItem(1, "B");
    tabs.SetCurSel(1);
    // The program has selected tab 1, so this click changes the selection and is reported as 0.
    // The second click finds tab 0 already selected and reports nothing.
    tabs.ClickTab(0);
    tabs.ClickTab(0);
    EXPECT_EQ(tabs.changes, std::vector<int>{0});
    tabs.DeleteAllItems();
    EXPECT_EQ(tabs.GetItemCount(), 0);
}

TEST(NativeControlTest, TabItemsAreRenamedAndRemovedOneByOne) {
    Parent parent;
    ProbeTabs tabs;
    ASSERT_TRUE(tabs.CreateTabs(&parent, RECT{0, 0, 200, 20}, 14));
    for (const char* text : {"A", "B", "C"})
        tabs.InsertItem(tabs.GetItemCount(), text);
    tabs.SetItemText(1, "Rates");
    // With three tabs the valid indexes are 0 to 2; an index on either side of that range is
    // ignored.
    tabs.DeleteItem(3);
    tabs.DeleteItem(-1);
    EXPECT_EQ(tabs.GetItemCount(), 3);
    tabs.DeleteItem(0);
    EXPECT_EQ(tabs.GetItemCount(), 2);
    EXPECT_EQ(tabs.GetItemText(0), "Rates");
    EXPECT_EQ(tabs.GetItemText(1), "C");
    // Removing tabs is the program's doing, so it does not count as a choice of the user.
    EXPECT_TRUE(tabs.changes.empty());
}

} // namespace
} // namespace TheTovrik::platform

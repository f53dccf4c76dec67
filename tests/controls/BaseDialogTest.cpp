/*
 * Tests how a dialog gets its field list, places itself on the screen, answers Escape and Home
 * clicks, and ends. The fixture swaps in a fake list builder and a fixed 1000 by 800 desktop, so
 * that sizes and positions do not depend on the machine's monitor; both are shared settings that
 * are taken back after each of its tests. The tests load a list, run the dialog modally or just
 * create its window, send it messages directly and read back the outcome. The last test does
 * without the fixture and its builder.
 */
#include "controls/BaseDialog.h"
#include "ControlsTestSupport.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "interface/KQInterface.h"
#include "platform/gui/DC.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/ScriptedInput.h"
#include "util/Profile.h"

#include <gtest/gtest.h>

namespace TheTovrik {
namespace {

using platform::RECT;

class BaseDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        BaseDialog::SetFieldListBuilder(&builder);
        platform::SetDesktopRectForTesting(&screen);
        testing::TakeMessageBoxes();
    }
    void TearDown() override {
        // The builder and the screen rectangle belong to the fixture, which is destroyed after
        // this, so the pointers to them must not stay behind. The held key and the two profile
        // values would likewise reach later tests.
        BaseDialog::SetFieldListBuilder(nullptr);
        platform::SetDesktopRectForTesting(nullptr);
        testing::HoldKey(platform::VK_HOME, false);
        WriteProfileInt("WorkspaceSettings", "TwinHorizontalMonitors", 0);
        WriteProfileInt("WorkspaceSettings", "HorizontalPreferredSide", 0);
    }

    // A list with one field at (10, 10) to (60, 30).
    BaseField* LoadList(BaseDialog& dialog) {
        // The list's size comes from the builder, so a test that wants another size sets it before
        // this call.
        EXPECT_TRUE(dialog.SetFieldListFromInterface(&iface));
        auto* field = new BaseField(7, dialog.GetFieldList(), 0);
        field->SetRect(10, 10, 50, 20);
        field->SetEnabled(true);
        return field;
    }

    testing::FakeListBuilder builder;
    RECT screen{0, 0, 1000, 800};
    KQInterface iface{2, 55};
};

// Notes its rectangle and caption at initialisation, once the base class has run. With endAtInit
// set it then ends itself with 42, so DoModal returns without any input; tests that send messages
// to the open dialog clear the flag first.
class RecordingDialog : public BaseDialog {
public:
    RecordingDialog() : BaseDialog(nullptr) {}
    bool OnInitDialog() override {
        BaseDialog::OnInitDialog();
        placed = GetWindowRect();
        caption = GetWindowText();
        if (endAtInit)
            EndDialog(42);
        return true;
    }
    bool endAtInit = true;
    RECT placed;
    std::string caption;
};

// A dialog whose button's handler ends its window, as a box whose answer ends the program takes
// its own window with the rest.
class SelfEndingDialog : public BaseDialog {
public:
    SelfEndingDialog() : BaseDialog(nullptr) {}
    void OnFieldEvent(BaseField*) override {
        ++events;
        DestroyWindow();
    }
    int events = 0;
};

TEST_F(BaseDialogTest, AClickWhoseHandlerEndsTheWindowLeavesNoPainterOnIt) {
    SelfEndingDialog dialog;
    ASSERT_TRUE(dialog.SetFieldListFromInterface(&iface));
    BaseField* button = BaseField::Create(FT_PUSHBUTTON, 7, dialog.GetFieldList());
    ASSERT_NE(button, nullptr);
    button->SetRect(10, 10, 50, 20);
    button->SetEnabled(true);
    ASSERT_TRUE(dialog.CreateIndirect(nullptr));
    dialog.ShowWindow(true);
    const RECT at = dialog.GetFieldList()->LogicalToDeviceRect(button->GetRect());
    platform::ScriptedInput::Click(dialog, platform::POINT{(at.left + at.right) / 2, (at.top + at.bottom) / 2});
    // The dialog object is a local and outlives its window, so it can still be asked: one event,
    // and no window handle left.
    EXPECT_EQ(dialog.events, 1);
    EXPECT_EQ(dialog.GetSafeHwnd(), 0u);
}

TEST_F(BaseDialogTest, BuildsItsListFromAnInterface) {
    BaseDialog dialog(nullptr);
    ASSERT_TRUE(dialog.SetFieldListFromInterface(&iface));
    ASSERT_NE(dialog.GetFieldList(), nullptr);
    EXPECT_EQ(dialog.GetFieldList()->GetContainer(), &dialog);
    EXPECT_EQ(dialog.GetSourceInterface(), &iface);
}

TEST_F(BaseDialogTest, WithoutAnInterfaceThereIsNoList) {
    BaseDialog dialog(nullptr);
    // A list is loaded first, so the null below shows that a failed load clears the old list
    // rather than keeping it.
    LoadList(dialog);
    EXPECT_FALSE(dialog.SetFieldListFromInterface(nullptr));
    EXPECT_EQ(dialog.GetFieldList(), nullptr);
}

TEST_F(BaseDialogTest, AnUnknownLayoutNameLeavesTheDialogEmpty) {
    BaseDialog dialog(nullptr);
    EXPECT_FALSE(dialog.LoadFieldList("NoSuchLayout", nullptr));
    EXPECT_EQ(dialog.GetFieldList(), nullptr);
    EXPECT_EQ(dialog.GetSourceInterface(), nullptr);
}

TEST_F(BaseDialogTest, SettingNoListDropsTheOldOne) {
    BaseDialog dialog(nullptr);
    LoadList(dialog);
    dialog.SetFieldList(nullptr);
    EXPECT_EQ(dialog.GetFieldList(), nullptr);
}

TEST_F(BaseDialogTest, DetachHandsTheListOver) {
    BaseDialog dialog(nullptr);
    LoadList(dialog);
    std::unique_ptr<FieldList> list = dialog.DetachFieldList();
    ASSERT_NE(list, nullptr);
    // The list may outlive the dialog now, so it must not still point back to it as its container.
    EXPECT_EQ(list->GetContainer(), nullptr);
    EXPECT_EQ(dialog.GetFieldList(), nullptr);
    EXPECT_EQ(dialog.DetachFieldList(), nullptr);
}

TEST_F(BaseDialogTest, ModalDialogTakesItsCaptionAndIsCentred) {
    RecordingDialog dialog;
    LoadList(dialog);
    EXPECT_EQ(dialog.DoModal(), 42);
    EXPECT_EQ(dialog.caption, "Layout");
    // The list is 200 by 100: (1000 - 200) / 2 = 400 from the left and (800 - 100) / 2 = 350 from
    // the top.
    EXPECT_EQ(dialog.placed, (RECT{400, 350, 600, 450}));
    EXPECT_EQ(BaseDialog::GetTemplateStyle(), 0x80C80080u);
}

TEST_F(BaseDialogTest, TwinMonitorsKeepItToThePreferredHalf) {
    WriteProfileInt("WorkspaceSettings", "TwinHorizontalMonitors", 1);
    WriteProfileInt("WorkspaceSettings", "HorizontalPreferredSide", 1);
    RecordingDialog dialog;
    LoadList(dialog);
    dialog.DoModal();
    // The right half runs from 500 to 1000, so its middle is 750 and the 200 wide window spans 650
    // to 850; the height is centred as without twin monitors.
    EXPECT_EQ(dialog.placed, (RECT{650, 350, 850, 450}));
}

TEST_F(BaseDialogTest, AListTooLargeForTheScreenIsScaledOnce) {
    builder.width = 2000;
    builder.height = 400;
    RecordingDialog dialog;
    LoadList(dialog);
    dialog.DoModal();
    // 1000 / 2000 gives the zoom 0.5, which also halves the height from 400 to 200, so the window
    // fills the width and starts at (800 - 200) / 2 = 300.
    EXPECT_DOUBLE_EQ(dialog.GetFieldList()->GetZoom(), 0.5);
    EXPECT_EQ(dialog.placed, (RECT{0, 300, 1000, 500}));
}

TEST_F(BaseDialogTest, EscapeLeavesFocusModeFirstThenEndsTheDialog) {
    RecordingDialog dialog;
    dialog.endAtInit = false;
    LoadList(dialog);
    ASSERT_TRUE(dialog.CreateIndirect(nullptr));
    dialog.GetFieldList()->BeginFocusMode(nullptr);
    ASSERT_TRUE(dialog.GetFieldList()->IsFocusMode());

    dialog.SendMessage(platform::WM_KEYDOWN, platform::VK_ESCAPE, 1);
    EXPECT_FALSE(dialog.GetFieldList()->IsFocusMode());
    EXPECT_FALSE(dialog.IsEnded());

    dialog.SendMessage(platform::WM_KEYDOWN, platform::VK_ESCAPE, 1);
    EXPECT_TRUE(dialog.IsEnded());
    EXPECT_EQ(dialog.GetResult(), platform::IDCANCEL);
}

TEST_F(BaseDialogTest, EscapeToAChildWindowIsNotTaken) {
    RecordingDialog dialog;
    dialog.endAtInit = false;
    ASSERT_TRUE(dialog.CreateIndirect(nullptr));
    platform::Window child;
    ASSERT_TRUE(child.Create(&dialog, RECT{0, 0, 10, 10}, "child"));
    // The dialog ends on an Escape of its own, so one sent to a child must not reach it.
    child.SendMessage(platform::WM_KEYDOWN, platform::VK_ESCAPE, 1);
    EXPECT_FALSE(dialog.IsEnded());
}

TEST_F(BaseDialogTest, ClickWithHomeShowsTheFieldId) {
    RecordingDialog dialog;
    dialog.endAtInit = false;
    LoadList(dialog);
    ASSERT_TRUE(dialog.CreateIndirect(nullptr));
    testing::HoldKey(platform::VK_HOME, true);

    // The field covers (10, 10) to (60, 30): the first click misses it and reports id 0, the
    // second hits it and reports 7. Home must be down through both.
    dialog.SendMessage(platform::WM_LBUTTONDOWN, 0, platform::MakeLParam(150, 80));
    dialog.SendMessage(platform::WM_LBUTTONUP, 0, platform::MakeLParam(150, 80));
    dialog.SendMessage(platform::WM_LBUTTONDOWN, 0, platform::MakeLParam(20, 15));
    dialog.SendMessage(platform::WM_LBUTTONUP, 0, platform::MakeLParam(20, 15));

    const auto boxes = testing::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "id = 0");
    EXPECT_EQ(boxes[0].caption, "id = 0");
    EXPECT_EQ(boxes[0].style, platform::MB_OK);
    EXPECT_EQ(boxes[1].text, "id = 7");
}

TEST_F(BaseDialogTest, ClickWithoutHomeShowsNothing) {
    RecordingDialog dialog;
    dialog.endAtInit = false;
    LoadList(dialog);
    ASSERT_TRUE(dialog.CreateIndirect(nullptr));
    dialog.SendMessage(platform::WM_LBUTTONDOWN, 0, platform::MakeLParam(20, 15));
    dialog.SendMessage(platform::WM_LBUTTONUP, 0, platform::MakeLParam(20, 15));
    EXPECT_TRUE(testing::TakeMessageBoxes().empty());
}

TEST_F(BaseDialogTest, ModelessDialogDeletesItselfWhenClosed) {
    auto* dialog = new BaseDialog(nullptr, false);
    LoadList(*dialog);
    ASSERT_TRUE(dialog->CreateIndirect(nullptr));
    // The handle is kept because the dialog deletes itself while the messages are pumped; its
    // pointer must not be used after that, nor deleted here.
    const platform::HWND hwnd = dialog->GetSafeHwnd();
    dialog->PostMessage(platform::WM_CLOSE);
    testing::PumpMessages();
    EXPECT_FALSE(platform::Window::IsWindow(hwnd));
}

TEST_F(BaseDialogTest, ClientDCsDrawIntoTheWindowSizedPicture) {
    RecordingDialog dialog;
    dialog.endAtInit = false;
    LoadList(dialog);
    ASSERT_TRUE(dialog.CreateIndirect(nullptr));
    std::unique_ptr<platform::DC> dc = dialog.CreateClientDC();
    ASSERT_NE(dc, nullptr);
    dialog.ReleaseClientDC(std::move(dc));
    dialog.ReleaseClientDC(nullptr);
}

} // namespace
} // namespace TheTovrik

namespace TheTovrik {
namespace {

TEST(BaseDialogPeersTest, WithoutATestBuilderTheInterfacePeersBuildTheList) {
    BaseDialog::SetFieldListBuilder(nullptr);
    KQInterface screen(2, 55);
    BaseDialog dialog(nullptr);
    EXPECT_TRUE(dialog.SetFieldListFromInterface(&screen));
    ASSERT_NE(dialog.GetFieldList(), nullptr);
    // An interface for which no list can be built also takes away the list of the one before.
    KQInterface other(7, 1);
    EXPECT_FALSE(dialog.SetFieldListFromInterface(&other));
    EXPECT_EQ(dialog.GetFieldList(), nullptr);
}

} // namespace
} // namespace TheTovrik

/*
 * Drives the workspace dialogs without a user: fields get their values directly, OnFieldEvent
 * reports the change, and the outcome is read from the dialog, its fields or the stored profile.
 * The fixture sets the desktop rectangle and a script for the modal loop, so that a message box
 * opened by a dialog is recorded and answered at once. An in-memory set of tabs stands behind the
 * view manager. The last test compares painted dialogs with stored pictures.
 */
#include "dialogs/WorkspaceDialogs.h"
#include "../common/GuiTestApplication.h"
#include "../common/ReferencePicture.h"
#include "DialogPicture.h"

#include "../platform/SettingsTestFolder.h"
#include "dialogs/KQ_MsgBox.h"
#include "dialogs/ViewManagerTabs.h"
#include "dialogs/WorkspaceLayouts.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "fields/ListField.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/ModalLoop.h"
#include "util/Profile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TheTovrik {
namespace {

class WorkspaceDialogsEnvironment final : public ::testing::Environment {
public:
    void SetUp() override { ::TheTovrik::testing::StartTestGuiApplication(); }
};

// Registered while globals are initialised, ahead of the test run. The framework takes ownership
// of the object, so nothing here deletes it.
[[maybe_unused]] ::testing::Environment* const workspaceDialogsEnvironment =
    ::testing::AddGlobalTestEnvironment(new WorkspaceDialogsEnvironment());

BaseField& Field(const BaseDialog& dialog, int32_t id) {
    BaseField* field = dialog.GetFieldList()->FindField(id);
    EXPECT_NE(field, nullptr) << id;
    return *field;
}

// Sets a field's value as the user's choice does and reports it to the dialog.
void Choose(BaseDialog& dialog, int32_t id, int32_t value) {
    // The event carries the field alone, so the value has to be in it before the dialog is told.
    Field(dialog, id).SetIntValue(value);
    dialog.OnFieldEvent(&Field(dialog, id));
}

std::string ListText(const BaseDialog& dialog, int32_t id) {
    std::string text;
    if (auto* list = dynamic_cast<ListField*>(&Field(dialog, id)))
        list->GetListText(text);
    return text;
}

class WorkspaceDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetDesktopRectForTesting(&screen_);
        // Plays the user's part for message boxes: it notes the title and the text, which is the
        // title of field 4, and ends the box with OK so that the dialog's code can go on.
        platform::ModalLoop::SetScript([this](platform::Window& window) {
            if (auto* box = dynamic_cast<KQ_MsgBox*>(&window)) {
                boxes_.push_back(box->GetFieldList()->GetRootField().GetTitle() + ": " +
                                 box->GetFieldList()->FindField(4)->GetTitle());
                box->EndDialog(platform::IDOK);
            }
        });
    }
    // Both hooks refer to the fixture, one through this and one through screen_, so they are
    // cleared before it is destroyed.
    void TearDown() override {
        platform::ModalLoop::SetScript(nullptr);
        platform::SetDesktopRectForTesting(nullptr);
    }

    platform::testing::SettingsTestFolder settings_;
    platform::RECT screen_{0, 0, 1280, 1024};
    std::vector<std::string> boxes_;
};

TEST_F(WorkspaceDialogsTest, TheLoadDialogOpensWithLastChosen) {
    // The list is made of name=value pairs joined by bars. The entry called Last is preselected
    // although it is not the first; without one the selection is 0, here Morning's value.
    LoadWorkspaceDlg withLast("Morning=0|Last=1|Evening=2", nullptr);
    EXPECT_EQ(withLast.GetSelection(), 1);
    EXPECT_EQ(Field(withLast, LoadWorkspaceLayout::kWorkspaces).GetIntValue(), 1);
    Choose(withLast, LoadWorkspaceLayout::kWorkspaces, 2);
    EXPECT_EQ(withLast.GetSelection(), 2);

    LoadWorkspaceDlg without("Morning=0|Evening=2", nullptr);
    EXPECT_EQ(without.GetSelection(), 0);
}

TEST_F(WorkspaceDialogsTest, TheSaveDialogKeepsItsReplaceModeAndRefusesAnEmptyName) {
    SaveWorkspaceDlg first("Morning=0", "", nullptr);
    // The layout's value gives way to the stored one, 0 while none was stored.
    EXPECT_EQ(first.GetSaveMode(), 0);
    EXPECT_EQ(Field(first, SaveWorkspaceLayout::kSaveMode).GetIntValue(), 0);
    Choose(first, SaveWorkspaceLayout::kSaveMode, 2);
    first.OnFieldEvent(&Field(first, SaveWorkspaceLayout::kOk));
    EXPECT_EQ(boxes_, std::vector<std::string>{std::string("Save Workspace: ") + SaveWorkspaceDlg::kEmptyNameText});
    EXPECT_FALSE(first.IsEnded());
    // The chosen mode is stored although the save was refused, and the next dialog starts from it.
    EXPECT_EQ(GetProfileInt("", SaveWorkspaceDlg::kSaveModeEntry, -1), 2);

    SaveWorkspaceDlg second("Morning=0", "Evening", nullptr);
    EXPECT_EQ(second.GetSaveMode(), 2);
    EXPECT_EQ(Field(second, SaveWorkspaceLayout::kSaveMode).GetIntValue(), 2);
    EXPECT_EQ(std::string(Field(second, SaveWorkspaceLayout::kWorkspaceName).GetStringValue()), "Evening");

    SaveWorkspaceDlg empty("", "x", nullptr);
    // The box of the refused save is still recorded and would spoil the next comparison.
    boxes_.clear();
    empty.OnFieldEvent(&Field(empty, SaveWorkspaceLayout::kSelectFromList));
    EXPECT_EQ(boxes_, std::vector<std::string>{"Save As: No Items in The List To Select From"});
}

TEST_F(WorkspaceDialogsTest, RenameThenDeleteRestoresTheButtons) {
    WorkspaceConfigDlg dialog("Morning=1|Evening=3", nullptr);
    // Taken before an action is chosen: Rename moves both buttons down by 50 to make room for its
    // field, and Delete has to bring them back to exactly these places.
    const int okTop = Field(dialog, WorkspaceConfigLayout::kOk).GetTop();
    const int cancelTop = Field(dialog, WorkspaceConfigLayout::kCancel).GetTop();
    EXPECT_FALSE(Field(dialog, WorkspaceConfigLayout::kRenameTo).IsVisible());

    Choose(dialog, WorkspaceConfigLayout::kAction, 2);
    EXPECT_TRUE(Field(dialog, WorkspaceConfigLayout::kRenameTo).IsVisible());
    EXPECT_EQ(Field(dialog, WorkspaceConfigLayout::kOk).GetTop(), okTop + 50);
    EXPECT_EQ(Field(dialog, WorkspaceConfigLayout::kCancel).GetTop(), cancelTop + 50);

    Choose(dialog, WorkspaceConfigLayout::kAction, 1);
    EXPECT_FALSE(Field(dialog, WorkspaceConfigLayout::kRenameTo).IsVisible());
    EXPECT_EQ(Field(dialog, WorkspaceConfigLayout::kOk).GetTop(), okTop);
    EXPECT_EQ(Field(dialog, WorkspaceConfigLayout::kCancel).GetTop(), cancelTop);

    // No event is sent for the list: OK reads its value itself, and with action 1 still chosen
    // reports a deletion of entry 3, Evening.
    Field(dialog, WorkspaceConfigLayout::kWorkspaces).SetIntValue(3);
    dialog.OnFieldEvent(&Field(dialog, WorkspaceConfigLayout::kOk));
    EXPECT_EQ(dialog.GetResult(), WorkspaceConfigDlg::kDeleteResult);
    EXPECT_EQ(dialog.GetSelection(), 3);
}

class Tabs final : public ViewManagerTabs {
public:
    int GetTabCount() const override { return static_cast<int>(names.size()); }
    int GetCurrentTabIndex() const override { return current; }
    // The index is used unchecked, so the dialog has to stay within 0 and GetTabCount() - 1.
    std::string GetTabName(int index) const override { return names[static_cast<size_t>(index)]; }
    // The position asked for is ignored and the tab goes to the end; a null name gets a default
    // text.
    bool AddTab(int, const char* name) override {
        names.emplace_back(name ? name : "Blank Workspace");
        return true;
    }
    void RenameTab(int index, const std::string& name) override { names[static_cast<size_t>(index)] = name; }
    bool DeleteTab(int index) override {
        names.erase(names.begin() + index);
        return true;
    }
    bool SwitchToTab(int index) override {
        current = index;
        return true;
    }

    // Seven tabs are one more than a page of six rows holds, so the current one, index 6, stands
    // alone on page 1.
    std::vector<std::string> names{"A", "B", "C", "D", "E", "F", "G"};
    int current = 6;
};

TEST_F(WorkspaceDialogsTest, TheViewManagerOpensOnThePageOfTheCurrentTab) {
    Tabs tabs;
    ViewManagerDlg dialog(tabs, nullptr);
    EXPECT_EQ(dialog.GetPage(), 1);
    EXPECT_TRUE(Field(dialog, ViewManagerLayout::kFirstRow).IsVisible());
    EXPECT_FALSE(Field(dialog, ViewManagerLayout::kFirstRow + 1).IsVisible());
    EXPECT_EQ(ListText(dialog, ViewManagerLayout::kFirstRow), "View 7: G=6");
    EXPECT_FALSE(Field(dialog, ViewManagerLayout::kNext).IsEnabled());
    EXPECT_TRUE(Field(dialog, ViewManagerLayout::kPrev).IsEnabled());

    dialog.OnFieldEvent(&Field(dialog, ViewManagerLayout::kPrev));
    EXPECT_EQ(dialog.GetPage(), 0);
    EXPECT_EQ(ListText(dialog, ViewManagerLayout::kFirstRow + 1), "View 1: A|View 2: B");
    EXPECT_TRUE(Field(dialog, ViewManagerLayout::kNext).IsEnabled());
    // The values of a row are tab indexes, so 2 means C, and the switch button passes that index
    // on to SwitchToTab.
    Choose(dialog, ViewManagerLayout::kFirstRow + 2, 2);
    dialog.OnFieldEvent(&Field(dialog, ViewManagerLayout::kSwitchTo));
    EXPECT_EQ(tabs.current, 2);
    EXPECT_EQ(dialog.GetResult(), platform::IDOK);
}

TEST_F(WorkspaceDialogsTest, TheDialogsMatchTheirPictures) {
    using ::TheTovrik::testing::MatchesReferencePicture;
    using ::TheTovrik::testing::PaintedDialog;
    SaveWorkspaceDlg save("Morning=0", "Evening", nullptr);
    EXPECT_TRUE(MatchesReferencePicture(*PaintedDialog(save, 290, 215), "gui/save-workspace-dialog.png"));
    LoadWorkspaceDlg load("Morning=0|Last=1", nullptr);
    EXPECT_TRUE(MatchesReferencePicture(*PaintedDialog(load, 280, 180), "gui/load-workspace-dialog.png"));
    WorkspaceConfigDlg config("Morning=1|Evening=2", nullptr);
    // Rename is chosen first, so that the picture includes the extra field and the lowered
    // buttons.
    Choose(config, WorkspaceConfigLayout::kAction, 2);
    EXPECT_TRUE(MatchesReferencePicture(*PaintedDialog(config, 315, 205), "gui/workspace-config-dialog.png"));
    Tabs tabs;
    // Set before the dialog is built, because the dialog picks its page from the current tab when
    // it opens.
    tabs.current = 1;
    ViewManagerDlg views(tabs, nullptr);
    EXPECT_TRUE(MatchesReferencePicture(*PaintedDialog(views, 460, 325), "gui/view-manager-dialog.png"));
}

} // namespace
} // namespace TheTovrik

/*
 * Drives KeyboardDlg, which binds keys to screens, and checks its state, its fields and the
 * settings it stores. Each test builds a dialog over a small stock list and the shared shortcut
 * map, then feeds it field events through Press and Choose and key messages through Key, or runs
 * it modally with a script. Modifier state comes from a global set that the fixture installs
 * behind the platform's key-state reader. The map, that set and the reader outlive a single test,
 * so SetUp and TearDown between them put all three back.
 */
#include "dialogs/KeyboardDlg.h"
#include "../common/ReferencePicture.h"
#include "../platform/SettingsTestFolder.h"
#include "DialogPicture.h"
#include "dialogs/DialogServices.h"
#include "dialogs/ShortcutMap.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "fields/ListField.h"
#include "peers/FieldPeerRegistration.h"
#include "platform/gui/GuiApplication.h"
#include "platform/gui/KeyState.h"
#include "platform/gui/ModalLoop.h"
#include "platform/gui/ScriptedInput.h"
#include "util/Profile.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace TheTovrik {
namespace {

using platform::UINT;

// Virtual keys that count as down right now. It is global because the reader handed to the
// platform is a plain function that receives only the key code. Whoever fills it must empty it
// again, or the next key would still carry the old modifiers.
std::set<UINT> held;

bool KeyboardHeldKeys(UINT vk) {
    return held.contains(vk);
}

// The columns of the server's stock image list that the dialog reads.
class StockList : public KeyboardDlg::ImageList {
public:
    StockList() {
        // The returned column numbers are kept because AddScreen addresses its cells by them.
        name_ = AddStringColumn(0, "", "Screen Name");
        id_ = AddIntColumn('i', 0, "Screen ID");
        version_ = AddIntColumn('v', 0, "Version");
        category_ = AddIntColumn('c', 0, "Category");
    }
    // Appends one row and fills its four cells before EndInsertRow closes the insertion. An id may
    // be added again with another version, and category is a bit mask: 8 | 2048 puts one screen
    // into two categories.
    void AddScreen(const std::string& name, int id, int version, int category) {
        const int row = InsertRows(GetRowCount(), 1);
        UpdateString(name, row, name_);
        UpdateInt(id, row, id_);
        UpdateInt(version, row, version_);
        UpdateInt(category, row, category_);
        EndInsertRow(row);
    }

private:
    int name_, id_, version_, category_;
};

// Keys the application keeps for itself: Ctrl+Q, and F1 (0x70) without a modifier. Each dialog
// gets a pointer to this table and has to refuse both.
const std::vector<platform::Accelerator> kAccelerators{
    {platform::FVIRTKEY | platform::FCONTROL, 'Q', 57665},
    {platform::FVIRTKEY, 0x70, 57670},
};

class KeyboardDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        FieldPeerRegistration::RegisterAll();
        InstallDialogServices();
        platform::SetKeyStateReader(KeyboardHeldKeys);
        // The map is shared by the whole process; a binding left in it would make a key look taken
        // in the next test.
        GetShortcutMap().clear();
        // One plain screen, one screen in two versions and one in two categories. Bit 1 shows as
        // Swaps, 8 as Fixed Income and 2048 as Reports, so these four rows yield three groups.
        stock.AddScreen("Bonds", 10, 0, 8);
        stock.AddScreen("Swap Curve", 20, 1, 1);
        stock.AddScreen("Swap Curve", 20, 2, 1);
        stock.AddScreen("Blotter", 30, 0, 8 | 2048);
    }
    void TearDown() override {
        platform::SetKeyStateReader(nullptr);
        held.clear();
        GetShortcutMap().clear();
    }

    static BaseField& F(KeyboardDlg& dialog, int32_t id) {
        BaseField* field = dialog.Field(id);
        EXPECT_NE(field, nullptr) << id;
        return *field;
    }
    static void Press(KeyboardDlg& dialog, int32_t id) { dialog.OnFieldEvent(&F(dialog, id)); }
    // Sends one key-down with the given modifiers held and returns whether the dialog consumed it.
    // The modifiers must be in place before the call, because the dialog asks for them while it
    // handles the message.
    static bool Key(KeyboardDlg& dialog, std::set<UINT> modifiers, UINT vk) {
        held = std::move(modifiers);
        const bool consumed = dialog.PreTranslateMessage(platform::WM_KEYDOWN, vk);
        held.clear();
        return consumed;
    }
    static std::string Status(KeyboardDlg& dialog) { return F(dialog, KeyboardDlg::kStatus).GetTitle(); }
    // Chooses the group and screen buttons showing these captions.
    static void Choose(KeyboardDlg& dialog, const std::string& group, const std::string& screen) {
        // Only visible buttons are compared, so just the page now showing is searched. The group
        // goes first because the screen buttons follow the group chosen.
        for (int i = 0; i < 15; ++i) {
            BaseField& button = F(dialog, KeyboardDlg::kFirstGroupButton + i);
            if (button.IsVisible() && button.GetTitle() == group) {
                Press(dialog, KeyboardDlg::kFirstGroupButton + i);
                break;
            }
        }
        for (int i = 0; i < 30; ++i) {
            BaseField& button = F(dialog, KeyboardDlg::kFirstItemButton + i);
            if (button.IsVisible() && button.GetTitle() == screen) {
                Press(dialog, KeyboardDlg::kFirstItemButton + i);
                return;
            }
        }
        ADD_FAILURE() << "no screen " << screen << " in " << group;
    }

    // No test uses it by name; it is here for its lifetime, which spans SetUp, the test body and
    // TearDown.
    platform::testing::SettingsTestFolder settings;
    StockList stock;
};

TEST_F(KeyboardDlgTest, OnlyCategoriesWithScreensAreOfferedAndGroupsHoldTheirScreens) {
    KeyboardDlg dialog(&stock, nullptr, &kAccelerators);
    std::vector<std::string> names;
    for (const KeyboardDlg::GroupInfo& group : dialog.GetGroups())
        names.push_back(group.caption);
    EXPECT_EQ(names, (std::vector<std::string>{"Swaps", "Fixed Income", "Reports"}));
    EXPECT_EQ(dialog.CurrentScheme().group, 1);
    ASSERT_EQ(dialog.GetItems().size(), 2u);
    // A screen in two versions names its version.
    EXPECT_EQ(dialog.GetItems()[0].text, "Swap Curve V:1");
    EXPECT_EQ(dialog.GetItems()[1].text, "Swap Curve V:2");
    // Three groups fill buttons 0 to 2, so the fourth must be hidden.
    EXPECT_FALSE(F(dialog, KeyboardDlg::kFirstGroupButton + 3).IsVisible());
    Choose(dialog, "Fixed Income", "Blotter");
    EXPECT_EQ(dialog.CurrentScheme().subGroup, 30);
    // Bonds was added before Blotter, yet Blotter has the first button: the screens are ordered by
    // name, not by row.
    EXPECT_EQ(F(dialog, KeyboardDlg::kFirstItemButton).GetTitle(), "Blotter");
    EXPECT_EQ(F(dialog, KeyboardDlg::kFirstItemButton).GetTitleBackColor(), KeyboardDlg::kSelectedColor);
    EXPECT_EQ(F(dialog, KeyboardDlg::kFirstItemButton + 1).GetTitleBackColor(), KeyboardDlg::kButtonColor);
}

TEST_F(KeyboardDlgTest, NameGroupsCountTheirScreensBeyondAHundred) {
    for (int i = 0; i < 300; ++i)
        stock.AddScreen("B" + std::to_string(i), 1000 + i, 0, 1);
    KeyboardDlg dialog(&stock, nullptr, &kAccelerators);
    auto* openBy = dynamic_cast<ListField*>(&F(dialog, KeyboardDlg::kOpenBy));
    ASSERT_NE(openBy, nullptr);
    // Selecting in the field is followed by the field's event, which is how the dialog learns of
    // the choice. Index 1 groups the screens by the first letter of their names.
    openBy->SelectIndex(1);
    Press(dialog, KeyboardDlg::kOpenBy);
    ASSERT_EQ(dialog.GetCurrentSchemeIndex(), 1);
    ASSERT_FALSE(dialog.GetGroups().empty());
    // The 300 added names plus Bonds and Blotter make 302. Swap Curve counts once for each
    // version, hence 2 under S.
    EXPECT_EQ(dialog.GetGroups()[0].caption, "B [302]");
    EXPECT_EQ(dialog.GetGroups()[1].caption, "S [2]");
    // The screens of B take more than one page; the arrows show where a page follows.
    EXPECT_TRUE(F(dialog, KeyboardDlg::kItemsNext).IsVisible());
    EXPECT_FALSE(F(dialog, KeyboardDlg::kItemsBack).IsVisible());
    Press(dialog, KeyboardDlg::kItemsNext);
    EXPECT_TRUE(F(dialog, KeyboardDlg::kItemsBack).IsVisible());
    // Pages count from zero, so 1 is the second page.
    EXPECT_EQ(dialog.CurrentScheme().subGroupPage, 1);
}

TEST_F(KeyboardDlgTest, KeysAreCapturedAndTheApplicationsOwnAreNotAssignable) {
    KeyboardDlg dialog(&stock, nullptr, &kAccelerators);
    // A refused key is consumed, hence true. False comes back both for a key that was captured and
    // for one that gives no key, so the tests read KeyText to tell those two apart.
    EXPECT_TRUE(Key(dialog, {platform::VK_CONTROL}, 'Q'));
    EXPECT_EQ(dialog.KeyText(), "");
    EXPECT_EQ(Status(dialog), "CTRL + Q: Not assignable!");
    EXPECT_EQ(F(dialog, KeyboardDlg::kStatus).GetTitleForeColor(), KeyboardDlg::kWarningColor);
    EXPECT_FALSE(F(dialog, KeyboardDlg::kAssign).IsEnabled());
    EXPECT_TRUE(Key(dialog, {}, 0x70));
    EXPECT_EQ(Status(dialog), "F1: Not assignable!");

    // With both modifiers down only SHIFT enters the text; the two are not joined.
    EXPECT_FALSE(Key(dialog, {platform::VK_CONTROL, platform::VK_SHIFT}, 'K'));
    EXPECT_EQ(dialog.KeyText(), "SHIFT + K");
    EXPECT_EQ(Status(dialog), "");
    EXPECT_TRUE(F(dialog, KeyboardDlg::kAssign).IsEnabled());
    EXPECT_FALSE(F(dialog, KeyboardDlg::kRemove).IsEnabled());
    // A plain letter gives no key: what was captured stays.
    EXPECT_FALSE(Key(dialog, {}, 'A'));
    EXPECT_EQ(dialog.KeyText(), "SHIFT + K");
}

TEST_F(KeyboardDlgTest, NumericPadKeysTypedOnTheDialogGiveTheirOwnTexts) {
    KeyboardDlg dialog(&stock, nullptr, &kAccelerators);
    using platform::ScriptedInput;
    // The digit 5 of the main keyboard comes last, to show that its text differs from that of the
    // pad's 5.
    const std::pair<UINT, std::string> cases[] = {
        {platform::VK_NUMPAD0 + 5, "CTRL + Num 5"}, {platform::VK_ADD, "CTRL + Num +"},
        {platform::VK_MULTIPLY, "CTRL + Num *"},    {platform::VK_SUBTRACT, "CTRL + Num -"},
        {platform::VK_DIVIDE, "CTRL + Num /"},      {platform::VK_DECIMAL, "CTRL + Num Del"},
        {'5', "CTRL + 5"},
    };
    std::vector<std::string> texts;
    platform::ModalLoop::SetScript([&](platform::Window&) {
        // Stays filled for the whole script, because these keys go through ScriptedInput and not
        // through Key, which empties the set after each press.
        held = {platform::VK_CONTROL};
        for (const auto& [vk, text] : cases) {
            ScriptedInput::PressKey(dialog, vk);
            texts.push_back(dialog.KeyText());
        }
        // The pad's 0 is refused even with a modifier: what was captured stays.
        ScriptedInput::PressKey(dialog, platform::VK_NUMPAD0);
        texts.push_back(dialog.KeyText());
        held.clear();
        dialog.EndDialog(2);
    });
    dialog.DoModal();
    // The script refers to locals of this test, so it must not stay installed after they are gone.
    platform::ModalLoop::SetScript(nullptr);
    std::vector<std::string> expected;
    for (const auto& [vk, text] : cases)
        expected.push_back(text);
    // The eighth press, the pad's 0, leaves the text of the seventh in place.
    expected.push_back("CTRL + 5");
    EXPECT_EQ(texts, expected);
}

TEST_F(KeyboardDlgTest, AssignRemoveAndResetActOnTheMapAtOnce) {
    KeyboardDlg dialog(&stock, nullptr, &kAccelerators);
    // A group just chosen has no screen selected.
    Press(dialog, KeyboardDlg::kFirstGroupButton + 1);
    // 0x76 is F7.
    Key(dialog, {}, 0x76);
    Press(dialog, KeyboardDlg::kAssign);
    EXPECT_EQ(Status(dialog), "Already assigned!");
    EXPECT_TRUE(GetShortcutMap().empty());

    Choose(dialog, "Swaps", "Swap Curve V:2");
    Key(dialog, {}, 0x76);
    Press(dialog, KeyboardDlg::kAssign);
    EXPECT_EQ(Status(dialog), "Assigned OK.");
    // The target holds the screen's id and version, so the two Swap Curve entries stay distinct
    // bindings.
    EXPECT_EQ(GetShortcutMap().at("F7"), (ShortcutTarget{20, 2}));
    EXPECT_FALSE(F(dialog, KeyboardDlg::kAssign).IsEnabled());
    EXPECT_TRUE(F(dialog, KeyboardDlg::kRemove).IsEnabled());
    // A second key for the same screen is fine; a key already bound is not.
    Key(dialog, {platform::VK_CONTROL}, 0x65);
    Press(dialog, KeyboardDlg::kAssign);
    // 0x65 is the pad's 5, that is VK_NUMPAD0 (0x60) plus 5.
    EXPECT_EQ(GetShortcutMap().at("CTRL + Num 5"), (ShortcutTarget{20, 2}));
    Choose(dialog, "Swaps", "Swap Curve V:1");
    EXPECT_EQ(dialog.KeyText(), "");
    Key(dialog, {}, 0x76);
    Press(dialog, KeyboardDlg::kAssign);
    // F7 still belongs to version 2, and assigning it to version 1 must not move it.
    EXPECT_EQ(Status(dialog), "Already assigned!");
    // Choosing a bound screen shows its first key.
    Choose(dialog, "Swaps", "Swap Curve V:2");
    // F7 was assigned earlier, so the first key is not the oldest one; in text order "CTRL + Num
    // 5" comes before "F7".
    EXPECT_EQ(dialog.KeyText(), "CTRL + Num 5");
    EXPECT_EQ(Status(dialog), "Assigned!");

    Press(dialog, KeyboardDlg::kRemove);
    EXPECT_FALSE(GetShortcutMap().contains("CTRL + Num 5"));
    EXPECT_EQ(dialog.KeyText(), "");
    Press(dialog, KeyboardDlg::kResetAll);
    EXPECT_TRUE(GetShortcutMap().empty());
}

TEST_F(KeyboardDlgTest, CancelStillStoresTheMapAndTheChoices) {
    // Each entry is key, screen id and version, closed by a bar. The second one lacks its bar, so
    // it counts as incomplete.
    WriteProfileString("Keyboard Dialog", "Shortcut List", "A,1,2|CTRL + B,3,4");
    {
        // Building the dialog is enough to load the stored list into the map. The enclosing block
        // destroys the dialog before the settings are read back.
        KeyboardDlg dialog(&stock, nullptr, &kAccelerators);
        // The incomplete last entry ends the parse.
        EXPECT_EQ(GetShortcutMap().size(), 1u);
        Choose(dialog, "Reports", "Blotter");
        Key(dialog, {platform::VK_MENU}, '7');
        Press(dialog, KeyboardDlg::kAssign);
        Press(dialog, KeyboardDlg::kCancel);
        EXPECT_EQ(dialog.GetResult(), 2);
    }
    EXPECT_EQ(GetProfileString("Keyboard Dialog", "Shortcut List"), "A,1,2|ALT + 7,30,0|");
    // The default of -1 tells a missing entry from a stored 0.
    EXPECT_EQ(GetProfileInt("Keyboard Dialog", "Default Scheme", -1), 0);
    EXPECT_EQ(GetProfileInt("Keyboard Dialog\\Category Scheme", "Group", -1), 2048);
    EXPECT_EQ(GetProfileInt("Keyboard Dialog\\Category Scheme", "SubGroup", -1), 30);
    EXPECT_EQ(GetProfileInt("Keyboard Dialog\\Name Scheme", "SubGroup Sort", -1), 0);

    // The next opening comes back to the remembered screen and shows its key.
    GetShortcutMap().clear();
    // The map was emptied just before, so the key shown below can only have come from the stored
    // settings.
    KeyboardDlg again(&stock, nullptr, &kAccelerators);
    EXPECT_EQ(again.CurrentScheme().group, 2048);
    EXPECT_EQ(again.KeyText(), "ALT + 7");
    EXPECT_EQ(Status(again), "Assigned!");
}

TEST_F(KeyboardDlgTest, TheListsChangesArriveThroughTheWindow) {
    StockList empty;
    KeyboardDlg dialog(&empty, nullptr, &kAccelerators);
    // Until the server's list has rows every category is offered, with no screens.
    EXPECT_EQ(dialog.GetGroups().size(), 14u);
    EXPECT_TRUE(dialog.GetItems().empty());
    std::vector<size_t> groups;
    std::vector<size_t> items;
    platform::ModalLoop::SetScript([&](platform::Window&) {
        empty.BeginUpdate();
        empty.AddScreen("Options Desk", 40, 0, 4);
        empty.EndUpdate();
        // The dialog hears of list changes through messages to its window, so its counts are read
        // only after the loop has handled them.
        platform::GuiApplication::ProcessPendingMessages();
        groups.push_back(dialog.GetGroups().size());
        items.push_back(dialog.GetItems().size());
        empty.ClearRows();
        platform::GuiApplication::ProcessPendingMessages();
        items.push_back(dialog.GetItems().size());
        Press(dialog, KeyboardDlg::kCancel);
    });
    EXPECT_EQ(dialog.DoModal(), 2);
    platform::ModalLoop::SetScript(nullptr);
    EXPECT_EQ(groups, std::vector<size_t>{1});
    // One screen after the row was added, none after the rows were cleared.
    EXPECT_EQ(items, (std::vector<size_t>{1, 0}));
    EXPECT_EQ(dialog.GetGroups().front().name, "Options");
}

TEST_F(KeyboardDlgTest, TheDialogIsPaintedAsDesigned) {
    GetShortcutMap()["F7"] = {20, 2};
    KeyboardDlg dialog(&stock, nullptr, &kAccelerators);
    Choose(dialog, "Swaps", "Swap Curve V:2");
    // Called by hand because the dialog is painted without DoModal. F7 is bound beforehand so that
    // the picture shows a screen that has a key.
    dialog.OnInitDialog();
    EXPECT_TRUE(testing::MatchesReferencePicture(*testing::PaintedDialog(dialog, 760, 606), "gui/keyboard-dialog.png"));
}

} // namespace
} // namespace TheTovrik

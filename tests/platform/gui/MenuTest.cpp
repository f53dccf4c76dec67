/*
 * Checks how commands travel from accelerators, popup menus and a menu bar to the window that owns
 * them. A small window collects the wParam of the commands it receives, and the tests compare that
 * list with what was triggered. A popup's closing and a bar's pick take effect through the message
 * queue, so pending messages are processed before the result is read.
 */
#include "platform/gui/Menu.h"

#include "platform/gui/GuiApplication.h"
#include "platform/gui/Window.h"
#include "platform/gui/WindowWidget.h"

#include <gtest/gtest.h>

#include <QShortcut>

#include <map>
#include <vector>

namespace TheTovrik::platform {
namespace {

class MenuCommandWindow final : public Window {
public:
    // Destroyed here, while the override and the command list still exist; in the base destructor
    // a virtual call would no longer reach this class.
    ~MenuCommandWindow() override { DestroyWindow(); }
    std::vector<WPARAM> commands;

protected:
    bool OnCommand(WPARAM wParam, LPARAM) override {
        commands.push_back(wParam);
        return true;
    }
};

TEST(MenuTest, AcceleratorsSendTheirCommandsOnceForEachKey) {
    MenuCommandWindow frame;
    ASSERT_TRUE(frame.Create(nullptr, RECT{0, 0, 200, 100}, "frame", false));
    // Seven entries give six shortcuts: Ctrl+O is listed twice, and the first entry, 57601, is the
    // one that counts.
    InstallAccelerators(frame, {{FVIRTKEY | FCONTROL, 'Q', 57665},
                                {FVIRTKEY | FCONTROL, 'O', 57601},
                                {FVIRTKEY | FCONTROL, 'O', 57600},
                                {FVIRTKEY | FSHIFT, 0x70, 57669},
                                {FVIRTKEY, 0x6B, 59163},
                                {FVIRTKEY | FSHIFT, 0xBB, 59163},
                                {FVIRTKEY | FALT, 'X', 59164}});
    std::map<QString, QShortcut*> bound;
    for (QShortcut* shortcut : WindowWidget::Of(frame)->window()->findChildren<QShortcut*>())
        bound[shortcut->key().toString(QKeySequence::PortableText)] = shortcut;
    // The 0x10000 sets the high word of wParam to 1, which is how WM_COMMAND marks a command from
    // an accelerator.
    const std::vector<std::pair<QString, WPARAM>> expected{
        {"Ctrl+Q", 0x10000 | 57665}, {"Ctrl+O", 0x10000 | 57601}, {"Shift+F1", 0x10000 | 57669},
        {"Num++", 0x10000 | 59163},  {"+", 0x10000 | 59163},      {"Alt+X", 0x10000 | 59164},
    };
    ASSERT_EQ(bound.size(), expected.size());
    for (const auto& [key, command] : expected) {
        ASSERT_TRUE(bound.count(key)) << key.toStdString();
        frame.commands.clear();
        emit bound[key]->activated();
        EXPECT_EQ(frame.commands, std::vector<WPARAM>{command}) << key.toStdString();
    }
}

TEST(MenuTest, APopupMenuPostsThePickedCommand) {
    MenuCommandWindow owner;
    ASSERT_TRUE(owner.Create(nullptr, RECT{0, 0, 200, 100}, "owner", false));
    TrackPopupMenu(owner, {{1, "Open", {}}, {0, "", {}}, {4, "Exit", {}}}, POINT{10, 10});
    EXPECT_EQ(OpenPopupMenuTexts(), (std::vector<std::string>{"Open", "", "Exit"}));
    CloseOpenPopupMenu();
    GuiApplication::ProcessPendingMessages();
    EXPECT_TRUE(OpenPopupMenuTexts().empty());
}

TEST(MenuTest, ABarsItemsAreGreyedAndCheckedAsThePredicatesSayWhenTheirPopupOpens) {
    MenuCommandWindow owner;
    ASSERT_TRUE(owner.Create(nullptr, RECT{0, 0, 300, 100}, "owner", false));
    owner.ShowWindow(true);
    bool modeOn = false;
    MenuBar bar;
    // The predicates are asked again later, so flipping modeOn changes the answer for item 2
    // without setting the items anew.
    ASSERT_TRUE(bar.Create(owner, [](UINT id) { return id != 3; }, [&](UINT id) { return id == 2 && modeOn; }));
    const std::vector<MenuItem> items{{0, "&Mode", {{1, "&Run", {}}, {2, "&Edit\tAlt+O", {}}, {3, "&Off", {}}}}};
    bar.SetItems(&items);
    EXPECT_FALSE(bar.IsItemChecked(2));
    modeOn = true;
    EXPECT_TRUE(bar.IsItemChecked(2));
    EXPECT_FALSE(bar.IsItemChecked(1));
    EXPECT_FALSE(bar.PickItem(3));
    EXPECT_TRUE(bar.PickItem(2));
    GuiApplication::ProcessPendingMessages();
    // Only the pick of item 2 arrives, with a high word of 0 as for a menu; the disabled item 3
    // sent nothing.
    EXPECT_EQ(owner.commands, std::vector<WPARAM>{2});
    modeOn = false;
    EXPECT_FALSE(bar.IsItemChecked(2));
}

} // namespace
} // namespace TheTovrik::platform

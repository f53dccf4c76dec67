/*
 * Exercises the frame windows' bookkeeping: which view and which child frame are active, how the
 * view is laid out, and which way a command travels. The windows are real but never shown, and
 * each test pumps the pending messages before its windows go out of scope. Commands are followed
 * through a journal that the receiving windows write to.
 */
#include "platform/gui/FrameWnd.h"
#include "platform/gui/GuiApplication.h"
#include "platform/gui/MDIFrameWnd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TheTovrik::platform {
namespace {

class CommandWindow : public Window {
public:
    CommandWindow(std::vector<std::string>& journal, std::string name, bool handles)
        : journal_(journal), name_(std::move(name)), handles_(handles) {}
    // Destroying the window here, not in the base destructor, lets calls made on the way still
    // reach the overrides of this class.
    ~CommandWindow() override { DestroyWindow(); }

protected:
    bool OnCommand(WPARAM wParam, LPARAM) override {
        journal_.push_back(name_ + " " + std::to_string(wParam));
        // The result decides the route: false lets the command go on to the next window, true ends
        // it here.
        return handles_;
    }

private:
    // Held by reference, so the journal has to be declared before the windows that write to it and
    // outlive them.
    std::vector<std::string>& journal_;
    std::string name_;
    bool handles_;
};

class Frame : public FrameWnd {
public:
    ~Frame() override { DestroyWindow(); }
};

class MainFrame : public MDIFrameWnd {
public:
    ~MainFrame() override { DestroyWindow(); }
};

TEST(FrameWndTest, TheActiveViewIsForgottenWhenItIsDestroyed) {
    Frame frame;
    ASSERT_TRUE(frame.Create(nullptr, RECT{0, 0, 100, 80}, "frame", false));
    EXPECT_EQ(frame.GetActiveView(), nullptr);
    {
        // The inner block ends the view's life while the frame lives on, so a frame that kept the
        // pointer would be caught by the check after it.
        Window view;
        ASSERT_TRUE(view.Create(&frame, RECT{0, 0, 10, 10}, "view"));
        frame.SetActiveView(&view);
        EXPECT_EQ(frame.GetActiveView(), &view);
        EXPECT_EQ(frame.GetActiveFrame(), &frame);
    }
    EXPECT_EQ(frame.GetActiveView(), nullptr);
    GuiApplication::ProcessPendingMessages();
}

TEST(FrameWndTest, TheViewCoversTheFramesClientArea) {
    Frame frame;
    ASSERT_TRUE(frame.Create(nullptr, RECT{0, 0, 100, 80}, "frame", false));
    Window view;
    ASSERT_TRUE(view.Create(&frame, RECT{0, 0, 10, 10}, "view"));
    frame.SetActiveView(&view);
    frame.RecalcLayout();
    // The view was created as 10 x 10, so only the layout can have given it the frame's full 100 x
    // 80.
    EXPECT_EQ(view.GetWindowRect(), (RECT{0, 0, 100, 80}));
    // The view already has this size, so this checks that handling WM_SIZE keeps the layout.
    frame.SendMessage(WM_SIZE, SIZE_RESTORED, MakeLParam(100, 80));
    EXPECT_EQ(view.GetClientRect(), (RECT{0, 0, 100, 80}));
    GuiApplication::ProcessPendingMessages();
}

TEST(FrameWndTest, TheParentFrameIsTheNearestFrameAbove) {
    Frame outer;
    ASSERT_TRUE(outer.Create(nullptr, RECT{0, 0, 100, 80}, "outer", false));
    Frame inner;
    ASSERT_TRUE(inner.Create(&outer, RECT{0, 0, 80, 60}, "inner"));
    Window pane;
    ASSERT_TRUE(pane.Create(&inner, RECT{0, 0, 50, 50}, "pane"));
    Window view;
    ASSERT_TRUE(view.Create(&pane, RECT{0, 0, 40, 40}, "view"));
    // The pane lies between the view and the inner frame but is no frame itself, so the search
    // passes over it.
    EXPECT_EQ(FrameWnd::GetParentFrame(view), &inner);
    // The search starts above the given window: a frame is not its own parent frame, and a
    // top-level one has none.
    EXPECT_EQ(FrameWnd::GetParentFrame(inner), &outer);
    EXPECT_EQ(FrameWnd::GetParentFrame(outer), nullptr);
    GuiApplication::ProcessPendingMessages();
}

TEST(FrameWndTest, CommandsGoToTheActiveChildThenTheFramesView) {
    std::vector<std::string> journal;
    MainFrame main;
    ASSERT_TRUE(main.Create(nullptr, RECT{0, 0, 300, 200}, "main", false));
    CommandWindow ownView(journal, "main view", true);
    ASSERT_TRUE(ownView.Create(&main, RECT{0, 0, 10, 10}, "own"));
    main.SetActiveView(&ownView);
    Frame child;
    ASSERT_TRUE(child.Create(&main, RECT{0, 0, 100, 100}, "child"));
    CommandWindow childView(journal, "child view", false);
    ASSERT_TRUE(childView.Create(&child, RECT{0, 0, 10, 10}, "view"));
    child.SetActiveView(&childView);

    // Having a child frame is not enough; until one is made active the main frame names itself.
    EXPECT_EQ(main.GetActiveFrame(), &main);
    main.SetActiveChild(&child);
    EXPECT_EQ(main.GetActiveFrame(), &child);
    // The child's view is asked first and declines, so command 7 goes on to the main frame's own
    // view, which takes it and makes the result 1.
    EXPECT_EQ(main.SendMessage(WM_COMMAND, 7, 0), 1);
    EXPECT_EQ(journal, (std::vector<std::string>{"child view 7", "main view 7"}));

    // Destroying the active child must clear it in the main frame, which then counts as the active
    // frame again.
    child.DestroyWindow();
    EXPECT_EQ(main.GetActiveFrame(), &main);
    GuiApplication::ProcessPendingMessages();
}

} // namespace
} // namespace TheTovrik::platform

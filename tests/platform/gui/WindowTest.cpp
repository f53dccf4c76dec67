#include "platform/gui/Window.h"
#include "../../common/GuiBoundedWait.h"
#include "GuiTestSupport.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/BrowserControl.h"
#include "platform/gui/ButtonControl.h"
#include "platform/gui/ComboBoxControl.h"
#include "platform/gui/DC.h"
#include "platform/gui/EditControl.h"
#include "platform/gui/GridView.h"
#include "platform/gui/GuiApplication.h"
#include "platform/gui/ListControl.h"
#include "platform/gui/ModalLoop.h"
#include "platform/gui/PostedQueue.h"
#include "platform/gui/ScriptedInput.h"
#include "platform/gui/SpinBoxControl.h"
#include "platform/gui/StaticControl.h"
#include "platform/gui/TabControl.h"
#include "platform/gui/TreeControl.h"
#include "platform/gui/WindowWidget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>

#include <array>
#include <atomic>
#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace TheTovrik::platform {
namespace {

constexpr UINT WM_SEQUENCE = WM_USER + 1;
constexpr UINT WM_QUESTION = WM_USER + 2;
constexpr UINT WM_PAYLOAD = 0x2B10;

class RecordingWindow : public Window {
public:
    ~RecordingWindow() override { DestroyWindow(); }

    std::array<std::vector<int>, 4> sequences;
    std::atomic<int> received{0};
    bool handledOffGuiThread = false;
    std::vector<UINT> timers;
    std::vector<std::string> events;

protected:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (!GuiApplication::IsGuiThread())
            handledOffGuiThread = true;
        if (message == WM_SEQUENCE) {
            sequences[wParam].push_back(static_cast<int>(lParam));
            ++received;
            return 0;
        }
        if (message == WM_QUESTION)
            return static_cast<LRESULT>(wParam * 2 + static_cast<WPARAM>(lParam));
        return Window::DefWindowProc(message, wParam, lParam);
    }
    void OnTimer(UINT id) override { timers.push_back(id); }
    void OnLButtonDown(UINT flags, POINT p) override {
        events.push_back("down " + std::to_string(flags) + " " + std::to_string(p.x) + "," +
                         std::to_string(p.y));
    }
    void OnKeyDown(UINT vk, UINT repeat, UINT) override {
        events.push_back("key " + std::to_string(vk) + " " + std::to_string(repeat));
    }
    void OnDestroy() override { events.push_back("destroy"); }
};

// A window that records the scroll requests its bars send.
class ScrolledWindow : public Window {
public:
    ~ScrolledWindow() override { DestroyWindow(); }
    std::vector<std::string> scrolls;

protected:
    void OnHScroll(UINT code, int position) override {
        scrolls.push_back("h " + std::to_string(code) + " " + std::to_string(position));
    }
    void OnVScroll(UINT code, int position) override {
        scrolls.push_back("v " + std::to_string(code) + " " + std::to_string(position));
    }
};

TEST(WindowScrollBarTest, ABarShowsOnlyForMoreThanAPageAndTakesItsRoomFromTheClientArea) {
    ScrolledWindow window;
    ASSERT_TRUE(window.Create(nullptr, RECT{0, 0, 300, 200}, "scrolled", true));
    const int bar = Window::GetScrollBarSize();
    ASSERT_GT(bar, 0);
    window.SetScrollBar(SB_VERT, 150, 200, 0);
    EXPECT_FALSE(window.GetScrollBar(SB_VERT).visible);
    EXPECT_EQ(window.GetClientRect(), (RECT{0, 0, 300, 200}));
    window.SetScrollBar(SB_VERT, 1000, 200, 5000);
    EXPECT_TRUE(window.GetScrollBar(SB_VERT).visible);
    EXPECT_EQ(window.GetScrollBar(SB_VERT).position, 800);
    window.SetScrollBar(SB_HORZ, 600, 300 - bar, 10);
    EXPECT_EQ(window.GetClientRect(), (RECT{0, 0, 300 - bar, 200 - bar}));
    // Setting a bar from the program sends nothing.
    EXPECT_TRUE(window.scrolls.empty());
}

TEST(WindowScrollBarTest, TheWheelMovesTheVerticalBarWhichReportsItsPosition) {
    ScrolledWindow window;
    ASSERT_TRUE(window.Create(nullptr, RECT{0, 0, 300, 200}, "scrolled", true));
    ScriptedInput::Wheel(window, POINT{50, 50}, -1);
    EXPECT_TRUE(window.scrolls.empty());
    window.SetScrollBar(SB_HORZ, 900, 300, 0);
    ScriptedInput::Wheel(window, POINT{50, 50}, -1);
    ASSERT_EQ(window.scrolls.size(), 1u);
    EXPECT_EQ(window.scrolls.back().substr(0, 4), "h 5 ");
    window.scrolls.clear();
    window.SetScrollBar(SB_VERT, 1000, 200, 0);
    ScriptedInput::Wheel(window, POINT{50, 50}, -1);
    ASSERT_EQ(window.scrolls.size(), 1u);
    EXPECT_EQ(window.scrolls.back(), "v 5 " + std::to_string(window.GetScrollBar(SB_VERT).position));
    EXPECT_GT(window.GetScrollBar(SB_VERT).position, 0);
}

TEST(WindowScrollBarTest, ChildrenFollowTheChildOriginAndReportTheirPlaceWithoutIt) {
    ScrolledWindow parent;
    ASSERT_TRUE(parent.Create(nullptr, RECT{0, 0, 300, 200}, "parent", true));
    Window before;
    ASSERT_TRUE(before.Create(&parent, RECT{10, 20, 60, 40}, "before", true));
    parent.SetChildOrigin(POINT{0, -15});
    EXPECT_EQ(before.GetWindowRect(), (RECT{10, 20, 60, 40}));
    EXPECT_EQ(before.ClientToScreen(POINT{0, 0}).y - parent.ClientToScreen(POINT{0, 0}).y, 5);
    Window after;
    ASSERT_TRUE(after.Create(&parent, RECT{10, 50, 60, 70}, "after", true));
    EXPECT_EQ(after.ClientToScreen(POINT{0, 0}).y - parent.ClientToScreen(POINT{0, 0}).y, 35);
    after.MoveWindow(RECT{10, 100, 60, 120});
    EXPECT_EQ(after.GetWindowRect(), (RECT{10, 100, 60, 120}));
    EXPECT_EQ(after.ClientToScreen(POINT{0, 0}).y - parent.ClientToScreen(POINT{0, 0}).y, 85);
    parent.SetChildOrigin(POINT{});
    EXPECT_EQ(before.ClientToScreen(POINT{0, 0}).y - parent.ClientToScreen(POINT{0, 0}).y, 20);
    after.DestroyWindow();
    before.DestroyWindow();
}

// The window manager keeps a window above its owner only when the window says it is a dialog
// of that owner; a window of its own stays a plain window.
TEST(WindowTest, AnOwnedWindowIsADialogOfItsOwnerForTheWindowManager) {
    Window owner;
    ASSERT_TRUE(owner.Create(nullptr, RECT{0, 0, 200, 100}, "owner", true));
    Window owned;
    owned.SetOwner(&owner);
    ASSERT_TRUE(owned.Create(nullptr, RECT{10, 10, 60, 60}, "owned", true));
    Window alone;
    ASSERT_TRUE(alone.Create(nullptr, RECT{0, 0, 60, 60}, "alone", true));
    const QWindow* ownedHandle = WindowWidget::Of(owned)->windowHandle();
    ASSERT_NE(ownedHandle, nullptr);
    EXPECT_EQ(ownedHandle->type(), Qt::Dialog);
    EXPECT_EQ(ownedHandle->transientParent(), WindowWidget::Of(owner)->windowHandle());
    EXPECT_EQ(owned.GetWindowRect(), (RECT{10, 10, 60, 60}));
    ASSERT_NE(WindowWidget::Of(alone)->windowHandle(), nullptr);
    EXPECT_EQ(WindowWidget::Of(alone)->windowHandle()->type(), Qt::Window);
}

TEST(WindowTest, ADialogFrameOffersACloseBoxOnlyAndOnlyTheProgramSizesIt) {
    Window plain;
    ASSERT_TRUE(plain.Create(nullptr, RECT{0, 0, 60, 60}, "plain", true));
    Window dialog;
    dialog.SetDialogFrame(true);
    ASSERT_TRUE(dialog.Create(nullptr, RECT{0, 0, 60, 60}, "dialog", true));
    const QWindow* plainHandle = WindowWidget::Of(plain)->windowHandle();
    const QWindow* dialogHandle = WindowWidget::Of(dialog)->windowHandle();
    ASSERT_NE(plainHandle, nullptr);
    ASSERT_NE(dialogHandle, nullptr);
    EXPECT_EQ(plainHandle->type(), Qt::Window);
    EXPECT_EQ(dialogHandle->type(), Qt::Dialog);
    const Qt::WindowFlags boxes = Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;
    EXPECT_EQ(dialogHandle->flags() & boxes, Qt::WindowFlags{});
    EXPECT_TRUE(dialogHandle->flags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(dialogHandle->minimumSize(), dialogHandle->maximumSize());
    dialog.MoveWindow(RECT{10, 10, 190, 90});
    EXPECT_EQ(dialog.GetWindowRect(), (RECT{10, 10, 190, 90}));
    EXPECT_EQ(dialogHandle->minimumSize(), QSize(180, 80));
    EXPECT_EQ(dialogHandle->maximumSize(), QSize(180, 80));
}

// What is asked of a hidden top-level window (a screen of a workspace tab behind the one in front)
// waits for its showing instead of showing it, and it then shows so; its place is where it was put,
// and never one of no size.
TEST(WindowTest, AHiddenTopLevelWindowTakesItsStateAndPlaceWithoutShowingAndShowsInThem) {
    Window window;
    ASSERT_TRUE(window.Create(nullptr, RECT{10, 20, 210, 120}, "hidden", false));
    const QWidget& widget = *WindowWidget::Of(window);
    window.ShowMinimized();
    EXPECT_TRUE(window.IsIconic());
    EXPECT_FALSE(window.IsWindowVisible());
    EXPECT_FALSE(widget.isVisible()) << "minimised into view";
    window.ShowWindow(true);
    EXPECT_TRUE(widget.isVisible());
    EXPECT_TRUE(widget.isMinimized());
    window.ShowWindow(false);
    GuiApplication::ProcessPendingMessages();
    EXPECT_FALSE(widget.isVisible());
    window.ShowRestored();
    window.MoveWindow(RECT{30, 40, 230, 150});
    EXPECT_FALSE(window.IsIconic());
    EXPECT_FALSE(widget.isVisible()) << "restored into view";
    EXPECT_EQ(window.GetWindowRect(), (RECT{30, 40, 230, 150}));
    window.ShowWindow(true);
    EXPECT_FALSE(widget.isMinimized());
    EXPECT_EQ(widget.geometry(), QRect(30, 40, 200, 110));
    window.MoveWindow(RECT{30, 40, 230, 40});
    const RECT place = window.GetWindowRect();
    EXPECT_GT(place.Height(), 0) << "a place of no size";
    EXPECT_EQ(widget.geometry().height(), place.Height());
}

// The window manager may do what it was asked (a minimise from its list) only after the program has
// hidden the window for a tab switch: the account takes it, unless the program has asked a state of
// the hidden window since, which stands.
TEST(WindowTest, AStateTheWindowSystemReportsOfAHiddenWindowIsHeldUnlessTheProgramAskedOneSince) {
    Window window;
    ASSERT_TRUE(window.Create(nullptr, RECT{10, 20, 210, 120}, "hidden", false));
    QWidget& widget = *WindowWidget::Of(window);
    window.ShowWindow(true);
    GuiApplication::ProcessPendingMessages();
    window.ShowWindow(false);
    GuiApplication::ProcessPendingMessages();
    ASSERT_FALSE(widget.isVisible());
    widget.setWindowState(Qt::WindowMinimized);
    EXPECT_TRUE(window.IsIconic()) << "the window manager's minimise left out";
    window.ShowWindow(true);
    EXPECT_TRUE(widget.isMinimized());
    EXPECT_EQ(window.GetNormalWindowRect(), (RECT{10, 20, 210, 120}));
    window.ShowWindow(false);
    GuiApplication::ProcessPendingMessages();
    window.ShowRestored();
    widget.setWindowState(Qt::WindowMaximized);
    EXPECT_FALSE(window.IsIconic());
    EXPECT_FALSE(window.IsZoomed()) << "a late report took the program's restore away";
    window.ShowWindow(true);
    EXPECT_FALSE(widget.isMinimized());
    EXPECT_FALSE(widget.isMaximized());
}

TEST(WindowTest, PostsFromFourThreadsArriveInPerThreadOrderOnTheGuiThread) {
    RecordingWindow window;
    ASSERT_TRUE(window.CreateMessageOnly("receiver"));
    constexpr int perThread = 10000;
    std::vector<std::thread> workers;
    for (WPARAM t = 0; t < 4; ++t) {
        workers.emplace_back([&window, t] {
            for (int i = 0; i < perThread; ++i)
                ASSERT_TRUE(window.PostMessage(WM_SEQUENCE, t, i));
        });
    }
    EXPECT_TRUE(PumpMessagesUntil([&] { return window.received >= 4 * perThread; }, "every posted message"));
    for (auto& worker : workers)
        worker.join();
    EXPECT_FALSE(window.handledOffGuiThread);
    for (const auto& sequence : window.sequences) {
        ASSERT_EQ(sequence.size(), static_cast<size_t>(perThread));
        for (int i = 0; i < perThread; ++i)
            ASSERT_EQ(sequence[static_cast<size_t>(i)], i);
    }
}

TEST(WindowTest, SendFromAWorkerReturnsTheHandlersResult) {
    RecordingWindow window;
    ASSERT_TRUE(window.CreateMessageOnly("answerer"));
    std::atomic<LRESULT> answer{-1};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        answer = SendMessage(window.GetSafeHwnd(), WM_QUESTION, 20, 2);
        done = true;
        // Wakes the GUI thread's wait once the answer is in.
        window.PostMessage(WM_USER + 3, 0, 0);
    });
    EXPECT_TRUE(PumpMessagesUntil([&] { return done.load(); }, "the worker's sent message to be answered"));
    worker.join();
    EXPECT_EQ(answer.load(), 42);
    EXPECT_FALSE(window.handledOffGuiThread);
    // On the GUI thread the handler runs at once.
    EXPECT_EQ(window.SendMessage(WM_QUESTION, 1, 1), 3);
}

// Counts the payloads alive, so a test sees what a window that went freed.
struct Payload {
    static inline int alive = 0;
    Payload() { ++alive; }
    Payload(const Payload&) = delete;
    ~Payload() { --alive; }
};

// Takes its payloads from the queue they wait in when their message arrives.
class PayloadWindow final : public Window {
public:
    ~PayloadWindow() override { DestroyWindow(); }
    bool Post(std::unique_ptr<Payload>& payload) {
        return payloads.Post(payload, [this] { return PostMessage(WM_PAYLOAD); });
    }
    PostedQueue<std::unique_ptr<Payload>> payloads;
    int taken = 0;

protected:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != WM_PAYLOAD)
            return Window::DefWindowProc(message, wParam, lParam);
        if (payloads.Take())
            ++taken;
        return 0;
    }
};

TEST(WindowTest, ABoundedWaitEndsWhenNothingComesAndStillDeliversWhatDoes) {
    // Nothing is posted: the wait must end by itself, or a pumping loop could never see its deadline.
    GuiApplication::ProcessPendingMessages();
    GuiApplication::WaitAndProcessMessages(std::chrono::milliseconds(20));
    RecordingWindow window;
    ASSERT_TRUE(window.CreateMessageOnly("bounded"));
    ASSERT_TRUE(window.PostMessage(WM_SEQUENCE, 0, 0));
    GuiApplication::WaitAndProcessMessages(std::chrono::seconds(60));
    EXPECT_EQ(window.received, 1);
}

TEST(WindowTest, APostToADestroyedWindowIsDroppedAndItsPayloadFreed) {
    Payload::alive = 0;
    auto window = std::make_unique<PayloadWindow>();
    ASSERT_TRUE(window->CreateMessageOnly("short-lived"));
    const HWND hwnd = window->GetSafeHwnd();
    auto first = std::make_unique<Payload>();
    ASSERT_TRUE(window->Post(first));
    EXPECT_EQ(first, nullptr);
    GuiApplication::ProcessPendingMessages();
    EXPECT_EQ(window->taken, 1);
    auto second = std::make_unique<Payload>();
    ASSERT_TRUE(window->Post(second));
    window->DestroyWindow();
    EXPECT_FALSE(Window::IsWindow(hwnd));
    GuiApplication::ProcessPendingMessages();
    EXPECT_EQ(window->taken, 1);
    // Once it is gone, a post is refused and the caller keeps the payload.
    auto third = std::make_unique<Payload>();
    EXPECT_FALSE(window->Post(third));
    EXPECT_NE(third, nullptr);
    third.reset();
    EXPECT_EQ(SendMessage(hwnd, WM_QUESTION, 1, 1), 0);
    // The one that never arrived goes with the window.
    EXPECT_EQ(Payload::alive, 1);
    window.reset();
    EXPECT_EQ(Payload::alive, 0);
}

TEST(WindowTest, WindowTimersFollowTheLayersClock) {
    RecordingWindow window;
    ASSERT_TRUE(window.CreateMessageOnly("timed"));
    EXPECT_EQ(window.SetTimer(7, 250), 7u);
    AdvanceClock(249);
    EXPECT_TRUE(window.timers.empty());
    AdvanceClock(1);
    EXPECT_EQ(window.timers, std::vector<UINT>{7});
    AdvanceClock(250);
    EXPECT_EQ(window.timers, (std::vector<UINT>{7, 7}));
    EXPECT_TRUE(window.KillTimer(7));
    AdvanceClock(1000);
    EXPECT_EQ(window.timers.size(), 2u);
    EXPECT_FALSE(window.KillTimer(7));
}

TEST(WindowTest, TimersOfADestroyedWindowStop) {
    RecordingWindow window;
    ASSERT_TRUE(window.CreateMessageOnly("timed"));
    window.SetTimer(1, 100);
    window.DestroyWindow();
    AdvanceClock(500);
    EXPECT_TRUE(window.timers.empty());
    EXPECT_EQ(window.events, std::vector<std::string>{"destroy"});
}

TEST(WindowTest, InputMessagesReachTheirHandlers) {
    RecordingWindow window;
    ASSERT_TRUE(window.Create(nullptr, RECT{0, 0, 100, 50}, "input", false));
    window.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MakeLParam(10, -3));
    window.SendMessage(WM_KEYDOWN, VK_RETURN, 1);
    EXPECT_EQ(window.events, (std::vector<std::string>{"down 5 10,-3", "key 13 1"}));
    EXPECT_EQ(window.GetClientRect(), (RECT{0, 0, 100, 50}));
    EXPECT_EQ(window.GetWindowText(), "input");
}

class ClosingChild : public Window {
public:
    ~ClosingChild() override { DestroyWindow(); }
    bool destroyed = false;

protected:
    void OnDestroy() override { destroyed = true; }
};

TEST(WindowTest, DestroyingAParentDestroysItsChildrenFirst) {
    RecordingWindow parent;
    ClosingChild child;
    ASSERT_TRUE(parent.Create(nullptr, RECT{0, 0, 200, 100}, "parent", false));
    ASSERT_TRUE(child.Create(&parent, RECT{10, 10, 50, 30}, "child"));
    EXPECT_EQ(child.GetParent(), &parent);
    EXPECT_EQ(child.GetWindowRect(), (RECT{10, 10, 50, 30}));
    parent.SendMessage(WM_CLOSE);
    EXPECT_TRUE(child.destroyed);
    EXPECT_EQ(child.GetSafeHwnd(), 0u);
    EXPECT_EQ(parent.GetSafeHwnd(), 0u);
    GuiApplication::ProcessPendingMessages();
}

} // namespace
} // namespace TheTovrik::platform

namespace TheTovrik::platform {
namespace {

class PaintedWindow : public Window {
public:
    ~PaintedWindow() override { DestroyWindow(); }
    int paints = 0;

protected:
    void OnPaint(DC& dc) override {
        ++paints;
        dc.FillRect(RECT{10, 10, 20, 20}, Brush(RGB(255, 0, 0)));
        dc.MoveTo(0, 30);
        dc.LineTo(40, 30);
    }
};

TEST(WindowTest, APaintedWindowSavesAsPng) {
    PaintedWindow window;
    ASSERT_TRUE(window.Create(nullptr, RECT{0, 0, 40, 40}, "painted", false));
    window.SetBackgroundColor(RGB(0, 0, 255));
    const std::string path = TestOutputPath("painted-window.png");
    ASSERT_TRUE(window.SaveAsPng(path));
    EXPECT_GE(window.paints, 1);
    auto picture = Bitmap::LoadFromFile(path);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->GetWidth(), 40);
    EXPECT_EQ(picture->GetPixel(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(picture->GetPixel(15, 15), RGB(255, 0, 0));
    EXPECT_EQ(picture->GetPixel(20, 20), RGB(0, 0, 255));
    EXPECT_EQ(picture->GetPixel(39, 30), RGB(0, 0, 0));
}

TEST(WindowTest, AWindowPrintsIntoABitmapWithItsChildren) {
    PaintedWindow parent;
    ASSERT_TRUE(parent.Create(nullptr, RECT{0, 0, 60, 60}, "parent", false));
    parent.SetBackgroundColor(RGB(0, 0, 255));
    PaintedWindow child;
    ASSERT_TRUE(child.Create(&parent, RECT{30, 30, 50, 50}, "child", true));
    child.SetBackgroundColor(RGB(0, 255, 0));
    auto bitmap = Bitmap::CreateCompatible(60, 60);
    ASSERT_TRUE(parent.PrintWindow(*bitmap));
    EXPECT_EQ(bitmap->GetPixel(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(bitmap->GetPixel(15, 15), RGB(255, 0, 0));
    EXPECT_EQ(bitmap->GetPixel(31, 31), RGB(0, 255, 0));

    Window never;
    EXPECT_FALSE(never.PrintWindow(*bitmap));
}

} // namespace
} // namespace TheTovrik::platform

namespace TheTovrik::platform {
namespace {

class ErasingWindow : public Window {
public:
    ~ErasingWindow() override { DestroyWindow(); }
    int erases = 0;
    int paints = 0;

protected:
    bool OnEraseBkgnd(DC& dc) override {
        ++erases;
        return Window::OnEraseBkgnd(dc);
    }
    void OnPaint(DC&) override { ++paints; }
};

TEST(WindowTest, InvalidatingWithoutEraseKeepsTheBackground) {
    ErasingWindow window;
    ASSERT_TRUE(window.Create(nullptr, RECT{0, 0, 30, 30}, "erase", true));
    GuiApplication::ProcessPendingMessages();
    window.UpdateWindow();
    ASSERT_GE(window.paints, 1);
    const int erases = window.erases;
    EXPECT_EQ(erases, window.paints);
    window.Invalidate(false);
    window.UpdateWindow();
    EXPECT_EQ(window.erases, erases);
    window.Invalidate(true);
    window.UpdateWindow();
    EXPECT_EQ(window.erases, erases + 1);
}

} // namespace
} // namespace TheTovrik::platform

namespace TheTovrik::platform {
namespace {

TEST(WindowTest, QtKeysTranslateToVirtualKeys) {
    const std::pair<int, UINT> cases[] = {
        {Qt::Key_A, 'A'},
        {Qt::Key_7, '7'},
        {Qt::Key_F1, VK_F1},
        {Qt::Key_F12, VK_F1 + 11},
        {Qt::Key_Return, VK_RETURN},
        {Qt::Key_Enter, VK_RETURN},
        {Qt::Key_Escape, VK_ESCAPE},
        {Qt::Key_Tab, VK_TAB},
        {Qt::Key_Backspace, VK_BACK},
        {Qt::Key_Delete, VK_DELETE},
        {Qt::Key_PageUp, VK_PRIOR},
        {Qt::Key_Down, VK_DOWN},
        {Qt::Key_Shift, VK_SHIFT},
        {Qt::Key_Control, VK_CONTROL},
        {Qt::Key_Alt, VK_MENU},
        {Qt::Key_Eacute, 0},
    };
    for (const auto& [key, vk] : cases)
        EXPECT_EQ(WindowWidget::VirtualKey(key), vk) << key;
    // Pressed the other way, each main key is the Qt key it came from (Enter is Return's twin).
    for (const auto& [key, vk] : cases) {
        if (vk != 0 && key != Qt::Key_Enter) {
            EXPECT_EQ(WindowWidget::QtKey(vk), key) << vk;
        }
    }
    EXPECT_EQ(WindowWidget::QtKey(VK_F1 + 23), Qt::Key_F24);
    EXPECT_EQ(WindowWidget::QtKey(VK_NUMPAD0), Qt::Key_unknown);
}

TEST(WindowTest, NumericPadKeysHaveTheirOwnVirtualKeys) {
    const std::pair<int, UINT> cases[] = {
        {Qt::Key_0, VK_NUMPAD0},      {Qt::Key_5, VK_NUMPAD0 + 5},  {Qt::Key_9, VK_NUMPAD0 + 9},
        {Qt::Key_Asterisk, VK_MULTIPLY}, {Qt::Key_Plus, VK_ADD},    {Qt::Key_Minus, VK_SUBTRACT},
        {Qt::Key_Period, VK_DECIMAL}, {Qt::Key_Comma, VK_DECIMAL},  {Qt::Key_Slash, VK_DIVIDE},
        // The pad's Enter and, without Num Lock, its cursor keys are the keys they stand for.
        {Qt::Key_Enter, VK_RETURN},   {Qt::Key_Home, VK_HOME},      {Qt::Key_Delete, VK_DELETE},
    };
    for (const auto& [key, vk] : cases)
        EXPECT_EQ(WindowWidget::VirtualKey(key, Qt::KeypadModifier | Qt::ControlModifier), vk) << key;
    // The main row's keys keep the codes of the main row.
    EXPECT_EQ(WindowWidget::VirtualKey(Qt::Key_5, Qt::ControlModifier), UINT{'5'});
    EXPECT_EQ(WindowWidget::VirtualKey(Qt::Key_Plus, Qt::NoModifier), 0u);
}

} // namespace
} // namespace TheTovrik::platform

namespace TheTovrik::platform {
namespace {

class KeyWindow : public Window {
public:
    ~KeyWindow() override { DestroyWindow(); }
    std::vector<std::string> events;

protected:
    void OnKeyDown(UINT vk, UINT, UINT) override { events.push_back("down " + std::to_string(vk)); }
    void OnChar(UINT ch, UINT, UINT) override { events.push_back("char " + std::to_string(ch)); }
    void OnKeyUp(UINT vk, UINT, UINT) override { events.push_back("up " + std::to_string(vk)); }
    void OnLButtonDblClk(UINT, POINT p) override {
        events.push_back("dblclk " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
};

QWidget* WidgetOf(const Window& window) {
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* windowWidget = dynamic_cast<WindowWidget*>(widget);
        if (windowWidget && windowWidget->Owner() == &window)
            return widget;
    }
    return nullptr;
}

TEST(WindowTest, QtInputEventsBecomeWindowMessages) {
    KeyWindow window;
    ASSERT_TRUE(window.Create(nullptr, RECT{0, 0, 50, 50}, "keys", false));
    QWidget* widget = WidgetOf(window);
    ASSERT_TRUE(widget);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QString(QChar(0xE9)));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(widget, &press);
    QCoreApplication::sendEvent(widget, &enter);
    QCoreApplication::sendEvent(widget, &release);
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(7, 9), QPointF(7, 9), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &click);
    EXPECT_EQ(window.events,
              (std::vector<std::string>{"char 233", "down 13", "char 13", "up 13", "dblclk 7,9"}));
}

UINT filteredKey = 0;
bool NoteFilteredKey(UINT, WPARAM wParam, LPARAM) {
    filteredKey = static_cast<UINT>(wParam);
    return false;
}

TEST(WindowTest, NumericPadEventsReachWindowsAndTheKeyFilterAsPadKeys) {
    KeyWindow window;
    ASSERT_TRUE(window.Create(nullptr, RECT{0, 0, 50, 50}, "keys", false));
    QWidget* widget = WidgetOf(window);
    ASSERT_TRUE(widget);
    GuiApplication::SetKeyFilter(&NoteFilteredKey);
    QKeyEvent five(QEvent::KeyPress, Qt::Key_5, Qt::KeypadModifier | Qt::ControlModifier, QStringLiteral("5"));
    QCoreApplication::sendEvent(widget, &five);
    EXPECT_EQ(filteredKey, VK_NUMPAD0 + 5);
    QKeyEvent plus(QEvent::KeyPress, Qt::Key_Plus, Qt::KeypadModifier, QStringLiteral("+"));
    QCoreApplication::sendEvent(widget, &plus);
    EXPECT_EQ(filteredKey, VK_ADD);
    QKeyEvent plusUp(QEvent::KeyRelease, Qt::Key_Plus, Qt::KeypadModifier, QStringLiteral("+"));
    QCoreApplication::sendEvent(widget, &plusUp);
    GuiApplication::SetKeyFilter(nullptr);
    // The pad still types its characters.
    EXPECT_EQ(window.events, (std::vector<std::string>{"down 101", "char 53", "down 107", "char 43", "up 107"}));
}

// A window that notes each press made on it or inside it.
class PressNotingWindow : public Window {
public:
    PressNotingWindow(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    ~PressNotingWindow() override { DestroyWindow(); }

protected:
    void OnMouseActivate() override { log_.push_back(name_); }

private:
    std::string name_;
    std::vector<std::string>& log_;
};

// Four columns of cells.
class CellGrid : public GridView {
public:
    ~CellGrid() override { DestroyWindow(); }
    int ViewRowCount() const override { return 20; }
    int ViewColCount() const override { return 4; }
    void ViewCell(int col, int row, GridCellLook& look) override { look.text = std::to_string(col * row); }
    int ViewColWidth(int) const override { return 80; }
    int ViewRowHeight(int) const override { return 20; }
};

struct PressedControl {
    const char* kind;
    // Makes the control inside the parent at the rectangle.
    std::function<std::unique_ptr<Window>(Window&, const RECT&)> make;
};

void PrintTo(const PressedControl& control, std::ostream* out) {
    *out << control.kind;
}

template <typename Control, typename Make> PressedControl MadeControl(const char* kind, Make make) {
    return PressedControl{kind, [make](Window& parent, const RECT& rect) -> std::unique_ptr<Window> {
                              auto control = std::make_unique<Control>();
                              if (!make(*control, parent, rect))
                                  return nullptr;
                              return control;
                          }};
}

const PressedControl kPressedControls[] = {
    MadeControl<Window>(
        "window", [](Window& w, Window& parent, const RECT& r) { return w.Create(&parent, r, "inner"); }),
    MadeControl<ButtonControl>("push button",
                               [](ButtonControl& w, Window& parent, const RECT& r) {
                                   return w.CreateButton(&parent, r, 1, ButtonControl::Kind::PushButton,
                                                         "Send");
                               }),
    MadeControl<ButtonControl>("check box",
                               [](ButtonControl& w, Window& parent, const RECT& r) {
                                   return w.CreateButton(&parent, r, 1, ButtonControl::Kind::AutoCheckBox,
                                                         "Live");
                               }),
    MadeControl<EditControl>("edit box", [](EditControl& w, Window& parent,
                                            const RECT& r) { return w.CreateEdit(&parent, r, 1, 0, "x"); }),
    MadeControl<EditControl>("multi-line edit box",
                             [](EditControl& w, Window& parent, const RECT& r) {
                                 return w.CreateEdit(&parent, r, 1, ES_MULTILINE, "x");
                             }),
    MadeControl<ComboBoxControl>("combo box text",
                                 [](ComboBoxControl& w, Window& parent, const RECT& r) {
                                     return w.CreateComboBox(&parent, r, 1, true);
                                 }),
    MadeControl<SpinBoxControl>("spin box", [](SpinBoxControl& w, Window& parent,
                                               const RECT& r) { return w.CreateSpinBox(&parent, r, 1); }),
    MadeControl<TabControl>("tabs",
                            [](TabControl& w, Window& parent, const RECT& r) {
                                if (!w.CreateTabs(&parent, r, 1))
                                    return false;
                                w.InsertItem(0, "One");
                                return true;
                            }),
    MadeControl<ListControl>("list row",
                             [](ListControl& w, Window& parent, const RECT& r) {
                                 if (!w.CreateList(&parent, r, 1, false))
                                     return false;
                                 w.InsertColumn(0, "Name", r.Width());
                                 for (int row = 0; row < 20; ++row)
                                     w.InsertItem(row, "Row " + std::to_string(row), row);
                                 return true;
                             }),
    MadeControl<TreeControl>("tree item",
                             [](TreeControl& w, Window& parent, const RECT& r) {
                                 if (!w.CreateTree(&parent, r, 1))
                                     return false;
                                 for (int item = 0; item < 20; ++item)
                                     w.InsertItem("Item " + std::to_string(item), 0, 0, 0);
                                 return true;
                             }),
    MadeControl<StaticControl>("label",
                               [](StaticControl& w, Window& parent, const RECT& r) {
                                   return w.CreateStatic(&parent, r, 1, StaticControl::Kind::Label, "Label");
                               }),
    MadeControl<BrowserControl>("browser", [](BrowserControl& w, Window& parent,
                                              const RECT& r) { return w.CreateBrowser(&parent, r, 1); }),
    MadeControl<CellGrid>("grid cell", [](CellGrid& w, Window& parent,
                                          const RECT& r) { return w.CreateGridView(&parent, r, 1); }),
};

class WindowPressTest : public ::testing::TestWithParam<PressedControl> {};

// A press reaches every window above the widget it lands on, the windows around a control that
// handles its press itself included, innermost first and before the press is handled; unless the
// window takes no input.
TEST_P(WindowPressTest, APressInsideAControlReachesEveryWindowAboveIt) {
    std::vector<std::string> told;
    PressNotingWindow top("top", told);
    ASSERT_TRUE(top.Create(nullptr, RECT{0, 0, 400, 300}, "top"));
    PressNotingWindow frame("frame", told);
    ASSERT_TRUE(frame.Create(&top, RECT{10, 10, 390, 290}, "frame"));
    PressNotingWindow view("view", told);
    ASSERT_TRUE(view.Create(&frame, RECT{10, 30, 370, 270}, "view"));
    const RECT rect{20, 20, 340, 220};
    const std::unique_ptr<Window> control = GetParam().make(view, rect);
    ASSERT_NE(control, nullptr);
    const POINT centre{rect.Width() / 2, rect.Height() / 2};

    ScriptedInput::ClickAsWindowSystem(*control, centre);
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(std::vector<std::string>(told.begin(), told.begin() + 3),
              (std::vector<std::string>{"view", "frame", "top"}));

    // A disabled control leaves the press to the window around it.
    told.clear();
    control->EnableWindow(false);
    ScriptedInput::ClickAsWindowSystem(*control, centre);
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(std::vector<std::string>(told.begin(), told.begin() + 3),
              (std::vector<std::string>{"view", "frame", "top"}));

    // Under a modal dialog the window takes no press.
    told.clear();
    control->EnableWindow(true);
    top.EnableWindow(false);
    ScriptedInput::ClickAsWindowSystem(*control, centre);
    EXPECT_TRUE(told.empty());
    top.EnableWindow(true);
}

// A window whose press opens a modal box; the button comes up while the box is up, and the box's
// hold swallows that release.
class ModalOnPressWindow : public PressNotingWindow {
public:
    using PressNotingWindow::PressNotingWindow;

protected:
    void OnLButtonDown(UINT, POINT point) override {
        Window box;
        bool ended = false;
        ModalLoop::SetScript([&](Window&) {
            ScriptedInput::ReleaseAsWindowSystem(*this, point);
            ended = true;
        });
        box.SetOwner(ModalLoop::FindOwner(this));
        if (box.Create(nullptr, RECT{0, 0, 60, 40}, "box", false))
            ModalLoop::Run(box, [&] { return ended; });
        ModalLoop::SetScript(nullptr);
    }
};

// Each press is told once, whatever became of the release of the one before.
TEST(WindowTest, APressIsToldWhenTheReleaseOfThePressBeforeWasSwallowedByAModalBox) {
    std::vector<std::string> told;
    PressNotingWindow top("top", told);
    ASSERT_TRUE(top.Create(nullptr, RECT{0, 0, 300, 200}, "top"));
    ModalOnPressWindow view("view", told);
    ASSERT_TRUE(view.Create(&top, RECT{10, 10, 290, 190}, "view"));
    ModalLoop::SetMainWindow(&top);

    ScriptedInput::PressAsWindowSystem(view, POINT{40, 30});
    ASSERT_EQ(told, (std::vector<std::string>{"view", "top"}));
    ScriptedInput::PressAsWindowSystem(view, POINT{40, 30});
    ScriptedInput::ReleaseAsWindowSystem(view, POINT{40, 30});
    EXPECT_EQ(told, (std::vector<std::string>{"view", "top", "view", "top"}));
    ModalLoop::SetMainWindow(nullptr);
}

// A window that notes the left button's presses and double clicks.
class ClickNotingWindow : public Window {
public:
    std::vector<std::string> clicks;
    ~ClickNotingWindow() override { DestroyWindow(); }

protected:
    void OnLButtonDown(UINT, POINT) override { clicks.push_back("press"); }
    void OnLButtonDblClk(UINT, POINT) override { clicks.push_back("double click"); }
};

// The window system's clicks that a script gives are single clicks, however many land on one place.
TEST(WindowTest, ScriptedClicksOfTheWindowSystemAtOnePlaceAreSingleClicks) {
    ClickNotingWindow window;
    ASSERT_TRUE(window.Create(nullptr, RECT{0, 0, 200, 100}, "clicks"));
    window.ShowWindow(true);
    for (int i = 0; i < 3; ++i)
        ScriptedInput::ClickAsWindowSystem(window, POINT{40, 30});
    EXPECT_EQ(window.clicks, (std::vector<std::string>{"press", "press", "press"}));
}

// A window that notes what the window system tells it of its activation.
class ActivationNotingWindow : public Window {
public:
    std::vector<bool> activations;
    ~ActivationNotingWindow() override { DestroyWindow(); }

protected:
    void OnNcActivate(bool active) override { activations.push_back(active); }
};

// A top-level window hears of the window manager's activation, and of its loss; not while a modal
// dialog holds it, which takes the activation back.
TEST(WindowTest, ATopLevelWindowHearsOfItsActivationUnlessAModalDialogHoldsIt) {
    ActivationNotingWindow first;
    ASSERT_TRUE(first.Create(nullptr, RECT{0, 0, 100, 80}, "first"));
    ActivationNotingWindow child;
    ASSERT_TRUE(child.Create(&first, RECT{10, 10, 50, 50}, "child"));
    ActivationNotingWindow second;
    ASSERT_TRUE(second.Create(nullptr, RECT{120, 0, 220, 80}, "second"));
    ScriptedInput::ActivateAsWindowManager(second);
    first.activations.clear();
    second.activations.clear();

    ScriptedInput::ActivateAsWindowManager(first);
    EXPECT_EQ(first.activations, (std::vector<bool>{true}));
    EXPECT_EQ(second.activations, (std::vector<bool>{false}));
    EXPECT_TRUE(child.activations.empty());

    first.activations.clear();
    second.activations.clear();
    second.EnableWindow(false);
    ScriptedInput::ActivateAsWindowManager(second);
    EXPECT_TRUE(second.activations.empty());
    second.EnableWindow(true);
}

INSTANTIATE_TEST_SUITE_P(Controls, WindowPressTest, ::testing::ValuesIn(kPressedControls),
                         [](const ::testing::TestParamInfo<PressedControl>& control) {
                             std::string name;
                             for (const char c : std::string_view(control.param.kind)) {
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     name += c;
                             }
                             return name;
                         });

} // namespace
} // namespace TheTovrik::platform

/*
 * Checks how windows behave when they are drawn on outside a normal paint, and how capture,
 * coordinates and held keys are tracked. Most tests create a window, act on it, and then read
 * pixels through PrintWindow or compare paint and frame counts, because a correct picture alone
 * would not reveal an extra repaint. Capture, key state and the frame observer are shared by the
 * whole process, so the tests that change them end by clearing them.
 */
#include "platform/gui/Bitmap.h"
#include "platform/gui/DC.h"
#include "platform/gui/GuiApplication.h"
#include "platform/gui/KeyState.h"
#include "platform/gui/Window.h"
#include "platform/gui/WindowWidget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include <chrono>

namespace TheTovrik::platform {
namespace {

constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);

class PlainWindow : public Window {
public:
    // Destroying the window here, not in the base destructor, means virtual calls made meanwhile
    // still reach this class.
    ~PlainWindow() override { DestroyWindow(); }
    int paints = 0;

protected:
    void OnPaint(DC&) override { ++paints; }
};

// Reads one pixel of the window as PrintWindow renders it, which may itself cause a paint. It uses
// EXPECT_TRUE because the ASSERT macros return without a value and cannot be used in a function
// that returns one.
COLORREF PixelOf(Window& window, int x, int y) {
    auto bitmap = Bitmap::CreateCompatible(40, 40);
    EXPECT_TRUE(window.PrintWindow(*bitmap));
    return bitmap->GetPixel(x, y);
}

TEST(ClientDCTest, WhatAClientDCDrawsShowsUntilTheWindowIsInvalidated) {
    PlainWindow window;
    ASSERT_TRUE(window.Create(nullptr, RECT{0, 0, 40, 40}, "client", false));
    window.SetBackgroundColor(kBlue);
    {
        // The inner block ends the DC's life before the window is read.
        auto dc = window.GetClientDC();
        ASSERT_TRUE(dc);
        dc->FillRect(RECT{0, 0, 10, 10}, Brush(kRed));
    }
    EXPECT_EQ(PixelOf(window, 5, 5), kRed);
    EXPECT_EQ(PixelOf(window, 20, 20), kBlue);
    // The second reading must show red with no further paint, which proves that the drawing was
    // kept and not produced again.
    const int paints = window.paints;
    EXPECT_EQ(PixelOf(window, 5, 5), kRed);
    EXPECT_EQ(window.paints, paints);

    // OnPaint only counts, so a repaint has nothing but the background to show and the red square
    // is lost.
    window.Invalidate(true);
    EXPECT_EQ(PixelOf(window, 5, 5), kBlue);
    EXPECT_GT(window.paints, paints);
}

TEST(ClientDCTest, ASecondClientDCForcesARepaintInstead) {
    PlainWindow window;
    ASSERT_TRUE(window.Create(nullptr, RECT{0, 0, 40, 40}, "nested", false));
    window.SetBackgroundColor(kBlue);
    {
        auto outer = window.GetClientDC();
        outer->FillRect(RECT{0, 0, 10, 10}, Brush(kRed));
        // Taken while the first DC is still alive. Neither drawing survives: both points read as
        // background afterwards.
        auto inner = window.GetClientDC();
        ASSERT_TRUE(inner);
        inner->FillRect(RECT{20, 20, 30, 30}, Brush(kGreen));
    }
    EXPECT_EQ(PixelOf(window, 5, 5), kBlue);
    EXPECT_EQ(PixelOf(window, 25, 25), kBlue);

    // A window that was never created has no client area to hand out, so it returns null.
    Window never;
    EXPECT_EQ(never.GetClientDC(), nullptr);
    EXPECT_FALSE(never.IsIconic());
}

int framesShown = 0;

// Turns the loop until a turn shows no frame, a bounded number of times.
void SettleFrames() {
    for (int turn = 0; turn < 20; ++turn) {
        const int before = framesShown;
        GuiApplication::ProcessPendingMessages();
        if (framesShown == before)
            return;
    }
}

// As the original platform's: a client DC shows what it draws and nothing when it draws nothing (a
// press that takes one to draw a field's pressed look, and the field draws none), and UpdateWindow
// paints what is invalid and nothing when nothing is.
TEST(ClientDCTest, NothingDrawnOrInvalidIsNotPaintedAgain) {
    PlainWindow window;
    ASSERT_TRUE(window.Create(nullptr, RECT{0, 0, 40, 40}, "still", true));
    GuiApplication::SetFrameObserver([](std::chrono::steady_clock::time_point) { ++framesShown; });
    // Showing the window produces frames of its own. They are drained and the counter is zeroed,
    // so the counts below belong to the steps tested.
    SettleFrames();
    framesShown = 0;
    window.UpdateWindow();
    EXPECT_EQ(framesShown, 0);
    {
        auto dc = window.GetClientDC();
        ASSERT_TRUE(dc);
        // Measuring text uses the DC without drawing, so releasing it must not show a frame.
        EXPECT_GT(dc->GetTextExtent("measured").cx, 0);
    }
    SettleFrames();
    EXPECT_EQ(framesShown, 0);

    // The DC is a temporary that dies at the end of this statement, so the drawing is complete
    // before the loop turns.
    window.GetClientDC()->FillRect(RECT{0, 0, 10, 10}, Brush(kRed));
    SettleFrames();
    EXPECT_EQ(framesShown, 1);
    const int paints = window.paints;
    window.InvalidateRect(RECT{0, 0, 10, 10});
    // Paints at once: both counts rise by one without the message loop being turned.
    window.UpdateWindow();
    EXPECT_EQ(window.paints, paints + 1);
    EXPECT_EQ(framesShown, 2);
    // The observer belongs to the application, not to this test, and would go on counting later
    // tests' frames.
    GuiApplication::SetFrameObserver(nullptr);
}

TEST(ClientDCTest, CaptureIsHeldByOneWindowAndEndsWithIt) {
    auto first = std::make_unique<PlainWindow>();
    PlainWindow second;
    ASSERT_TRUE(first->Create(nullptr, RECT{0, 0, 10, 10}, "first", false));
    ASSERT_TRUE(second.Create(nullptr, RECT{0, 0, 10, 10}, "second", false));
    EXPECT_EQ(Window::GetCapture(), nullptr);
    // SetCapture returns the previous holder, so the three calls give null, first and second in
    // turn.
    EXPECT_EQ(first->SetCapture(), nullptr);
    EXPECT_EQ(second.SetCapture(), first.get());
    EXPECT_EQ(first->SetCapture(), &second);
    // The first window holds the capture at this point, so destroying it must clear the holder and
    // not leave a pointer to a dead window.
    first.reset();
    EXPECT_EQ(Window::GetCapture(), nullptr);
    second.SetCapture();
    Window::ReleaseCapture();
    EXPECT_EQ(Window::GetCapture(), nullptr);
    GuiApplication::ProcessPendingMessages();
}

TEST(ClientDCTest, AChildsClientOriginIsOffsetOnTheScreen) {
    PlainWindow parent;
    ASSERT_TRUE(parent.Create(nullptr, RECT{0, 0, 100, 100}, "parent", true));
    PlainWindow child;
    ASSERT_TRUE(child.Create(&parent, RECT{15, 25, 50, 50}, "child", true));
    const POINT parentOrigin = parent.ClientToScreen(POINT{0, 0});
    // The parent's place on the screen is not fixed, so the result is compared relative to it: 15
    // + 1 = 16 across and 25 + 2 = 27 down.
    EXPECT_EQ(child.ClientToScreen(POINT{1, 2}), (POINT{parentOrigin.x + 16, parentOrigin.y + 27}));
    EXPECT_FALSE(child.IsIconic());
    EXPECT_EQ(child.GetNormalWindowRect(), (RECT{15, 25, 50, 50}));
    EXPECT_EQ(child.GetMinTrackSize(), kDefaultMinTrackSize);
    GuiApplication::ProcessPendingMessages();
}

TEST(ClientDCTest, KeysPressedInAWindowReadAsHeldUntilReleased) {
    PlainWindow window;
    ASSERT_TRUE(window.Create(nullptr, RECT{0, 0, 10, 10}, "keys", false));
    WindowWidget* widget = nullptr;
    // Key events go to the Qt widget, not to the Window, so the widget is searched for by its
    // owner. The cast gives null for widgets of other kinds, which are skipped.
    for (QWidget* candidate : QApplication::allWidgets()) {
        auto* windowWidget = dynamic_cast<WindowWidget*>(candidate);
        if (windowWidget && windowWidget->Owner() == &window)
            widget = windowWidget;
    }
    ASSERT_TRUE(widget);
    EXPECT_FALSE(IsKeyDown(VK_HOME));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
    // sendEvent delivers before it returns, so the key state can be read straight away.
    QApplication::sendEvent(widget, &press);
    EXPECT_TRUE(IsKeyDown(VK_HOME));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Home, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
    EXPECT_FALSE(IsKeyDown(VK_HOME));
    // Marks a key as held without an event, and no release follows, so only ForgetHeldKeys can
    // clear it.
    NoteKeyTransition(VK_END, true);
    ForgetHeldKeys();
    EXPECT_FALSE(IsKeyDown(VK_END));
}

} // namespace
} // namespace TheTovrik::platform

namespace TheTovrik::platform {
namespace {

// Asks for a client DC from inside its own paint.
class SelfDrawingWindow : public Window {
public:
    ~SelfDrawingWindow() override { DestroyWindow(); }
    int paints = 0;
    bool gotDC = false;

protected:
    void OnPaint(DC&) override {
        ++paints;
        auto dc = GetClientDC();
        gotDC = dc != nullptr;
        if (dc)
            dc->FillRect(RECT{0, 0, 10, 10}, Brush(RGB(255, 0, 0)));
    }
};

TEST(ClientDCTest, AClientDCAskedForWhilePaintingDoesNotPaintAgain) {
    SelfDrawingWindow window;
    ASSERT_TRUE(window.Create(nullptr, RECT{0, 0, 40, 40}, "self", false));
    window.SetBackgroundColor(RGB(0, 0, 255));
    auto bitmap = Bitmap::CreateCompatible(40, 40);
    ASSERT_TRUE(window.PrintWindow(*bitmap));
    // The request made inside OnPaint is granted, but it neither starts a second paint nor leaves
    // its red square in the printed picture.
    EXPECT_EQ(window.paints, 1);
    EXPECT_TRUE(window.gotDC);
    EXPECT_EQ(bitmap->GetPixel(5, 5), RGB(0, 0, 255));
}

} // namespace
} // namespace TheTovrik::platform

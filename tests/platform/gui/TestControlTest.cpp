#include "platform/gui/GuiApplication.h"
#include "platform/gui/TestControl.h"
#include "platform/gui/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace TheTovrik::platform {
namespace {

using Lines = std::vector<std::string>;

class KeyRecorder : public Window {
public:
    std::vector<UINT> chars;

protected:
    void OnChar(UINT c, UINT, UINT) override { chars.push_back(c); }
};

TEST(TestControlTest, RequestsAnswerWhatTheWindowsShowAndNameTheirErrors) {
    KeyRecorder window;
    ASSERT_TRUE(window.Create(nullptr, RECT{0, 0, 120, 80}, "Quotes\nlive", true));
    const std::string hwnd = std::to_string(window.GetSafeHwnd());
    TestControlServer control;
    control.AddCommand("echo", [](const Lines& words) { return words; });

    const Lines windows = control.Execute("windows");
    EXPECT_NE(std::find(windows.begin(), windows.end(), hwnd + " 1 Quotes\nlive"), windows.end());
    EXPECT_EQ(control.Execute("title " + hwnd), Lines{"Quotes\nlive"});
    EXPECT_EQ(control.Execute("echo a  b"), (Lines{"echo", "a", "b"}));

    struct Case {
        std::string request;
        std::string answer;
    };
    const Case cases[] = {
        {"", "ERR empty request"},
        {"launch", "ERR unknown command launch"},
        {"title", "ERR title: no window named"},
        {"title 999999", "ERR no window 999999"},
        {"title -1", "ERR no window -1"},
        {"click " + hwnd + " 1", "ERR click <hwnd> <x> <y>"},
        {"click " + hwnd + " 1 y", "ERR click <hwnd> <x> <y>"},
        {"key " + hwnd + " 4096", "ERR key <hwnd> <virtual key>"},
        {"type " + hwnd, "ERR type <hwnd> <text>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(control.Execute(c.request), Lines{c.answer}) << c.request;
}

TEST(TestControlTest, InputIsAnsweredFirstAndDeliveredByTheLoop) {
    KeyRecorder window;
    ASSERT_TRUE(window.Create(nullptr, RECT{0, 0, 120, 80}, "keys", true));
    const std::string hwnd = std::to_string(window.GetSafeHwnd());
    TestControlServer control;
    EXPECT_EQ(control.Execute("type " + hwnd + " a b"), Lines{"OK"});
    EXPECT_TRUE(window.chars.empty());
    GuiApplication::ProcessPendingMessages();
    EXPECT_EQ(window.chars, (std::vector<UINT>{'a', ' ', 'b'}));

    // A window gone before its input is due takes none.
    EXPECT_EQ(control.Execute("type " + hwnd + " c"), Lines{"OK"});
    window.DestroyWindow();
    GuiApplication::ProcessPendingMessages();
    EXPECT_EQ(window.chars.size(), 3u);
}

// The start-up bench measures to this answer: the monotonic time, in nanoseconds, at which a shown
// window's first paint was done.
TEST(TestControlTest, PaintedAnswersWhenTheFirstWindowWasPainted) {
    const auto before = std::chrono::steady_clock::now();
    KeyRecorder window;
    ASSERT_TRUE(window.Create(nullptr, RECT{0, 0, 120, 80}, "painted", true));
    TestControlServer control;
    const auto limit = before + std::chrono::seconds(10);
    while (!GuiApplication::FirstPaintTime() && std::chrono::steady_clock::now() < limit)
        GuiApplication::ProcessPendingMessages();
    ASSERT_TRUE(GuiApplication::FirstPaintTime()) << "no window of this program was ever painted";

    const Lines answer = control.Execute("painted");
    ASSERT_EQ(answer.size(), 1u);
    const long long painted = std::stoll(answer[0]);
    EXPECT_EQ(painted, std::chrono::duration_cast<std::chrono::nanoseconds>(
                           GuiApplication::FirstPaintTime()->time_since_epoch())
                           .count());
    EXPECT_LE(painted, std::chrono::duration_cast<std::chrono::nanoseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count());
}

} // namespace
} // namespace TheTovrik::platform

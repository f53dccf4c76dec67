/*
 * Checks the texts, icons and painted look of the status bar against a fake link and clocks moved
 * by hand. The bar reaches the link through a static source, reads its byte count and reply times
 * every fifth second, and resets them for the next interval. Tests put numbers into the fake, let
 * seconds pass and compare the whole text pane. Time starts at 14:07:09, so the first measurement
 * falls on 02:07:14 PM.
 */
#include "app/BaseStatusBar.h"
#include "app/StatusBarLink.h"
#include "../common/ReferencePicture.h"

#include "platform/Clock.h"
#include "platform/WallClock.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/GuiTimerQueue.h"

#include "../common/ReferencePicture.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace TheTovrik {
namespace {

// 2026-03-05 14:07:09 UTC.
constexpr int64_t kStartMs = 1772719629000;

// Stands in for the connection with plain fields that a test sets directly and can read back to
// see whether the bar has reset them.
class FakeLink final : public StatusBarLink {
public:
    uint32_t GetReceivedBytes() override { return bytes; }
    void ResetReceivedBytes() override { bytes = 0; }
    LinkTimes GetLinkStatistics() override { return stats; }
    // Clears only what the average is made from. The last, smallest and largest times stay, so a
    // test may change just one of them for the next interval.
    void ResetLinkStatistics() override {
        stats.sum = 0;
        stats.count = 0;
    }

    uint32_t bytes = 0;
    LinkTimes stats;
};

class FakeSource final : public BaseStatusBar::LinkSource {
public:
    StatusBarLink* GetStatusBarLink() override { return &link; }
    FakeLink link;
};

// Joins a bar in an 1100 pixel frame to the fakes. Members are destroyed in reverse order: the bar
// goes before its parent window, and the scoped wall clock before the clock it refers to.
class StatusBarTest : public ::testing::Test {
protected:
    // Clock and source are installed before the bar is created, so that it runs on them from its
    // first moment.
    void SetUp() override {
        platform::SetClock(&clock_);
        BaseStatusBar::SetLinkSource(&source_);
        ASSERT_TRUE(parent_.Create(nullptr, platform::RECT{0, 0, 1100, 60}, "frame", false));
        ASSERT_TRUE(bar_.Create(parent_));
    }
    // The bar goes first, while its source and clock are still in place. The static pointers are
    // then cleared because they point into this fixture, which is about to be destroyed.
    void TearDown() override {
        bar_.DestroyWindow();
        BaseStatusBar::SetLinkSource(nullptr);
        platform::SetClock(nullptr);
    }
    // Seconds pass on both clocks; the bar's timer fires once a second.
    void Pass(int seconds) {
        // Steps one second at a time and runs the due timers after each, so that the bar gets
        // every tick. One jump of several seconds would not show what happens at the ticks
        // between.
        for (int i = 0; i < seconds; ++i) {
            wall_.Advance(1000);
            clock_.Advance(1000);
            platform::GuiTimerQueue::Instance().RunDue();
        }
    }
    const std::string& Text() const { return bar_.GetPaneText(BaseStatusBar::kTextPane); }

    platform::ManualClock clock_{1000};
    platform::ManualWallClock wall_{kStartMs};
    platform::ScopedWallClock scopedWall_{wall_};
    FakeSource source_;
    platform::Window parent_;
    BaseStatusBar bar_;
};

TEST_F(StatusBarTest, DefaultTextAndMeasurementsEveryFiveSeconds) {
    Pass(1);
    // The rate and the reply time are shown, still empty.
    EXPECT_EQ(Text(), "03/05/26    02:07:10 PM               Windows: 0");

    // 5000 bytes over five seconds are 1000 bytes or 8000 bits a second, shown as 8.0 K bps. The
    // reply time shown is the last one, 120 ms, not the average of 300 / 3 = 100.
    source_.link.bytes = 5000;
    source_.link.stats = LinkTimes{300, 3, 50, 200, 120};
    Pass(3);
    // Less than five seconds since the bar was made: no rate or reply time yet.
    EXPECT_EQ(Text(), "03/05/26    02:07:13 PM               Windows: 0");
    Pass(1);
    EXPECT_EQ(Text(), "03/05/26    02:07:14 PM     Bandwidth: 8.0 K bps      Speed : 120 ms     Windows: 0");
    // Measuring has emptied the counters, so the next rate covers only its own five seconds: 1000
    // bytes give 1000 * 8 / 5 = 1600 bits a second, or 1.6 K bps.
    EXPECT_EQ(source_.link.bytes, 0u);
    EXPECT_EQ(source_.link.stats.count, 0);

    source_.link.bytes = 1000;
    source_.link.stats.last = 80;
    Pass(4);
    EXPECT_EQ(Text(), "03/05/26    02:07:18 PM     Bandwidth: 8.0 K bps      Speed : 120 ms     Windows: 0");
    Pass(1);
    EXPECT_EQ(Text(), "03/05/26    02:07:19 PM     Bandwidth: 1.6 K bps      Speed : 80 ms     Windows: 0");
}

TEST_F(StatusBarTest, EveryItemInItsOrder) {
    bar_.SetDisplaySettings(0, 0, 30, 0x01010101, 0x01010101, 0x00010101);
    bar_.SetWindowCount(3);
    source_.link.bytes = 10000;
    source_.link.stats = LinkTimes{400, 4, 20, 250, 90};
    bar_.SetConnectionState(BaseStatusBar::Lost);
    Pass(5);
    // After a single measurement the current, largest and average rates are all 10000 * 8 / 5 =
    // 16000 bits a second. The average reply time is 400 / 4 = 100.0 ms.
    EXPECT_EQ(Text(),
              "03/05/26    02:07:14 PM     Bandwidth: 16.0 K bps      Max Bandwidth: 16.0 K bps     "
              "Avg Bandwidth: 16.0 K bps      Speed : 90 ms     Avg Speed : 100.0 ms     Max Speed : 250 ms"
              "     Min Speed : 20 ms     Lost Connection for 00:00:05     Windows: 3");
}

TEST_F(StatusBarTest, ANarrowFrameKeepsEveryPaneInsideTheBar) {
    // The fixture has already made the bar in its wide frame, so that window has to go before the
    // bar is created in the narrow one.
    bar_.DestroyWindow();
    platform::Window narrow;
    ASSERT_TRUE(narrow.Create(nullptr, platform::RECT{0, 0, 823, 60}, "frame", false));
    ASSERT_TRUE(bar_.Create(narrow));
    bar_.SetDisplaySettings(0, 0, 30, 0x01010101, 0x01010101, 0x00010101);
    bar_.SetPaneTextAndTip(BaseStatusBar::kSessionPane, "Connected to bank");
    bar_.SetConnectionState(BaseStatusBar::Connected);
    Pass(5);
    platform::Window* window = bar_.GetWindow();
    ASSERT_NE(window, nullptr);
    const platform::RECT client = window->GetClientRect();
    EXPECT_EQ(client.Width(), 823);
    auto painted = platform::Bitmap::CreateCompatible(client.Width(), client.Height());
    ASSERT_TRUE(window->PrintWindow(*painted));
    EXPECT_TRUE(testing::MatchesReferencePicture(*painted, "gui/status-bar-823.png"));
    // The narrow frame is a local that ends with this test, before TearDown, so the bar must leave
    // it first.
    bar_.DestroyWindow();
}

// Every item on, on a red bar with yellow text: the text pane grows so that no item is cut.
TEST_F(StatusBarTest, EveryItemShowsWholeInTheColoursChosen) {
    bar_.SetDisplaySettings(4, 5, 30, 0x01010101, 0x01010101, 0x00010101);
    bar_.SetWindowCount(3);
    source_.link.bytes = 10000;
    source_.link.stats = LinkTimes{400, 4, 20, 250, 90};
    bar_.SetConnectionState(BaseStatusBar::Lost);
    Pass(5);
    platform::Window* window = bar_.GetWindow();
    ASSERT_NE(window, nullptr);
    // Wider than the 1100 pixel frame, so that the picture has room for the whole text.
    window->MoveWindow(platform::RECT{0, 0, 1600, bar_.GetHeight()});
    const platform::RECT client = window->GetClientRect();
    auto painted = platform::Bitmap::CreateCompatible(client.Width(), client.Height());
    ASSERT_TRUE(window->PrintWindow(*painted));
    EXPECT_TRUE(testing::MatchesReferencePicture(*painted, "gui/status-bar-every-item-red.png"));
    // The items show as soon as they are chosen, before the next tick.
    bar_.SetDisplaySettings(0, 0, 30, 0x00000101, 0, 0);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(Text().rfind("03/05/26    02:07:14 PM", 0), 0u);
    EXPECT_EQ(Text().find("Windows"), std::string::npos);
}

TEST_F(StatusBarTest, LostConnectionCountsUntilConnected) {
    bar_.SetDisplaySettings(0, 0, 30, 0x00010001, 0, 0x00010100);
    bar_.SetConnectionState(BaseStatusBar::Lost);
    Pass(7);
    // Measured at the fifth second with no bytes received, hence 0.0, while the lost time goes on
    // counting to the seventh.
    EXPECT_EQ(Text(), "     Bandwidth: 0.0 K bps      Lost Connection for 00:00:07     Windows: 0");
    bar_.SetConnectionState(BaseStatusBar::Connected);
    Pass(1);
    EXPECT_EQ(Text(), "     Bandwidth: 0.0 K bps      Windows: 0");
}

TEST_F(StatusBarTest, ConnectionStatesShowTheirIcons) {
    EXPECT_EQ(bar_.GetPaneIcon(BaseStatusBar::kConnectionPane), BaseStatusBar::kIconNotConnected);
    EXPECT_EQ(bar_.GetPaneIcon(BaseStatusBar::kActivityPane), BaseStatusBar::kIconActivityIdle);
    // Lost has no icon of its own; it shares the one for not connected.
    const std::pair<int, int> steps[] = {
        {BaseStatusBar::Connected, BaseStatusBar::kIconConnected},
        {BaseStatusBar::Negotiating, BaseStatusBar::kIconNegotiating},
        {BaseStatusBar::NotConnected, BaseStatusBar::kIconNotConnected},
        {BaseStatusBar::Lost, BaseStatusBar::kIconNotConnected},
    };
    for (const auto& [state, icon] : steps) {
        bar_.SetConnectionState(state);
        EXPECT_EQ(bar_.GetPaneIcon(BaseStatusBar::kConnectionPane), icon) << state;
    }
}

TEST_F(StatusBarTest, WithoutTheApplicationNothingIsMeasured) {
    BaseStatusBar::SetLinkSource(nullptr);
    bar_.SetConnectionState(BaseStatusBar::Connected);
    // Without a source, even a state of Connected leaves the icon at not connected.
    EXPECT_EQ(bar_.GetPaneIcon(BaseStatusBar::kConnectionPane), BaseStatusBar::kIconNotConnected);
    Pass(4);
    EXPECT_EQ(Text(), "03/05/26    02:07:13 PM               Windows: 0");
    // The fifth second would measure: without the application the pane stays as it was.
    Pass(1);
    // The time stands still as well: the wall clock is at 02:07:14, but the text keeps 02:07:13.
    EXPECT_EQ(Text(), "03/05/26    02:07:13 PM               Windows: 0");
}

TEST_F(StatusBarTest, TextsDoNotFollowTheUserLocale) {
    // Copied into a string because a later setlocale call may overwrite the buffer it returns.
    const std::string old = std::setlocale(LC_ALL, nullptr);
    // German writes a decimal comma, so a text formatted by the locale would read 6,9 instead of
    // 6.9. The test fails where this locale is not installed.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    bar_.SetDisplaySettings(0, 0, 30, 0x01010101, 0x00000101, 0x00010100);
    source_.link.bytes = 4321;
    source_.link.stats = LinkTimes{300, 2, 100, 200, 150};
    bar_.SetConnectionState(BaseStatusBar::Lost);
    Pass(7);
    // Put back before the comparison, so that a mismatch is reported under the usual locale. The
    // rate is 4321 * 8 / 5 = 6913.6 bits a second, shown as 6.9, and the average time 300 / 2 =
    // 150.0 ms.
    std::setlocale(LC_ALL, old.c_str());
    EXPECT_EQ(
        Text(),
        "03/05/26    02:07:16 PM     Bandwidth: 6.9 K bps      Max Bandwidth: 6.9 K bps     "
        "Avg Bandwidth: 6.9 K bps      Avg Speed : 150.0 ms     Lost Connection for 00:00:07     Windows: 0");
}

TEST_F(StatusBarTest, ServerTextGoesToItsPaneWithItsTip) {
    bar_.SetPaneTextAndTip(BaseStatusBar::kSessionPane, "Connected to Server");
    EXPECT_EQ(bar_.GetPaneText(BaseStatusBar::kSessionPane), "Connected to Server");
    EXPECT_EQ(bar_.GetPaneTip(BaseStatusBar::kSessionPane), "Connected to Server");
}

} // namespace
} // namespace TheTovrik

/*
 * Checks when the browser control counts a navigation: creating it only stores the address, SetURL
 * goes there at once, and showing it goes to the stored address again.
 */
#include "controls/KQWebBrowserCtrl.h"
#include "ControlTestFixture.h"

#include <gtest/gtest.h>

namespace TheTovrik {
namespace {

using platform::RECT;

TEST(KQWebBrowserCtrlTest, KeepsItsAddressAndGoesThere) {
    testing::RecordingContainer container;
    KQWebBrowserCtrl browser;
    ASSERT_TRUE(browser.Create(RECT{0, 0, 200, 100}, &container, 0, "http://127.0.0.1:1/start"));
    EXPECT_EQ(browser.GetWindowText(), "http://127.0.0.1:1/start");
    EXPECT_EQ(browser.GetURL(), "http://127.0.0.1:1/start");
    EXPECT_EQ(browser.GetNavigationCount(), 0);
    browser.SetURL("http://127.0.0.1:1/next");
    EXPECT_EQ(browser.GetWindowText(), "http://127.0.0.1:1/next");
    EXPECT_EQ(browser.GetLocation(), "http://127.0.0.1:1/next");
    EXPECT_EQ(browser.GetNavigationCount(), 1);
}

TEST(KQWebBrowserCtrlTest, HidingAndShowingReloadsTheAddress) {
    testing::RecordingContainer container;
    KQWebBrowserCtrl browser;
    ASSERT_TRUE(browser.Create(RECT{0, 0, 200, 100}, &container, 0, "http://127.0.0.1:1/start"));
    // Hiding leaves the count at 0; only the shows below add to it.
    browser.Show(false);
    EXPECT_EQ(browser.GetNavigationCount(), 0);
    browser.Show(true);
    // The second call finds the control already shown and still counts, which makes 2: a reload
    // follows every Show(true) here, not just the change from hidden to shown.
    browser.Show(true);
    EXPECT_EQ(browser.GetNavigationCount(), 2);
    EXPECT_EQ(browser.GetLocation(), "http://127.0.0.1:1/start");
    browser.SetVisible(false);
    EXPECT_FALSE(browser.GetVisible());
}

} // namespace
} // namespace TheTovrik

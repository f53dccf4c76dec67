/*
 * Exercises the workspace manager with a real frame and tab bar and with fake image windows. The
 * manager holds the tabs and knows the windows on them by plain pointers, while the tests own the
 * windows. Most cases start from ResetTabs, add windows to tabs, and then check which windows are
 * shown, found, captured or closed. The tab bar and the manager are compared whenever the names
 * are read, so a change that reaches just one of them is noticed. The last test covers the pairing
 * of workspace names with list rows, which needs no window.
 */
#include "app/WorkspaceManager.h"
#include "WorkspaceTestSupport.h"

#include "app/BaseStatusBar.h"
#include "app/WorkspaceCommands.h"
#include "app/WorkspaceControlWnd.h"
#include "lists/QueryResultList.h"
#include "lists/StringMapping.h"
#include "app/clsWorkspaceConfiguration.h"
#include "platform/gui/GuiApplication.h"
#include "session/ActiveImages.h"
#include "session/UsedImages.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace TheTovrik {
namespace {

using testing::FakeWorkspaceWindow;

// Text that cannot be read would leave the zero id, which these tests use for windows without a
// server image. The check keeps a typing error from turning into such a window.
GuidString Guid(const char* text) {
    GuidString guid;
    guid.SetFromString(text);
    EXPECT_NE(guid, GuidString(0)) << text;
    return guid;
}

const GuidString kImageA = Guid("11111111-0000-0000-0000-000000000001");
const GuidString kImageB = Guid("11111111-0000-0000-0000-000000000002");

class WorkspaceManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(frame_.Create(nullptr, platform::RECT{0, 0, 800, 600}, "main frame"));
        // The bar needs the frame as its parent, and the manager is given the bar once it has been
        // created.
        ASSERT_TRUE(tabBar_.Create(frame_));
        manager_.SetTabBar(&tabBar_);
    }
    void TearDown() override {
        // The manager lets go of the bar before the frame that contains it is destroyed.
        manager_.SetTabBar(nullptr);
        frame_.DestroyWindow();
    }

    // Besides collecting the names, this compares the bar's text and item count with the
    // manager's, so that each call also checks that the two agree.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (int i = 0; i < manager_.GetTabCount(); ++i) {
            names.push_back(manager_.GetTabName(i));
            EXPECT_EQ(tabBar_.GetItemText(i), names.back()) << i;
        }
        EXPECT_EQ(tabBar_.GetItemCount(), manager_.GetTabCount());
        return names;
    }

    // The rectangle gives a window 200 wide and 100 high, a width that turns up again in the
    // capture test.
    std::unique_ptr<FakeWorkspaceWindow> Window(int screenId, const GuidString& guid) {
        return std::make_unique<FakeWorkspaceWindow>(&frame_, platform::RECT{10, 10, 210, 110}, screenId, guid);
    }

    platform::Window frame_;
    WorkspaceControlWnd tabBar_;
    WorkspaceManager manager_;
};

TEST_F(WorkspaceManagerTest, TabOperations) {
    auto window = Window(5, kImageA);
    struct Step {
        const char* what;
        std::function<bool()> run;
        bool result;
        std::vector<std::string> names;
        int current;
    };
    // The steps share one manager and build on each other, so a step inserted or removed changes
    // what the later ones have to expect.
    const std::vector<Step> steps = {
        {"a window with no current tab", [&] { return manager_.AddImageWindow(window.get(), -1, nullptr); }, false,
         {}, -1},
        {"add the first tab", [&] { return manager_.AddTab(0, "One"); }, true, {"One"}, 0},
        {"a name-less tab appends", [&] { return manager_.AddTab(7, nullptr); }, true,
         {"One", "Blank Workspace"}, 0},
        {"an index inside inserts there", [&] { return manager_.AddTab(1, "Mid"); }, true,
         {"One", "Mid", "Blank Workspace"}, 0},
        {"switch to another", [&] { return manager_.SwitchToTab(1); }, true, {"One", "Mid", "Blank Workspace"}, 1},
        {"switch to the current", [&] { return manager_.SwitchToTab(1); }, true,
         {"One", "Mid", "Blank Workspace"}, 1},
        {"switch beyond the last", [&] { return manager_.SwitchToTab(3); }, false,
         {"One", "Mid", "Blank Workspace"}, 1},
        {"delete the current", [&] { return manager_.DeleteTab(1); }, true, {"One", "Blank Workspace"}, 1},
        {"delete beyond the last", [&] { return manager_.DeleteTab(2); }, false, {"One", "Blank Workspace"}, 1},
        {"delete the current last", [&] { return manager_.DeleteTab(1); }, true, {"One"}, 0},
        {"reset", [&] {
             // The reset returns nothing, so the step supplies the true that the table compares.
             // Whatever tabs were left, four with fixed names replace them.
             manager_.ResetTabs();
             return true;
         },
         true, {"One", "Two", "Three", "Four"}, 0},
        {"delete the last tab", [&] { return manager_.DeleteLastTab(); }, true, {"One", "Two", "Three"}, 2},
    };
    // Deleting the current tab 1 of three keeps index 1, which then names the tab that followed.
    // Deleting that one, now the last, moves the index back to 0. DeleteLastTab behaves
    // differently: it moves from tab 0 to the new last tab, 2.
    for (const Step& step : steps) {
        EXPECT_EQ(step.run(), step.result) << step.what;
        EXPECT_EQ(Names(), step.names) << step.what;
        EXPECT_EQ(manager_.GetCurrentTabIndex(), step.current) << step.what;
    }
    // The one attempt to add a window came before there was a tab and was refused, so none is
    // counted.
    EXPECT_EQ(manager_.GetTotalWindowCount(), 0);
}

TEST_F(WorkspaceManagerTest, OnlyTheCurrentTabsWindowsShowAndADeletedTabClosesItsWindows) {
    manager_.ResetTabs();
    auto first = Window(5, kImageA);
    auto second = Window(6, kImageB);
    clsWorkspaceImageConfiguration placed;
    placed.Left = 40;
    placed.Top = 30;
    // Index -1 means the current tab, here tab 0.
    ASSERT_TRUE(manager_.AddImageWindow(first.get(), -1, nullptr));
    ASSERT_TRUE(manager_.AddImageWindow(second.get(), 1, &placed));
    // The reset made four tabs, 0 to 3, so index 4 is refused. The window keeps the place it
    // already has on tab 1, and the total stays at 2.
    EXPECT_FALSE(manager_.AddImageWindow(second.get(), 4, nullptr));
    // The window is handed the address of the configuration itself, so the local object has to
    // live as long as the window may use it.
    EXPECT_EQ(second->configuration, &placed);
    EXPECT_EQ(second->Frame().GetWindowRect().left, 40);
    EXPECT_EQ(second->Frame().GetWindowRect().top, 30);
    EXPECT_EQ(manager_.GetTotalWindowCount(), 2);

    // Hidden by hand first, so that being visible afterwards can be put down to the switch.
    second->Frame().ShowWindow(false);
    ASSERT_TRUE(manager_.SwitchToTab(1));
    EXPECT_FALSE(first->Frame().IsWindowVisible());
    EXPECT_TRUE(second->Frame().IsWindowVisible());
    EXPECT_EQ(manager_.FindWindowByImageGuid(kImageB), second.get());
    // This lookup stays within the current tab, and the window of image A is on tab 0.
    EXPECT_EQ(manager_.FindWindowByImageGuid(kImageA), nullptr);
    EXPECT_EQ(manager_.FindWindowByScreenId(6), second.get());

    // The tab that takes the deleted one's place shows its windows.
    ASSERT_TRUE(manager_.SwitchToTab(0));
    EXPECT_TRUE(first->Frame().IsWindowVisible());
    // The index stays 0 but now means the former tab 1. Its window therefore has to appear without
    // a switch, and the deleted tab's window is asked once to close.
    ASSERT_TRUE(manager_.DeleteTab(0));
    EXPECT_EQ(first->closeRequests, 1);
    EXPECT_EQ(manager_.GetCurrentTabIndex(), 0);
    EXPECT_TRUE(second->Frame().IsWindowVisible());
    EXPECT_EQ(manager_.GetTabName(0), "Two");
}

TEST_F(WorkspaceManagerTest, AClickOnATabSwitchesToIt) {
    manager_.ResetTabs();
    tabBar_.ClickTab(2);
    EXPECT_EQ(manager_.GetCurrentTabIndex(), 2);
    tabBar_.ClickTab(2);
    EXPECT_EQ(manager_.GetCurrentTabIndex(), 2);
    // A click that hits no tab comes as -1 and leaves the selection alone, as does a second click
    // on the current tab.
    tabBar_.ClickTab(-1);
    EXPECT_EQ(manager_.GetCurrentTabIndex(), 2);
}

TEST_F(WorkspaceManagerTest, AWindowRegisteredTwiceLeavesOneOccurrenceAtATime) {
    manager_.ResetTabs();
    auto window = Window(5, kImageA);
    manager_.AddImageWindow(window.get(), 0, nullptr);
    manager_.AddImageWindow(window.get(), 0, nullptr);
    // Adding the window twice made two entries. Each removal takes one of them, so the third finds
    // nothing and returns false.
    EXPECT_TRUE(manager_.RemoveWindowFromTabs(window.get()));
    EXPECT_EQ(manager_.GetTab(0)->GetWindowCount(), 1);
    EXPECT_TRUE(manager_.RemoveWindowFromTabs(window.get()));
    EXPECT_FALSE(manager_.RemoveWindowFromTabs(window.get()));
}

// A window that goes without leaving its tab is neither listed nor reached by the lookups.
TEST_F(WorkspaceManagerTest, AWindowGoneWithoutLeavingItsTabIsNeitherListedNorReached) {
    manager_.ResetTabs();
    auto kept = Window(5, kImageA);
    auto gone = Window(6, kImageB);
    ASSERT_TRUE(manager_.AddImageWindow(gone.get(), 0, nullptr));
    ASSERT_TRUE(manager_.AddImageWindow(kept.get(), 0, nullptr));
    // The window is destroyed while its tab still lists it. It was added before the other one, so
    // the searches have to get past its entry to reach the living window.
    gone.reset();
    EXPECT_EQ(manager_.GetTab(0)->GetWindows(), std::vector<WorkspaceWindow*>{kept.get()});
    EXPECT_EQ(manager_.FindWindowOfImage(kImageB), nullptr);
    EXPECT_EQ(manager_.FindWindowByScreenId(6), nullptr);
    EXPECT_EQ(manager_.GetTotalWindowCount(), 1);
    EXPECT_TRUE(manager_.RemoveWindowFromTabs(kept.get()));
}

// Makes the row from which a capture takes the version and the information text of an image. The
// image id in the row links it to the window.
void AddActiveRow(ActiveImages& list, const GuidString& guid, int screenId, int version, const char* information) {
    const int row = list.InsertRows(-1, 1);
    list.UpdateInt(screenId, row, list.ScreenIdColumn());
    list.UpdateInt(version, row, list.VersionColumn());
    list.UpdateString(information, row, list.InformationColumn());
    list.UpdateString(guid.GetText(), row, list.GlobalIdColumn());
    list.EndInsertRow(row);
}

TEST_F(WorkspaceManagerTest, ACaptureTakesEachServerImageOnceAndApplyingLaysTheTabsOut) {
    manager_.ResetTabs();
    ActiveImages active;
    UsedImages used;
    active.SetUsedImages(&used);
    AddActiveRow(active, kImageA, 5, 2, "EUR/USD");
    // The manager keeps the address of a local list, so the test takes it back at the end.
    manager_.SetActiveImages(&active);
    auto first = Window(5, kImageA);
    // Shows the same server image as the first window, so the capture has to settle which of the
    // two it records.
    auto twin = Window(5, kImageA);
    auto local = Window(0, GuidString(0));
    local->document = "/home/trader/quotes.qmox";
    // With neither an image id nor a document name there is nothing to reopen this window from
    // later.
    auto stray = Window(0, GuidString(0));
    manager_.AddImageWindow(first.get(), 0, nullptr);
    manager_.AddImageWindow(twin.get(), 0, nullptr);
    manager_.AddImageWindow(local.get(), 0, nullptr);
    manager_.AddImageWindow(stray.get(), 0, nullptr);
    first->scale = true;
    manager_.SwitchToTab(2);

    KQRef_Ptr<clsWorkspaceConfiguration> captured(new clsWorkspaceConfiguration("Desk"));
    ASSERT_TRUE(manager_.CaptureConfiguration(*captured));
    EXPECT_EQ(captured->ActiveTab, 2);
    ASSERT_EQ(captured->Sheets.size(), 4u);
    const auto& images = captured->Sheets[0]->Images;
    // Four windows give two images: the twin repeats the first one and the stray cannot be
    // restored. The stray still stays on its tab, as the window count of 3 further down shows:
    // first, local and stray.
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0]->ImageId, kImageA);
    EXPECT_EQ(images[0]->Information, "EUR/USD");
    EXPECT_EQ(images[0]->Version, 2);
    // The first window is marked to scale and is stored with width 0. The local one below keeps
    // its real width, 210 minus 10.
    EXPECT_EQ(images[0]->Width, 0);
    EXPECT_EQ(images[0]->ScreenBackgroundColor, 72);
    EXPECT_EQ(images[0]->Zoom, 1.25);
    EXPECT_EQ(images[0]->ViewState->GetSize(), 4);
    EXPECT_EQ(images[1]->DocumentName, "/home/trader/quotes.qmox");
    EXPECT_EQ(images[1]->Width, 200);
    // The second window of the image leaves the tab and stays open.
    EXPECT_EQ(manager_.GetTab(0)->GetWindowCount(), 3);
    EXPECT_EQ(twin->closeRequests, 0);
    // Tabs without windows are captured as well, so that the layout comes back complete.
    EXPECT_EQ(captured->Sheets[3]->Name, "Four");

    KQRef_Ptr<clsWorkspaceConfiguration> loaded(new clsWorkspaceConfiguration("Evening"));
    loaded->AddSheet()->Name = "One";
    loaded->AddSheet()->Name = "Rates";
    loaded->ActiveTab = 1;
    // Applying replaces the four tabs by the two sheets, selects the active one and takes the
    // workspace name from the configuration.
    ASSERT_TRUE(manager_.ApplyConfiguration(*loaded));
    EXPECT_EQ(Names(), (std::vector<std::string>{"One", "Rates"}));
    EXPECT_EQ(manager_.GetCurrentTabIndex(), 1);
    EXPECT_EQ(manager_.GetWorkspaceName(), "Evening");

    loaded->AddSheet()->Name = "Bonds";
    // The result is three tabs and not five: a second apply starts the layout afresh and does not
    // append to it.
    ASSERT_TRUE(manager_.ApplyConfiguration(*loaded));
    EXPECT_EQ(Names(), (std::vector<std::string>{"One", "Rates", "Bonds"}));

    // Only the kept windows with a server image survive a load.
    manager_.ClearKeptMarks();
    clsWorkspaceImageConfiguration image;
    image.ImageId = kImageA;
    // The window was placed on tab 0, so asking for it with 1 finds nothing and with 0 succeeds.
    EXPECT_FALSE(manager_.ReuseWindow(image, 1));
    EXPECT_TRUE(manager_.ReuseWindow(image, 0));
    EXPECT_EQ(first->applied, &image);
    EXPECT_TRUE(first->IsKept());
    manager_.SetActiveImages(nullptr);
}

TEST_F(WorkspaceManagerTest, WindowsAreFoundByFieldValuesOnTheCurrentTabAndByImageOnAnyTab) {
    manager_.ResetTabs();
    auto quotes = Window(5, kImageA);
    auto other = Window(5, kImageB);
    auto deals = Window(6, kImageB);
    // Each window differs from the others in one respect: screen 5 matches on tab Two but not on
    // tab One, and image B is shown by two windows of different screens. A lookup that ignores one
    // of its conditions would return the wrong window.
    quotes->matches = true;
    deals->matches = true;
    // The order of adding matters, since both windows on this tab show image B and the first one
    // added is expected.
    ASSERT_TRUE(manager_.AddImageWindow(other.get(), 0, nullptr));
    ASSERT_TRUE(manager_.AddImageWindow(deals.get(), 0, nullptr));
    ASSERT_TRUE(manager_.AddImageWindow(quotes.get(), 1, nullptr));
    const StringMapping values("10=1");
    EXPECT_EQ(manager_.FindWindowByFieldValues(6, values), deals.get());
    EXPECT_EQ(manager_.FindWindowByFieldValues(5, values), nullptr) << "the matching window is on tab Two";

    // FindWindowByImageGuid looks at the current tab alone, while FindWindowOfImage goes on to the
    // others. The same id therefore fails here and succeeds in the next line.
    EXPECT_EQ(manager_.FindWindowByImageGuid(kImageA), nullptr);
    ASSERT_EQ(manager_.FindWindowOfImage(kImageA), quotes.get());
    EXPECT_EQ(manager_.FindWindowOfImage(kImageB), other.get()) << "the current tab comes first";
    // Restoring a window on another tab switches to that tab first, which hides the windows of the
    // one left behind.
    manager_.RestoreImageWindow(quotes.get());
    EXPECT_EQ(manager_.GetCurrentTabIndex(), 1);
    EXPECT_TRUE(quotes->Frame().IsWindowVisible());
    EXPECT_FALSE(other->Frame().IsWindowVisible());
    EXPECT_EQ(manager_.FindWindowOfImage(kImageA), quotes.get());
    EXPECT_EQ(manager_.FindWindowOfImage(kImageB), other.get()) << "from tab One, in its window order";
    // The windows are locals and end before the manager does, so they are taken off their tabs
    // here.
    for (FakeWorkspaceWindow* window : {quotes.get(), other.get(), deals.get()})
        manager_.RemoveWindowFromTabs(window);
}

// A frame dragged on a tab snaps to the borders of its area and to the other windows of the tab,
// not to those of other tabs.
TEST_F(WorkspaceManagerTest, ADraggedFrameSnapsToTheOtherWindowsOfItsTab) {
    manager_.ResetTabs();
    auto moving = Window(5, kImageA);
    auto neighbour = Window(6, kImageB);
    auto elsewhere = Window(7, kImageB);
    neighbour->Frame().MoveWindow(platform::RECT{300, 100, 500, 300});
    elsewhere->Frame().MoveWindow(platform::RECT{600, 100, 700, 300});
    ASSERT_TRUE(manager_.AddImageWindow(moving.get(), 0, nullptr));
    ASSERT_TRUE(manager_.AddImageWindow(neighbour.get(), 0, nullptr));
    ASSERT_TRUE(manager_.AddImageWindow(elsewhere.get(), 1, nullptr));
    // Has to come before SnapRect: it tells the manager which window moves, and so which ones on
    // the same tab it can snap to.
    manager_.PrepareSnap(moving.get());
    const platform::RECT client = frame_.GetClientRect();
    // Beside the neighbour within twice the caption height: pulled against its left side.
    EXPECT_EQ(manager_.SnapRect(platform::RECT{190, 150, 290, 250}), (platform::RECT{200, 150, 300, 250}));
    // Near the left border of the area.
    EXPECT_EQ(manager_.SnapRect(platform::RECT{20, 150, 120, 250}), (platform::RECT{2, 150, 102, 250}));
    // Beside the window of tab Two: nothing there to snap to.
    EXPECT_EQ(manager_.SnapRect(platform::RECT{490, 400, 590, 480}), (platform::RECT{490, 400, 590, 480}));
    EXPECT_GT(client.bottom, 480 + 40);
    for (FakeWorkspaceWindow* window : {moving.get(), neighbour.get(), elsewhere.get()})
        manager_.RemoveWindowFromTabs(window);
}

TEST(WorkspaceMappingTest, NamesPairWithTheirRowsAndBlankNamesAreSkipped) {
    struct Case {
        std::vector<std::string> names;
        std::string mapping;
    };
    // The number behind a name is its row in the list, not a running count. A skipped blank row
    // leaves a gap, so Z gets 2. Spaces around a name are dropped, and the order of the list is
    // kept without sorting.
    const std::vector<Case> cases = {
        {{}, ""},
        {{"C", "B", "A"}, "C=0|B=1|A=2"},
        {{"X", "   ", "Z"}, "X=0|Z=2"},
        {{"  Last", "", "Morning"}, "Last=0|Morning=2"},
    };
    for (const Case& c : cases) {
        QueryResultList list;
        for (const std::string& name : c.names)
            list.InsertRow(list.GetRowCount(), "id", name, 100);
        EXPECT_EQ(BuildWorkspaceMapping(list), c.mapping);
    }
    QueryResultList list;
    list.InsertRow(0, "id-1", "", 100);
    list.InsertRow(1, "id-2", "  Evening", 100);
    // The stored name has leading spaces and other letter case, and is still found in row 1.
    EXPECT_EQ(FindWorkspaceRow(list, "EVENING"), 1);
    // Row 0 has an empty name, yet searching for an empty name must not return it.
    EXPECT_EQ(FindWorkspaceRow(list, ""), -1);
    EXPECT_EQ(FindWorkspaceRow(list, "Night"), -1);
}

} // namespace
} // namespace TheTovrik

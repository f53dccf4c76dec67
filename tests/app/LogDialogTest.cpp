/*
 * Drives the log window through its real controls and checks it against the log manager behind it.
 * The manager is reached through a single shared instance, so the fixture copies its settings
 * before a test and puts them back afterwards. Tests add records, open the window with ShowLog,
 * then find rows by record number. Rows for records added while the window is open are looked for
 * after pending messages have been processed.
 */
#include "app/LogDialog.h"
#include "app/LogEntry.h"
#include "app/LogManager.h"
#include "app/LogSettings.h"
#include "../common/ReferencePicture.h"
#include "platform/WallClock.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/GuiApplication.h"
#include "platform/gui/ScriptedInput.h"

#include <gtest/gtest.h>

#include <string>

namespace TheTovrik {
namespace {

class LogDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(manager().GetSettings(saved_));
    }
    // Closes the window before restoring the settings, then drains the message queue so that
    // nothing queued by one test runs in the next.
    void TearDown() override {
        LogDialog::CloseLog();
        manager().SetSettings(saved_);
        platform::GuiApplication::ProcessPendingMessages();
    }
    static LogManager& manager() { return LogManager::GetInstance(); }
    // The fixed type, 3, "bank" and "trader" are what the first test expects to read back from the
    // columns. The returned number is the key for RowOf.
    static int Add(const std::string& text) {
        LogEntry entry(text, LogEntry::kMisc, 3, std::string("bank"), std::string("trader"));
        EXPECT_TRUE(manager().AddEntry(entry));
        return entry.Number;
    }
    // Matches on item data because a row's position shifts when older records are dropped. Returns
    // -1 if no row carries the number; a result holds until the list next changes.
    static int RowOf(LogDialog& dialog, int number) {
        platform::ListControl& list = dialog.GetList();
        for (int item = 0; item < list.GetItemCount(); ++item) {
            if (list.GetItemData(item) == number)
                return item;
        }
        return -1;
    }

    LogSettings saved_;
};

TEST_F(LogDialogTest, OpensOnceWithTheRecordsAndTheLimitsOfTheLog) {
    // Added before the window exists, so its row proves that opening loads records already in the
    // log.
    const int before = Add("before the window");
    LogDialog* dialog = LogDialog::ShowLog(nullptr);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetWindowText(), "Log Dialog");
    EXPECT_EQ(LogDialog::ShowLog(nullptr), dialog);
    platform::ListControl& list = dialog->GetList();
    ASSERT_EQ(list.GetColumnCount(), 6);
    EXPECT_EQ(list.GetColumnHeading(5), "Text");
    const int row = RowOf(*dialog, before);
    ASSERT_GE(row, 0);
    EXPECT_EQ(list.GetItemText(row, 0), "trader");
    EXPECT_EQ(list.GetItemText(row, 1), "bank");
    EXPECT_EQ(list.GetItemText(row, 3), "misc");
    EXPECT_EQ(list.GetItemText(row, 4), "3");
    EXPECT_EQ(list.GetItemText(row, 5), "before the window");
    // The size box counts in thousands and the count box in hundreds, so a MaxCount of 200 shows
    // as 2. Integer division drops any remainder.
    EXPECT_EQ(dialog->GetSizeControl().GetPos(), saved_.MaxSize / 1000);
    EXPECT_EQ(dialog->GetCountControl().GetPos(), saved_.MaxCount / 100);
    EXPECT_FALSE(dialog->GetApplyButton().IsWindowEnabled());
    // A header click leaves the rows in file order.
    const intptr_t first = list.GetItemData(0);
    list.ClickColumn(5);
    EXPECT_EQ(list.GetItemData(0), first);

    // Closing ends the window; the next show makes a new one.
    dialog->SendMessage(platform::WM_CLOSE);
    EXPECT_EQ(LogDialog::GetInstance(), nullptr);
    EXPECT_NE(LogDialog::ShowLog(nullptr), nullptr);
}

// Escape closes the log window from whichever of its controls has the keyboard, as its close
// box does.
TEST_F(LogDialogTest, EscapeInTheListOrALimitClosesTheWindow) {
    for (int control : {LogDialog::kListId, LogDialog::kSizeSpinId}) {
        SCOPED_TRACE(control);
        LogDialog* dialog = LogDialog::ShowLog(nullptr);
        ASSERT_NE(dialog, nullptr);
        // The two controls have different types, so both branches are cast to their common base
        // for the conditional to compile.
        platform::Window& child = control == LogDialog::kListId
                                      ? static_cast<platform::Window&>(dialog->GetList())
                                      : static_cast<platform::Window&>(dialog->GetSizeControl());
        child.SetFocus();
        platform::ScriptedInput::PressKey(*dialog, platform::VK_ESCAPE);
        platform::GuiApplication::ProcessPendingMessages();
        EXPECT_EQ(LogDialog::GetInstance(), nullptr) << "Escape left the log window open";
        // ShowLog hands back a window that is still open, so a failed pass must close it for the
        // next control to start afresh.
        LogDialog::CloseLog();
    }
}

TEST_F(LogDialogTest, ApplySetsTheLimitsAndDroppedRecordsLeaveTheTable) {
    LogDialog* dialog = LogDialog::ShowLog(nullptr);
    ASSERT_NE(dialog, nullptr);
    platform::SpinBoxControl& size = dialog->GetSizeControl();
    platform::SpinBoxControl& count = dialog->GetCountControl();
    size.SetPos(6);
    // Steps from 6 to 5 instead of setting 5 directly, because the step is the edit expected to
    // enable Apply.
    size.StepBy(-1);
    EXPECT_TRUE(dialog->GetApplyButton().IsWindowEnabled());
    count.SetPos(1);
    count.StepBy(1);
    ASSERT_EQ(size.GetPos(), 5);
    ASSERT_EQ(count.GetPos(), 2);
    dialog->GetApplyButton().Click();
    EXPECT_FALSE(dialog->GetApplyButton().IsWindowEnabled());
    LogSettings settings;
    ASSERT_TRUE(manager().GetSettings(settings));
    EXPECT_EQ(settings.MaxSize, 5000);
    EXPECT_EQ(settings.MaxCount, 200);
    EXPECT_EQ(settings.ReductionCount, 20);

    const int oldest = Add("first of many");
    int newest = oldest;
    // With the first one, 231 records go in against a limit of 200. Dropping 20 from 201 leaves
    // 181, hence the accepted range of 181 to 200 rows below.
    for (int i = 0; i < 230; ++i)
        newest = Add("record " + std::to_string(i));
    platform::GuiApplication::ProcessPendingMessages();
    EXPECT_EQ(RowOf(*dialog, oldest), -1);
    EXPECT_GE(RowOf(*dialog, newest), 0);
    EXPECT_LE(dialog->GetList().GetItemCount(), 200);
    EXPECT_GT(dialog->GetList().GetItemCount(), 180);
}

TEST_F(LogDialogTest, TheLowestStepsStayWithinTheRange) {
    LogDialog* dialog = LogDialog::ShowLog(nullptr);
    ASSERT_NE(dialog, nullptr);
    platform::SpinBoxControl& size = dialog->GetSizeControl();
    size.SetPos(1);
    // A step blocked at the minimum changes nothing, so Apply has to stay disabled.
    size.StepBy(-1);
    EXPECT_EQ(size.GetPos(), 1);
    EXPECT_FALSE(dialog->GetApplyButton().IsWindowEnabled());
    size.SetPos(20000);
    EXPECT_EQ(size.GetPos(), 10000);
}

TEST_F(LogDialogTest, PictureOfTheWindowWithLiveRows) {
    // 2026-03-05 14:07:09 UTC.
    platform::ManualWallClock wall{1772719629000};
    // Declared after the clock it uses, so it is destroyed first.
    platform::ScopedWallClock scoped(wall);
    LogDialog* dialog = LogDialog::ShowLog(nullptr);
    ASSERT_NE(dialog, nullptr);
    // Clears rows loaded from earlier records, which would otherwise appear in the picture.
    dialog->GetList().DeleteAllItems();
    platform::GuiApplication::ProcessPendingMessages();
    Add("Logon accepted");
    // Two seconds later, giving the second row a different time from the first.
    wall.Set(1772719631000);
    LogEntry incoming("<b>Quote</b> update 42", LogEntry::kNetMessageIn, 1, std::string("bank"),
                      std::string("trader"));
    ASSERT_TRUE(manager().AddEntry(incoming));
    platform::GuiApplication::ProcessPendingMessages();
    const platform::RECT client = dialog->GetClientRect();
    auto painted = platform::Bitmap::CreateCompatible(client.Width(), client.Height());
    ASSERT_TRUE(dialog->PrintWindow(*painted));
    EXPECT_TRUE(testing::MatchesReferencePicture(*painted, "gui/LogDialog.png"));
}

} // namespace
} // namespace TheTovrik

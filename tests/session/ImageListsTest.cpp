/*
 * Checks the column layouts, row lookups and received state of the image lists on their own,
 * without a session or server. The layout test flattens list definitions into vectors of names and
 * compares these whole. The lookup tests fill a list through a helper and then expect row numbers
 * that follow the order of the calls. The last test drives a list through a batch by hand, because
 * the received state depends on the order of begin, clear and end.
 */
#include "net/GuidString.h"
#include "session/ActiveImages.h"
#include "session/StockImages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TheTovrik::testing {
namespace {

std::vector<std::string> ColumnNames(const ListDefinition& list) {
    std::vector<std::string> names;
    for (int column = 0; column < list.GetColumnCount(); ++column)
        names.push_back(list.GetColumnName(column));
    return names;
}

// A row of screen, version and (when the list has it) information, as the list transport adds it.
void AddRow(BaseImageListInterface& list, int32_t screenId, int32_t version, const std::string& information = {},
            int informationColumn = -1) {
    // Passing -1 puts the row after the existing ones. The lookup tests depend on that: their
    // expected numbers count the AddRow calls from 0.
    const int row = list.InsertRows(-1, 1);
    // A fatal assertion leaves just this helper, which must return void for it. The calling test
    // goes on.
    ASSERT_GE(row, 0);
    list.UpdateInt(screenId, row, list.ScreenIdColumn());
    list.UpdateInt(version, row, list.VersionColumn());
    // The default of -1 means the list has no information column, so the stock rows skip this
    // write.
    if (informationColumn >= 0)
        list.UpdateString(information, row, informationColumn);
    list.EndInsertRow(row);
}

// An optional column shifts those behind it: with Delete Delay present, Server Flags moves from
// index 2 to index 3. Code that fills rows should therefore ask the list for a column's index, as
// AddRow does.
TEST(ImageListColumns, OptionalColumnsFollowTheirBitsInTheirFixedPlaces) {
    struct Case {
        const char* what;
        std::vector<std::string> columns;
        std::vector<std::string> expected;
        int listId;
    };
    const std::vector<Case> cases = {
        {"stock images", ColumnNames(StockImages()),
         {"Screen ID", "Version", "Server Flags", "Life Cycle Flags", "Screen Name", "Category", "Instance Limit",
          "Load Factor", "User Rights"},
         1},
        {"stock base with class", ColumnNames(BaseStockImageListInterface(BaseStockImageListInterface::kClass)),
         {"Screen ID", "Version", "Server Flags", "Life Cycle Flags", "Screen Name", "Category", "Instance Limit",
          "Load Factor", "Class"},
         1},
        {"active images", ColumnNames(ActiveImages()),
         {"Screen ID", "Version", "Server Flags", "Life Cycle Flags", "Instance ID", "Information", "Host Machine",
          "Global ID", "Market", "InRecovery", "Owner ID", "Owner Name", "Creator ID", "CreatorUserName",
          "Process ID", "Host Abrv"},
         2},
        {"available base with delete delay and impersonation",
         ColumnNames(BaseAvailableImageListInterface(BaseImageListInterface::kDeleteDelay |
                                                     BaseAvailableImageListInterface::kImpersonatedUserName)),
         {"Screen ID", "Version", "Delete Delay", "Server Flags", "Life Cycle Flags", "Instance ID", "Information",
          "Host Machine", "Global ID", "Market", "InRecovery", "ImpersonatedUserName"},
         2},
        {"plain base", ColumnNames(BaseImageListInterface(0)), {"Screen ID", "Version"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.columns, c.expected);
    }
    EXPECT_EQ(StockImages().GetListId(), 1);
    EXPECT_EQ(ActiveImages().GetListId(), 2);
    // A column that the layout lacks has the index -1, the same convention AddRow uses for its
    // last parameter.
    EXPECT_EQ(BaseImageListInterface(0).ServerFlagsColumn(), -1);
}

// Screen 9 has version 3 in row 0 and version 7 in rows 2 and 3. Version 7 wins, and the tie goes
// to the lower row, 2.
TEST(ImageListLookups, LatestVersionIsTheFirstRowOfTheHighestVersion) {
    StockImages stock;
    AddRow(stock, 9, 3);
    AddRow(stock, 4, 8);
    AddRow(stock, 9, 7);
    AddRow(stock, 9, 7);
    AddRow(stock, 6, -2);
    EXPECT_EQ(stock.FindLatestVersionRow(9), 2);
    // Screen 6 has a row, but its version is -2, and a negative version does not count as a latest
    // one.
    EXPECT_EQ(stock.FindLatestVersionRow(6), -1);
    EXPECT_EQ(stock.FindLatestVersionRow(5), -1);
    EXPECT_EQ(stock.FindRowBySidVersion(9, 7), 2);
    EXPECT_EQ(stock.FindRowBySidVersion(9, 3), 0);
    // Screen 4 and version 3 both occur, but in different rows; both must match in the same row.
    EXPECT_EQ(stock.FindRowBySidVersion(4, 3), -1);
    EXPECT_EQ(stock.FindRowByGuid(GuidString()), -1);
}

TEST(ImageListLookups, InformationMatchesWithoutRegardToCase) {
    ActiveImages active;
    AddRow(active, 12, 1, "Other", active.InformationColumn());
    AddRow(active, 12, 1, "Info", active.InformationColumn());
    AddRow(active, 13, 1, "INFO", active.InformationColumn());
    EXPECT_EQ(active.FindBySidAndInformation(12, "INFO"), 1);
    EXPECT_EQ(active.FindBySidAndInformation(13, "info"), 2);
    // The whole text has to match, so a leading part of "Info" finds nothing.
    EXPECT_EQ(active.FindBySidAndInformation(12, "Inf"), -1);
    EXPECT_EQ(active.FindBySidAndInformation(14, "Info"), -1);
}

// Clearing inside a batch does not make the list received; the end of the batch does, even with no
// rows. A later clear takes the state back, so an empty list alone does not tell whether the
// server has answered.
TEST(ImageListLookups, ListIsReceivedFromTheEndOfABatchUntilItIsCleared) {
    ActiveImages active;
    EXPECT_FALSE(active.IsReceived());
    active.BeginUpdate();
    active.ClearRows();
    EXPECT_FALSE(active.IsReceived());
    active.EndUpdate();
    EXPECT_TRUE(active.IsReceived()) << "an empty list counts once the server has sent it";
    active.ClearRows();
    EXPECT_FALSE(active.IsReceived());
}

} // namespace
} // namespace TheTovrik::testing

/*
 * Checks the fixed columns and list id of a QueryResultList, where inserted rows land, and that a
 * copy shares no rows with its source.
 */
#include "lists/QueryResultList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TheTovrik {
namespace {

TEST(QueryResultListTest, ColumnsAndListIdAreThoseOfAPersistentObjectQuery) {
    QueryResultList list;
    EXPECT_EQ(list.GetListId(), 100);
    std::vector<std::string> names;
    for (int column = 0; column < list.GetColumnCount(); ++column)
        names.push_back(list.GetColumnName(column));
    EXPECT_EQ(names, (std::vector<std::string>{"ID", "TYPE", "TIMESTAMP", "VERSION", "NAME", "USERID"}));
}

TEST(QueryResultListTest, RowsGoWhereTheyAreInsertedAndACopyStandsAlone) {
    QueryResultList list;
    EXPECT_EQ(list.InsertRow(0, "id-b", "B", 100), 0);
    // Also goes in at 0, so it pushes "id-b" to row 1.
    EXPECT_EQ(list.InsertRow(0, "id-a", "A", 0), 0);
    // Position 9 lies past the end: the row is appended and its real index, 2, is returned.
    EXPECT_EQ(list.InsertRow(9, "id-c", "C", 7), 2);
    ASSERT_EQ(list.GetRowCount(), 3);
    EXPECT_EQ(list.GetName(0), "A");
    EXPECT_EQ(list.GetId(1), "id-b");
    EXPECT_EQ(list.GetUserId(2), 7);

    QueryResultList copy(list);
    copy.SetName(0, "Renamed");
    // Removes B from the copy, so C moves up to row 1.
    copy.DeleteRows(1, 1);
    EXPECT_EQ(copy.GetRowCount(), 2);
    EXPECT_EQ(copy.GetName(0), "Renamed");
    EXPECT_EQ(list.GetName(0), "A");
    EXPECT_EQ(list.GetRowCount(), 3);

    list = copy;
    EXPECT_EQ(list.GetRowCount(), 2);
    EXPECT_EQ(list.GetName(1), "C");
}

} // namespace
} // namespace TheTovrik

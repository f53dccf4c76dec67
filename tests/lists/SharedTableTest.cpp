/*
 * Changes a table on one thread while another checks its rows, to show that a reader holding the
 * lock meets only finished changes. Count is a row's key, and Code and Rate are computed from it,
 * so each row can be checked by itself. The writing loop never calls Lock(); it relies on the
 * insert, update and delete calls for that.
 */
#include "lists/ColumnInfoListBase.h"

#include "ExampleTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace TheTovrik {
namespace {

using Table = testing::ExampleTable<KQLocal_Lock>;

std::string CodeFor(int key) {
    return "k" + std::to_string(key);
}

// Every row's cells are derived from its Count, so a half-made change shows as a mismatch.
bool RowConsistent(const Table& t, int row) {
    // Key 7 belongs to "k7" and 3.5; halves are exact in a double, so == is enough. Both searches
    // start after row - 1 and must stop at this very row, which tests the indexes as well.
    int key = t.GetInt(row, Table::kCount);
    return t.GetString(row, Table::kCode) == CodeFor(key) && t.GetDouble(row, Table::kRate) == key * 0.5 &&
           t.FindRowByInt(key, Table::kCount, row - 1) == row &&
           t.FindRowByString(CodeFor(key), Table::kCode, row - 1) == row;
}

// One thread inserts, re-keys and deletes rows while another reads the table under its lock.
TEST(SharedTableTest, ReaderSeesOnlyWholeChanges) {
    Table table;
    ASSERT_TRUE(table.AddIntIndex(Table::kCount));
    ASSERT_TRUE(table.AddStringIndex(Table::kCode));
    std::atomic<bool> done{false};
    std::atomic<int> inconsistent{0};
    std::atomic<int> reads{0};

    std::thread reader([&] {
        // The second condition forces at least one pass if the writer finishes before this thread
        // gets going.
        while (!done.load() || reads.load() == 0) {
            table.Lock();
            int rows = table.GetRowCount();
            for (int row = 0; row < rows; ++row)
                if (!RowConsistent(table, row))
                    ++inconsistent;
            table.Unlock();
            ++reads;
        }
    });

    int nextKey = 0;
    for (int step = 0; step < 2000; ++step) {
        int rows = table.GetRowCount();
        // The first 20 steps insert; then inserting, re-keying and deleting take turns, and
        // inserts fill up again whenever fewer than 20 rows are left.
        if (rows < 20 || step % 3 == 0) {
            // Keys are never reused, so a lookup has just one right row.
            int key = nextKey++;
            int position = rows == 0 ? -1 : step % (rows + 1);
            int row = table.InsertRows(position, 1);
            table.UpdateString(CodeFor(key), row, Table::kCode);
            table.UpdateInt(key, row, Table::kCount);
            table.UpdateDouble(key * 0.5, row, Table::kRate);
            table.EndInsertRow(row);
        } else if (step % 3 == 1) {
            int key = nextKey++;
            int row = step % rows;
            // The three cells change one after another; this bracket keeps the reader out until
            // they agree again.
            table.BeginUpdate();
            table.UpdateInt(key, row, Table::kCount);
            table.UpdateString(CodeFor(key), row, Table::kCode);
            table.UpdateDouble(key * 0.5, row, Table::kRate);
            table.EndUpdate();
        } else {
            table.DeleteRows(step % rows, 2);
        }
    }
    done = true;
    reader.join();

    EXPECT_EQ(inconsistent.load(), 0);
    EXPECT_GT(reads.load(), 0);
    table.Lock();
    for (int row = 0; row < table.GetRowCount(); ++row)
        EXPECT_TRUE(RowConsistent(table, row)) << row;
    table.Unlock();
}

} // namespace
} // namespace TheTovrik

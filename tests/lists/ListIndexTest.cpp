/*
 * Checks that row lookups by integer or string key stay right when the searched columns are
 * indexed and the table then changes. The fixture fills an ExampleTable and indexes its Count and
 * Code columns; the tests insert, delete, edit or load text and then look keys up again. A lookup
 * takes a key, a column and a start row, and answers with the next matching row after the start,
 * or -1. The last test applies random operations to an indexed and an unindexed table and compares
 * their answers.
 */
#include "lists/ColumnInfoListBase.h"

#include "ExampleTable.h"

#include <gtest/gtest.h>

#include <random>

namespace TheTovrik {
namespace {

using testing::ExampleTable;

template <class LockType> class ListIndexTest : public ::testing::Test {
protected:
    // Rows whose Count cells are the given keys; Code is "k" followed by the key.
    void Fill(std::initializer_list<int> keys) {
        // Rows are appended, so on an empty table the key at place i of the list ends up in row i.
        for (int key : keys)
            table.AddRow("k" + std::to_string(key), key, "", 0.0);
    }
    // Called after Fill, so the indexes must take in rows that already exist. A failed ASSERT here
    // leaves only this helper, not the calling test.
    void IndexBoth() {
        ASSERT_TRUE(table.AddIntIndex(ExampleTable<LockType>::kCount));
        ASSERT_TRUE(table.AddStringIndex(ExampleTable<LockType>::kCode));
    }

    ExampleTable<LockType> table;
};

using LockTypes = ::testing::Types<KQNull_Lock, KQLocal_Lock>;
TYPED_TEST_SUITE(ListIndexTest, LockTypes);

TYPED_TEST(ListIndexTest, FirstNextAndNone) {
    this->Fill({5, 7, 5});
    this->IndexBoth();
    auto& t = this->table;
    EXPECT_EQ(t.FindRowByInt(5, 0, -1), 0);
    // The start row itself is excluded: key 5 sits in rows 0 and 2, so starting at 0 gives 2 and
    // starting at 2 gives -1.
    EXPECT_EQ(t.FindRowByInt(5, 0, 0), 2);
    EXPECT_EQ(t.FindRowByInt(5, 0, 2), -1);
    EXPECT_EQ(t.FindRowByInt(7, 0, -1), 1);
    EXPECT_EQ(t.FindRowByInt(6, 0, -1), -1);
    EXPECT_EQ(t.FindRowByString("k5", 0, -1), 0);
    EXPECT_EQ(t.FindRowByString("k5", 0, 0), 2);
    EXPECT_EQ(t.FindRowByString("K5", 0, -1), -1);
}

TYPED_TEST(ListIndexTest, InsertInTheMiddleRenumbers) {
    this->Fill({10, 11, 12});
    this->IndexBoth();
    auto& t = this->table;
    // Inserting at row 1 pushes keys 11 and 12 from rows 1 and 2 to rows 2 and 3, while key 10
    // stays in row 0.
    EXPECT_EQ(t.AddRow("new", 99, "", 0.0, 1), 1);
    EXPECT_EQ(t.FindRowByInt(10, 0, -1), 0);
    EXPECT_EQ(t.FindRowByInt(99, 0, -1), 1);
    EXPECT_EQ(t.FindRowByInt(11, 0, -1), 2);
    EXPECT_EQ(t.FindRowByInt(12, 0, -1), 3);
    EXPECT_EQ(t.FindRowByString("new", 0, -1), 1);
    EXPECT_EQ(t.FindRowByString("k12", 0, -1), 3);
}

TYPED_TEST(ListIndexTest, DeleteRenumbers) {
    this->Fill({0, 1, 2, 3, 4});
    this->IndexBoth();
    auto& t = this->table;
    // Removes two rows from row 1 on, keys 1 and 2. Keys 3 and 4 move up from rows 3 and 4 to rows
    // 1 and 2.
    EXPECT_EQ(t.DeleteRows(1, 2), 2);
    EXPECT_EQ(t.FindRowByInt(1, 0, -1), -1);
    EXPECT_EQ(t.FindRowByInt(2, 0, -1), -1);
    EXPECT_EQ(t.FindRowByInt(3, 0, -1), 1);
    EXPECT_EQ(t.FindRowByInt(4, 0, -1), 2);
    EXPECT_EQ(t.FindRowByString("k4", 0, -1), 2);
}

TYPED_TEST(ListIndexTest, CellChangesRekeyOnlyTheirOwnColumn) {
    this->Fill({1, 2, 3});
    this->IndexBoth();
    auto& t = this->table;
    // The arguments are value, row, column: row 1 changes its key from 2 to 20, and the old key
    // must vanish from the index.
    t.UpdateInt(20, 1, 0);
    EXPECT_EQ(t.FindRowByInt(2, 0, -1), -1);
    EXPECT_EQ(t.FindRowByInt(20, 0, -1), 1);
    t.UpdateString("other", 1, 1); // the Label column
    // Columns are numbered per type, so double column 0 is Rate and shares its number with the
    // indexed Count and Code. Changing it must not disturb either index.
    t.UpdateDouble(4.5, 1, 0);
    EXPECT_EQ(t.FindRowByInt(20, 0, -1), 1);
    EXPECT_EQ(t.FindRowByString("k2", 0, -1), 1);
    t.UpdateString("renamed", 1, 0);
    EXPECT_EQ(t.FindRowByString("k2", 0, -1), -1);
    EXPECT_EQ(t.FindRowByString("renamed", 0, -1), 1);
}

TYPED_TEST(ListIndexTest, AddingAnIndexTwiceKeepsOne) {
    this->Fill({1, 1});
    auto& t = this->table;
    EXPECT_TRUE(t.AddIntIndex(0));
    EXPECT_TRUE(t.AddIntIndex(0));
    // A second index would enter each row twice; the answers show one.
    EXPECT_EQ(t.FindRowByInt(1, 0, -1), 0);
    EXPECT_EQ(t.FindRowByInt(1, 0, 0), 1);
    EXPECT_EQ(t.FindRowByInt(1, 0, 1), -1);
}

TYPED_TEST(ListIndexTest, ClearReloadAndAppendTextKeepTheIndexCurrent) {
    this->Fill({1, 2});
    this->IndexBoth();
    auto& t = this->table;
    t.ClearRows();
    EXPECT_EQ(t.FindRowByInt(1, 0, -1), -1);
    // Rows are separated by '|' and '=' introduces Count, so this makes row 0 (a, 5) and row 1 (b,
    // 6). Row -1 addresses the whole table.
    t.SetText("a=5|b=6", -1);
    EXPECT_EQ(t.FindRowByInt(6, 0, -1), 1);
    EXPECT_EQ(t.FindRowByString("a", 0, -1), 0);
    // Rows appended as text are indexed at once.
    t.AppendText("c=7|d=5");
    EXPECT_EQ(t.FindRowByInt(7, 0, -1), 2);
    // Starting after row 0, which also holds 5, the search must reach the appended row 3.
    EXPECT_EQ(t.FindRowByInt(5, 0, 0), 3);
    EXPECT_EQ(t.FindRowByString("d", 0, -1), 3);
    t.AppendText("");
    EXPECT_EQ(t.FindRowByString("", 0, -1), 4);
    // With a row number the text goes into that row, so its former keys must leave the index.
    t.SetText("e=8", 0);
    EXPECT_EQ(t.FindRowByInt(8, 0, -1), 0);
    EXPECT_EQ(t.FindRowByString("e", 0, -1), 0);
    EXPECT_EQ(t.FindRowByString("a", 0, -1), -1);
}

TYPED_TEST(ListIndexTest, StartRowsOutsideTheTable) {
    this->Fill({3, 3});
    auto& t = this->table;
    EXPECT_EQ(t.FindRowByInt(3, 0, -5), 0);
    // No row can follow INT_MAX, and computing start + 1 for it would overflow an int. Starts
    // below -1 count as the top of the table.
    EXPECT_EQ(t.FindRowByInt(3, 0, INT_MAX), -1);
    EXPECT_EQ(t.FindRowByInt(-1, 0, -5), -1);
    EXPECT_EQ(t.FindRowByInt(3, 7, -1), -1);
    // The same extreme starts are repeated because the lookups above ran without an index.
    this->IndexBoth();
    EXPECT_EQ(t.FindRowByInt(3, 0, -5), 0);
    EXPECT_EQ(t.FindRowByInt(3, 0, INT_MAX), -1);
}

// Every answer of an indexed table equals the scan of an unindexed twin, whatever is done to both.
TYPED_TEST(ListIndexTest, SameAnswersWithAndWithoutIndex) {
    ExampleTable<TypeParam> indexed;
    ExampleTable<TypeParam> plain;
    ASSERT_TRUE(indexed.AddIntIndex(0));
    ASSERT_TRUE(indexed.AddStringIndex(0));
    // The fixed seed makes each run repeat the same operations, so a failing step number can be
    // reproduced.
    std::mt19937 random(12345);
    // n must be positive, since the remainder by zero is undefined; hence the rows > 0 guards and
    // the rows + 1 below.
    auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // Only twelve keys exist, so duplicates, and chains of several matches, come up often.
    auto key = [&] { return pick(12); };
    auto name = [&] { return "n" + std::to_string(pick(12)); };

    for (int step = 0; step < 1500; ++step) {
        int rows = plain.GetRowCount();
        switch (pick(9)) {
        case 0:
        case 1: {
            // Appends when the table is empty or one time in three; otherwise picks 0 to rows,
            // where rows itself means just past the last row.
            int position = rows == 0 || pick(3) == 0 ? -1 : pick(rows + 1);
            // Random values are drawn once and given to both tables; drawing separately would make
            // the twins differ.
            int k = key();
            std::string n = name();
            indexed.AddRow(n, k, "", 0.0, position);
            plain.AddRow(n, k, "", 0.0, position);
            break;
        }
        case 2: {
            // The range may be empty or run past the end: with 5 rows, first can be 5 and count 8.
            // Both tables must report the same number deleted.
            int first = pick(rows + 1), count = pick(9);
            ASSERT_EQ(indexed.DeleteRows(first, count), plain.DeleteRows(first, count));
            break;
        }
        case 3:
        case 4:
            if (rows > 0) {
                int row = pick(rows), k = key();
                indexed.UpdateInt(k, row, 0);
                plain.UpdateInt(k, row, 0);
            }
            break;
        case 5:
            if (rows > 0) {
                int row = pick(rows);
                std::string n = name();
                indexed.UpdateString(n, row, 0);
                plain.UpdateString(n, row, 0);
            }
            break;
        case 6: {
            std::string text = name() + "=" + std::to_string(key()) + "|" + name();
            indexed.AppendText(text.c_str());
            plain.AppendText(text.c_str());
            break;
        }
        case 7:
            if (rows > 0) {
                int row = pick(rows);
                std::string text = name() + "=" + std::to_string(key());
                indexed.SetText(text.c_str(), row);
                plain.SetText(text.c_str(), row);
            }
            break;
        case 8:
            // Reloading the whole table from its own text is kept rare, about one step in 180, so
            // that rows can build up between reloads.
            if (pick(20) == 0) {
                std::string text;
                plain.GetText(text, -1);
                indexed.SetText(text.c_str(), -1);
                plain.SetText(text.c_str(), -1);
            }
            break;
        }
        ASSERT_EQ(indexed.GetRowCount(), plain.GetRowCount());
        for (int k = 0; k < 12; ++k) {
            std::string n = "n" + std::to_string(k);
            // Walks the chain of matches, each row found in the plain table becoming the next
            // start, so every answer is compared, including the final -1.
            for (int start = -1; start < plain.GetRowCount(); start = plain.FindRowByInt(k, 0, start)) {
                ASSERT_EQ(indexed.FindRowByInt(k, 0, start), plain.FindRowByInt(k, 0, start))
                    << "step " << step << " key " << k;
                // Without this exit the -1 would become the next start and the walk would begin
                // again from the top, endlessly.
                if (plain.FindRowByInt(k, 0, start) < 0)
                    break;
            }
            for (int start = -1;; start = plain.FindRowByString(n, 0, start)) {
                ASSERT_EQ(indexed.FindRowByString(n, 0, start), plain.FindRowByString(n, 0, start))
                    << "step " << step << " name " << n;
                if (plain.FindRowByString(n, 0, start) < 0)
                    break;
            }
        }
    }
}

} // namespace
} // namespace TheTovrik

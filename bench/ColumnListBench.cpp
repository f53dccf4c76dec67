// Cell updates, and row insertion and deletion in the middle, on a 10,000 x 20 table with two
// indexes and one listener, against a plain column store of the same cells as the floor.

#include "lists/ColumnInfoListBase.h"
#include "util/Locks.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace TheTovrik {
namespace {

// Times random cell writes, and a row insert and delete at the middle, on an indexed table with a
// listener and on bare vectors. Updates() and Texts() build their data once, so both stores replay
// the same writes, and RunUpdates drives either store through its Apply(). BenchTable's
// constructor fills the table, then adds the indexes, then subscribes the listener, all before the
// timed loop starts. The two lock types run the same table code, so they differ only by the lock,
// while PlainStore shows the cost of the memory writes alone.
constexpr int kRows = 10000;
constexpr int kIntColumns = 8;
constexpr int kDoubleColumns = 6;
constexpr int kStringColumns = 6;
constexpr int kColumns = kIntColumns + kDoubleColumns + kStringColumns;
// One pass over 10,000 x 20 = 200,000 cells, so a cell is written about five times a pass.
constexpr int kUpdates = 1000000;
constexpr int kMiddle = kRows / 2;

// Only increments a counter, so the time measured is that of the table's calls and not of work in
// the listener.
class CountingListener : public ListUpdateNotification {
public:
    void OnBeginUpdate() override { ++count; }
    void OnEndUpdate() override { ++count; }
    void OnListCleared() override { ++count; }
    void OnListReloaded() override { ++count; }
    void OnRowsInserted(int, int) override { ++count; }
    void OnRowInserted(int) override { ++count; }
    void OnRowsDeleting(int, int) override { ++count; }
    void OnRowsDeleted(int, int) override { ++count; }
    void OnIntCellChanged(int, int) override { ++count; }
    void OnDoubleCellChanged(int, int) override { ++count; }
    void OnStringCellChanged(int, int) override { ++count; }
    int64_t count = 0;
};

struct Update {
    int row;
    int column; // 0 .. kColumns - 1: integers, then doubles, then strings
    int value;
};

// Drawn from a fixed seed on the first call, which RunUpdates makes before its timed loop. The
// braces draw row, column and value in that order.
const std::vector<Update>& Updates() {
    static const std::vector<Update> updates = [] {
        std::mt19937 random(42);
        std::vector<Update> u(kUpdates);
        for (auto& update : u)
            update = {static_cast<int>(random() % kRows), static_cast<int>(random() % kColumns),
                      static_cast<int>(random() % 1000)};
        return u;
    }();
    return updates;
}

// Short texts, so that storing one never allocates.
const std::vector<std::string>& Texts() {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> t;
        for (int i = 0; i < 1000; ++i)
            t.push_back("s" + std::to_string(i));
        return t;
    }();
    return texts;
}

template <class LockType> class BenchTable : public ColumnInfoListBase<LockType> {
public:
    BenchTable() {
        // One distinct key per column, taken in order. There are 22 characters for 20 columns, so
        // more than two extra columns need a longer string.
        std::string keys = "!\"#$%&'()*+,-./:;<=>?@";
        size_t k = 0;
        for (int i = 0; i < kIntColumns; ++i)
            this->AddIntColumn(keys[k++], 0, "i" + std::to_string(i));
        for (int i = 0; i < kDoubleColumns; ++i)
            this->AddDoubleColumn(keys[k++], 0.0, "d" + std::to_string(i));
        for (int i = 0; i < kStringColumns; ++i)
            this->AddStringColumn(keys[k++], "", "s" + std::to_string(i));
        this->InsertRows(-1, kRows);
        this->EndInsertRow(0);
        // Integer column 0 gets distinct values, while string column 0 repeats every 1,000 rows:
        // rows 7, 1007, 2007 and so on share "s7", ten rows to a text. Both columns are indexed
        // below.
        for (int row = 0; row < kRows; ++row) {
            this->UpdateInt(row, row, 0);
            this->UpdateString(Texts()[static_cast<size_t>(row % 1000)], row, 0);
        }
        this->AddIntIndex(0);
        this->AddStringIndex(0);
        // Subscribed last, so filling the table does not add to listener.count.
        this->Subscribe(&listener);
    }
    // The listener is a member and dies before the base class does, so it has to be taken off the
    // table while it still exists.
    ~BenchTable() override { this->Unsubscribe(&listener); }

    // Turns the overall column into one within its type: 3 is integer column 3, 9 is double column
    // 9 - 8 = 1, and 15 is string column 15 - 8 - 6 = 1. The value must stay below 1,000, the size
    // of Texts().
    void Apply(const Update& u) {
        if (u.column < kIntColumns)
            this->UpdateInt(u.value, u.row, u.column);
        else if (u.column < kIntColumns + kDoubleColumns)
            this->UpdateDouble(u.value * 0.25, u.row, u.column - kIntColumns);
        else
            this->UpdateString(Texts()[static_cast<size_t>(u.value)], u.row,
                               u.column - kIntColumns - kDoubleColumns);
    }

    CountingListener listener;
};

// The same cells in plain vectors: no lock, no listener, no index.
struct PlainStore {
    PlainStore()
        : ints(kIntColumns, std::vector<int32_t>(kRows)), doubles(kDoubleColumns, std::vector<double>(kRows)),
          strings(kStringColumns, std::vector<std::string>(kRows)) {}

    void Apply(const Update& u) {
        auto row = static_cast<size_t>(u.row);
        if (u.column < kIntColumns)
            ints[static_cast<size_t>(u.column)][row] = u.value;
        else if (u.column < kIntColumns + kDoubleColumns)
            doubles[static_cast<size_t>(u.column - kIntColumns)][row] = u.value * 0.25;
        else
            strings[static_cast<size_t>(u.column - kIntColumns - kDoubleColumns)][row] =
                Texts()[static_cast<size_t>(u.value)];
    }

    // Adds a zero or empty cell to each column, moving the 5,000 cells behind it. Only the first
    // insert has to grow a vector, as erasing keeps the capacity.
    template <class Cells> static void InsertMiddle(Cells& columns) {
        for (auto& cells : columns)
            cells.insert(cells.begin() + kMiddle, typename Cells::value_type::value_type());
    }
    template <class Cells> static void EraseMiddle(Cells& columns) {
        for (auto& cells : columns)
            cells.erase(cells.begin() + kMiddle);
    }

    std::vector<std::vector<int32_t>> ints;
    std::vector<std::vector<double>> doubles;
    std::vector<std::vector<std::string>> strings;
};

template <class Store> void RunUpdates(benchmark::State& state, Store& store) {
    const auto& updates = Updates();
    for (auto _ : state) {
        for (const auto& u : updates)
            store.Apply(u);
        // Makes the compiler treat the stored cells as read, so it can't drop the writes.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kUpdates);
}

template <class LockType> void BM_CellUpdates(benchmark::State& state) {
    BenchTable<LockType> table;
    RunUpdates(state, table);
    // A total over all iterations, so it grows with the number of passes the library chooses.
    state.counters["notifications"] = static_cast<double>(table.listener.count);
}

void BM_CellUpdates_PlainVectors(benchmark::State& state) {
    PlainStore store;
    RunUpdates(state, store);
}

template <class LockType> void BM_InsertDeleteMiddle(benchmark::State& state) {
    BenchTable<LockType> table;
    // Starts above the row numbers 0 to 9,999 put in integer column 0 and rises each time, so a
    // new row's key is not yet in the table.
    int key = kRows;
    for (auto _ : state) {
        int row = table.InsertRows(kMiddle, 1);
        // The new row's two indexed cells are set before EndInsertRow closes the insertion.
        table.UpdateInt(key, row, 0);
        table.UpdateString(Texts()[static_cast<size_t>(key % 1000)], row, 0);
        table.EndInsertRow(row);
        table.DeleteRows(kMiddle, 1);
        ++key;
    }
    // The insert and the delete count as one item each.
    state.SetItemsProcessed(state.iterations() * 2);
}

void BM_InsertDeleteMiddle_PlainVectors(benchmark::State& state) {
    PlainStore store;
    for (auto _ : state) {
        PlainStore::InsertMiddle(store.ints);
        PlainStore::InsertMiddle(store.doubles);
        PlainStore::InsertMiddle(store.strings);
        PlainStore::EraseMiddle(store.ints);
        PlainStore::EraseMiddle(store.doubles);
        PlainStore::EraseMiddle(store.strings);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 2);
}

BENCHMARK(BM_CellUpdates<KQNull_Lock>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CellUpdates<KQLocal_Lock>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CellUpdates_PlainVectors)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertDeleteMiddle<KQNull_Lock>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InsertDeleteMiddle<KQLocal_Lock>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InsertDeleteMiddle_PlainVectors)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace TheTovrik

BENCHMARK_MAIN();

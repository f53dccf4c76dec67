// A server reload of 10,000 rows x 12 columns applied through ListTransportSink to a column list with
// one listener (schema equal to the list's, and reordered so that the adaptor maps every cell),
// against the same rows put into the list directly; and 120,000 single-cell updates both ways.

#include "lists/ColumnInfoListBase.h"
#include "lists/ListTransportSink.h"
#include "net/ListTransportMessage.h"
#include "util/Locks.h"
#include "util/MemberwisePack.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace TheTovrik {
namespace {

// Builds update messages in memory and times how long a list takes to absorb them, next to the
// same changes made by direct calls. The cell functions derive each value from row and column, so
// both routes store equal data and their figures can be compared. WriteSchema and ReloadMessage
// must emit columns in the same order, since the reload's cells carry no tags of their own.
// Messages and lists are built before the timed loops, which leaves only the applying in the
// measurement. The cell update benchmarks first fill the list with a reload, because their
// operations address existing rows.
constexpr int kListId = 12;
constexpr int kRows = 10000;
constexpr int kPerType = 4; // integer, double and string columns each
constexpr int kColumns = 3 * kPerType;
constexpr int kCellUpdates = kRows * kColumns;

// Each callback does no more than an increment, so the timings include the notification calls but
// hardly any listener work.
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

// Built by appending: GCC 12 warns falsely (-Wrestrict) on literal + std::to_string at -O2.
std::string Numbered(const char* prefix, int n) {
    std::string text(prefix);
    text += std::to_string(n);
    return text;
}

const std::vector<std::string>& Texts() {
    // Built on the first call and kept until the program ends, so the references TextCell hands
    // out stay valid and string formatting is not repeated for each cell.
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> t;
        for (int i = 0; i < 1000; ++i)
            t.push_back(Numbered("s", i));
        return t;
    }();
    return texts;
}

class BenchList : public ColumnInfoListBase<KQLocal_Lock> {
public:
    BenchList() {
        SetListId(kListId);
        // Each column takes the next character as its key: integers get ! to $, doubles % to (,
        // strings ) to the comma. The 22 characters allow kPerType up to 7; 8 would need 24 and
        // index past the end.
        const std::string keys = "!\"#$%&'()*+,-./:;<=>?@";
        size_t k = 0;
        for (int i = 0; i < kPerType; ++i)
            AddIntColumn(keys[k++], 0, Numbered("i", i));
        for (int i = 0; i < kPerType; ++i)
            AddDoubleColumn(keys[k++], 0.0, Numbered("d", i));
        for (int i = 0; i < kPerType; ++i)
            AddStringColumn(keys[k++], "", Numbered("s", i));
        Subscribe(&listener);
    }
    // The listener is a member and is destroyed before the base class, so it is withdrawn here
    // while it still exists.
    ~BenchList() override { Unsubscribe(&listener); }

    CountingListener listener;
};

int IntCell(int row, int column) {
    return row * 31 + column;
}
// Quarters are exact in binary, so no rounding enters: row 5, column 2 gives 3.25.
double DoubleCell(int row, int column) {
    return row * 0.25 + column;
}
// The sum wraps within the 1000 texts: row 999, column 3 gives index 2, "s2". Row and column must
// not be negative, or the cast would produce a huge index.
const std::string& TextCell(int row, int column) {
    return Texts()[static_cast<size_t>((row + column) % 1000)];
}

// Writes the operation, the column count, then name, type code and storage index for each column.
// Reordered, the first column written is "s0" with code 4 and index 3, where the plain schema
// starts with "i0", code 0 and index 0.
void WriteSchema(MemberwisePack& pack, bool reordered) {
    pack.WriteShort(static_cast<int16_t>(ListUpdateOp::Schema));
    pack.WriteInt(kColumns);
    // Reordered: the types come in reverse order and each type's storage indexes are reversed.
    const char* prefixes[] = {"i", "d", "s"};
    const int16_t types[] = {0, 1, 4};
    for (int t = 0; t < 3; ++t) {
        const int type = reordered ? 2 - t : t;
        for (int i = 0; i < kPerType; ++i) {
            pack.WriteString(Numbered(prefixes[type], i));
            pack.WriteShort(types[type]);
            pack.WriteInt(reordered ? kPerType - 1 - i : i);
        }
    }
}

std::unique_ptr<ListTransportMessage> ReloadMessage(bool reordered) {
    auto message = std::make_unique<ListTransportMessage>(kListId);
    MemberwisePack pack(message.get());
    WriteSchema(pack, reordered);
    pack.WriteShort(static_cast<int16_t>(ListUpdateOp::Reload));
    pack.WriteInt(kRows);
    for (int row = 0; row < kRows; ++row) {
        for (int t = 0; t < 3; ++t) {
            const int type = reordered ? 2 - t : t;
            for (int i = 0; i < kPerType; ++i) {
                // Follows the storage index WriteSchema gave this position, not the number in the
                // column's name: reordered, i = 0 carries the value of column 3 in both places.
                const int column = reordered ? kPerType - 1 - i : i;
                if (type == 0)
                    pack.WriteInt(IntCell(row, column));
                else if (type == 1)
                    pack.WriteDouble(DoubleCell(row, column));
                else
                    pack.WriteLongString(TextCell(row, column));
            }
        }
    }
    pack.WriteShort(static_cast<int16_t>(ListUpdateOp::End));
    message->Pack();
    return message;
}

void ReloadThroughSink(benchmark::State& state, bool reordered) {
    BenchList list;
    ListTransportSink sink(&list, &list);
    auto message = ReloadMessage(reordered);
    for (auto _ : state)
        sink.ReadUpdate(message.get(), true);
    state.SetItemsProcessed(state.iterations() * kRows);
    // The schema and the operation codes are counted too, spread over all the rows.
    state.counters["bytes/row"] = static_cast<double>(message->GetSize()) / kRows;
}

void BM_ReloadThroughSink(benchmark::State& state) {
    ReloadThroughSink(state, false);
}

void BM_ReloadThroughSinkAdapted(benchmark::State& state) {
    ReloadThroughSink(state, true);
}

// The same rows put in the way a local feeder does.
void BM_ReloadDirect(benchmark::State& state) {
    BenchList list;
    for (auto _ : state) {
        list.BeginUpdate();
        // Without this, each iteration would insert its rows ahead of those left by the one
        // before, and the list would keep growing.
        list.ClearRows();
        for (int row = 0; row < kRows; ++row) {
            const int opened = list.InsertRows(row, 1);
            for (int i = 0; i < kPerType; ++i)
                list.UpdateInt(IntCell(row, i), opened, i);
            for (int i = 0; i < kPerType; ++i)
                list.UpdateDouble(DoubleCell(row, i), opened, i);
            for (int i = 0; i < kPerType; ++i)
                list.UpdateString(TextCell(row, i), opened, i);
            list.EndInsertRow(opened);
        }
        list.EndUpdate();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// Every cell once more, each a SetInt, SetDouble or SetString operation (values differ from the
// reload's, so every update changes its cell).
std::unique_ptr<ListTransportMessage> CellUpdateMessage(int round) {
    // Each operation carries its own row and column, so no schema is written. A round shifts
    // numbers by its value and texts by that many rows: the integer at row 0, column 0 becomes 1
    // in round 1 and 2 in round 2.
    auto message = std::make_unique<ListTransportMessage>(kListId);
    MemberwisePack pack(message.get());
    for (int row = 0; row < kRows; ++row) {
        for (int i = 0; i < kPerType; ++i) {
            pack.WriteShort(static_cast<int16_t>(ListUpdateOp::SetInt));
            pack.WriteInt(row);
            pack.WriteInt(i);
            pack.WriteInt(IntCell(row, i) + round);
            pack.WriteShort(static_cast<int16_t>(ListUpdateOp::SetDouble));
            pack.WriteInt(row);
            pack.WriteInt(i);
            pack.WriteDouble(DoubleCell(row, i) + round);
            pack.WriteShort(static_cast<int16_t>(ListUpdateOp::SetString));
            pack.WriteInt(row);
            pack.WriteInt(i);
            pack.WriteLongString(TextCell(row + round, i));
        }
    }
    pack.WriteShort(static_cast<int16_t>(ListUpdateOp::End));
    message->Pack();
    return message;
}

void BM_CellUpdatesThroughSink(benchmark::State& state) {
    BenchList list;
    ListTransportSink sink(&list, &list);
    sink.ReadUpdate(ReloadMessage(false).get(), true);
    // Two rounds take turns because replaying a single message would, from the second pass on,
    // write values the cells already hold.
    std::unique_ptr<ListTransportMessage> rounds[] = {CellUpdateMessage(1), CellUpdateMessage(2)};
    int round = 0;
    for (auto _ : state)
        sink.ReadUpdate(rounds[round++ & 1].get(), true);
    state.SetItemsProcessed(state.iterations() * kCellUpdates);
}

void BM_CellUpdatesDirect(benchmark::State& state) {
    BenchList list;
    ListTransportSink sink(&list, &list);
    sink.ReadUpdate(ReloadMessage(false).get(), true);
    int round = 0;
    for (auto _ : state) {
        // Runs 1, 2, 1, 2, matching the rounds of the messages in BM_CellUpdatesThroughSink.
        const int r = (round++ & 1) + 1;
        list.BeginUpdate();
        for (int row = 0; row < kRows; ++row) {
            for (int i = 0; i < kPerType; ++i) {
                list.UpdateInt(IntCell(row, i) + r, row, i);
                list.UpdateDouble(DoubleCell(row, i) + r, row, i);
                list.UpdateString(TextCell(row + r, i), row, i);
            }
        }
        list.EndUpdate();
    }
    // Items here are cells, whereas the reload benchmarks count rows, so the two rates are not
    // directly comparable.
    state.SetItemsProcessed(state.iterations() * kCellUpdates);
}

BENCHMARK(BM_ReloadThroughSink)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReloadThroughSinkAdapted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReloadDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CellUpdatesThroughSink)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CellUpdatesDirect)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace TheTovrik

// Expands to the program's main function, so it has to stand outside the namespaces.
BENCHMARK_MAIN();

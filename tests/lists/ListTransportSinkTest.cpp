/*
 * Feeds hand-built list messages to a ListTransportSink and checks which calls they cause, what
 * the table then holds and what is left after bad input. The fixture puts spy between sink and
 * table and listener behind the table, so both the sink's calls and the table's notifications are
 * on record. A body is a run of operation codes with operands, closed by kOpEnd; by default Read()
 * demands a schema before row data. Take() empties a record, so calls made during set-up are taken
 * off before the step under test.
 */
#include "lists/ListTransportSink.h"

#include "ExampleTable.h"
#include "ListTransportTestSupport.h"
#include "RecordingListener.h"
#include "RecordingSubscriber.h"
#include "util/BufferStream.h"
#include "util/KQException.h"
#include "util/LittleEndianPack.h"

#include <gtest/gtest.h>

#include <optional>

namespace TheTovrik {
namespace {

using namespace testing;
using Strings = std::vector<std::string>;
using Table = ExampleTable<KQLocal_Lock>;

constexpr int kSinkListId = 7;

// Turns a thrown StreamException into its id, so a test can compare error codes; nullopt means the
// action threw nothing. Exceptions of other types pass through and fail the test.
std::optional<int32_t> StreamErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const StreamException& e) {
        return e.GetExceptionId();
    }
    return std::nullopt;
}

class ListTransportSinkTest : public ::testing::Test {
protected:
    ListTransportSinkTest() : spy(table) {
        // The id is set before AddList(), because the sink files the list under it and Read()
        // addresses its messages to the same number.
        table.SetListId(kSinkListId);
        table.Subscribe(&listener);
        // The sink writes to spy but takes the local columns from the table, which is why two
        // pointers are passed.
        EXPECT_TRUE(sink.AddList(&spy, &table));
    }
    // The listener is declared after the table and so is destroyed before it; without this call
    // the table would still hold a pointer to it.
    ~ListTransportSinkTest() override { table.Unsubscribe(&listener); }

    // Wraps the body in a packed message for the fixture's list. With requireSchema false the
    // values are taken in the table's own column layout.
    bool Read(const Bytes& body, bool requireSchema = true, int type = MessageType::kListTransport) {
        auto message = ListMessage(kSinkListId, body, type);
        return sink.ReadUpdate(message.get(), requireSchema);
    }

    // Two rows, put in place before the sink is used.
    void SeedRows() {
        // The rows go straight into the table, so spy records nothing; only the listener hears of
        // them, and its record is emptied at the end.
        table.AddRow("a", 1, "x", 0.5);
        table.AddRow("b", 2, "y", 1.5);
        listener.Take();
    }

    // Checks that whatever was opened has been closed, also after an exception. The listener's
    // record is walked as nested brackets: BeginUpdate adds one, EndUpdate takes one off, and the
    // depth may neither drop below zero on the way nor end above it.
    void ExpectBalanced() {
        EXPECT_EQ(spy.openUpdates, 0);
        EXPECT_EQ(spy.openRows, 0);
        int depth = 0;
        for (const std::string& call : listener.calls) {
            depth += call == "BeginUpdate" ? 1 : call == "EndUpdate" ? -1 : 0;
            EXPECT_GE(depth, 0);
        }
        EXPECT_EQ(depth, 0);
        // A lock still held by this thread shows up as a test that hangs here, not as a failed
        // expectation.
        LockFromAnotherThread(table);
    }

    // Declared first because spy keeps a reference to it: the table is built before spy and
    // destroyed after spy and sink.
    Table table;
    RecordingListener listener;
    RecordingSubscriber spy;
    ListTransportSink sink;
};

TEST_F(ListTransportSinkTest, IdenticalSchemaAppliesRowsDirectly) {
    // The reload announces two rows, each in schema order: Code, Count, Label, Rate. Row 0 is thus
    // "A", 5, "first", 2.5.
    const Bytes body = ExampleSchema() + Bytes{kOpReload, 0x02} + Text("A") + Bytes{0x05} + Text("first") +
                       Dbl(2.5) + Text("B") + Bytes{0x06} + Text("") + Dbl(-1.0) + Bytes{kOpEnd};
    EXPECT_FALSE(Read(body));
    EXPECT_EQ(RowsOf(table), (Strings{"A,5,first,2.500000", "B,6,,-1.000000"}));
    ASSERT_NE(sink.FindEntry(kSinkListId), nullptr);
    EXPECT_TRUE(sink.FindEntry(kSinkListId)->schemaReceived);
    // The columns match the table's own, so no adaptor stands between the sink and spy.
    EXPECT_EQ(sink.FindEntry(kSinkListId)->adaptor, nullptr);
    // The last number of a cell call is the storage index, which counts separately for each type:
    // Code is string 0, Label string 1, Count int 0 and Rate double 0. A reload clears first, then
    // opens and closes one row at a time.
    EXPECT_EQ(spy.Take(),
              (Strings{"Begin", "Clear", "Insert(0,1)=0", "String(A,0,0)", "Int(5,0,0)", "String(first,0,1)",
                       "Double(2.500000,0,0)", "EndInsert(0)", "Insert(1,1)=1", "String(B,1,0)", "Int(6,1,0)",
                       "String(,1,1)", "Double(-1.000000,1,0)", "EndInsert(1)", "End"}));
    ExpectBalanced();
}

TEST_F(ListTransportSinkTest, ReorderedSchemaIsMappedByNameAndExtraColumnsAreDropped) {
    // Label, Code, Count, Extra, Rate: the strings swap storage indexes and "Extra" is unknown here.
    const Bytes schema = Bytes{kOpSchema, 0x05} + Name("Label") + Bytes{kTypeString, 0x00} + Name("Code") +
                         Bytes{kTypeString, 0x01} + Name("Count") + Bytes{kTypeInt, 0x00} + Name("Extra") +
                         Bytes{kTypeInt, 0x01} + Name("Rate") + Bytes{kTypeDouble, 0x00};
    // Row values follow the sender's column order, while the later cell operations use its storage
    // indexes. SetString on index 0 therefore means Label, which is string 1 in the table; SetInt
    // on index 1 is Extra with 42, and on index 0 it sets Count from 3 to 4.
    const Bytes body = schema + Bytes{kOpReload, 0x01} + Text("lab") + Text("cod") + Bytes{0x03, 0x09} +
                       Dbl(1.5) + Bytes{kOpSetString, 0x00, 0x00} + Text("L2") +
                       Bytes{kOpSetInt, 0x00, 0x01, 0x2A} + Bytes{kOpSetInt, 0x00, 0x00, 0x04} +
                       Bytes{kOpEnd};
    Read(body);
    EXPECT_EQ(RowsOf(table), (Strings{"cod,4,L2,1.500000"}));
    const ListTransportEntry* entry = sink.FindEntry(kSinkListId);
    ASSERT_NE(entry->adaptor, nullptr);
    // With an adaptor in place the sink writes to it, and it passes the mapped calls on to spy.
    EXPECT_EQ(entry->receiver, entry->adaptor.get());
    // The entry keeps the sender's five columns, Extra included, since rows can only be read in
    // step with the layout they were sent in.
    EXPECT_EQ(entry->definition->GetColumnCount(), 5);
    // The value 42 for "Extra" never reaches the list.
    for (const std::string& call : spy.calls)
        EXPECT_EQ(call.find("Int(42"), std::string::npos) << call;
    ExpectBalanced();

    // A later identical schema removes the adaptor again.
    Read(ExampleSchema() + Bytes{kOpSetInt, 0x00, 0x00, 0x08, kOpEnd});
    EXPECT_EQ(sink.FindEntry(kSinkListId)->adaptor, nullptr);
    EXPECT_EQ(table.GetInt(0, Table::kCount), 8);
}

TEST_F(ListTransportSinkTest, ColumnsOfAnotherTypeAreNotMapped) {
    // "Count" arrives as a string column: read in step, never applied.
    const Bytes schema = Bytes{kOpSchema, 0x02} + Name("Count") + Bytes{kTypeString, 0x00} + Name("Code") +
                         Bytes{kTypeString, 0x01};
    SeedRows();
    Read(schema + Bytes{kOpReload, 0x01} + Text("77") + Text("z") + Bytes{kOpEnd});
    // Only Code matches in both name and type. "77" is read past, and the columns that got no
    // value show 0 and empty text; the seeded rows went with the reload.
    EXPECT_EQ(RowsOf(table), (Strings{"z,0,,0.000000"}));
}

TEST_F(ListTransportSinkTest, DataBeforeARequiredSchemaIsRefused) {
    SeedRows();
    Read(Bytes{kOpSetInt, 0x00, 0x00, 0x09, kOpEnd});
    EXPECT_EQ(table.GetInt(0, Table::kCount), 1);
    // The refusal comes before BeginUpdate(), so neither spy nor the listener notices the message.
    EXPECT_TRUE(spy.Take().empty());
    EXPECT_TRUE(listener.Take().empty());

    // A reader that needs no schema applies the same stream directly.
    Read(Bytes{kOpSetInt, 0x00, 0x00, 0x09, kOpEnd}, false);
    EXPECT_EQ(table.GetInt(0, Table::kCount), 9);
    EXPECT_EQ(spy.Take(), (Strings{"Begin", "Int(9,0,0)", "End"}));
    ExpectBalanced();
}

// A notice carries its request id in front of the operations. A schema stores that id in the
// entry, and later data counts only if it comes with the same id.
TEST_F(ListTransportSinkTest, RequestNoticesApplyOnlyForTheRequestOfTheLastSchema) {
    SeedRows();
    const int notice = MessageType::kListRequestNotice;
    Read(Bytes{0x05} + ExampleSchema() + Bytes{kOpEnd}, true, notice);
    EXPECT_EQ(sink.FindEntry(kSinkListId)->requestId, 5);
    spy.Take();

    Read(Bytes{0x06, kOpSetInt, 0x00, 0x00, 0x09, kOpEnd}, true, notice);
    EXPECT_EQ(table.GetInt(0, Table::kCount), 1);
    // Unlike a message without a required schema, a notice for another request still begins and
    // ends an update; just the operations are held back.
    EXPECT_EQ(spy.Take(), (Strings{"Begin", "End"}));

    // A plain list message counts as request 0.
    Read(Bytes{kOpSetInt, 0x00, 0x00, 0x09, kOpEnd});
    EXPECT_EQ(table.GetInt(0, Table::kCount), 1);

    Read(Bytes{0x05, kOpSetInt, 0x00, 0x00, 0x09, kOpEnd}, true, notice);
    EXPECT_EQ(table.GetInt(0, Table::kCount), 9);
    ExpectBalanced();
}

TEST_F(ListTransportSinkTest, ReadingStopsAtTheFirstRefusedOperation) {
    SeedRows();
    Read(ExampleSchema() + Bytes{kOpEnd});
    spy.Take();
    // Not matched: the SetInt ends the reading, the schema behind it is never seen.
    Read(Bytes{0x01, kOpSetInt, 0x00, 0x00, 0x09} + ExampleSchema() +
             Bytes{kOpSetInt, 0x00, 0x00, 0x0A, kOpEnd},
         true, MessageType::kListRequestNotice);
    EXPECT_EQ(table.GetInt(0, Table::kCount), 1);
    EXPECT_EQ(sink.FindEntry(kSinkListId)->requestId, 0);
    EXPECT_EQ(spy.Take(), (Strings{"Begin", "End"}));
}

// One operation with its expected effect on the two seeded rows. The ops leave out kOpEnd, which
// the test appends, and rows is the whole table afterwards.
struct OpCase {
    const char* name;
    Bytes ops;
    Strings calls; // between Begin and End
    Strings rows;
};

TEST_F(ListTransportSinkTest, EveryOperationHasItsEffect) {
    // Cell operations send row, index, value: SetInt with 0x01, 0x00, 0x63 puts 99 into row 1, int
    // column 0. Delete sends first row and count. The insert at 1 moves "b" to row 2, and its own
    // EndInsertRow closes the row, so it isn't closed a second time at the end.
    const OpCase cases[] = {
        {"Clear", {kOpClear}, {"Clear"}, {}},
        {"Insert and EndInsertRow",
         Bytes{kOpInsert, 0x01, 0x01} + Text("n") + Bytes{0x07} + Text("m") + Dbl(3.0) +
             Bytes{kOpEndInsertRow, 0x01},
         {"Insert(1,1)=1", "String(n,1,0)", "Int(7,1,0)", "String(m,1,1)", "Double(3.000000,1,0)",
          "EndInsert(1)"},
         {"a,1,x,0.500000", "n,7,m,3.000000", "b,2,y,1.500000"}},
        {"Delete", {kOpDelete, 0x00, 0x01}, {"Delete(0,1)"}, {"b,2,y,1.500000"}},
        {"SetInt", {kOpSetInt, 0x01, 0x00, 0x63}, {"Int(99,1,0)"}, {"a,1,x,0.500000", "b,99,y,1.500000"}},
        {"SetDouble",
         Bytes{kOpSetDouble, 0x00, 0x00} + Dbl(-2.25),
         {"Double(-2.250000,0,0)"},
         {"a,1,x,-2.250000", "b,2,y,1.500000"}},
        {"SetString",
         Bytes{kOpSetString, 0x00, 0x01} + Text("lbl"),
         {"String(lbl,0,1)"},
         {"a,1,lbl,0.500000", "b,2,y,1.500000"}},
        {"Reload",
         Bytes{kOpReload, 0x01} + Text("r") + Bytes{0x00} + Text("") + Dbl(0.0),
         {"Clear", "Insert(0,1)=0", "String(r,0,0)", "Int(0,0,0)", "String(,0,1)", "Double(0.000000,0,0)",
          "EndInsert(0)"},
         {"r,0,,0.000000"}},
    };
    for (const OpCase& c : cases) {
        SCOPED_TRACE(c.name);
        table.ClearRows();
        SeedRows();
        // The schema travels in a message of its own and stays in force for the next one, so the
        // record of the operation holds no trace of it.
        Read(ExampleSchema() + Bytes{kOpEnd});
        spy.Take();
        Read(c.ops + Bytes{kOpEnd});
        Strings expected{"Begin"};
        expected.insert(expected.end(), c.calls.begin(), c.calls.end());
        expected.push_back("End");
        EXPECT_EQ(spy.Take(), expected);
        EXPECT_EQ(RowsOf(table), c.rows);
        ExpectBalanced();
    }
}

TEST_F(ListTransportSinkTest, RowsLeftOpenAreClosedWhenTheUpdateEnds) {
    // An insert of two rows without any EndInsertRow. Both rows stay open until kOpEnd, when the
    // sink closes them in the order they were opened and before it ends the update; a reload, by
    // contrast, closes each row before opening the next.
    Read(ExampleSchema() + Bytes{kOpInsert, 0x00, 0x02} + Text("p") + Bytes{0x01} + Text("") + Dbl(0.0) +
         Text("q") + Bytes{0x02} + Text("") + Dbl(0.0) + Bytes{kOpEnd});
    EXPECT_EQ(spy.Take(),
              (Strings{"Begin", "Insert(0,1)=0", "String(p,0,0)", "Int(1,0,0)", "String(,0,1)",
                       "Double(0.000000,0,0)", "Insert(1,1)=1", "String(q,1,0)", "Int(2,1,0)", "String(,1,1)",
                       "Double(0.000000,1,0)", "EndInsert(0)", "EndInsert(1)", "End"}));
    EXPECT_EQ(table.GetRowCount(), 2);
    ExpectBalanced();

    // An EndInsertRow with nothing open has nothing to close.
    Read(Bytes{kOpEndInsertRow, 0x00, kOpEnd});
    EXPECT_EQ(spy.Take(), (Strings{"Begin", "End"}));
    ExpectBalanced();
}

TEST_F(ListTransportSinkTest, InsertedValuesGoToTheRowTheListOpened) {
    SeedRows();
    // Position 0x32 is 50, far beyond the two seeded rows. The cells have to go to the row that
    // InsertRows() returned, not to row 50, and the EndInsertRow that names 50 has to close that
    // same row.
    Read(ExampleSchema() + Bytes{kOpInsert, 0x32, 0x01} + Text("far") + Bytes{0x03} + Text("") + Dbl(0.0) +
         Bytes{kOpEndInsertRow, 0x32, kOpEnd});
    EXPECT_EQ(RowsOf(table).back(), "far,3,,0.000000");
    ExpectBalanced();
}

TEST_F(ListTransportSinkTest, UnknownOperationIsBadFormatAfterTheUpdateEnds) {
    SeedRows();
    Read(ExampleSchema() + Bytes{kOpEnd});
    spy.Take();
    EXPECT_EQ(StreamErrorOf([&] {
                  // SetInt writes 11 before the unknown code 0x09 is met. That change stays, and
                  // the update is ended before the exception reaches the caller.
                  Read(Bytes{kOpSetInt, 0x00, 0x00, 0x0B, 0x09, kOpEnd});
              }),
              kStreamBadFormat);
    EXPECT_EQ(spy.Take(), (Strings{"Begin", "Int(11,0,0)", "End"}));
    ExpectBalanced();
    // Before any schema, too.
    ListTransportSink fresh(&spy, &table);
    auto message = ListMessage(kSinkListId, Bytes{0x09});
    EXPECT_EQ(StreamErrorOf([&] { fresh.ReadUpdate(message.get(), true); }), kStreamBadFormat);
    // This sink has had no schema, so it reports the bad code without having begun an update.
    EXPECT_TRUE(spy.Take().empty());
}

// Each case breaks off in a different place, then balance is checked and a good update is sent to
// the same sink.
TEST_F(ListTransportSinkTest, MalformedBlocksLeaveTheListConsistentAndUsable) {
    struct Case {
        const char* name;
        Bytes ops;
        int32_t error;
    };
    // A row count that the remaining bytes can't hold is bad format: 0x7F announces 127 rows with
    // one byte left. If the count is plausible but the data runs out inside a row, text or schema,
    // the error is kStreamPastEnd instead.
    const Case cases[] = {
        {"negative reload count", {kOpReload, 0xFF}, kStreamBadFormat},
        {"reload count beyond the bytes", {kOpReload, 0x7F, 0x00}, kStreamBadFormat},
        {"negative insert count", {kOpInsert, 0x00, 0xFF}, kStreamBadFormat},
        {"insert count beyond the bytes", Bytes{kOpInsert, 0x00, 0x40} + Text("x"), kStreamBadFormat},
        {"truncated row", Bytes{kOpInsert, 0x00, 0x01} + Text("x") + Bytes{0x01} + Text(""), kStreamPastEnd},
        {"text longer than the stream", Bytes{kOpSetString, 0x00, 0x00, 0x20, 'a'}, kStreamPastEnd},
        {"negative text length", Bytes{kOpSetString, 0x00, 0x00, 0xFF}, kStreamBadFormat},
        {"no end", Bytes{kOpSetInt, 0x00, 0x00, 0x01}, kStreamPastEnd},
        {"negative column count", Bytes{kOpSchema, 0xFF}, kStreamBadFormat},
        {"truncated schema", Bytes{kOpSchema, 0x02} + Name("Code"), kStreamPastEnd},
        {"invalid lead byte", Bytes{kOpSetInt, 0xFF}, kStreamBadFormat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        table.ClearRows();
        SeedRows();
        Read(ExampleSchema() + Bytes{kOpEnd});
        spy.Take();
        listener.Take();
        EXPECT_EQ(StreamErrorOf([&] { Read(c.ops); }), c.error);
        ExpectBalanced();
        // Still usable: a good update applies.
        Read(ExampleSchema() + Bytes{kOpSetInt, 0x00, 0x00, 0x2A, kOpEnd});
        EXPECT_EQ(table.GetInt(0, Table::kCount), 42);
        ExpectBalanced();
    }
}

TEST_F(ListTransportSinkTest, HalfASchemaLeavesTheListWithoutOne) {
    SeedRows();
    // The sender keeps Count at int index 3, the table at 0, so an adaptor is needed.
    const Bytes reordered = Bytes{kOpSchema, 0x01} + Name("Count") + Bytes{kTypeInt, 0x03};
    Read(reordered + Bytes{kOpEnd});
    ASSERT_NE(sink.FindEntry(kSinkListId)->adaptor, nullptr);
    // The text "Cou" is complete, but the stream ends before the type byte of the column.
    EXPECT_NE(StreamErrorOf([&] { Read(Bytes{kOpSchema, 0x01} + Name("Cou")); }), std::nullopt);
    const ListTransportEntry* entry = sink.FindEntry(kSinkListId);
    EXPECT_FALSE(entry->schemaReceived);
    EXPECT_EQ(entry->adaptor, nullptr);
    // The old mapping is gone and the sink points at spy again, which is why schemaReceived must
    // be false: it keeps out data laid out for other columns.
    EXPECT_EQ(entry->receiver, &spy);
    // So rows meant for server columns are not applied to the local ones unmapped.
    Read(Bytes{kOpSetInt, 0x00, 0x03, 0x05, kOpEnd});
    EXPECT_EQ(table.GetInt(0, Table::kCount), 1);
    ExpectBalanced();
}

TEST_F(ListTransportSinkTest, ResetListsClearsAdaptedAndDirectLists) {
    Table other;
    other.SetListId(8);
    // This table is its own receiver and gets no schema, so it is the direct list beside the
    // adapted one.
    ASSERT_TRUE(sink.AddList(&other, &other));
    SeedRows();
    other.AddRow("o", 1, "", 0.0);
    // Code at string index 5 differs from the table's index 0, which forces an adaptor for the
    // first list.
    Read(Bytes{kOpSchema, 0x01} + Name("Code") + Bytes{kTypeString, 0x05, kOpEnd});
    ASSERT_NE(sink.FindEntry(kSinkListId)->adaptor, nullptr);
    sink.ResetLists();
    EXPECT_EQ(table.GetRowCount(), 0);
    EXPECT_EQ(other.GetRowCount(), 0);
}

TEST_F(ListTransportSinkTest, ListsAreFiledOncePerIdAndUnknownIdsAreIgnored) {
    // The id is already filed, so the second AddList() is refused and the first entry stays.
    EXPECT_FALSE(sink.AddList(&spy, &table));
    EXPECT_FALSE(sink.AddList(nullptr, &table));
    auto message = ListMessage(99, Bytes{0x09}); // would be malformed if read
    EXPECT_FALSE(sink.ReadUpdate(message.get(), true));
    EXPECT_FALSE(sink.ReadUpdate(nullptr, true));
    EXPECT_TRUE(sink.RemoveList(kSinkListId));
    EXPECT_FALSE(sink.RemoveList(kSinkListId));
    EXPECT_EQ(sink.FindEntry(kSinkListId), nullptr);
}

// A whole packed message travels inside another stream behind its size, and is rebuilt from there
// before the sink reads it.
TEST_F(ListTransportSinkTest, EmbeddedListMessageIsAppliedWithoutSchema) {
    auto inner = ListMessage(kSinkListId, Bytes{kOpReload, 0x01} + Text("e") + Bytes{0x02} + Text("") + Dbl(0.0) +
                                          Bytes{kOpEnd});
    BufferStream outer(0, true);
    LittleEndianPack pack(&outer);
    pack.WriteInt(inner->GetSize());
    outer.Write(inner->GetBuffer(), inner->GetSize());
    // Writing leaves the position behind the message; reading must start at the size.
    outer.Seek(0);
    auto message = ListTransportMessage::CreateFromStream(outer);
    sink.ReadUpdate(message.get(), false);
    EXPECT_EQ(RowsOf(table), (Strings{"e,2,,0.000000"}));
    ExpectBalanced();
}

} // namespace
} // namespace TheTovrik

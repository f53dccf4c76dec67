/*
 * Tests the peer that carries a grid field through the network stream, in both directions. For
 * loading, Block packs a mask and its groups by hand, Stream wraps them in a field record, and the
 * fixture's Load runs that through the peer list. For sending, the grid is edited and the bytes
 * from Send are compared with blocks built the same way. The rest covers size limits, the cost of
 * shrinking and of the text form, and a corpus of blocks replayed with cuts and mutations;
 * CorpusWriter creates those files when its environment variable is set.
 */
#include "controls/GridField.h"
#include "controls/GridFieldNetworkIOPeer.h"
#include "controls/GridFieldRegistration.h"
#include "controls/GridMemDataSource.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "peers/FieldIOPeerList.h"
#include "peers/NetworkIOPeerCreator.h"
#include "util/BufferStream.h"
#include "util/KQException.h"
#include "util/MemberwisePack.h"

#include "../common/FuzzCorpus.h"
#include "../util/RecordingLogSink.h"
#include "../common/BuildPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <variant>
#include <vector>

namespace TheTovrik {
namespace {

using Bytes = std::vector<uint8_t>;
// The expected log line of the size test spells this id out, so the two change together.
constexpr int32_t kNetworkGridId = 9;
// Closes a list of records within a group. The row and column counts are single numbers and have
// no such mark.
constexpr int32_t kEnd = GridFieldNetworkIOPeer::kGridRecordEnd;
const std::filesystem::path kGridBlockCorpus = std::filesystem::path(TOVRIK_FIXTURES_DIR) / "grid-block-corpus";

// Copies the bytes, since the callers' streams are local and their buffers end with them.
Bytes BytesOf(BufferStream& stream) {
    const uint8_t* data = stream.GetBuffer();
    return Bytes(data, data + stream.GetSize());
}

// One grid block: the mask of the given bits, then what write puts after it.
Bytes Block(std::initializer_list<int> bits, const std::function<void(MemberwisePack&)>& write) {
    // The mask needs 64 bits because groups lie above bit 31, such as 37 and 38. The order of the
    // given bits does not matter, but write must put the groups down from the highest bit to the
    // lowest, as the reader takes them.
    uint64_t mask = 0;
    for (int bit : bits)
        mask |= uint64_t{1} << bit;
    BufferStream stream(0, true);
    MemberwisePack pack(&stream);
    FieldFlags(mask).WriteTo(pack);
    write(pack);
    return BytesOf(stream);
}

// The image record stream carrying one block for the grid field.
Bytes Stream(const Bytes& block) {
    BufferStream stream(0, true);
    MemberwisePack pack(&stream);
    // A field record is the id, the block's length and the block itself. The block is already
    // packed, so it goes in as raw bytes. The -1 stands where the next id would be and ends the
    // stream.
    pack.WriteInt(kNetworkGridId);
    pack.WriteInt(static_cast<int32_t>(block.size()));
    stream.Write(block.data(), static_cast<int32_t>(block.size()));
    pack.WriteInt(-1);
    return BytesOf(stream);
}

class GridNetworkPeerTest : public ::testing::Test {
protected:
    // The order matters: the type is registered before the field is created, and the peer list is
    // made once the field is in the list, so that it has a peer for it.
    GridNetworkPeerTest() {
        RegisterGridField();
        grid = static_cast<GridField*>(BaseField::Create(FT_GRIDCONTROL, kNetworkGridId, &list));
        peers = NetworkIOPeerCreator().CreatePeerList(&list);
    }

    bool Load(const Bytes& block) {
        // The stream is built on this buffer, so the vector stays in scope until the load is done.
        // The cast is there because the constructor takes a pointer to non-const bytes.
        const Bytes bytes = Stream(block);
        BufferStream in(const_cast<uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()), true, false);
        return peers->LoadAll(&in, nullptr);
    }

    // Sends what is flagged as changed at this moment and uses the flags up: a second call without
    // new edits returns just the closing -1.
    Bytes Send() {
        BufferStream out(0, true);
        peers->StoreAll(&out, nullptr);
        return BytesOf(out);
    }

    FieldList list{1};
    GridField* grid = nullptr;
    // Declared after the list and so destroyed before it, as the peers were made for that list's
    // fields.
    std::unique_ptr<FieldIOPeerList> peers;
};

TEST_F(GridNetworkPeerTest, GridFieldsAreMadeByTypeCodeWithTheirPeer) {
    // The fixture uses a static_cast, which checks nothing; here the type of the created field is
    // really tested.
    ASSERT_NE(dynamic_cast<GridField*>(grid), nullptr);
    EXPECT_NE(dynamic_cast<GridFieldNetworkIOPeer*>(peers->FindPeer(kNetworkGridId)), nullptr);
}

TEST_F(GridNetworkPeerTest, CountsArriveBeforeTheCellsOfTheSameBlock) {
    // Bits walk from 39 down: the column count (38) and row count (37) come before the cells (0),
    // so a cell of a new column is applied in the same block.
    const Bytes block = Block({0, 37, 38}, [](MemberwisePack& p) {
        p.WriteInt(3); // columns
        p.WriteInt(2); // rows
        // A cell record is its mask, the row, the column and then the marked parts. The type
        // precedes the value because it decides how the value is written: an int here, a double or
        // a string in other tests.
        p.WriteInt(static_cast<int32_t>(CUGCell::CHANGED_VALUETYPE | CUGCell::CHANGED_VALUE));
        p.WriteInt(1); // row
        p.WriteInt(2); // column
        p.WriteInt(GridField::kTypeInt);
        p.WriteInt(42);
        p.WriteInt(kEnd);
    });
    ASSERT_TRUE(Load(block));
    EXPECT_EQ(grid->GetNumberCols(), 3);
    EXPECT_EQ(grid->GetNumberRows(), 2);
    EXPECT_EQ(grid->GetCellInt(2, 1), 42);
    // Nothing received goes back to the server.
    EXPECT_TRUE(grid->GetChangeFlags().IsEmpty());
    // Loading the cell must leave no mark on it either, or it could be taken for a local edit.
    EXPECT_EQ(grid->Grid().GetStoredCell(2, 1)->GetChangedMask(), 0u);
}

TEST_F(GridNetworkPeerTest, AReceivedStateSurvivesTheValueThatCameWithIt) {
    grid->SetNumberCols(1);
    grid->SetNumberRows(1);
    const Bytes block = Block({0}, [](MemberwisePack& p) {
        // Setting a value can put a cell's state back to normal, so the state, last in the record,
        // has to take effect after the value. Otherwise the 2 would be lost.
        p.WriteInt(static_cast<int32_t>(CUGCell::CHANGED_VALUETYPE | CUGCell::CHANGED_VALUE |
                                        CUGCell::CHANGED_VALUESTATE));
        p.WriteInt(0);
        p.WriteInt(0);
        p.WriteInt(GridField::kTypeDouble);
        p.WriteDouble(101.5);
        p.WriteInt(2);
        p.WriteInt(kEnd);
    });
    ASSERT_TRUE(Load(block));
    EXPECT_DOUBLE_EQ(grid->GetCellDouble(0, 0), 101.5);
    EXPECT_EQ(grid->GetCellValueState(0, 0), 2);
}

// A group the block carries but the load does not ask for, as when the screen's view actions take
// it out of the grid's mask: the counts are read past, every other grid group is taken all the
// same.
struct UnaskedGroup {
    const char* name;
    // Both the bit cleared in the peer's mask and the one bit set in the block.
    int bit;
    // What follows the block's mask, in stream order; the int or string held decides how an entry
    // is written.
    std::vector<std::variant<int32_t, std::string>> values;
    // Reads back the one property the group would change, as text.
    std::function<std::string(GridField&)> look;
    // The text expected after the load: the value sent, or for the two counts the size the grid
    // already had.
    std::string seen;
};

// GoogleTest finds this by its name and uses it to print the parameter in messages, in place of a
// dump of the object's bytes.
void PrintTo(const UnaskedGroup& group, std::ostream* out) {
    *out << group.name;
}

// Headings are read as cells with an index of -1: row -1 for a column's heading, column -1 for a
// row's.
std::string HeadingText(GridField& grid, int col, long row) {
    CUGCell cell;
    grid.GetCell(col, row, &cell);
    return cell.GetText();
}

// The records address index 1, which exists in the 2 by 2 grid the test sets up. Most start with a
// mask of their own, while widths and heights are just index and value. Both counts send 5 and
// expect 2, the size from before.
const UnaskedGroup kUnaskedGroups[] = {
    {"Cells", FieldFlags::F_VALUE,
     {static_cast<int32_t>(CUGCell::CHANGED_VALUETYPE | CUGCell::CHANGED_VALUE), 1, 1, GridField::kTypeInt, 42, kEnd},
     [](GridField& g) { return std::to_string(g.GetCellInt(1, 1)); }, "42"},
    {"GridOptions", GridField::F_GRIDOPTIONS,
     {1 << 2, 77, kEnd},
     [](GridField& g) { return std::to_string(g.GetDefColWidth()); }, "77"},
    {"ColumnProperties", GridField::F_GRIDCOLPROPS,
     {1 << CUGCtrl::COL_BACKCOLOR, 1, 0x00FF00, kEnd},
     [](GridField& g) { return std::to_string(g.GetColBackColor(1)); }, std::to_string(0x00FF00)},
    {"RowProperties", GridField::F_GRIDROWPROPS,
     {1 << CUGCtrl::ROW_BACKCOLOR, 1, 0x0000FF, kEnd},
     [](GridField& g) { return std::to_string(g.GetRowBackColor(1)); }, std::to_string(0x0000FF)},
    {"ColumnHeadings", GridField::F_GRIDCOLHEADINGS,
     {static_cast<int32_t>(CUGCell::CHANGED_VALUE), 1, std::string("Bid"), kEnd},
     [](GridField& g) { return HeadingText(g, 1, -1); }, "Bid"},
    {"RowHeadings", GridField::F_GRIDROWHEADINGS,
     {static_cast<int32_t>(CUGCell::CHANGED_VALUE), 1, std::string("EURUSD"), kEnd},
     [](GridField& g) { return HeadingText(g, -1, 1); }, "EURUSD"},
    {"ColumnWidths", GridField::F_GRIDCOLWIDTHS,
     {1, 61, kEnd},
     [](GridField& g) { return std::to_string(g.GetColWidth(1)); }, "61"},
    {"RowHeights", GridField::F_GRIDROWHEIGHTS,
     {1, 19, kEnd},
     [](GridField& g) { return std::to_string(g.GetRowHeight(1)); }, "19"},
    {"RowCount", GridField::F_GRIDROWCOUNT,
     {5},
     [](GridField& g) { return std::to_string(g.GetNumberRows()); }, "2"},
    {"ColumnCount", GridField::F_GRIDCOLCOUNT,
     {5},
     [](GridField& g) { return std::to_string(g.GetNumberCols()); }, "2"},
};

class GridUnaskedGroupTest : public GridNetworkPeerTest, public ::testing::WithParamInterface<UnaskedGroup> {};

TEST_P(GridUnaskedGroupTest, IsAppliedUnlessItIsACount) {
    const UnaskedGroup& group = GetParam();
    ASSERT_TRUE(grid->SetNumberCols(2));
    ASSERT_TRUE(grid->SetNumberRows(2));
    // Takes the group out of what the peer asks for, while the block built next still carries it.
    peers->FindPeer(kNetworkGridId)->GetMask().Reset(group.bit);
    const Bytes block = Block({group.bit}, [&group](MemberwisePack& p) {
        for (const auto& value : group.values) {
            if (const auto* number = std::get_if<int32_t>(&value))
                p.WriteInt(*number);
            else
                p.WriteLongString(std::get<std::string>(value));
        }
    });
    ASSERT_TRUE(Load(block));
    EXPECT_EQ(group.look(*grid), group.seen);
    // Nothing received goes back to the server.
    EXPECT_TRUE(grid->GetChangeFlags().IsEmpty());
}

// The group's name becomes part of the test's name, so names in the table must be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(GridNetworkPeerTest, GridUnaskedGroupTest, ::testing::ValuesIn(kUnaskedGroups),
                         [](const ::testing::TestParamInfo<UnaskedGroup>& info) { return info.param.name; });

// Heading-click keys (direction 0) sort only once a heading is clicked; every later update
// re-sorts the rows the way that click asked.
TEST_F(GridNetworkPeerTest, HeadingClickKeysKeepTheReceivedOrderUntilAHeadingIsClicked) {
    KQGridCtrl& kit = grid->Grid();
    grid->SetNumberCols(1);
    grid->SetNumberRows(3);
    const char* texts[] = {"b", "c", "a"};
    for (long row = 0; row < 3; ++row)
        kit.SetCellTextAt(0, row, texts[row]);
    const SortInfo key{0, SortInfo::kHeadingDirection};
    kit.SetSortInfo(&key, 1);
    // Lists the texts by data row, the order a sort changes. GetCellTextAt wants a row record,
    // hence the translation for each row.
    const auto shown = [&kit] {
        std::string order;
        for (long dataRow = 0; dataRow < kit.GetNumberRows(); ++dataRow)
            order += kit.GetCellTextAt(0, kit.RowOfDataRow(dataRow));
        return order;
    };
    // A cells group with nothing but the end mark: no cell changes, yet loading it counts as an
    // update and triggers the sort again, if one was asked for.
    const auto update = [this] { return Load(Block({0}, [](MemberwisePack& p) { p.WriteInt(kEnd); })); };
    ASSERT_TRUE(update());
    EXPECT_EQ(shown(), "bca");
    // One click is two calls of the handler, with 1 and then with 0.
    const auto clickHeading = [&kit] {
        kit.OnTH_LClicked(0, -1, 1, nullptr, nullptr, false);
        kit.OnTH_LClicked(0, -1, 0, nullptr, nullptr, false);
    };
    clickHeading(); // column 0 was the last sorted one: descending first
    EXPECT_EQ(shown(), "cba");
    ASSERT_TRUE(update());
    EXPECT_EQ(shown(), "cba");
    // A second click on the same heading turns the direction round, from "cba" to "abc", and the
    // next update has to keep the new one.
    clickHeading();
    EXPECT_EQ(shown(), "abc");
    ASSERT_TRUE(update());
    EXPECT_EQ(shown(), "abc");
}

TEST_F(GridNetworkPeerTest, AnEditedCellIsSentOnceAndTheMapIsEmptyAfterwards) {
    grid->SetNumberCols(2);
    grid->SetNumberRows(2);
    grid->SetCellDataType(1, 0, GridField::kTypeInt);
    // Setting the type left marks in three places: on the cell, in the grid's record of edited
    // cells and in the field's flags. All three are cleared so that the value is the only thing to
    // send.
    grid->Grid().GetStoredCell(1, 0)->ClearChanges();
    grid->Grid().ClearEditedCells();
    grid->GetChangeFlags().Clear();
    ASSERT_TRUE(grid->SetCellInt(1, 0, 7));

    const Bytes block = Block({0}, [](MemberwisePack& p) {
        // Only the value is marked, so the type is not sent again and the record is mask, row 0,
        // column 1 and the 7.
        p.WriteInt(static_cast<int32_t>(CUGCell::CHANGED_VALUE));
        p.WriteInt(0); // row before column
        p.WriteInt(1);
        p.WriteInt(7);
        p.WriteInt(kEnd);
    });
    EXPECT_EQ(Send(), Stream(block));
    int col = 0;
    long row = 0;
    CUGCell* cell = nullptr;
    // The send also empties the record of edited cells, so the walk ends at once with -1.
    EXPECT_EQ(grid->Grid().GetFirstEditedCell(&col, &row, &cell), -1);
    // The change mask went with the send: a second send writes nothing for the grid.
    BufferStream end(0, true);
    MemberwisePack(&end).WriteInt(-1);
    EXPECT_EQ(Send(), BytesOf(end));
}

TEST_F(GridNetworkPeerTest, AGridRecordWithoutChangesIsTheEndMarkAlone) {
    // The field's flags say the options changed while the grid's own marks are gone. The group is
    // still written, so it needs its end mark for the reader to find where it stops.
    grid->GetChangeFlags() = FieldFlags(uint64_t{1} << GridField::F_GRIDOPTIONS);
    grid->ClearGridChanges();
    const Bytes block = Block({GridField::F_GRIDOPTIONS}, [](MemberwisePack& p) { p.WriteInt(kEnd); });
    EXPECT_EQ(Send(), Stream(block));
}

TEST_F(GridNetworkPeerTest, AColumnFontCodeWithoutAFontLeavesTheWrittenMask) {
    grid->SetNumberCols(1);
    grid->Grid().ClearColChanges(0);
    // The font code is marked without a font being set. The written mask must omit it, as a reader
    // would otherwise take the following bytes for a font.
    grid->Grid().MarkColChanged(0, CUGCtrl::COL_FONT);
    grid->Grid().SetColBackColor(0, 0x123456);
    grid->GetChangeFlags() = FieldFlags(uint64_t{1} << GridField::F_GRIDCOLPROPS);
    const Bytes sent = Send();
    const Bytes block = Block({GridField::F_GRIDCOLPROPS}, [](MemberwisePack& p) {
        p.WriteInt(1 << CUGCtrl::COL_BACKCOLOR);
        p.WriteInt(0);
        p.WriteInt(0x123456);
        p.WriteInt(kEnd);
    });
    EXPECT_EQ(sent, Stream(block));
    // And the reader takes it back without waiting for a font.
    FieldList second{2};
    RegisterGridField();
    auto* copy = static_cast<GridField*>(BaseField::Create(FT_GRIDCONTROL, kNetworkGridId, &second));
    // The received record addresses column 0, which has to exist before the load.
    copy->SetNumberCols(1);
    auto secondPeers = NetworkIOPeerCreator().CreatePeerList(&second);
    BufferStream in(const_cast<uint8_t*>(sent.data()), static_cast<int32_t>(sent.size()), true, false);
    ASSERT_TRUE(secondPeers->LoadAll(&in, nullptr));
    EXPECT_EQ(copy->Grid().GetColDefault(0)->GetBackColor(), 0x123456u);
}

TEST_F(GridNetworkPeerTest, ADescriptorCountBeyondTheBytesLeftIsRefusedBeforeAllocating) {
    const Bytes block = Block({GridField::F_GRIDOPTIONS}, [](MemberwisePack& p) {
        // Code 19 is followed by a number of descriptors. The count claims far more than the block
        // still holds, so the load has to return false on the count itself.
        p.WriteInt(1 << 19);
        p.WriteInt(0x7FFFFFF);
        p.WriteInt(kEnd);
    });
    EXPECT_FALSE(Load(block));
}

TEST_F(GridNetworkPeerTest, ARowCountBeyondTheLimitChangesNothing) {
    const Bytes block = Block({GridField::F_GRIDROWCOUNT}, [](MemberwisePack& p) { p.WriteInt(0x7FFFFFFF); });
    // Unlike a count that breaks the stream, a row count over the limit is passed over: the load
    // succeeds and the grid keeps its 0 rows.
    ASSERT_TRUE(Load(block));
    EXPECT_EQ(grid->GetNumberRows(), 0);
}

// A server's block that makes the grid 1,000 columns by 1,000,000 rows: within each count's limit,
// but a billion cells.
constexpr const char* kHugeSizeFixture = "hostile-1000-cols-by-1000000-rows";

// The column count is written first because its bit is the higher one. Used both to write the
// fixture file and to check it.
Bytes HugeSizeBlock() {
    return Block({GridField::F_GRIDCOLCOUNT, GridField::F_GRIDROWCOUNT}, [](MemberwisePack& p) {
        p.WriteInt(1000);
        p.WriteInt(1000000);
    });
}

TEST_F(GridNetworkPeerTest, ASizeOfMoreCellsThanAGridHoldsIsRefusedWithALogLine) {
    const Bytes block = testing::ReadFuzzInput(kGridBlockCorpus / kHugeSizeFixture);
    // Ties the file on disk to the builder, so neither can change without the other.
    ASSERT_EQ(block, HugeSizeBlock());
    testing::RecordingLogSink log;
    ASSERT_TRUE(Load(block));
    // The columns come first and are fine while there are no rows. The 1,000,000 rows would then
    // make 1,000,000,000 cells, so only the row count is refused and the load still succeeds.
    EXPECT_EQ(grid->GetNumberCols(), 1000);
    EXPECT_EQ(grid->GetNumberRows(), 0);
    EXPECT_EQ(log.Count("Grid field 9: 1000 columns by 1000000 rows refused"), 1u);
    // The largest grid allowed is taken.
    EXPECT_TRUE(grid->SetNumberRows(GridField::kMaxCells / 1000));
}

// Shrinking a large grid resets the cells that hold something, not every cell it drops: a typed
// column once had each of its dropped cells stored anew, four million of them here.
TEST_F(GridNetworkPeerTest, ShrinkingAGridResetsOnlyTheCellsThatHoldSomething) {
    ASSERT_TRUE(grid->SetNumberCols(4));
    ASSERT_TRUE(grid->SetNumberRows(GridField::kMaxCells / 4));
    for (int col = 0; col < 4; ++col)
        grid->SetColDataType(col, GridField::kTypeString);
    grid->SetCellText(1, 10, "a");
    grid->SetCellText(2, 500000, "b");
    grid->SetCellText(3, 1000000, "c");
    // The stored cells can be counted only on the memory source itself. A cast to a reference
    // throws if the grid has another kind, so no null check is needed.
    auto& cells = dynamic_cast<CUGMemDataSource&>(*grid->Grid().GetDefaultDataSource());
    // Giving the columns a type stored nothing; the three texts are the only cells.
    ASSERT_EQ(cells.StoredCells().size(), 3u);

    ASSERT_TRUE(grid->SetNumberRows(100));
    // The two cells beyond row 100 are reset but stay in the store, so the count is still 3.
    EXPECT_EQ(cells.StoredCells().size(), 3u);
    // Growing again brings the dropped rows back into reach: the text in row 10 survived, and the
    // other two must read as empty instead of reappearing.
    ASSERT_TRUE(grid->SetNumberRows(GridField::kMaxCells / 4));
    EXPECT_EQ(grid->GetCellText(1, 10), "a");
    EXPECT_EQ(grid->GetCellText(2, 500000), "");
    EXPECT_EQ(grid->GetCellText(3, 1000000), "");
}

// A large grid's text form is built once and read again for nothing until a cell, the size or a
// cell's text changes; rows that hold no default of their own cost no cell.
TEST_F(GridNetworkPeerTest, ALargeGridsTextFormIsBuiltOnceAndEmptyRowsHoldNoCell) {
    ASSERT_TRUE(grid->SetNumberCols(4));
    ASSERT_TRUE(grid->SetNumberRows(GridField::kMaxRows));
    // Even at the largest row count, no row takes up a default of its own.
    EXPECT_EQ(grid->Grid().CountRowDefaults(), 0);
    constexpr long kRows = 1L << 12;
    ASSERT_TRUE(grid->SetNumberRows(kRows));
    // Cells visited for one text: four columns times 4096 rows plus one heading row, 4 * 4097 =
    // 16388.
    const int64_t perText = 4 * (kRows + 1);

    const std::string first = grid->GetText();
    EXPECT_EQ(grid->CountTextFormCells(), perText);
    EXPECT_EQ(grid->GetText(), first);
    grid->GetText();
    // Three reads in all, yet the counter stands at one build.
    EXPECT_EQ(grid->CountTextFormCells(), perText);

    grid->SetColDataType(2, GridField::kTypeString);
    ASSERT_TRUE(grid->SetCellText(2, 7, "x"));
    const std::string changed = grid->GetText();
    // The new cell text makes the next read build the form afresh, which brings the counter to 2 *
    // 16388 = 32776.
    EXPECT_EQ(grid->CountTextFormCells(), 2 * perText);
    EXPECT_NE(changed, first);
    EXPECT_NE(changed.find("|x       |"), std::string::npos);

    ASSERT_TRUE(grid->SetRowBackColor(5, 0x00FF00));
    // Colouring row 5 creates the single row default; row 6 still reads 0.
    EXPECT_EQ(grid->Grid().CountRowDefaults(), 1);
    EXPECT_EQ(grid->GetRowBackColor(5), 0x00FF00u);
    EXPECT_EQ(grid->GetRowBackColor(6), 0u);

    ASSERT_TRUE(grid->SetNumberRows(3));
    const std::string shrunk = grid->GetText();
    EXPECT_EQ(std::count(shrunk.begin(), shrunk.end(), '\n'), 5);
    // Three rows and the heading row in four columns add 4 * 4 = 16 visits to the two full builds.
    // The text was not read after the colour was set, so that change adds none.
    EXPECT_EQ(grid->CountTextFormCells(), 2 * perText + 4 * 4);
}

// Replays the block corpus, every truncation of it and seeded mutations through the grid peer:
// whatever the bytes, the load applies them or reports a malformed stream, and the grid stays
// usable.
TEST(GridBlockFuzzTest, ReplaysTheCorpusAndMutationsSafely) {
    RegisterGridField();
    const std::vector<Bytes> corpus = testing::LoadFuzzCorpus(kGridBlockCorpus);
    ASSERT_FALSE(corpus.empty());
    // A fixed seed makes the mutations the same on each run with the same corpus, so a failure can
    // be repeated.
    std::mt19937 random(28);
    // Every input gets a new field list, grid and peer list, so what one block leaves behind
    // cannot affect the next. Stream gives a cut block its own true length, which puts the damage
    // inside the block and not in the wrapping.
    auto fuzzOne = [](const Bytes& block) {
        FieldList list{1};
        auto* grid = static_cast<GridField*>(BaseField::Create(FT_GRIDCONTROL, kNetworkGridId, &list));
        grid->SetNumberCols(2);
        grid->SetNumberRows(2);
        auto peers = NetworkIOPeerCreator().CreatePeerList(&list);
        const Bytes bytes = Stream(block);
        BufferStream in(const_cast<uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()), true, false);
        // A malformed stream may be reported by KQException. Any other exception is not caught
        // here and fails the test.
        try {
            peers->LoadAll(&in, nullptr);
        } catch (const KQException&) {
        }
        // Uses the grid after the load, whether it succeeded or not: resizing and building the
        // text go through whatever state the block left. A failed ASSERT_LE returns from this
        // lambda only, and the replay goes on.
        grid->SetNumberCols(1);
        ASSERT_LE(grid->GetNumberRows(), GridField::kMaxRows);
        grid->GetText();
    };
    for (const Bytes& input : corpus) {
        // Cuts run from the empty block up to and including the whole one, so an input of n bytes
        // is replayed n + 1 times before its 50 mutations.
        for (size_t cut = 0; cut <= input.size(); ++cut)
            fuzzOne(Bytes(input.begin(), input.begin() + static_cast<long>(cut)));
        for (int i = 0; i < 50; ++i) {
            Bytes mutated = input;
            testing::MutateFuzzInput(mutated, random);
            fuzzOne(mutated);
        }
    }
}

// Writes the corpus the replay starts from; run by hand with TOVRIK_WRITE_GRID_CORPUS set.
TEST(GridBlockFuzzTest, CorpusWriter) {
    // Skipped in a normal run, so that running the tests does not overwrite the stored inputs.
    if (!std::getenv("TOVRIK_WRITE_GRID_CORPUS"))
        GTEST_SKIP();
    std::filesystem::create_directories(kGridBlockCorpus);
    const std::vector<Bytes> blocks = {
        Block({0, 37, 38},
              [](MemberwisePack& p) {
                  p.WriteInt(3);
                  p.WriteInt(2);
                  // The cell's parts follow in this order: type, back colour, text, state. The
                  // colour stands between the type and the text, though the mask names it last.
                  p.WriteInt(static_cast<int32_t>(CUGCell::CHANGED_VALUETYPE | CUGCell::CHANGED_VALUE |
                                                  CUGCell::CHANGED_VALUESTATE | CUGCell::CHANGED_BACKCOLOR));
                  p.WriteInt(1);
                  p.WriteInt(2);
                  p.WriteInt(GridField::kTypeString);
                  p.WriteInt(0xFF00);
                  p.WriteLongString("abc");
                  p.WriteInt(1);
                  p.WriteInt(kEnd);
              }),
        Block({28},
              [](MemberwisePack& p) {
                  // Several option codes in one mask. The values after it have no labels, so their
                  // order and kinds must match what the reader takes for these codes.
                  p.WriteInt((1 << 19) | (1 << 20) | (1 << 13) | (1 << 18) | (1 << 4) | (1 << 21));
                  p.WriteInt(1);
                  p.WriteInt(0);
                  p.WriteInt(1);
                  p.WriteInt(1);
                  p.WriteInt(1);
                  p.WriteInt(2);
                  p.WriteBool(false);
                  p.WriteLongString("x");
                  p.WriteInt(0);
                  p.WriteInt(1);
                  p.WriteInt(1);
                  p.WriteInt(1);
                  p.WriteInt(1);
                  p.WriteLongString("Arial");
                  p.WriteInt(14);
                  p.WriteInt(400);
                  p.WriteInt(0);
                  p.WriteInt(1);
                  p.WriteBool(true);
                  p.WriteInt(kEnd);
              }),
        Block({29, 30, 31, 33, 34, 35},
              [](MemberwisePack& p) {
                  // Six groups in one block, from bit 35 down to 29, each with its own end mark.
                  // The order written here has to follow the bits, not the order of the list
                  // above.
                  p.WriteInt(0);
                  p.WriteInt(18);
                  p.WriteInt(kEnd); // heights
                  p.WriteInt(1);
                  p.WriteInt(60);
                  p.WriteInt(kEnd); // widths
                  p.WriteInt(2);
                  p.WriteInt(1);
                  p.WriteLongString("R1");
                  p.WriteInt(kEnd); // row headings
                  p.WriteInt(2);
                  p.WriteInt(0);
                  p.WriteLongString("Bid");
                  p.WriteInt(kEnd); // column headings
                  // The row record holds its mask, the row index and then the marked values; the
                  // order of the bits in this expression has no effect on the stream.
                  p.WriteInt((1 << 5) | (1 << 6) | (1 << 4));
                  p.WriteInt(1);
                  p.WriteInt(2);
                  p.WriteLongString("row");
                  p.WriteLongString("Arial");
                  p.WriteInt(12);
                  p.WriteInt(700);
                  p.WriteInt(kEnd); // rows
                  p.WriteInt((1 << 1) | (1 << 8) | (1 << 12) | (1 << 3));
                  p.WriteInt(0);
                  p.WriteInt(GridField::kTypeDouble);
                  p.WriteLongString("extra");
                  p.WriteBool(true);
                  p.WriteInt(0x00FF00);
                  p.WriteInt(kEnd); // columns
              }),
    };
    for (size_t i = 0; i < blocks.size(); ++i) {
        // Opened as binary, since text mode would change newline bytes on Windows and damage the
        // block.
        std::ofstream file(kGridBlockCorpus / ("block-" + std::to_string(i)), std::ios::binary);
        file.write(reinterpret_cast<const char*>(blocks[i].data()), static_cast<std::streamsize>(blocks[i].size()));
    }
    const Bytes huge = HugeSizeBlock();
    // Written under its fixed name, by which the size test looks it up.
    std::ofstream file(kGridBlockCorpus / kHugeSizeFixture, std::ios::binary);
    file.write(reinterpret_cast<const char*>(huge.data()), static_cast<std::streamsize>(huge.size()));
}

} // namespace
} // namespace TheTovrik

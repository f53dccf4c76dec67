/*
 * Checks how a chart field is written to and read from the network stream and the interface
 * definition. The fixture puts one two-series chart in a field list with its change marks cleared
 * and makes network peers for that list; a test then edits the chart and compares the stored
 * bytes, or loads hand-made bytes and compares the series values. A change block is a sequence of
 * insert, remove and run items closed by an end item, while a chart image travels in one piece.
 * StoreChanges and Load work on the same field, so a call starts from the state the one before it
 * left.
 */
#include "FieldRecordStream.h"
#include "PeerTestSupport.h"
#include "../chart/ChartTestSupport.h"
#include "../common/ChartValues.h"
#include "chart/Chart.h"
#include "chart/ChartEditor.h"
#include "fields/ChartField.h"
#include "interface/KQInterface.h"
#include "peers/ChartFieldNetworkIOPeer.h"
#include "peers/ChartImage.h"
#include "peers/FieldNetworkIOPeerList.h"
#include "peers/InterfaceIOPeerCreator.h"
#include "peers/NetworkIOPeerCreator.h"
#include "util/MemberwisePack.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

namespace TheTovrik {
namespace {

using testing::BytesOf;
using testing::ByteStream;
using testing::SeriesValues;
using Bytes = std::vector<uint8_t>;

constexpr int32_t kFieldId = 5;
// The mask byte of a block whose only group is chart data. The block length counts it: 1 byte of
// mask and 3 of end item give the 0x04 of a block without edits.
constexpr uint8_t kChartDataMask = 0x20;

using ChartTest::PutInts;
using ChartTest::PutValues;

// Two series under a line plot over a bottom and a right axis.
Chart TwoSeriesChart(std::vector<double> first, std::vector<double> second) {
    // The ids have to agree with each other: record 100 refers to value lists 10 and 11 and to
    // records 1000 and 1001, and each of those two names its value list again in item 30.
    KQInterface store(1, 0);
    PutInts(store, 0, {});
    PutValues(store, 10, first);
    PutValues(store, 11, second);
    PutInts(store, 100, {{0, 1000}, {16, 10}, {17, 11}, {13, 1000}, {14, 1001}});
    PutInts(store, 1000, {{0, 1}, {9, 1}, {30, 10}});
    PutInts(store, 1001, {{0, 1}, {9, 4}, {30, 11}});
    return ChartEditor().LoadChart(&store);
}

class ChartFieldPeerTest : public ::testing::Test {
protected:
    // The field is put in the list before the peers are made for that list. Marks left by building
    // and setting the chart are cleared, so that a test stores only what it changed itself.
    ChartFieldPeerTest() {
        field = new ChartField(kFieldId, &list);
        field->SetChart(TwoSeriesChart({1, 2, 3}, {4, 5, 6}));
        field->GetChart().ClearChanges();
        field->GetChangeFlags().Clear();
        std::unique_ptr<FieldIOPeerList> made = NetworkIOPeerCreator().CreatePeerList(&list);
        // The cast is unchecked and relies on the network creator making a FieldNetworkIOPeerList;
        // release() passes the ownership on to the member.
        peers.reset(static_cast<FieldNetworkIOPeerList*>(made.release()));
    }

    Bytes StoreChanges() {
        // Assigning replaces whatever flags were set, so chart data is the only group written.
        field->GetChangeFlags() = FieldFlags().Set(ChartField::F_CHARTDATA);
        BufferStream out(0, true);
        EXPECT_TRUE(peers->StoreAll(&out, nullptr));
        return BytesOf(out);
    }

    bool Load(const Bytes& bytes) {
        ByteStream in(bytes);
        return peers->LoadAll(&in, nullptr);
    }

    // Declared before the peers so that it is destroyed after them.
    FieldList list{9};
    ChartField* field = nullptr;
    std::unique_ptr<FieldNetworkIOPeerList> peers;
};

TEST_F(ChartFieldPeerTest, TheDefinitionKeepsTheChartWithItsValuesByteForByte) {
    // Saved with its values, unlike the definition in ANewDefinitionKeepsTheValues. The image goes
    // into item 10000, is built into a field and saved again, so reading and writing must stay in
    // step for the last comparison to hold.
    const Bytes image = ChartImage::Save(field->GetChart(), true);
    KQInterface iface(2, 9);
    iface.AddField(0);
    iface.SetInt(0, 0, FT_LISTROOT);
    iface.AddField(kFieldId);
    iface.SetInt(kFieldId, 0, FT_CHART);
    iface.SetInt(kFieldId, 24, 10);
    iface.SetBinary(kFieldId, 10000, image.data(), static_cast<int32_t>(image.size()));
    BufferStream definition(0, true);
    ASSERT_TRUE(iface.SaveToStream(&definition, -1));

    InterfaceIOPeerCreator creator;
    std::unique_ptr<FieldList> built = creator.BuildImage(&iface, false);
    ASSERT_NE(built, nullptr);
    auto* loaded = dynamic_cast<ChartField*>(built->FindField(kFieldId));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(SeriesValues(loaded->GetChart(), 0), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(SeriesValues(loaded->GetChart(), 1), (std::vector<double>{4, 5, 6}));

    BufferStream saved(0, true);
    ASSERT_TRUE(creator.SaveImage(&saved, built.get()));
    EXPECT_EQ(BytesOf(saved), BytesOf(definition));
}

TEST_F(ChartFieldPeerTest, AnInsertAndItsChangedValuesMakeOneBlock) {
    // The copy shares its data with the field's chart, so these edits appear in what StoreChanges
    // writes. Series 0 becomes 1, 2, 3, 10, 11.
    Chart chart = field->GetChart();
    ASSERT_TRUE(chart.InsertValues(0, 3, 10.0, 2));
    ASSERT_TRUE(chart.SetValue(0, 4, 11.0));
    // An insert carries only a position and a count; the new values follow as a run. 0xF9 comes
    // before a two-byte number, and the closing F8 FF is the -1 that ends the records. The length
    // 0x0E is 1 byte of mask, 5 of insert, 5 of run and 3 of end.
    const Bytes expected = {
        kFieldId, 0x0E, kChartDataMask, 0xF9, 0x40, 0x00, 0x03, 0x02, // series 0: two values inserted at 3
        0x00,     0x03, 0x02,           0x0A, 0x0B,                   // series 0: a run of two values from 3
        0xF9,     0xC0, 0x00,                                         // the end
        0xF8,     0xFF,
    };
    EXPECT_EQ(StoreChanges(), expected);
    EXPECT_EQ(field->GetChart().GetChangeCount(), 0);
    EXPECT_FALSE(field->GetChart().IsValueChanged(0, 3));
    // Nothing changed since: the block holds the end alone.
    EXPECT_EQ(StoreChanges(), (Bytes{kFieldId, 0x04, kChartDataMask, 0xF9, 0xC0, 0x00, 0xF8, 0xFF}));
}

TEST_F(ChartFieldPeerTest, ChangedValuesAreSentInRuns) {
    Chart chart = TwoSeriesChart({1, 2, 3}, {0, 1, 2, 3, 4, 5, 6, 7});
    chart.ClearChanges();
    field->SetChart(chart);
    // Indexes 3 and 4 are neighbours and share a run, while the gap before 7 starts another with
    // its own series, start and count.
    for (const int32_t index : {3, 4, 7})
        chart.SetValue(1, index, index * 10.0);
    const Bytes expected = {
        kFieldId, 0x0D, kChartDataMask, 0x01, 0x03, 0x02, 0x1E, 0x28, // series 1 from 3: 30, 40
        0x01,     0x07, 0x01,           0x46,                         // series 1 from 7: 70
        0xF9,     0xC0, 0x00,           0xF8, 0xFF,
    };
    EXPECT_EQ(StoreChanges(), expected);
}

TEST_F(ChartFieldPeerTest, AReceivedBlockEditsTheValues) {
    // Items are applied in order: series 1 gets a new place at 0, which the run then fills with 9.
    // The top two bits of an item tell its sort and the low bits its series, so 0x8000 removes
    // from series 0.
    const Bytes record = {
        kFieldId, 0x12, kChartDataMask, 0xF9, 0x40, 0x01, 0x00, 0x01, // series 1: one value inserted at 0
        0x01,     0x00, 0x01,           0x09,                         // series 1 from 0: 9
        0xF9,     0x80, 0x00,           0x01, 0x01,                   // series 0: one value removed at 1
        0xF9,     0xC0, 0x00,           0xF8, 0xFF,
    };
    ASSERT_TRUE(Load(record));
    EXPECT_EQ(SeriesValues(field->GetChart(), 0), (std::vector<double>{1, 3}));
    EXPECT_EQ(SeriesValues(field->GetChart(), 1), (std::vector<double>{9, 4, 5, 6}));
    // Received edits do not count as changes of this side, so a later store has none of them to
    // send back.
    EXPECT_EQ(field->GetChart().GetChangeCount(), 0);
}

// An item of a change block that the load does not ask for, as when the screen's view actions take
// the chart's data out of what its updates are asked for: the server's edits are taken all the
// same.
struct UnaskedChartItem {
    const char* name;
    // Writes one item without the end item, which the test adds after it.
    std::function<void(MemberwisePack&)> write;
    // Expected values of series 0 and, below, series 1, starting from the fixture's 1, 2, 3 and 4,
    // 5, 6.
    std::vector<double> first;
    std::vector<double> second;
};

// GoogleTest finds this by the argument's namespace and prints the name in place of the raw bytes
// of the struct.
void PrintTo(const UnaskedChartItem& item, std::ostream* out) {
    *out << item.name;
}

using Peer = ChartFieldNetworkIOPeer;

const UnaskedChartItem kUnaskedChartItems[] = {
    {"InsertedValues",
     [](MemberwisePack& p) {
         // No run follows, so the inserted place holds 0.
         p.WriteShort(static_cast<int16_t>(Peer::kInsertItem | 1));
         p.WriteInt(0);
         p.WriteInt(1);
     },
     {1, 2, 3}, {0, 4, 5, 6}},
    {"RemovedValues",
     [](MemberwisePack& p) {
         // The item value 0x8000 is above the largest int16_t; the cast keeps its bits, which is
         // what the reader looks at.
         p.WriteShort(static_cast<int16_t>(Peer::kRemoveItem | 0));
         p.WriteInt(1);
         p.WriteInt(1);
     },
     {1, 3}, {4, 5, 6}},
    {"ChangedValues",
     [](MemberwisePack& p) {
         p.WriteShort(static_cast<int16_t>(Peer::kRunItem | 1));
         p.WriteInt(0);
         p.WriteInt(2);
         p.WriteDouble(9);
         p.WriteDouble(8);
     },
     {1, 2, 3}, {9, 8, 6}},
};

class ChartUnaskedItemTest : public ChartFieldPeerTest, public ::testing::WithParamInterface<UnaskedChartItem> {};

TEST_P(ChartUnaskedItemTest, IsApplied) {
    const UnaskedChartItem& item = GetParam();
    peers->FindPeer(kFieldId)->GetMask().Reset(ChartField::F_CHARTDATA);
    ASSERT_TRUE(Load(testing::RecordStream(kFieldId, {ChartField::F_CHARTDATA}, [&item](MemberwisePack& p) {
        item.write(p);
        p.WriteShort(static_cast<int16_t>(Peer::kEndItem));
    })));
    EXPECT_EQ(SeriesValues(field->GetChart(), 0), item.first);
    EXPECT_EQ(SeriesValues(field->GetChart(), 1), item.second);
    EXPECT_EQ(field->GetChart().GetChangeCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(ChartFieldPeerTest, ChartUnaskedItemTest, ::testing::ValuesIn(kUnaskedChartItems),
                         [](const ::testing::TestParamInfo<UnaskedChartItem>& info) { return info.param.name; });

TEST_F(ChartFieldPeerTest, AMalformedBlockStopsTheLoad) {
    // A negative count; then an insert far beyond any series.
    EXPECT_FALSE(Load({kFieldId, 0x06, kChartDataMask, 0xF9, 0x40, 0x00, 0x00, 0xF8, 0xFF, 0xF8, 0xFF}));
    EXPECT_FALSE(Load(
        {kFieldId, 0x09, kChartDataMask, 0xF9, 0x40, 0x00, 0x00, 0xFA, 0x7F, 0xFF, 0xFF, 0xFF, 0xF8, 0xFF}));
    // Both refused blocks aimed at series 0, and neither may leave a partly applied insert behind.
    EXPECT_EQ(SeriesValues(field->GetChart(), 0), (std::vector<double>{1, 2, 3}));
}

TEST_F(ChartFieldPeerTest, ANewDefinitionKeepsTheValues) {
    Chart other = TwoSeriesChart({7}, {8});
    other.SetTitleText("New");
    const Bytes definition = ChartImage::Save(other, false);
    // The block is built in a stream of its own because its byte count has to be written before
    // it.
    BufferStream block(0, true);
    MemberwisePack blockPack(&block);
    blockPack.WriteInt(FieldFlags::F_VALUE + 1);
    blockPack.WriteInt(static_cast<int32_t>(definition.size()));
    blockPack.WriteBytes(definition.data(), 0, static_cast<int32_t>(definition.size()));
    BufferStream stream(0, true);
    MemberwisePack pack(&stream);
    pack.WriteInt(kFieldId);
    pack.WriteInt(static_cast<int32_t>(block.GetSize()));
    pack.WriteBytes(block.GetBuffer(), 0, static_cast<int32_t>(block.GetSize()));
    // Ends the records, as F8 FF does in the hand-made ones.
    pack.WriteInt(-1);
    const Bytes record = BytesOf(stream);
    ASSERT_TRUE(Load(record));
    // The image was saved without values, so the 7 and 8 of the other chart must not replace those
    // of the field.
    EXPECT_EQ(SeriesValues(field->GetChart(), 0), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(SeriesValues(field->GetChart(), 1), (std::vector<double>{4, 5, 6}));
}

TEST_F(ChartFieldPeerTest, AFullImageCarriesTheWholeChartAndLeavesTheGroupsUnmarked) {
    peers->SetFullImage(true);
    field->GetChart().SetValue(0, 0, 5.0);
    field->GetChangeFlags() = FieldFlags().Set(FieldFlags::F_VALUE);
    BufferStream out(0, true);
    ASSERT_TRUE(peers->StoreAll(&out, nullptr));
    EXPECT_FALSE(field->GetChangeFlags().Test(FieldFlags::F_VALUE));
    EXPECT_FALSE(field->GetChangeFlags().Test(ChartField::F_CHARTDATA));
    EXPECT_FALSE(field->GetChart().IsValueChanged(0, 0));

    FieldList copy(9);
    auto* received = new ChartField(kFieldId, &copy);
    std::unique_ptr<FieldIOPeerList> made = NetworkIOPeerCreator().CreatePeerList(&copy);
    made->SetFullImage(true);
    // With clearing after the load switched off, a group marked by the load itself would still be
    // marked at the checks below.
    made->SetClearChangesAfterLoad(false);
    // Storing left the position at the end of the stream.
    out.Seek(0);
    ASSERT_TRUE(made->LoadAll(&out, nullptr));
    EXPECT_EQ(SeriesValues(received->GetChart(), 0), (std::vector<double>{5, 2, 3}));
    EXPECT_FALSE(received->GetChangeFlags().Test(FieldFlags::F_VALUE));
    EXPECT_FALSE(received->GetChangeFlags().Test(ChartField::F_CHARTDATA));
}

} // namespace
} // namespace TheTovrik

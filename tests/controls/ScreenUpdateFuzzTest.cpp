#include "chart/Chart.h"
#include "controls/GridField.h"
#include "controls/GridFieldRegistration.h"
#include "fields/BaseField.h"
#include "fields/ChartField.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "fields/PageBlock.h"
#include "fields/PageField.h"
#include "interface/KQInterface.h"
#include "peers/ChartImage.h"
#include "peers/FieldInterfaceIOPeerList.h"
#include "peers/FieldNetworkIOPeerList.h"
#include "peers/FieldPeerRegistration.h"
#include "peers/InterfaceIOPeerCreator.h"
#include "peers/NetworkIOPeerCreator.h"
#include "support/FixtureScreens.h"
#include "util/BufferStream.h"
#include "util/KQException.h"
#include "util/MemberwisePack.h"

#include "../common/ChartValues.h"
#include "../common/FuzzCorpus.h"
#include "../common/GuiTestApplication.h"
#include "../common/BuildPaths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace TheTovrik {
namespace {

// An input is a screen definition and the image updates a server sends for it: a 32-bit
// little-endian length, that many bytes of the definition file, then update record streams, one
// after another, each ended by its end mark.
struct ScreenInput {
    const uint8_t* definition = nullptr;
    size_t definitionSize = 0;
    const uint8_t* updates = nullptr;
    size_t updatesSize = 0;
};

bool SplitInput(const uint8_t* data, size_t size, ScreenInput& input) {
    if (size < 4)
        return false;
    uint32_t length = 0;
    std::memcpy(&length, data, sizeof length);
    if (length > size - 4)
        return false;
    input = {data + 4, length, data + 4 + length, size - 4 - length};
    return true;
}

std::unique_ptr<FieldList> BuildScreen(const uint8_t* data, size_t size, KQInterface& definition) {
    BufferStream in(0, true);
    if (size != 0)
        in.Write(data, static_cast<int32_t>(size));
    in.Seek(0);
    if (!definition.LoadFromStream(&in))
        return nullptr;
    return InterfaceIOPeerCreator().BuildImage(&definition, false);
}

// Builds the screen, then applies the updates one after another as an image view does. Whatever
// the bytes, nothing breaks, a refused update applies nothing of its framing, and no grid holds
// more cells than a grid may.
bool RunScreenUpdates(const uint8_t* data, size_t size) {
    FieldPeerRegistration::RegisterPropertyPeers();
    RegisterGridField();
    ScreenInput input;
    if (!SplitInput(data, size, input))
        return true;
    KQInterface definition(1, 0);
    std::unique_ptr<FieldList> fields = BuildScreen(input.definition, input.definitionSize, definition);
    if (!fields)
        return true;
    std::unique_ptr<FieldIOPeerList> peers = NetworkIOPeerCreator().CreatePeerList(fields.get());
    auto* network = dynamic_cast<FieldNetworkIOPeerList*>(peers.get());
    if (!network)
        return false;
    BufferStream updates(0, true);
    if (input.updatesSize != 0)
        updates.Write(input.updates, static_cast<int32_t>(input.updatesSize));
    updates.Seek(0);
    for (int update = 0; update < 16 && updates.Tell() < updates.GetSize(); ++update) {
        const int32_t start = updates.Tell();
        fields->SetApplyingUpdate(true);
        bool loaded = false;
        try {
            loaded = network->LoadAll(&updates, nullptr);
        } catch (const KQException&) {
        }
        fields->SetApplyingUpdate(false);
        if (!loaded)
            break;
        if (updates.Tell() <= start)
            return false;
    }
    for (int i = 0; i < fields->GetFieldCount(); ++i) {
        auto* grid = dynamic_cast<GridField*>(fields->GetFieldAt(i));
        if (!grid)
            continue;
        if (int64_t{grid->GetNumberCols()} * grid->GetNumberRows() > GridField::kMaxCells)
            return false;
        grid->GetText();
    }
    return true;
}

const std::filesystem::path kCorpus = std::filesystem::path(TOVRIK_FIXTURES_DIR) / "screen-update-corpus";
constexpr const char* kWrongTypeSuffix = "-wrong-type";
constexpr int32_t kWrongTypeCols = 9;

// A corpus input's screen with its network peers, and the input's records ready to be loaded.
struct LoadedScreen {
    KQInterface definition{1, 0};
    std::unique_ptr<FieldList> fields;
    std::unique_ptr<FieldIOPeerList> peers;
    FieldNetworkIOPeerList* network = nullptr;
    BufferStream updates{0, true};
};

::testing::AssertionResult LoadScreen(const std::string& name, LoadedScreen& screen) {
    FieldPeerRegistration::RegisterPropertyPeers();
    RegisterGridField();
    const testing::FuzzBytes bytes = testing::ReadFuzzInput(kCorpus / name);
    ScreenInput input;
    if (!SplitInput(bytes.data(), bytes.size(), input))
        return ::testing::AssertionFailure() << name << " does not split into a definition and records";
    screen.fields = BuildScreen(input.definition, input.definitionSize, screen.definition);
    if (!screen.fields)
        return ::testing::AssertionFailure() << name << "'s definition builds no screen";
    screen.peers = NetworkIOPeerCreator().CreatePeerList(screen.fields.get());
    screen.network = dynamic_cast<FieldNetworkIOPeerList*>(screen.peers.get());
    if (!screen.network)
        return ::testing::AssertionFailure() << name << "'s screen has no network peers";
    screen.updates.Write(input.updates, static_cast<int32_t>(input.updatesSize));
    screen.updates.Seek(0);
    return ::testing::AssertionSuccess();
}

// The full image, then an update of the grid alone whose column count is good and whose row
// count, read after it, is a double.
testing::FuzzBytes WrongTypeUpdate(BufferStream& full, int32_t gridId) {
    BufferStream out(0, true);
    out.Write(full.GetBuffer(), full.GetSize());
    MemberwisePack pack(&out);
    BufferStream block(0, true);
    MemberwisePack blockPack(&block);
    FieldFlags((uint64_t{1} << GridField::F_GRIDCOLCOUNT) | (uint64_t{1} << GridField::F_GRIDROWCOUNT))
        .WriteTo(blockPack);
    blockPack.WriteInt(kWrongTypeCols);
    blockPack.WriteDouble(2.5);
    pack.WriteInt(gridId);
    pack.WriteInt(block.GetSize());
    out.Write(block.GetBuffer(), block.GetSize());
    pack.WriteInt(FieldNetworkIOPeerList::kEndOfRecords);
    return testing::FuzzBytes(out.GetBuffer(), out.GetBuffer() + out.GetSize());
}

// The corpus input whose second update holds a value of the wrong type after a good one: the
// update is refused whole, and the grid keeps the column count the full image gave it.
TEST(ScreenUpdateFuzzTest, AValueOfTheWrongTypeInAnUpdateChangesNoField) {
    LoadedScreen screen;
    ASSERT_TRUE(LoadScreen(std::string("Screen0044_v1") + kWrongTypeSuffix, screen));
    FieldList* fields = screen.fields.get();
    FieldNetworkIOPeerList& network = *screen.network;
    BufferStream& updates = screen.updates;
    ASSERT_TRUE(network.LoadAll(&updates, nullptr));
    GridField* grid = nullptr;
    for (int i = 0; i < fields->GetFieldCount() && !grid; ++i)
        grid = dynamic_cast<GridField*>(fields->GetFieldAt(i));
    ASSERT_NE(grid, nullptr);
    const int cols = grid->GetNumberCols();
    const long rows = grid->GetNumberRows();
    ASSERT_NE(cols, kWrongTypeCols);

    EXPECT_FALSE(network.LoadAll(&updates, nullptr));
    EXPECT_TRUE(network.FaultAppliedNothing());
    EXPECT_EQ(network.GetFaultRecordId(), grid->GetId());
    EXPECT_EQ(grid->GetNumberCols(), cols);
    EXPECT_EQ(grid->GetNumberRows(), rows);
}

// The malformed-block inputs: the chart screen with a price before its chart and a page after
// it; a full image of the three, then an update whose price is good and whose page block or chart
// image is cut short.
constexpr const char* kPageChartScreen = "PageChart";
constexpr const char* kBadPageBlockSuffix = "-bad-page-block";
constexpr const char* kBadChartImageSuffix = "-bad-chart-image";
constexpr int32_t kPriceId = 10;
constexpr int32_t kChartId = 50;
constexpr int32_t kPageId = 70;
constexpr double kFullPrice = 1.5;
constexpr double kUpdatedPrice = 2.5;
constexpr const char* kPageLine = "keep";

// A record whose block holds the one group `bit` as a binary value of these bytes.
void AppendBinaryRecord(MemberwisePack& pack, int32_t id, int bit, const std::vector<uint8_t>& bytes) {
    BufferStream block(0, true);
    MemberwisePack blockPack(&block);
    FieldFlags().Set(bit).WriteTo(blockPack);
    blockPack.WriteInt(static_cast<int32_t>(bytes.size()));
    if (!bytes.empty())
        blockPack.WriteBytes(bytes.data(), 0, static_cast<int32_t>(bytes.size()));
    pack.WriteInt(id);
    pack.WriteInt(block.GetSize());
    pack.WriteBytes(block.GetBuffer(), 0, block.GetSize());
}

// The definition, the full image and the update with a good price before the broken block.
testing::FuzzBytes PageChartInput(bool badPage) {
    const testing::FuzzBytes chartScreen =
        testing::ReadFuzzInput(std::filesystem::path(TOVRIK_FIXTURES_DIR) / "screens" / "Screen0046_v1.sif");
    KQInterface chartDefinition(1, 0);
    std::unique_ptr<FieldList> fields = BuildScreen(chartScreen.data(), chartScreen.size(), chartDefinition);
    if (!fields)
        return {};
    BaseField::Create(FT_DOUBLE, kPriceId, fields.get())->SetDoubleValue(kFullPrice);
    auto* page = static_cast<PageField*>(BaseField::Create(FT_PAGE, kPageId, fields.get()));
    const std::vector<uint32_t> attributes(std::strlen(kPageLine), 0x0100);
    page->UpdateRowText(kPageLine, attributes.data(), 0, 1);
    const std::vector<uint8_t> definition = testing::FixtureScreens::SaveInterfaceFile(*fields);

    std::unique_ptr<FieldIOPeerList> peers = NetworkIOPeerCreator().CreatePeerList(fields.get());
    peers->SetFullImage(true);
    BufferStream out(0, true);
    peers->StoreAll(&out, nullptr);
    peers->SetFullImage(false);

    FieldList changes(1);
    BaseField::Create(FT_DOUBLE, kPriceId, &changes)->SetDoubleValue(kUpdatedPrice);
    std::unique_ptr<FieldIOPeerList> changePeers = NetworkIOPeerCreator().CreatePeerList(&changes);
    BufferStream priced(0, true);
    changePeers->StoreAll(&priced, nullptr);
    BufferStream endMark(0, true);
    MemberwisePack(&endMark).WriteInt(FieldNetworkIOPeerList::kEndOfRecords);
    out.Write(priced.GetBuffer(), priced.GetSize() - endMark.GetSize());

    MemberwisePack pack(&out);
    if (badPage) {
        // A line with four letters and two attributes.
        std::vector<uint8_t> block;
        PageBlock::AppendInt(block, 0);
        PageBlock::AppendLine(block, 1, "lost", std::vector<uint32_t>(2, 0x0100));
        PageBlock::AppendInt(block, PageBlock::kEndMark);
        AppendBinaryRecord(pack, kPageId, FieldFlags::F_VALUE, block);
    } else {
        auto* chart = dynamic_cast<ChartField*>(fields->FindField(kChartId));
        if (!chart)
            return {};
        std::vector<uint8_t> image = ChartImage::Save(chart->GetChart(), true);
        image.resize(image.size() / 2);
        AppendBinaryRecord(pack, kChartId, FieldFlags::F_VALUE, image);
    }
    pack.WriteInt(FieldNetworkIOPeerList::kEndOfRecords);

    testing::FuzzBytes input(4);
    const auto length = static_cast<uint32_t>(definition.size());
    std::memcpy(input.data(), &length, sizeof length);
    input.insert(input.end(), definition.begin(), definition.end());
    input.insert(input.end(), out.GetBuffer(), out.GetBuffer() + out.GetSize());
    return input;
}

struct MalformedBlockCase {
    const char* suffix;
    // The update is read as a full image (a chart's whole image) or as an update (its definition).
    bool fullImage;
    // A page block cut short leaves its record out and the update fails; a chart image that does
    // not load gives the chart the empty interface's chart, and the update loads.
    bool loads;
};

void PrintTo(const MalformedBlockCase& c, std::ostream* out) {
    *out << c.suffix << (c.fullImage ? " as a full image" : " as an update");
}

class MalformedBlockTest : public ::testing::TestWithParam<MalformedBlockCase> {};

// A block that is not whole, after a record that is: the price before it is applied; a page block
// cut short is left out, its lines as the full image left them; a chart image that does not load
// is an empty interface: a full image leaves the chart empty, an update's definition keeps the
// chart's data.
TEST_P(MalformedBlockTest, LeavesOutWhatDoesNotDecodeAndAppliesTheRest) {
    const MalformedBlockCase& c = GetParam();
    LoadedScreen screen;
    ASSERT_TRUE(LoadScreen(std::string(kPageChartScreen) + c.suffix, screen));
    FieldList* fields = screen.fields.get();
    FieldNetworkIOPeerList& network = *screen.network;
    BufferStream& updates = screen.updates;
    network.SetFullImage(true);
    ASSERT_TRUE(network.LoadAll(&updates, nullptr));
    BaseField* price = fields->FindField(kPriceId);
    auto* page = dynamic_cast<PageField*>(fields->FindField(kPageId));
    auto* chart = dynamic_cast<ChartField*>(fields->FindField(kChartId));
    ASSERT_NE(price, nullptr);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(chart, nullptr);
    ASSERT_DOUBLE_EQ(price->GetDoubleValue(), kFullPrice);
    ASSERT_NE(page->GetRow(1), nullptr);
    ASSERT_EQ(page->GetRow(1)->text, kPageLine);
    const int32_t seriesCount = chart->GetChart().GetSeriesCount();
    ASSERT_GT(seriesCount, 0);
    const std::vector<double> prices = testing::SeriesValues(chart->GetChart(), 0);
    ASSERT_FALSE(prices.empty());

    network.SetFullImage(c.fullImage);
    EXPECT_EQ(network.LoadAll(&updates, nullptr), c.loads);
    EXPECT_DOUBLE_EQ(price->GetDoubleValue(), kUpdatedPrice);
    ASSERT_NE(page->GetRow(1), nullptr);
    EXPECT_EQ(page->GetRow(1)->text, kPageLine);
    if (c.loads && c.fullImage) {
        EXPECT_EQ(chart->GetChart().GetSeriesCount(), ChartImage::Load(nullptr, 0, true).GetSeriesCount());
    } else if (c.loads) {
        // The definition of an update goes; the data stays.
        EXPECT_EQ(testing::SeriesValues(chart->GetChart(), 0), prices);
    } else {
        EXPECT_FALSE(network.FaultAppliedNothing());
        EXPECT_EQ(network.GetFaultRecordId(), kPageId);
        EXPECT_EQ(network.GetRefusedRecordCount(), 1);
        EXPECT_EQ(chart->GetChart().GetSeriesCount(), seriesCount);
        EXPECT_EQ(testing::SeriesValues(chart->GetChart(), 0), prices);
    }
}

INSTANTIATE_TEST_SUITE_P(ScreenUpdateFuzzTest, MalformedBlockTest,
                         ::testing::Values(MalformedBlockCase{kBadPageBlockSuffix, false, false},
                                           MalformedBlockCase{kBadChartImageSuffix, true, true},
                                           MalformedBlockCase{kBadChartImageSuffix, false, true}),
                         [](const ::testing::TestParamInfo<MalformedBlockCase>& info) {
                             std::string name = std::string(info.param.suffix + 1) +
                                                (info.param.fullImage ? "_full" : "_update");
                             for (char& ch : name)
                                 if (ch == '-')
                                     ch = '_';
                             return name;
                         });

TOVRIK_FUZZ_REPLAY_TESTS(ScreenUpdateFuzzTest, kCorpus, 4, 3000, RunScreenUpdates)

// Writes the corpus the replay starts from: each fixture screen with a full image of its own
// fields, and the grid screen with the hostile updates; run by hand with
// TOVRIK_WRITE_SCREEN_UPDATE_CORPUS set.
TEST(ScreenUpdateFuzzTest, CorpusWriter) {
    if (!std::getenv("TOVRIK_WRITE_SCREEN_UPDATE_CORPUS"))
        GTEST_SKIP();
    FieldPeerRegistration::RegisterPropertyPeers();
    RegisterGridField();
    std::filesystem::create_directories(kCorpus);
    const std::filesystem::path screens = std::filesystem::path(TOVRIK_FIXTURES_DIR) / "screens";
    for (const auto& path : testing::FuzzCorpusFiles(screens)) {
        if (path.extension() != ".sif")
            continue;
        const testing::FuzzBytes screen = testing::ReadFuzzInput(path);
        KQInterface definition(1, 0);
        std::unique_ptr<FieldList> fields = BuildScreen(screen.data(), screen.size(), definition);
        ASSERT_NE(fields, nullptr) << path;
        std::unique_ptr<FieldIOPeerList> peers = NetworkIOPeerCreator().CreatePeerList(fields.get());
        peers->SetFullImage(true);
        BufferStream full(0, true);
        peers->StoreAll(&full, nullptr);
        std::vector<testing::FuzzBytes> updates = {
            testing::FuzzBytes(full.GetBuffer(), full.GetBuffer() + full.GetSize())};
        GridField* grid = nullptr;
        for (int i = 0; i < fields->GetFieldCount() && !grid; ++i)
            grid = dynamic_cast<GridField*>(fields->GetFieldAt(i));
        if (grid) {
            // A billion cells in one block, and an update without its end mark.
            BufferStream hostile(0, true);
            MemberwisePack pack(&hostile);
            BufferStream block(0, true);
            MemberwisePack blockPack(&block);
            FieldFlags((uint64_t{1} << GridField::F_GRIDCOLCOUNT) |
                       (uint64_t{1} << GridField::F_GRIDROWCOUNT))
                .WriteTo(blockPack);
            blockPack.WriteInt(1000);
            blockPack.WriteInt(1000000);
            pack.WriteInt(grid->GetId());
            pack.WriteInt(block.GetSize());
            hostile.Write(block.GetBuffer(), block.GetSize());
            pack.WriteInt(FieldNetworkIOPeerList::kEndOfRecords);
            updates.emplace_back(hostile.GetBuffer(), hostile.GetBuffer() + hostile.GetSize());
            updates.emplace_back(full.GetBuffer(), full.GetBuffer() + full.GetSize() - 2);
            // The full image, then a grid record whose column count reads and whose row count is
            // a number of the wrong type.
            updates.emplace_back(WrongTypeUpdate(full, grid->GetId()));
        }
        for (size_t i = 0; i < updates.size(); ++i) {
            testing::FuzzBytes input(4);
            const auto length = static_cast<uint32_t>(screen.size());
            std::memcpy(input.data(), &length, sizeof length);
            input.insert(input.end(), screen.begin(), screen.end());
            input.insert(input.end(), updates[i].begin(), updates[i].end());
            const std::string name = path.stem().string() + (i == 0   ? "-full"
                                                             : i == 1 ? "-huge-grid"
                                                             : i == 2 ? "-unended"
                                                                      : kWrongTypeSuffix);
            std::ofstream file(kCorpus / name, std::ios::binary);
            file.write(reinterpret_cast<const char*>(input.data()),
                       static_cast<std::streamsize>(input.size()));
        }
    }
    for (const bool badPage : {true, false}) {
        const testing::FuzzBytes input = PageChartInput(badPage);
        ASSERT_FALSE(input.empty());
        std::ofstream file(kCorpus / (std::string(kPageChartScreen) +
                                      (badPage ? kBadPageBlockSuffix : kBadChartImageSuffix)),
                           std::ios::binary);
        file.write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
    }
}

} // namespace
} // namespace TheTovrik

// Entry point for the coverage-guided fuzzer build of this file (scripts/fuzz).
#ifdef TOVRIK_FUZZER
// A chart lays out its titles with the toolkit's fonts, which need the GUI application the test
// programs make in their environment.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TheTovrik::testing::StartTestGuiApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!TheTovrik::RunScreenUpdates(data, size))
        std::abort();
    return 0;
}
#endif

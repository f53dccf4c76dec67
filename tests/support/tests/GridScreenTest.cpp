// A grid screen served by the scripted server: the client builds it from the screen file, shows
// it in a window and takes 1,000 incremental cell updates through the real network peers.
#include "ServerSession.h"
#include "TestClient.h"

#include "../../common/ReferencePicture.h"
#include "controls/GridField.h"
#include "controls/GridFieldRegistration.h"
#include "fields/FieldList.h"
#include "fields/FieldListContainer.h"
#include "interface/InterfaceLoader.h"
#include "interface/InterfaceTypes.h"
#include "interface/KQInterface.h"
#include "net/ImageClientRequestMessage.h"
#include "net/ImageUpdateMessage.h"
#include "net/MessageTypes.h"
#include "peers/FieldIOPeerList.h"
#include "peers/InterfaceIOPeerCreator.h"
#include "peers/NetworkIOPeerCreator.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/DC.h"
#include "platform/gui/GridView.h"
#include "platform/gui/GuiApplication.h"
#include "platform/gui/Window.h"
#include "support/FixtureScreens.h"
#include "support/ScriptPacer.h"
#include "support/ScriptedServer.h"
#include "util/MemberwiseUnpack.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>

namespace TheTovrik::testing {
namespace {

namespace Screens = FixtureScreens;

constexpr int kUpdates = 1000;
// The window and the bitmap it is printed to share this size, so changing it calls for a new
// reference picture.
constexpr int kWidth = 400;
constexpr int kHeight = 210;

// The image view of the client: its window and the screen file its fields were built from.
class GridImageView : public FieldListContainer {
public:
    GridImageView() { window.Create(nullptr, platform::RECT{0, 0, kWidth, kHeight}, "grid image"); }
    platform::Window* GetContainerWnd() override { return &window; }
    // The view offers no DC and ignores invalidation and mouse capture: the test reads cell values
    // from the field and takes the picture from the grid's own window.
    std::unique_ptr<platform::DC> CreateClientDC() override { return nullptr; }
    void ReleaseClientDC(std::unique_ptr<platform::DC>) override {}
    void InvalidateArea(const platform::RECT*) override {}
    void CaptureMouse() override {}
    bool HasMouseCapture() override { return false; }
    void ReleaseMouse() override {}
    platform::POINT GetScreenOrigin() override { return {}; }
    void OnFieldEvent(BaseField*) override {}
    KQInterface* GetSourceInterface() override { return source; }

    platform::Window window;
    // Not owned. The test declares the interface before the view and the view before the fields,
    // so each is destroyed only after what points to it.
    KQInterface* source = nullptr;
};

// Sends one changed cell per update and loads each before the next is made, then compares every
// cell touched with the last value sent for it, and the drawn grid with a reference picture.
TEST(GridScreenTest, AThousandIncrementalCellUpdatesReachTheShownGrid) {
    RegisterGridField();
    ScriptedServerOptions options;
    // Without a full update after the open, the first update to arrive is the first incremental
    // one, and the numbering checked in the loop starts at 1.
    options.fullUpdateAfterOpen = false;
    ScriptedServer server(options);
    server.Screens().AddFixtureScreens();
    ASSERT_TRUE(server.Start());
    TestClient client(server.ClientUrl());
    ASSERT_TRUE(client.ConnectBlocking(nullptr));
    ASSERT_NE(LogOn(client), GuidString(0));

    auto request = CreateRequest(Screens::kGridScreen, Screens::kVersion, "My Grid", true);
    ASSERT_TRUE(client.Send(*request));
    auto reply = client.TakeAs<ImageClientRequestMessage>(MessageType::kImageClientRequest, 0);
    ASSERT_TRUE(reply);
    const GuidString image = reply->GetImageGuid();
    // The screen definition travels in the body of the reply, so the message has to stand there
    // before the loader reads from it.
    reply->SeekToBody();
    InterfaceLoader loader(InterfaceSource::Files, InterfaceKindScreen);
    std::unique_ptr<KQInterface> iface = loader.Load(reply.get());
    ASSERT_TRUE(iface);

    GridImageView view;
    view.source = iface.get();
    std::unique_ptr<FieldList> fields = InterfaceIOPeerCreator().BuildImage(iface.get(), false);
    ASSERT_TRUE(fields);
    fields->SetContainer(&view);
    auto* grid = dynamic_cast<GridField*>(fields->FindField(Screens::kGridField));
    ASSERT_TRUE(grid);
    ASSERT_TRUE(grid->CreateControl(false));
    ASSERT_EQ(grid->GetNumberRows(), Screens::kGridRows);
    // No update has been sent yet, so this text can only come from the screen file.
    EXPECT_EQ(grid->GetCellText(0, 2), "USDJPY");
    std::unique_ptr<FieldIOPeerList> peers = NetworkIOPeerCreator().CreatePeerList(fields.get());

    // The fixed seed makes each run send the same cells and values, which the reference picture
    // depends on. Plain remainders keep that true across standard libraries, whose distributions
    // may differ; adding or reordering a draw changes the picture.
    std::mt19937 random(44);
    // Indexed by row, then column, whereas the grid's getters take the column first. An empty
    // entry is a cell no update has touched.
    std::optional<FieldValue> sent[Screens::kGridRows][Screens::kGridCols];
    for (int i = 0; i < kUpdates; ++i) {
        const long row = static_cast<long>(random() % Screens::kGridRows);
        // Column 0 is left out: with four columns, 1 + random() % 3 gives 1 to 3.
        const int col = 1 + static_cast<int>(random() % (Screens::kGridCols - 1));
        // Column 3 takes whole numbers, in hundreds from 0 to 49,900. The others take 1.0 plus up
        // to 3999 steps of 1/1024, at most about 4.905; a step that is a power of two is exact in
        // binary, so no rounding enters the comparison later.
        const FieldValue value = col == 3 ? FieldValue(static_cast<int32_t>(100 * (random() % 500)))
                                          : FieldValue(1.0 + static_cast<double>(random() % 4000) / 1024);
        server.SetGridCell(image, Screens::kGridField, col, row, value);
        sent[row][col] = value;
        ASSERT_TRUE(server.SendIncrementalUpdate(image));
        auto update =
            client.TakeAs<ImageUpdateMessage>(MessageType::kImageUpdate, ImageUpdateMessage::kIncrementalUpdate);
        ASSERT_TRUE(update) << i;
        update->SeekToBody();
        MemberwiseUnpack header(update.get());
        // The first number in the body counts the image's updates, 1 for i = 0, so a lost or
        // repeated update fails here.
        ASSERT_EQ(header.ReadInt(), i + 1);
        // The second number is read only to move past it; the peers must start right behind the
        // header.
        header.ReadInt();
        ASSERT_TRUE(peers->LoadAll(update.get(), nullptr)) << i;
    }
    // The client holds what the server sent last for every cell.
    for (int row = 0; row < Screens::kGridRows; ++row)
        for (int col = 1; col < Screens::kGridCols; ++col) {
            if (!sent[row][col])
                continue;
            // The same column test as in the sending loop picks the type: std::get throws if the
            // value held is of the other one.
            if (col == 3)
                EXPECT_EQ(grid->GetCellInt(col, row), std::get<int32_t>(*sent[row][col])) << row;
            else
                EXPECT_DOUBLE_EQ(grid->GetCellDouble(col, row), std::get<double>(*sent[row][col])) << row;
        }

    // Messages still waiting for the windows are handled before the grid is printed.
    platform::GuiApplication::ProcessPendingMessages();
    auto picture = platform::Bitmap::CreateCompatible(kWidth, kHeight);
    grid->Grid().GetGridWindow()->PrintWindow(*picture);
    EXPECT_TRUE(MatchesReferencePicture(*picture, "gui/grid_screen_after_updates.png"));
}

// The grid screen open at a client whose fields take the server's updates through the network peers.
class ScriptedGridTest : public ::testing::Test {
protected:
    // A fatal assertion in here keeps the test body from running, so the tests can use grid and
    // peers without checking them. No control or container is made: these tests read cell values
    // straight from the field.
    void SetUp() override {
        RegisterGridField();
        server.Screens().AddFixtureScreens();
        ASSERT_TRUE(server.Start());
        client = std::make_unique<TestClient>(server.ClientUrl());
        ASSERT_TRUE(client->ConnectBlocking(nullptr));
        ASSERT_NE(LogOn(*client), GuidString(0));
        ASSERT_TRUE(client->Send(*CreateRequest(Screens::kGridScreen, Screens::kVersion, "My Grid", true)));
        auto reply = client->TakeAs<ImageClientRequestMessage>(MessageType::kImageClientRequest, 0);
        ASSERT_TRUE(reply);
        reply->SeekToBody();
        InterfaceLoader loader(InterfaceSource::Files, InterfaceKindScreen);
        iface = loader.Load(reply.get());
        ASSERT_TRUE(iface);
        fields = InterfaceIOPeerCreator().BuildImage(iface.get(), false);
        ASSERT_TRUE(fields);
        grid = dynamic_cast<GridField*>(fields->FindField(Screens::kGridField));
        ASSERT_TRUE(grid);
        peers = NetworkIOPeerCreator().CreatePeerList(fields.get());
        // The image opens blank: the first full update brings the definition's values.
        ASSERT_TRUE(server.SendFullUpdate(reply->GetImageGuid()));
        ASSERT_TRUE(LoadNextUpdate(ImageUpdateMessage::kFullUpdate));
    }

    // Loads the next update of the kind into the client's fields.
    bool LoadNextUpdate(int32_t kind = ImageUpdateMessage::kIncrementalUpdate) {
        // Takes only an update of the kind asked for; when none is had, the caller gets false and
        // the fields stay as they were.
        auto update = client->TakeAs<ImageUpdateMessage>(MessageType::kImageUpdate, kind);
        if (!update)
            return false;
        update->SeekToBody();
        MemberwiseUnpack header(update.get());
        header.ReadInt();
        header.ReadInt();
        return peers->LoadAll(update.get(), nullptr);
    }

    // The options have to be set before the server is constructed, hence the lambda. As the first
    // member the server is destroyed last, after the client connected to it.
    ScriptedServer server{[] {
        ScriptedServerOptions options;
        options.fullUpdateAfterOpen = false;
        return options;
    }()};
    std::unique_ptr<TestClient> client;
    std::unique_ptr<KQInterface> iface;
    std::unique_ptr<FieldList> fields;
    // Points into fields, which owns it.
    GridField* grid = nullptr;
    std::unique_ptr<FieldIOPeerList> peers;
};

TEST_F(ScriptedGridTest, AGridLineOfTheUpdateScriptStepsTheNextCellsInRowOrderWithinItsRows) {
    // Six cells a step within the first two rows of four columns: the second step takes the
    // last two cells of row 1, then goes round to row 0.
    const std::vector<ScriptedServer::ScriptStep> script{
        {Screens::kGridScreen, Screens::kGridField, 0.5, GridCellSteps{6, 2}}};
    // Covers columns 1 and 2, which hold doubles, and a third row that the script must leave
    // alone.
    double before[3][Screens::kGridCols];
    for (int row = 0; row < 3; ++row)
        for (int col = 1; col < 3; ++col)
            before[row][col] = grid->GetCellDouble(col, row);
    ASSERT_EQ(server.RunUpdateStep(script), 1);
    ASSERT_TRUE(LoadNextUpdate());
    // Counting the eight cells of two rows from 0, the first step takes 0 to 5: all of row 0 and
    // columns 0 and 1 of row 1. Column 2 of row 1 is cell 6 and keeps its value.
    EXPECT_DOUBLE_EQ(grid->GetCellDouble(1, 0), before[0][1] + 0.5);
    EXPECT_DOUBLE_EQ(grid->GetCellDouble(2, 0), before[0][2] + 0.5);
    EXPECT_DOUBLE_EQ(grid->GetCellDouble(1, 1), before[1][1] + 0.5);
    EXPECT_DOUBLE_EQ(grid->GetCellDouble(2, 1), before[1][2]);
    ASSERT_EQ(server.RunUpdateStep(script), 1);
    ASSERT_TRUE(LoadNextUpdate());
    // The second step goes on where the first ended, with cells 6, 7 and then 0 to 3. Row 0 has
    // now been stepped twice, 2 x 0.5 = 1.0, and both cells checked in row 1 once.
    EXPECT_DOUBLE_EQ(grid->GetCellDouble(1, 0), before[0][1] + 1.0);
    EXPECT_DOUBLE_EQ(grid->GetCellDouble(2, 0), before[0][2] + 1.0);
    EXPECT_DOUBLE_EQ(grid->GetCellDouble(1, 1), before[1][1] + 0.5);
    EXPECT_DOUBLE_EQ(grid->GetCellDouble(2, 1), before[1][2] + 0.5);
    EXPECT_DOUBLE_EQ(grid->GetCellDouble(1, 2), before[2][1]);
    EXPECT_DOUBLE_EQ(grid->GetCellDouble(2, 2), before[2][2]);
}

TEST_F(ScriptedGridTest, ThePacerRunsTheStepsACommandAsksForAndLogsEachStart) {
    const std::string log = ::testing::TempDir() + "/pacer-steps.log";
    // A log left by an earlier run could add to the five lines counted below.
    std::filesystem::remove(log);
    {
        // The pacer lives in a block of its own so that it is gone before the log is read.
        ScriptPacer pacer(server, {{Screens::kGridScreen, Screens::kGridField, 0.25, GridCellSteps{3, 0}}}, 1000,
                          log);
        // A command the pacer does not take gives nullopt, which differs from the ERR text for a
        // steps command with a bad count.
        EXPECT_EQ(pacer.Command("drop"), std::nullopt);
        EXPECT_EQ(pacer.Command("steps 0"), "ERR steps <count> [<per second>], count from 1 to 100000000, at most "
                                            "10000 a second");
        EXPECT_EQ(pacer.Command("steps 5 200"), "ok");
        // Five steps at 200 a second are due 5 ms apart. Waiting for all five updates keeps the
        // pacer alive until the steps have been sent.
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(LoadNextUpdate()) << i;
    }
    const std::vector<std::string> lines = [&] {
        std::vector<std::string> read;
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);)
            read.push_back(line);
        return read;
    }();
    ASSERT_EQ(lines.size(), 5u);
    // Each start is logged under its number, counted from 0, so five steps end with 4. A rfind
    // that may only match at position 0 tests the start of the line; what follows the number is
    // left unchecked.
    EXPECT_EQ(lines[0].rfind("0 ", 0), 0u);
    EXPECT_EQ(lines[4].rfind("4 ", 0), 0u);
}

} // namespace
} // namespace TheTovrik::testing

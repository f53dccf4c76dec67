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
#include "support/ScriptedServer.h"
#include "util/MemberwiseUnpack.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>
#include <string>

namespace TheTovrik::testing {
namespace {

namespace Screens = FixtureScreens;

constexpr int kUpdates = 1000;
constexpr int kWidth = 400;
constexpr int kHeight = 210;

// The image view of the client: its window and the screen file its fields were built from.
class GridImageView : public FieldListContainer {
public:
    GridImageView() { window.Create(nullptr, platform::RECT{0, 0, kWidth, kHeight}, "grid image"); }
    platform::Window* GetContainerWnd() override { return &window; }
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
    KQInterface* source = nullptr;
};

TEST(GridScreenTest, AThousandIncrementalCellUpdatesReachTheShownGrid) {
    RegisterGridField();
    ScriptedServerOptions options;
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
    EXPECT_EQ(grid->GetCellText(0, 2), "USDJPY");
    std::unique_ptr<FieldIOPeerList> peers = NetworkIOPeerCreator().CreatePeerList(fields.get());

    std::mt19937 random(44);
    std::optional<FieldValue> sent[Screens::kGridRows][Screens::kGridCols];
    for (int i = 0; i < kUpdates; ++i) {
        const long row = static_cast<long>(random() % Screens::kGridRows);
        const int col = 1 + static_cast<int>(random() % (Screens::kGridCols - 1));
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
        ASSERT_EQ(header.ReadInt(), i + 1);
        header.ReadInt();
        ASSERT_TRUE(peers->LoadAll(update.get(), nullptr)) << i;
    }
    // The client holds what the server sent last for every cell.
    for (int row = 0; row < Screens::kGridRows; ++row)
        for (int col = 1; col < Screens::kGridCols; ++col) {
            if (!sent[row][col])
                continue;
            if (col == 3)
                EXPECT_EQ(grid->GetCellInt(col, row), std::get<int32_t>(*sent[row][col])) << row;
            else
                EXPECT_DOUBLE_EQ(grid->GetCellDouble(col, row), std::get<double>(*sent[row][col])) << row;
        }

    platform::GuiApplication::ProcessPendingMessages();
    auto picture = platform::Bitmap::CreateCompatible(kWidth, kHeight);
    grid->Grid().GetGridWindow()->PrintWindow(*picture);
    EXPECT_TRUE(MatchesReferencePicture(*picture, "gui/grid_screen_after_updates.png"));
}

} // namespace
} // namespace TheTovrik::testing

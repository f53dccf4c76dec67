/*
 * Checks how a grid field's definition is stored in a KQInterface and loaded back. The fixture
 * builds a small grid whose setters leave change marks, Store turns those marks into properties,
 * and the tests compare the binary ones byte by byte. On the way back, a load into a field without
 * a window brings in the base groups alone, and the grid's part appears once CreateControl has
 * run. Further tests cover properties removed on a later store and a full image, which marks
 * differences again before it writes.
 */
#include "controls/GridField.h"
#include "controls/GridFieldInterfaceIOPeer.h"
#include "controls/GridFieldRegistration.h"
#include "controls/GridRecords.h"
#include "fields/FieldList.h"
#include "fields/FieldListContainer.h"
#include "fields/FieldType.h"
#include "interface/KQInterface.h"
#include "peers/FieldInterfaceIOPeerList.h"
#include "peers/InterfaceIOPeerCreator.h"
#include "platform/gui/DC.h"
#include "platform/gui/Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace TheTovrik {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr int32_t kGridId = 30;
// The five bytes that close a record list inside a binary property.
const Bytes kEndBytes = {0xFA, 0xEF, 0xFF, 0xFF, 0xFF};

Bytes Ended(Bytes records) {
    records.insert(records.end(), kEndBytes.begin(), kEndBytes.end());
    return records;
}

// Copies the bytes out, as GetBinary hands over only a pointer and a length. An absent property
// gives an empty vector, which can never equal an expectation made with Ended, since that has at
// least five bytes.
Bytes BinaryOf(const KQInterface& iface, int32_t property) {
    const void* data = nullptr;
    int32_t length = 0;
    if (!iface.GetBinary(kGridId, property, &data, &length))
        return {};
    const auto* bytes = static_cast<const uint8_t*>(data);
    return Bytes(bytes, bytes + length);
}

// The view a screen was built for: its window and the definition it was built from.
class DefinitionView : public FieldListContainer {
public:
    DefinitionView() { window.Create(nullptr, platform::RECT{0, 0, 400, 300}, "grid view", false); }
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
    // Not owned: the test that sets it has to keep the interface alive.
    KQInterface* source = nullptr;
};

class GridInterfacePeerTest : public ::testing::Test {
protected:
    // Registration comes before Create, since the cast relies on the type code producing a
    // GridField. The marks left by these setters are kept on purpose: they are what Store writes.
    GridInterfacePeerTest() {
        RegisterGridField();
        grid = static_cast<GridField*>(BaseField::Create(FT_GRIDCONTROL, kGridId, &list));
        grid->SetNumberCols(2);
        grid->SetNumberRows(1);
        grid->SetCellDataType(1, 0, GridField::kTypeInt);
        grid->SetCellInt(1, 0, 5);
        grid->SetColDataType(0, GridField::kTypeDouble);
    }

    // Builds a new peer list for the call and gives the caller the interface, which lives on after
    // the list is gone.
    std::unique_ptr<KQInterface> Store() {
        auto peers = InterfaceIOPeerCreator().CreateInterfacePeerList(&list, false);
        return peers->StoreToNewInterface(nullptr);
    }

    FieldList list{1};
    GridField* grid = nullptr;
};

TEST_F(GridInterfacePeerTest, StoresCountsCellsRowBeforeColumnAndColumns) {
    const std::unique_ptr<KQInterface> iface = Store();
    ASSERT_NE(iface, nullptr);
    // The fallback -1 tells an absent count from a stored one.
    EXPECT_EQ(iface->GetIntOr(kGridId, GridFieldInterfaceIOPeer::FP_GRIDROWCOUNT, -1), 1);
    EXPECT_EQ(iface->GetIntOr(kGridId, GridFieldInterfaceIOPeer::FP_GRIDCOLCOUNT, -1), 2);
    // Mask (data type and value), row 0, column 1, type 10, value 5.
    EXPECT_EQ(BinaryOf(*iface, GridFieldInterfaceIOPeer::FP_GRIDCELLS), Ended({0x06, 0x00, 0x01, 0x0A, 0x05}));
    // Column 0 with its data type (code 1).
    EXPECT_EQ(BinaryOf(*iface, GridFieldInterfaceIOPeer::FP_GRIDCOLPROPS), Ended({0x02, 0x00, 0x0B}));
    // No headings: nothing stored.
    EXPECT_FALSE(iface->HasProperty(kGridId, GridFieldInterfaceIOPeer::FP_GRIDCOLHEADINGS));
}

TEST_F(GridInterfacePeerTest, OptionsStoreOnlyTheDefinitionCodes) {
    // Drops the marks from the fixture, so that the two codes marked next are the only ones the
    // store has to choose from.
    grid->Grid().ClearChangedMask();
    grid->Grid().MarkChanged(19); // sort descriptors: in the mask, not in a definition
    grid->Grid().MarkChanged(2);  // default column width
    const std::unique_ptr<KQInterface> iface = Store();
    const Bytes options = BinaryOf(*iface, GridFieldInterfaceIOPeer::FP_GRIDOPTIONS);
    // At least one byte for the mask and one for the width must precede the end bytes. The
    // assertion also keeps end() - 5 below within the vector.
    ASSERT_GE(options.size(), kEndBytes.size() + 2);
    // The mask, one width, then the end.
    EXPECT_EQ(Bytes(options.end() - 5, options.end()), kEndBytes);
}

TEST_F(GridInterfacePeerTest, ADefinitionLoadedBeforeTheWindowIsAppliedWhenItIsCreated) {
    std::unique_ptr<KQInterface> iface = Store();
    // The view and the interface are declared before the field list, so they outlive it; the list
    // is given the view's address.
    DefinitionView view;
    view.source = iface.get();
    FieldList built(2);
    built.SetContainer(&view);
    auto* copy = static_cast<GridField*>(BaseField::Create(FT_GRIDCONTROL, kGridId, &built));
    auto peers = InterfaceIOPeerCreator().CreateInterfacePeerList(&built, false);
    ASSERT_TRUE(peers->LoadAllFrom(iface.get(), nullptr));
    // Without a window only the base groups load.
    EXPECT_EQ(copy->GetNumberCols(), 0);
    // Creating the window is the step that brings in the grid's part: 0 columns before, 2 after,
    // along with the cell value and the column type.
    ASSERT_TRUE(copy->CreateControl(false));
    EXPECT_EQ(copy->GetNumberCols(), 2);
    EXPECT_EQ(copy->GetNumberRows(), 1);
    EXPECT_EQ(copy->GetCellInt(1, 0), 5);
    EXPECT_EQ(copy->GetColDataType(0), GridField::kTypeDouble);
    // What the definition set is no edit to send.
    int col = 0;
    long row = 0;
    CUGCell* cell = nullptr;
    // Goes on until -1, so other statuses are let through and a null cell is accepted. A cell may
    // carry no mark or the value mark alone; a type mark left by the definition would fail here.
    for (int status = copy->Grid().GetFirstEditedCell(&col, &row, &cell); status != -1;
         status = copy->Grid().GetNextEditedCell(&col, &row, &cell))
        EXPECT_TRUE(cell == nullptr || cell->GetChangedMask() == 0 ||
                    cell->GetChangedMask() == CUGCell::CHANGED_VALUE);
}

TEST_F(GridInterfacePeerTest, ACountBackAtThePrototypesIsRemoved) {
    std::unique_ptr<KQInterface> iface = Store();
    // No rows is what a new grid field starts with. Storing into the interface that already has
    // the count 1 must take the property out, not write a 0.
    grid->SetNumberRows(0);
    auto peers = InterfaceIOPeerCreator().CreateInterfacePeerList(&list, false);
    ASSERT_TRUE(peers->StoreAllTo(iface.get(), nullptr));
    EXPECT_FALSE(iface->HasProperty(kGridId, GridFieldInterfaceIOPeer::FP_GRIDROWCOUNT));
}

} // namespace
} // namespace TheTovrik

namespace TheTovrik {
namespace {

TEST_F(GridInterfacePeerTest, AFullImageStoreCarriesOnlyTheColumnColourThatDiffers) {
    grid->Grid().SetColBackColor(1, 0x00FF00);
    // Every mark on the columns and the cell is wiped, so whatever the store writes afterwards
    // comes from the full image and not from earlier edits.
    for (int col = 0; col < 2; ++col)
        grid->Grid().ClearColChanges(col);
    grid->Grid().GetStoredCell(1, 0)->ClearChanges();
    auto peers = InterfaceIOPeerCreator().CreateInterfacePeerList(&list, false);
    peers->SetFullImage(true);
    const std::unique_ptr<KQInterface> iface = peers->StoreToNewInterface(nullptr);
    ASSERT_NE(iface, nullptr);
    // The store leaves its findings on the grid itself: column 1 differs in colour and is marked
    // again, column 0 does not and stays unmarked.
    EXPECT_TRUE(grid->Grid().IsColChanged(1, CUGCtrl::COL_BACKCOLOR));
    EXPECT_FALSE(grid->Grid().IsColChanged(0, CUGCtrl::COL_BACKCOLOR));
    EXPECT_TRUE(iface->HasProperty(kGridId, GridFieldInterfaceIOPeer::FP_GRIDCOLPROPS));
    // The cell's value and data type are marked again, so the full image carries the cell.
    EXPECT_EQ(BinaryOf(*iface, GridFieldInterfaceIOPeer::FP_GRIDCELLS), Ended({0x06, 0x00, 0x01, 0x0A, 0x05}));
}

} // namespace
} // namespace TheTovrik

/*
 * Sends and receives a grid field's block on the wire. StoreFlags writes a group mask and then the
 * values of its set bits from kLastWireBit down to 0; LoadFlags reads the mask back and walks the
 * bits in the same order. The values carry no bit number of their own, so LoadProperty must
 * consume exactly what SaveProperty wrote for a bit, or the rest of the block is misread. When the
 * list is only decoding, the same walk runs with decoding_ as its state and leaves the grid
 * unchanged. The grid's mark links a sent change to the next load.
 */
#include "controls/GridFieldNetworkIOPeer.h"

#include "controls/GridField.h"
#include "controls/GridRecords.h"
#include "peers/FieldNetworkIOPeerList.h"
#include "util/MemberwisePack.h"
#include "util/MemberwiseUnpack.h"

namespace TheTovrik {

GridField* GridFieldNetworkIOPeer::Grid() const {
    return dynamic_cast<GridField*>(GetField());
}

// A field that is not a grid goes to the base peer, while a grid without a current unpacker fails.
// The mask in the block decides what is read; the caller's groups only decide what is applied.
bool GridFieldNetworkIOPeer::LoadFlags(FieldFlags& groups) {
    FieldNetworkIOPeerList* list = GetNetworkList();
    MemberwiseUnpack* unpack = list ? list->GetCurrentUnpack() : nullptr;
    GridField* grid = Grid();
    if (!grid)
        return BaseFieldNetworkIOPeer::LoadFlags(groups);
    if (!unpack)
        return false;
    FieldFlags block;
    block.ReadFrom(*unpack);
    if (list->IsDecoding()) {
        // Starts from a fresh state, so that nothing declared by an earlier block carries over
        // into this one.
        decoding_ = GridRecords::Decoding{};
        for (int bit = kLastWireBit; bit >= 0; --bit)
            if (block.Test(bit))
                LoadProperty(*unpack, bit, false);
        return true;
    }
    // The mark says that changes were sent since the last load. Tracking all changes makes the
    // setters record a value even when it equals the stored one, and it has to be on before the
    // properties are loaded.
    if (list->IsMarkingSentChanges() && grid->IsMarked())
        grid->SetTrackAllChanges(true);
    for (int bit = kLastWireBit; bit >= 0; --bit)
        if (block.Test(bit))
            LoadProperty(*unpack, bit, groups.Test(bit));
    KQGridCtrl& kit = grid->Grid();
    // Rows may move only under sort descriptors or the sort column; otherwise every cell the block
    // changed was repainted by its own setter, and the whole grid need not be.
    if (!kit.SortDescriptors().empty() || kit.IsSortEnabled()) {
        kit.ApplySortInfo();
        kit.ApplySortColumn();
        kit.RedrawAll();
    }
    // Tracking ends after the load and the sort, and the mark is cleared so that the next sent
    // block can set it again.
    grid->SetTrackAllChanges(false);
    grid->SetMarked(false);
    return true;
}

bool GridFieldNetworkIOPeer::StoreFlags(FieldFlags& groups) {
    GridField* grid = Grid();
    if (!grid)
        return BaseFieldNetworkIOPeer::StoreFlags(groups);
    // With nothing requested, not even a mask is written.
    if (groups.IsEmpty())
        return true;
    FieldNetworkIOPeerList* list = GetNetworkList();
    MemberwisePack* pack = list ? list->GetCurrentPack() : nullptr;
    if (!pack)
        return false;
    FieldFlags working = groups;
    // The mask is taken from the grid after MarkAll, since it goes on the wire and tells the
    // reader which values follow.
    if (list->IsFullImage()) {
        GridRecords::MarkAll(*grid, true);
        working = grid->GetChangeFlags();
    }
    working.WriteTo(*pack);
    // Position just behind the mask. If the buffer has not moved past it, no value was written, as
    // with a mask holding only bit 36, and the grid is not marked as sent.
    const int32_t afterMask = list->GetBlockBuffer().Tell();
    for (int bit = kLastWireBit; bit >= 0; --bit)
        if (working.Test(bit))
            SaveProperty(bit);
    if (list->GetBlockBuffer().Tell() > afterMask && list->IsMarkingSentChanges() && !grid->IsMarked() &&
        !grid->GetClickCapture())
        grid->SetMarked(true);
    return true;
}

void GridFieldNetworkIOPeer::LoadProperty(MemberwiseUnpack& in, int bit, bool apply) {
    FieldNetworkIOPeerList* list = GetNetworkList();
    GridField* grid = Grid();
    if (!grid)
        return;
    const bool clear = list->ClearsChangesAfterLoad();
    // A decode reads every list through and gives the grid nothing. A load takes the grid's lists
    // whether they were asked for or not: a view action that owns the grid's value locally must
    // not cost it the server's cells. Only the counts wait to be asked for.
    GridRecords::Decoding* decoding = list->IsDecoding() ? &decoding_ : nullptr;
    switch (bit) {
    // These bits take no bytes in a grid's block. SaveProperty skips the same four, and the two
    // lists must stay equal.
    case 5:
    case 6:
    case 36:
    case 39:
        return;
    case GridField::F_GRIDCOLCOUNT: {
        // The count is read even when it is not applied, because the next property starts right
        // behind it.
        const int32_t count = in.ReadInt();
        if (apply)
            grid->SetNumberCols(count);
        return;
    }
    case GridField::F_GRIDROWCOUNT: {
        const int32_t count = in.ReadInt();
        if (apply)
            grid->SetNumberRows(count);
        return;
    }
    case GridField::F_GRIDCOLWIDTHS:
    case GridField::F_GRIDROWHEIGHTS:
        GridRecords::LoadSizes(in, *grid, bit == GridField::F_GRIDCOLWIDTHS, clear, decoding);
        return;
    case GridField::F_GRIDCOLHEADINGS:
    case GridField::F_GRIDROWHEADINGS:
        GridRecords::LoadHeadings(in, *grid, bit == GridField::F_GRIDCOLHEADINGS, clear, decoding);
        return;
    case GridField::F_GRIDCOLPROPS:
        GridRecords::LoadColumns(in, *grid, clear, decoding);
        return;
    case GridField::F_GRIDROWPROPS:
        GridRecords::LoadRows(in, *grid, clear, decoding);
        return;
    case GridField::F_GRIDOPTIONS:
        GridRecords::LoadGridRecord(in, *grid, clear, list->GetCurrentStream(), GridRecords::kWireGridCodes,
                                    decoding);
        return;
    case FieldFlags::F_VALUE:
        GridRecords::LoadCells(in, *grid, clear, decoding);
        return;
    default:
        BaseFieldNetworkIOPeer::LoadProperty(in, bit, apply);
    }
}

void GridFieldNetworkIOPeer::SaveProperty(int bit) {
    FieldNetworkIOPeerList* list = GetNetworkList();
    MemberwisePack* out = list ? list->GetCurrentPack() : nullptr;
    GridField* grid = Grid();
    if (!out || !grid)
        return;
    // When the list clears changes after a store, a change mark goes once its record is written;
    // otherwise it stays for a later store.
    const bool clear = list->ClearsChangesAfterStore();
    KQGridCtrl& kit = grid->Grid();
    switch (bit) {
    case 5:
    case 6:
    case 36:
    case 39:
        return;
    case GridField::F_GRIDCOLCOUNT:
        out->WriteInt(grid->GetNumberCols());
        return;
    case GridField::F_GRIDROWCOUNT:
        out->WriteInt(static_cast<int32_t>(grid->GetNumberRows()));
        return;
    case GridField::F_GRIDROWHEIGHTS:
    case GridField::F_GRIDCOLWIDTHS:
        GridRecords::SaveSizes(*out, *grid, bit == GridField::F_GRIDCOLWIDTHS, clear);
        return;
    case GridField::F_GRIDCOLHEADINGS:
    case GridField::F_GRIDROWHEADINGS:
        GridRecords::SaveHeadings(*out, *grid, bit == GridField::F_GRIDCOLHEADINGS, clear);
        return;
    case GridField::F_GRIDROWPROPS:
        // SaveRow takes no clear argument, so the row's change is cleared here, after the row has
        // been written. Columns are cleared inside SaveColumn.
        for (long row = 0; row < grid->GetNumberRows(); ++row) {
            GridRecords::SaveRow(*out, *grid, row);
            if (clear)
                kit.ClearRowChange(row, CUGCtrl::ROW_SHOWN);
        }
        // SaveRow is called per row and cannot know which is the last, so the end marker is
        // written after the loop. Without it the reader would run on into the next property.
        out->WriteInt(kGridRecordEnd);
        return;
    case GridField::F_GRIDCOLPROPS:
        for (int col = 0; col < grid->GetNumberCols(); ++col)
            GridRecords::SaveColumn(*out, *grid, col, clear);
        out->WriteInt(kGridRecordEnd);
        return;
    case GridField::F_GRIDOPTIONS:
        GridRecords::SaveGridRecord(*out, *grid, GridRecords::kWireGridCodes);
        if (clear)
            grid->ClearGridChanges();
        out->WriteInt(kGridRecordEnd);
        return;
    case FieldFlags::F_VALUE:
        GridRecords::SaveCells(*out, *grid, clear);
        return;
    default:
        BaseFieldNetworkIOPeer::SaveProperty(bit);
    }
}

} // namespace TheTovrik

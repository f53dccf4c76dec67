/*
 * Moves a grid field's table between the field and its element in a screen definition. Loading
 * sets the row and column counts first, then unpacks the binary properties in kLoadOrder, where
 * the cells come last. Storing writes the counts, then packs the groups in kStoreOrder, and
 * removes a property that has nothing to say. GridRecords does the record work, while this code
 * picks the groups, wraps their bytes in streams and decides what an absent property means.
 * LoadFlags and StoreFlags both end in the base peer, which gets the same group mask.
 */
#include "controls/GridFieldInterfaceIOPeer.h"

#include "controls/GridField.h"
#include "controls/GridRecords.h"
#include "fields/FieldList.h"
#include "fields/FieldListContainer.h"
#include "fields/FieldType.h"
#include "interface/KQInterface.h"
#include "peers/FieldInterfaceIOPeerList.h"
#include "util/BufferStream.h"
#include "util/MemberwisePack.h"
#include "util/MemberwiseUnpack.h"

#include <functional>

namespace TheTovrik {

namespace {

// Ties a bit of the field's group mask to the property that holds that group's records.
struct BinaryGroup {
    int bit;
    int32_t property;
};

// The binary groups in load order.
constexpr BinaryGroup kLoadOrder[] = {
    {GridField::F_GRIDCOLWIDTHS, GridFieldInterfaceIOPeer::FP_GRIDCOLWIDTHS},
    {GridField::F_GRIDROWHEIGHTS, GridFieldInterfaceIOPeer::FP_GRIDROWHEIGHTS},
    {GridField::F_GRIDCOLHEADINGS, GridFieldInterfaceIOPeer::FP_GRIDCOLHEADINGS},
    {GridField::F_GRIDROWHEADINGS, GridFieldInterfaceIOPeer::FP_GRIDROWHEADINGS},
    {GridField::F_GRIDCOLPROPS, GridFieldInterfaceIOPeer::FP_GRIDCOLPROPS},
    {GridField::F_GRIDROWPROPS, GridFieldInterfaceIOPeer::FP_GRIDROWPROPS},
    {GridField::F_GRIDOPTIONS, GridFieldInterfaceIOPeer::FP_GRIDOPTIONS},
    {FieldFlags::F_VALUE, GridFieldInterfaceIOPeer::FP_GRIDCELLS},
};

// The binary groups in store order.
constexpr BinaryGroup kStoreOrder[] = {
    {GridField::F_GRIDCOLWIDTHS, GridFieldInterfaceIOPeer::FP_GRIDCOLWIDTHS},
    {GridField::F_GRIDROWHEIGHTS, GridFieldInterfaceIOPeer::FP_GRIDROWHEIGHTS},
    {FieldFlags::F_VALUE, GridFieldInterfaceIOPeer::FP_GRIDCELLS},
    {GridField::F_GRIDCOLHEADINGS, GridFieldInterfaceIOPeer::FP_GRIDCOLHEADINGS},
    {GridField::F_GRIDROWHEADINGS, GridFieldInterfaceIOPeer::FP_GRIDROWHEADINGS},
    {GridField::F_GRIDCOLPROPS, GridFieldInterfaceIOPeer::FP_GRIDCOLPROPS},
    {GridField::F_GRIDROWPROPS, GridFieldInterfaceIOPeer::FP_GRIDROWPROPS},
    {GridField::F_GRIDOPTIONS, GridFieldInterfaceIOPeer::FP_GRIDOPTIONS},
};

// The paired cases share one loader and tell it by a bool whether columns are meant. Cells are the
// default branch, so a new entry in kLoadOrder needs its own case or its bytes would be read as
// cells. The grid record also needs the stream itself, not just the unpacker.
void LoadGroup(MemberwiseUnpack& in, GridField& grid, int bit, const KQStream* source) {
    switch (bit) {
    case GridField::F_GRIDCOLWIDTHS:
    case GridField::F_GRIDROWHEIGHTS:
        GridRecords::LoadSizes(in, grid, bit == GridField::F_GRIDCOLWIDTHS, false);
        break;
    case GridField::F_GRIDCOLHEADINGS:
    case GridField::F_GRIDROWHEADINGS:
        GridRecords::LoadHeadings(in, grid, bit == GridField::F_GRIDCOLHEADINGS, false);
        break;
    case GridField::F_GRIDCOLPROPS:
        GridRecords::LoadColumns(in, grid, false);
        break;
    case GridField::F_GRIDROWPROPS:
        GridRecords::LoadRows(in, grid, false);
        break;
    case GridField::F_GRIDOPTIONS:
        GridRecords::LoadGridRecord(in, grid, false, source, GridRecords::kDefinitionGridCodes);
        break;
    default:
        GridRecords::LoadDefinitionCells(in, grid);
    }
}

// Writes a group's records; true when there was at least one.
bool StoreGroup(MemberwisePack& out, BufferStream& bytes, GridField& grid, int bit, bool clear) {
    // Size of a list that holds nothing but the end marker, measured by packing one so that it
    // follows the packer's encoding. A group whose bytes are no longer than this had no records,
    // and the caller then removes its property.
    int32_t endOnly = 0;
    {
        BufferStream probe(0, true);
        MemberwisePack(&probe).WriteInt(GridRecords::kEnd);
        endOnly = probe.GetSize();
    }
    switch (bit) {
    case GridField::F_GRIDCOLWIDTHS:
    case GridField::F_GRIDROWHEIGHTS:
        GridRecords::SaveSizes(out, grid, bit == GridField::F_GRIDCOLWIDTHS, clear);
        break;
    case FieldFlags::F_VALUE:
        // Cells report for themselves whether there was a record, so the size test at the end is
        // skipped.
        return GridRecords::SaveDefinitionCells(out, grid, clear);
    case GridField::F_GRIDCOLHEADINGS:
    case GridField::F_GRIDROWHEADINGS:
        GridRecords::SaveHeadings(out, grid, bit == GridField::F_GRIDCOLHEADINGS, false);
        break;
    case GridField::F_GRIDCOLPROPS:
        for (int col = 0; col < grid.GetNumberCols(); ++col)
            GridRecords::SaveColumn(out, grid, col, false);
        out.WriteInt(GridRecords::kEnd);
        break;
    case GridField::F_GRIDROWPROPS:
        for (long row = 0; row < grid.GetNumberRows(); ++row)
            GridRecords::SaveRow(out, grid, row);
        out.WriteInt(GridRecords::kEnd);
        break;
    default:
        GridRecords::SaveGridRecord(out, grid, GridRecords::kDefinitionGridCodes);
        out.WriteInt(GridRecords::kEnd);
    }
    return bytes.GetSize() > endOnly;
}

} // namespace

// The prototype belongs to no field list and is built once, on the first call. StoreFlags compares
// the counts with it.
const BaseField& GridFieldInterfaceIOPeer::GetPrototypeField() const {
    static const GridField prototype(0, nullptr, FT_GRIDCONTROL);
    return prototype;
}

// Counts go in before the record lists, so the table has its size when the records arrive. An
// absent count means 0 rows or columns if countsIfAbsent is set; otherwise the grid keeps its
// size. With 5 rows and no row count in the element, a full load leaves 0 rows and a partial load
// leaves 5.
void GridFieldInterfaceIOPeer::LoadGroups(const KQInterface& iface, GridField& grid, const FieldFlags& groups,
                                          bool countsIfAbsent, bool absentMarks) {
    const int32_t id = grid.GetId();
    int32_t count = 0;
    if (groups.Test(GridField::F_GRIDROWCOUNT)) {
        const bool present = iface.GetInt(id, FP_GRIDROWCOUNT, &count);
        if (present || countsIfAbsent)
            grid.SetNumberRows(present ? count : 0);
    }
    if (groups.Test(GridField::F_GRIDCOLCOUNT)) {
        const bool present = iface.GetInt(id, FP_GRIDCOLCOUNT, &count);
        if (present || countsIfAbsent)
            grid.SetNumberCols(present ? count : 0);
    }
    for (const BinaryGroup& group : kLoadOrder) {
        if (!groups.Test(group.bit))
            continue;
        const void* data = nullptr;
        int32_t length = 0;
        // An absent group leaves the grid's content as it is; at most its bit is set in the change
        // mask.
        if (!iface.GetBinary(id, group.property, &data, &length)) {
            if (absentMarks)
                grid.GetChangeFlags().Set(group.bit);
            continue;
        }
        // The stream's constructor takes a mutable pointer, hence the const_cast; the bytes are
        // used here for unpacking.
        BufferStream stream(static_cast<uint8_t*>(const_cast<void*>(data)), length, true, false);
        MemberwiseUnpack in(&stream);
        LoadGroup(in, grid, group.bit, &stream);
    }
}

bool GridFieldInterfaceIOPeer::LoadFlags(FieldFlags& groups) {
    auto* grid = dynamic_cast<GridField*>(GetField());
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    const KQInterface* iface = list ? list->GetCurrentInterface() : nullptr;
    // Without a window the definition's grid groups wait for ApplyToNewControl.
    if (grid && iface && grid->HasControl())
        LoadGroups(*iface, *grid, groups, !list->IsPartialLoad(), true);
    return BaseFieldInterfaceIOPeer::LoadFlags(groups);
}

void GridFieldInterfaceIOPeer::ApplyToNewControl(const KQInterface& iface, GridField& grid) {
    if (grid.HasControl())
        ApplyDefinition(iface, grid);
}

// Asks for all 64 bits, leaves the counts alone where the element has none, and marks nothing as
// changed. There is no window test here, unlike in ApplyToNewControl.
void GridFieldInterfaceIOPeer::ApplyDefinition(const KQInterface& iface, GridField& grid) {
    LoadGroups(iface, grid, FieldFlags(~uint64_t{0}), false, false);
}

bool GridFieldInterfaceIOPeer::StoreFlags(FieldFlags& groups) {
    auto* grid = dynamic_cast<GridField*>(GetField());
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    KQInterface* iface = list ? list->GetCurrentInterface() : nullptr;
    if (!grid || !iface)
        return BaseFieldInterfaceIOPeer::StoreFlags(groups);
    // Has to come before the groups are packed, so that the record savers find the whole table
    // marked and not just recent changes.
    if (list->IsFullImage())
        GridRecords::MarkAll(*grid, false);
    // A full image replaces the requested groups with every bit for the grid's own properties. The
    // base call at the end still gets the caller's mask.
    const FieldFlags working = list->IsFullImage() ? FieldFlags(~uint64_t{0}) : groups;
    const int32_t id = grid->GetId();
    const auto& prototype = static_cast<const GridField&>(GetPrototypeField());
    // A count equal to the prototype's is removed from the element instead of written, unless the
    // list stores all properties. Removing it also gets rid of a value left by an earlier store.
    const auto storeCount = [&](int bit, int32_t property, int32_t count, int32_t prototypeCount) {
        if (!working.Test(bit))
            return;
        if (list->StoresAllProperties() || count != prototypeCount)
            iface->SetInt(id, property, count);
        else
            iface->RemoveProperty(id, property);
    };
    storeCount(GridField::F_GRIDROWCOUNT, FP_GRIDROWCOUNT, static_cast<int32_t>(grid->GetNumberRows()),
               static_cast<int32_t>(const_cast<GridField&>(prototype).GetNumberRows()));
    storeCount(GridField::F_GRIDCOLCOUNT, FP_GRIDCOLCOUNT, grid->GetNumberCols(),
               const_cast<GridField&>(prototype).GetNumberCols());
    for (const BinaryGroup& group : kStoreOrder) {
        if (!working.Test(group.bit))
            continue;
        BufferStream bytes(0, true);
        MemberwisePack out(&bytes);
        if (StoreGroup(out, bytes, *grid, group.bit, list->ClearsChangesAfterStore()))
            iface->SetBinary(id, group.property, bytes.GetBuffer(), bytes.GetSize());
        else
            iface->RemoveProperty(id, group.property);
    }
    return BaseFieldInterfaceIOPeer::StoreFlags(groups);
}

} // namespace TheTovrik

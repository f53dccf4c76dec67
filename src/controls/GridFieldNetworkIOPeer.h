#pragma once

#include "peers/BaseFieldNetworkIOPeer.h"

#include <cstdint>

namespace TheTovrik {

class CUGCell;
class GridField;
class MemberwisePack;
class MemberwiseUnpack;

// A grid field's record: the group mask, then the values of the set bits from 39 down to 0, so
// that the counts arrive before the cells. The grid's own bits carry the grid block: counts,
// (index, size) pairs, heading, column, row and edited-cell records and one grid record, each
// list closed by kGridRecordEnd. Every count read off the wire is checked against the bytes left
// before anything is made for it.
class GridFieldNetworkIOPeer : public BaseFieldNetworkIOPeer {
public:
    static constexpr int32_t kGridRecordEnd = -268435457;

    explicit GridFieldNetworkIOPeer(BaseField* field) : BaseFieldNetworkIOPeer(field) {}

    bool LoadFlags(FieldFlags& groups) override;
    bool StoreFlags(FieldFlags& groups) override;
    void LoadProperty(int bit, bool apply) override;
    void SaveProperty(int bit) override;

private:
    GridField* Grid() const;
    void LoadCells(MemberwiseUnpack& in, GridField& grid, bool clear);
    void LoadHeadings(MemberwiseUnpack& in, GridField& grid, bool columns, bool clear);
    void LoadColumns(MemberwiseUnpack& in, GridField& grid, bool clear);
    void LoadRows(MemberwiseUnpack& in, GridField& grid, bool clear);
    void LoadGridRecord(MemberwiseUnpack& in, GridField& grid, bool clear);
    void SaveCells(MemberwisePack& out, GridField& grid, bool clear);
    void SaveHeadings(MemberwisePack& out, GridField& grid, bool columns, bool clear);
    void SaveColumn(MemberwisePack& out, GridField& grid, int col, bool clear);
    void SaveRow(MemberwisePack& out, GridField& grid, long row);
    void SaveGridRecord(MemberwisePack& out, GridField& grid);
    // Throws the stream's past-end fault when count entries of at least entryBytes cannot follow.
    void CheckCount(int32_t count, int entryBytes) const;
};

} // namespace TheTovrik

#pragma once

#include "controls/GridRecords.h"
#include "peers/BaseFieldNetworkIOPeer.h"

#include <cstdint>

namespace TheTovrik {

class GridField;

// A grid field's record: the group mask, then the values of the set bits from 39 down to 0, so
// that the counts arrive before the cells. The grid's own bits carry the grid block: counts,
// (index, size) pairs, heading, column, row and edited-cell records and one grid record, each
// list closed by kGridRecordEnd. Every count read off the wire is checked against the bytes left
// before anything is made for it.
class GridFieldNetworkIOPeer : public BaseFieldNetworkIOPeer {
public:
    static constexpr int32_t kGridRecordEnd = GridRecords::kEnd;

    explicit GridFieldNetworkIOPeer(BaseField* field) : BaseFieldNetworkIOPeer(field) {}

    bool LoadFlags(FieldFlags& groups) override;
    bool StoreFlags(FieldFlags& groups) override;
    void LoadProperty(MemberwiseUnpack& in, int bit, bool apply) override;
    void SaveProperty(int bit) override;

private:
    GridField* Grid() const;

    // What the block being decoded declared so far.
    GridRecords::Decoding decoding_;
};

} // namespace TheTovrik

#pragma once

#include "fields/GridRecordEnd.h"
#include "peers/BaseFieldNetworkIOPeer.h"

#include <cstdint>

namespace TheTovrik {

class MemberwisePack;
class MemberwiseUnpack;
class TreeField;
struct TreeFieldItem;

// A tree in its record: the root (bit 28), items added under a parent path (29), the selected
// item's path (30), changes of items (31) and the icon ids (34), each list ended by -268435457,
// which alone also stands for no root and no icons. Received groups do not count as local
// changes, and the changed-items list is emptied after every load and store.
class TreeFieldNetworkIOPeer : public BaseFieldNetworkIOPeer {
public:
    static constexpr int32_t kRecordEnd = GridRecordEnd;

    explicit TreeFieldNetworkIOPeer(BaseField* field) : BaseFieldNetworkIOPeer(field) {}

    bool LoadFlags(FieldFlags& groups) override;
    bool StoreFlags(FieldFlags& groups) override;
    // Every value is read and applied, requested or not. Unknown paths are read and dropped.
    void LoadProperty(MemberwiseUnpack& in, int bit, bool apply) override;
    void SaveProperty(int bit) override;

private:
    static bool IsTreeGroup(int bit);
    void ReadGroup(TreeField& tree, MemberwiseUnpack& unpack, int bit, bool take);
    void WriteGroup(TreeField& tree, MemberwisePack& pack, int bit);
    // A count or length is refused when the bytes left cannot hold it.
    void CheckCount(int32_t count) const;
};

} // namespace TheTovrik

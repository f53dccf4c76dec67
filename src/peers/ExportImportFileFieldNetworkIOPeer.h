#pragma once

#include "peers/BinaryFieldNetworkIOPeer.h"

namespace TheTovrik {

// An export/import file field in its record: the binary field's groups, the file name (bit 5) and
// path (6) as long strings and the action type (29) as an integer. A file name received after the
// bytes opens the file when the field imports.
class ExportImportFileFieldNetworkIOPeer : public BinaryFieldNetworkIOPeer {
public:
    explicit ExportImportFileFieldNetworkIOPeer(BaseField* field) : BinaryFieldNetworkIOPeer(field) {}

    // The value is always consumed; only its setter depends on apply.
    void LoadProperty(MemberwiseUnpack& in, int bit, bool apply) override;
    void SaveProperty(int bit) override;
};

} // namespace TheTovrik

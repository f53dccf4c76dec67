#pragma once

#include "peers/BinaryFieldInterfaceIOPeer.h"

#include <cstdint>

namespace TheTovrik {

// An export/import file field's element: its file name (8006), path (8007) and action type (62),
// then what every binary field keeps.
class ExportImportFileFieldInterfaceIOPeer : public BinaryFieldInterfaceIOPeer {
public:
    static constexpr int32_t kFileNameProperty = 8006;
    static constexpr int32_t kFilePathProperty = 8007;
    static constexpr int32_t kActionTypeProperty = 62;

    explicit ExportImportFileFieldInterfaceIOPeer(BaseField* field) : BinaryFieldInterfaceIOPeer(field) {}

    bool LoadFlags(FieldFlags& groups) override;
    bool StoreFlags(FieldFlags& groups) override;
    bool RefreshFlags(FieldFlags& groups) override;
    // A new export/import field: the picture "%openfile", no file, action type 0.
    const BaseField& GetPrototypeField() const override;
};

} // namespace TheTovrik

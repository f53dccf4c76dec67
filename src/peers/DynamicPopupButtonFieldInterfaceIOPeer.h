#pragma once

#include "peers/ValueFieldInterfaceIOPeer.h"

#include <cstdint>

namespace TheTovrik {

// A dynamic popup button's element also names the popup button it opens; only a full load reads
// it. The popup state and the arrow setting never reach an interface.
class DynamicPopupButtonFieldInterfaceIOPeer : public ValueFieldInterfaceIOPeer {
public:
    static constexpr int32_t kPopupButtonFieldIdProperty = 60;

    explicit DynamicPopupButtonFieldInterfaceIOPeer(BaseField* field) : ValueFieldInterfaceIOPeer(field) {}

    bool LoadFlags(FieldFlags& groups) override;
    bool StoreFlags(FieldFlags& groups) override;
    bool RefreshFlags(FieldFlags& groups) override;
    // A dynamic popup button naming no popup button.
    const BaseField& GetPrototypeField() const override;
};

} // namespace TheTovrik

#pragma once

#include "peers/ValueFieldInterfaceIOPeer.h"

#include <cstdint>

namespace TheTovrik {

// A dynamic list field's element also holds its List Data ID, under the property the Format uses
// (so it wins over the Format, written before it), and its default string.
class DynamicListFieldInterfaceIOPeer : public ValueFieldInterfaceIOPeer {
public:
    static constexpr int32_t kListDataIdProperty = 11;
    static constexpr int32_t kDefaultStringProperty = 8001;

    explicit DynamicListFieldInterfaceIOPeer(BaseField* field) : ValueFieldInterfaceIOPeer(field) {}

    bool LoadFlags(FieldFlags& groups) override;
    bool StoreFlags(FieldFlags& groups) override;
    bool RefreshFlags(FieldFlags& groups) override;
    // A dynamic list field naming list 0, without default string.
    const BaseField& GetPrototypeField() const override;
};

} // namespace TheTovrik

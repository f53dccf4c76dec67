#pragma once

#include "peers/ValueFieldInterfaceIOPeer.h"

#include <cstdint>

namespace TheTovrik {

// A list field's value as a value field's, and its items: normally the field only binds the
// mapping its list's registry holds for its id (the registry reads and writes the "List Data" of
// the whole interface); a partial load or private mappings give the text to the field, and a store
// of all properties writes it.
class ListFieldInterfaceIOPeer : public ValueFieldInterfaceIOPeer {
public:
    static constexpr int32_t kListDataProperty = 8003;

    explicit ListFieldInterfaceIOPeer(BaseField* field) : ValueFieldInterfaceIOPeer(field) {}

    bool LoadFlags(FieldFlags& groups) override;
    bool StoreFlags(FieldFlags& groups) override;
    bool RefreshFlags(FieldFlags& groups) override;
    // A list field of format 0, value 0 and no items.
    const BaseField& GetPrototypeField() const override;

private:
    // The items by the list's switches, after the value groups.
    void LoadItems(const FieldFlags& groups, const char* partialText, bool partialFound);
};

} // namespace TheTovrik

#pragma once

#include "peers/ValueFieldInterfaceIOPeer.h"

#include <cstdint>

namespace TheTovrik {

// A popup button loads like a value field (its items travel as its title) and, at every full
// load, gathers the ids of the elements whose "Popup Widget Group" names it.
class PopupButtonFieldInterfaceIOPeer : public ValueFieldInterfaceIOPeer {
public:
    static constexpr int32_t kPopupWidgetGroupProperty = 47;

    explicit PopupButtonFieldInterfaceIOPeer(BaseField* field) : ValueFieldInterfaceIOPeer(field) {}

    bool LoadFlags(FieldFlags& groups) override;
    // A popup button with code 35's defaults and value 0.
    const BaseField& GetPrototypeField() const override;
};

} // namespace TheTovrik

#pragma once

#include "peers/ListFieldInterfaceIOPeer.h"

namespace TheTovrik {

// A currency field takes its items from the market list, never from a screen: only the value
// field's groups move, whatever the list's switches.
class CurrencyFieldInterfaceIOPeer : public ListFieldInterfaceIOPeer {
public:
    explicit CurrencyFieldInterfaceIOPeer(BaseField* field) : ListFieldInterfaceIOPeer(field) {}

    bool LoadFlags(FieldFlags& groups) override { return ValueFieldInterfaceIOPeer::LoadFlags(groups); }
    bool StoreFlags(FieldFlags& groups) override { return ValueFieldInterfaceIOPeer::StoreFlags(groups); }
    bool RefreshFlags(FieldFlags& groups) override { return ValueFieldInterfaceIOPeer::RefreshFlags(groups); }
    // A currency field of filter 0 and value 0.
    const BaseField& GetPrototypeField() const override;
};

// A curve field is a list field whose defaults are the shared curve methods and the value 1.
class CurveFieldInterfaceIOPeer : public ListFieldInterfaceIOPeer {
public:
    explicit CurveFieldInterfaceIOPeer(BaseField* field) : ListFieldInterfaceIOPeer(field) {}

    const BaseField& GetPrototypeField() const override;
};

} // namespace TheTovrik

#pragma once

#include "peers/ListFieldInterfaceIOPeer.h"

namespace TheTovrik {

// A URL button's title is only another view of its items: its element's Title is never read or
// written, the items are a list field's.
class URLButtonFieldInterfaceIOPeer : public ListFieldInterfaceIOPeer {
public:
    explicit URLButtonFieldInterfaceIOPeer(BaseField* field) : ListFieldInterfaceIOPeer(field) {}

    bool LoadFlags(FieldFlags& groups) override;
    bool StoreFlags(FieldFlags& groups) override;
    bool RefreshFlags(FieldFlags& groups) override;
    // A new URL button.
    const BaseField& GetPrototypeField() const override;
};

} // namespace TheTovrik

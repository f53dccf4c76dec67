#pragma once

#include "peers/ListFieldInterfaceIOPeer.h"

namespace TheTovrik {

// A button keeps a list field's groups; only its defaults differ by kind.
class ButtonFieldInterfaceIOPeer : public ListFieldInterfaceIOPeer {
public:
    explicit ButtonFieldInterfaceIOPeer(BaseField* field) : ListFieldInterfaceIOPeer(field) {}

    // A button of the field's kind; a cycle button for the command button and any other code.
    const BaseField& GetPrototypeField() const override;
};

} // namespace TheTovrik

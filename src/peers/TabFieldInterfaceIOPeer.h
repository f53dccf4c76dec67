#pragma once

#include "peers/ListFieldInterfaceIOPeer.h"

namespace TheTovrik {

class KQInterface;
class TabField;

// A tab field loads and stores as a list field; its tabs are its list data.
class TabFieldInterfaceIOPeer : public ListFieldInterfaceIOPeer {
public:
    explicit TabFieldInterfaceIOPeer(BaseField* field) : ListFieldInterfaceIOPeer(field) {}

    // A tab field without tabs.
    const BaseField& GetPrototypeField() const override;
};

// Combo box fields load and store as list fields against a combo box prototype.
class ComboBoxFieldInterfaceIOPeer : public ListFieldInterfaceIOPeer {
public:
    explicit ComboBoxFieldInterfaceIOPeer(BaseField* field) : ListFieldInterfaceIOPeer(field) {}

    const BaseField& GetPrototypeField() const override;
};

} // namespace TheTovrik

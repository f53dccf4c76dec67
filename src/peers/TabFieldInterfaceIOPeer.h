#pragma once

#include "peers/ListFieldInterfaceIOPeer.h"

namespace TheTovrik {

class KQInterface;
class TabField;
class ValueField;

// A tab field loads and stores as a list field; its tabs are its list data.
class TabFieldInterfaceIOPeer : public ListFieldInterfaceIOPeer {
public:
    explicit TabFieldInterfaceIOPeer(BaseField* field) : ListFieldInterfaceIOPeer(field) {}

    // A tab field without tabs.
    const BaseField& GetPrototypeField() const override;

    // Gives a tab field with a window the list data of its element in the definition; false,
    // with nothing changed, without a window or without list data.
    bool LoadTabs(KQInterface* definition, TabField* field);
};

// A combo field: the list groups, then, while no item is selected, the free text under the
// string value property, and the filter string.
class ComboFieldInterfaceIOPeer : public ListFieldInterfaceIOPeer {
public:
    explicit ComboFieldInterfaceIOPeer(BaseField* field) : ListFieldInterfaceIOPeer(field) {}

    bool LoadFlags(FieldFlags& groups) override;
    bool StoreFlags(FieldFlags& groups) override;
    bool RefreshFlags(FieldFlags& groups) override;
    // Value 0, no free text, no filter.
    const BaseField& GetPrototypeField() const override;

protected:
    const ValueField& Prototype() const;
};

// A combo box field: the combo field's groups and the style.
class ComboBoxFieldInterfaceIOPeer : public ComboFieldInterfaceIOPeer {
public:
    static constexpr int32_t kStyleProperty = 57;

    explicit ComboBoxFieldInterfaceIOPeer(BaseField* field) : ComboFieldInterfaceIOPeer(field) {}

    bool LoadFlags(FieldFlags& groups) override;
    bool StoreFlags(FieldFlags& groups) override;
    // The style is copied whatever the groups.
    bool RefreshFlags(FieldFlags& groups) override;
    // Value 0, no free text, no filter, style 3.
    const BaseField& GetPrototypeField() const override;
};

} // namespace TheTovrik

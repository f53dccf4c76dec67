#pragma once

#include "peers/ListFieldNetworkIOPeer.h"

namespace TheTovrik {

// A combo box field's value is followed by its free text while it is -1; the filter string is
// carried whatever the value type, the style as an integer; the list groups are those of a list
// field, and new list data refills the box.
class ComboBoxFieldNetworkIOPeer : public ListFieldNetworkIOPeer {
public:
    explicit ComboBoxFieldNetworkIOPeer(BaseField* field) : ListFieldNetworkIOPeer(field) {}

    void LoadProperty(int bit, bool apply) override;
    void SaveProperty(int bit) override;
};

} // namespace TheTovrik

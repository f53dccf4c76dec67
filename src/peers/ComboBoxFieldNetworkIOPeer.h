#pragma once

#include "peers/ComboFieldNetworkIOPeer.h"

namespace TheTovrik {

// A combo box field adds its style as an integer to the combo field's groups; new list data
// refills the box.
class ComboBoxFieldNetworkIOPeer : public ComboFieldNetworkIOPeer {
public:
    explicit ComboBoxFieldNetworkIOPeer(BaseField* field) : ComboFieldNetworkIOPeer(field) {}

    void LoadProperty(MemberwiseUnpack& in, int bit, bool apply) override;
    void SaveProperty(int bit) override;

protected:
    bool IsOwnField(const BaseField* field) const override;
};

} // namespace TheTovrik

#pragma once

#include "peers/ListFieldNetworkIOPeer.h"

namespace TheTovrik {

// A combo field's value is followed by its free text while it is -1; the filter string is carried
// whatever the value type; the list groups are those of a list field.
class ComboFieldNetworkIOPeer : public ListFieldNetworkIOPeer {
public:
    explicit ComboFieldNetworkIOPeer(BaseField* field) : ListFieldNetworkIOPeer(field) {}

    void LoadProperty(MemberwiseUnpack& in, int bit, bool apply) override;
    void SaveProperty(int bit) override;

protected:
    // Whether the field is of the peer's class; others get the list field's handling.
    virtual bool IsOwnField(const BaseField* field) const;
};

} // namespace TheTovrik

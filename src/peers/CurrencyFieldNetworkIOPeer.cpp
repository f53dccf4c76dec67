#include "peers/CurrencyFieldNetworkIOPeer.h"

#include "fields/ListField.h"

namespace TheTovrik {

void CurrencyFieldNetworkIOPeer::LoadProperty(int bit, bool apply) {
    if (bit != ListField::F_LISTDATA)
        ListFieldNetworkIOPeer::LoadProperty(bit, apply);
}

void CurrencyFieldNetworkIOPeer::SaveProperty(int bit) {
    if (bit != ListField::F_LISTDATA)
        ListFieldNetworkIOPeer::SaveProperty(bit);
}

} // namespace TheTovrik

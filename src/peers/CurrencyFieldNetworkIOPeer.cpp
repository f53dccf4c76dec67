/*
 * Drops the list data group in both directions. If only one side skipped it, the groups after it
 * would be read out of place.
 */
#include "peers/CurrencyFieldNetworkIOPeer.h"

#include "fields/ListField.h"

namespace TheTovrik {

void CurrencyFieldNetworkIOPeer::LoadProperty(MemberwiseUnpack& in, int bit, bool apply) {
    if (bit != ListField::F_LISTDATA)
        ListFieldNetworkIOPeer::LoadProperty(in, bit, apply);
}

void CurrencyFieldNetworkIOPeer::SaveProperty(int bit) {
    if (bit != ListField::F_LISTDATA)
        ListFieldNetworkIOPeer::SaveProperty(bit);
}

} // namespace TheTovrik

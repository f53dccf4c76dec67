/*
 * Builds the action list for an interface and a field list and passes sole ownership to the
 * caller, keeping nothing itself.
 */
#include "peers/ViewActionPeerCreator.h"

#include "peers/FieldViewActionPeerList.h"

namespace TheTovrik {

std::unique_ptr<FieldViewActionPeerList> ViewActionPeerCreator::CreatePeerList(const KQInterface* iface,
                                                                               FieldList* list) const {
    return std::make_unique<FieldViewActionPeerList>(iface, list);
}

} // namespace TheTovrik

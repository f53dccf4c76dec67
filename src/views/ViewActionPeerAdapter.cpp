/*
 * Passes a view's calls on to the peer list it owns; a null list answers false.
 */
#include "views/ViewActionPeerAdapter.h"

#include "peers/FieldViewActionPeerList.h"

namespace TheTovrik {

ViewActionPeerAdapter::ViewActionPeerAdapter(std::unique_ptr<FieldViewActionPeerList> actions)
    : actions_(std::move(actions)) {}

// Defined here because unique_ptr must see the complete peer list type to delete it.
ViewActionPeerAdapter::~ViewActionPeerAdapter() = default;

bool ViewActionPeerAdapter::FireActions(int32_t sourceFieldId, int flags) {
    return actions_ && actions_->FireActions(sourceFieldId, flags != 0);
}

bool ViewActionPeerAdapter::IsChanged() const {
    return actions_ && actions_->HasLayoutChanged();
}

} // namespace TheTovrik

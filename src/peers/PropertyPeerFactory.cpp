#include "fields/BaseField.h"
#include "peers/BaseFieldPropertyPeer.h"
#include "peers/FieldPeerTable.h"
#include "peers/FrameFieldPropertyPeer.h"

namespace TheTovrik {

std::unique_ptr<BaseFieldPropertyPeer> BaseFieldPropertyPeer::CreatePropertyPeer(BaseField* field) {
    if (const FieldPeerKind* kind = FindFieldPeers(field ? field->GetType() : -1); kind && kind->propertyPeer)
        return kind->propertyPeer(field);
    // Codes without a class, and classes whose own peer is not there.
    return std::make_unique<FrameFieldPropertyPeer>(field);
}

} // namespace TheTovrik

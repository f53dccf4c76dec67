#include "peers/FieldPeerRegistration.h"

#include "fields/BaseField.h"
#include "fields/PropertyPeerCreator.h"
#include "interface/KQInterfaceList.h"
#include "peers/BaseFieldPropertyPeer.h"
#include "peers/FieldPropertyLists.h"
#include "peers/InterfaceFieldListBuilder.h"

namespace TheTovrik {

namespace {

void DestroyPropertyPeer(BaseFieldPropertyPeer* peer) {
    delete peer;
}

OwnedPropertyPeer CreateFieldPropertyPeer(BaseField& field) {
    return OwnedPropertyPeer(BaseFieldPropertyPeer::CreatePropertyPeer(&field).release(),
                             PropertyPeerDeleter{&DestroyPropertyPeer});
}

} // namespace

void FieldPeerRegistration::RegisterAll() {
    RegisterPropertyPeers();
    RegisterFieldListBuilder(KQInterfaceList::Instance());
}

void FieldPeerRegistration::RegisterPropertyPeers() {
    FieldPropertyLists::RegisterResource();
    SetPropertyPeerCreator(&CreateFieldPropertyPeer);
}

void FieldPeerRegistration::RegisterFieldListBuilder(KQInterfaceList& cache) {
    cache.SetFieldListBuilder(std::make_unique<InterfaceFieldListBuilder>());
}

} // namespace TheTovrik

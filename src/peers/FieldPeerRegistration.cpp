/*
 * Plugs function pointers and a list builder into the field and interface classes, which then call
 * back into this layer when they need a property peer, a tab list or a field list. RegisterAll
 * puts the two embedded resources in place and sets the three hooks.
 */
#include "peers/FieldPeerRegistration.h"

#include "fields/BaseField.h"
#include "fields/PropertyPeerCreator.h"
#include "fields/TabField.h"
#include "interface/KQInterfaceList.h"
#include "peers/BaseFieldPropertyPeer.h"
#include "peers/FieldPropertyLists.h"
#include "peers/GlobalStringMappingList.h"
#include "peers/InterfaceFieldListBuilder.h"
#include "peers/TabFieldInterfaceIOPeer.h"

namespace TheTovrik {

namespace {

void DestroyPropertyPeer(BaseFieldPropertyPeer* peer) {
    delete peer;
}

OwnedPropertyPeer CreateFieldPropertyPeer(BaseField& field) {
    // The default-deleting pointer gives up ownership and the raw peer is wrapped again with
    // DestroyPropertyPeer, so the holder deletes it through this function without needing the
    // complete peer type.
    return OwnedPropertyPeer(BaseFieldPropertyPeer::CreatePropertyPeer(&field).release(),
                             PropertyPeerDeleter{&DestroyPropertyPeer});
}

// A temporary peer for the field, released afterwards.
bool ReadTabs(KQInterface& definition, TabField& field) {
    return TabFieldInterfaceIOPeer(&field).LoadTabs(&definition, &field);
}

} // namespace

void FieldPeerRegistration::RegisterAll() {
    GlobalStringMappingList::RegisterResource();
    RegisterPropertyPeers();
    TabField::SetTabListReader(&ReadTabs);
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

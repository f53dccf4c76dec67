/*
 * Chooses the interface peer for a field from its type code and writes a field list out as an
 * interface. The fixed peer table is asked first and the registered makers second, so a
 * registration cannot replace a peer from the table.
 */
#include "peers/InterfaceIOPeerCreator.h"

#include "fields/BaseField.h"
#include "interface/KQInterface.h"
#include "peers/FieldIOPeer.h"
#include "peers/FieldInterfaceIOPeerList.h"
#include "peers/FieldPeerTable.h"

#include <map>

namespace TheTovrik {

namespace {

// A local static is built on first use, so registration works even during static initialisation.
std::map<int32_t, InterfaceIOPeerCreator::PeerMaker>& ClassPeers() {
    static std::map<int32_t, InterfaceIOPeerCreator::PeerMaker> makers;
    return makers;
}

} // namespace

std::unique_ptr<FieldIOPeer> InterfaceIOPeerCreator::CreatePeer(BaseField* field) {
    if (!field)
        return nullptr;
    if (const FieldPeerKind* kind = FindFieldPeers(field->GetType()); kind && kind->interfacePeer)
        return kind->interfacePeer(field);
    // The classes built above the peers bring their own; until a class has one its fields get none.
    if (const auto found = ClassPeers().find(field->GetType()); found != ClassPeers().end())
        return found->second(field);
    return nullptr;
}

void InterfaceIOPeerCreator::RegisterClassPeer(int32_t type, PeerMaker maker) {
    if (maker)
        ClassPeers()[type] = maker;
    else
        ClassPeers().erase(type);
}

bool InterfaceIOPeerCreator::SaveImage(KQStream* stream, FieldList* list) {
    if (!stream || !list)
        return false;
    std::unique_ptr<FieldInterfaceIOPeerList> peers = CreateInterfacePeerList(list, false);
    std::unique_ptr<KQInterface> iface = peers->BuildInterface(false);
    // The interface is filled completely before saving begins, so a failed store leaves the stream
    // untouched.
    if (!peers->StoreAllTo(iface.get(), nullptr))
        return false;
    peers.reset();
    return iface->SaveToStream(stream, -1);
}

} // namespace TheTovrik

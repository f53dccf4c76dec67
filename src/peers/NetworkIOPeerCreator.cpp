/*
 * Picks the maker of a field's network peer by type code. The fixed table is asked first, then a
 * map of makers registered at run time; a type found in neither gets no peer.
 */
#include "peers/NetworkIOPeerCreator.h"

#include "fields/BaseField.h"
#include "peers/FieldIOPeer.h"
#include "peers/FieldNetworkIOPeerList.h"
#include "peers/FieldPeerTable.h"

#include <map>

namespace TheTovrik {

namespace {

// The map is created on first use, so a registration made during static initialisation already
// finds it.
std::map<int32_t, NetworkIOPeerCreator::PeerMaker>& NetworkClassPeers() {
    static std::map<int32_t, NetworkIOPeerCreator::PeerMaker> makers;
    return makers;
}

} // namespace

std::unique_ptr<FieldIOPeer> NetworkIOPeerCreator::CreatePeer(BaseField* field) {
    if (!field)
        return nullptr;
    // A table entry with a network peer wins over a registered maker; an entry without one still
    // lets the map answer.
    if (const FieldPeerKind* kind = FindFieldPeers(field->GetType()); kind && kind->networkPeer)
        return kind->networkPeer(field);
    // A block is readable only by its class's peer: until a class has one, its records are
    // skipped by their length.
    if (const auto found = NetworkClassPeers().find(field->GetType()); found != NetworkClassPeers().end())
        return found->second(field);
    return nullptr;
}

void NetworkIOPeerCreator::RegisterClassPeer(int32_t type, PeerMaker maker) {
    if (maker)
        NetworkClassPeers()[type] = maker;
    else
        NetworkClassPeers().erase(type);
}

std::unique_ptr<FieldIOPeerList> NetworkIOPeerCreator::CreatePeerList(FieldList* list) {
    auto peerList = std::make_unique<FieldNetworkIOPeerList>(list);
    PopulatePeerList(list, peerList.get());
    return peerList;
}

} // namespace TheTovrik

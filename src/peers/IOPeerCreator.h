#pragma once

#include <memory>

namespace TheTovrik {

class BaseField;
class FieldInterfaceIOPeerList;
class FieldIOPeer;
class FieldIOPeerList;
class FieldList;
class KQInterface;
class KQStream;

// Makes the peers of one kind by field type code and fills peer lists with them; holds the
// image operations that build, load and store whole field lists. Stateless: made on the stack
// where needed. The image operations that make interface peer lists are called on an
// InterfaceIOPeerCreator, whose CreatePeer makes interface peers.
class IOPeerCreator {
public:
    IOPeerCreator() = default;
    IOPeerCreator(const IOPeerCreator&) = delete;
    IOPeerCreator& operator=(const IOPeerCreator&) = delete;
    virtual ~IOPeerCreator();

    // Null for a type code without a peer of this kind.
    virtual std::unique_ptr<FieldIOPeer> CreatePeer(BaseField* field) = 0;
    // A plain list without id map, filled.
    virtual std::unique_ptr<FieldIOPeerList> CreatePeerList(FieldList* list);
    virtual bool SaveImage(KQStream* stream, FieldList* list);

    // The root field's peer, then one peer per field in list order; fields without a peer of this
    // kind are left out.
    void PopulatePeerList(FieldList* fieldList, FieldIOPeerList* peerList);

    std::unique_ptr<FieldInterfaceIOPeerList> CreateInterfacePeerList(FieldList* list, bool withIdMap);
    // A new field list from a screen (2) or extended screen (4) interface; null for any other kind
    // or when loading fails. Elements without a type, or of a type without a class, are skipped.
    std::unique_ptr<FieldList> BuildImage(KQInterface* iface, bool copyReferencedLists);
    // Loads the definition, then the image's current values from source through secondList.
    bool LoadImageFromInterface(FieldList* list, KQInterface* iface, KQStream* source,
                                FieldIOPeerList* secondList, FieldInterfaceIOPeerList* interfaceList);
    // As LoadImageFromInterface, for fields that had the definition before: only the groups
    // that moved since are set from it again (BaseField::GetUnsettledGroups), and all are settled.
    bool ReloadImageFromInterface(FieldList* list, KQInterface* iface, KQStream* source,
                                  FieldIOPeerList* secondList, FieldInterfaceIOPeerList* interfaceList);
    // As LoadImageFromInterface, with the definition copied from another field list.
    bool LoadImageWithPeerList(FieldList* list, FieldList* sourceList, KQStream* source,
                               FieldIOPeerList* secondList, FieldInterfaceIOPeerList* interfaceList);
    // A full-image load of peerList from source with fixed switches, put back afterwards.
    bool RestoreListFlags(FieldList* list, KQStream* source, FieldIOPeerList* peerList);
    // Writes to target only the groups in which the interface differs from the list.
    bool OpenImageFromInterface(FieldList* list, KQInterface* iface, KQStream* target,
                                FieldIOPeerList* peerList);
    // Stores through peerList the groups that changedList's fields have marked.
    bool StoreChanges(FieldList* list, FieldList* changedList, KQStream* target, FieldIOPeerList* peerList);

private:
    // Loads the definition through interfaceList (or a temporary one) with fixed switches.
    template <class Loader>
    void LoadDefinition(FieldList* list, FieldInterfaceIOPeerList* interfaceList, Loader load);
};

} // namespace TheTovrik

#pragma once

#include "lists/StringMappingRegistry.h"
#include "peers/FieldIOPeerList.h"

#include <memory>

namespace TheTovrik {

class KQInterface;

// The interface peers of a field list: loads the list from a screen interface, or from another
// field list, and stores it into one. Clears the fields' change masks after a load.
class FieldInterfaceIOPeerList : public FieldIOPeerList {
public:
    // The element of the list root.
    static constexpr int32_t kRootElement = 0;
    // Orders of stored fields go 10, 20, 30 by place in the peer list.
    static constexpr int32_t kOrderStep = 10;

    FieldInterfaceIOPeerList(FieldList* list, bool withIdMap);
    ~FieldInterfaceIOPeerList() override;

    // Reads an interface from the stream and loads from it; false when the stream holds none.
    bool LoadAll(KQStream* stream, const FieldFilter* filter) override;
    // Builds an interface from the peers and writes it to the stream in its default layout.
    bool StoreAll(KQStream* stream, const FieldFilter* filter) override;

    bool LoadAllFrom(KQInterface* iface, const FieldFilter* filter);
    bool LoadAllFromFieldList(FieldList* source, const FieldFilter* filter);
    // A screen interface holding an element, with type and order, for the root and every peer;
    // with onlyMaskedPeers, peers whose mask is empty are left out but still count for the order.
    std::unique_ptr<KQInterface> BuildInterface(bool onlyMaskedPeers) const;
    bool StoreAllTo(KQInterface* iface, const FieldFilter* filter);
    // Null when storing fails.
    std::unique_ptr<KQInterface> StoreToNewInterface(const FieldFilter* filter);

    // Set only during LoadAllFrom and StoreAllTo.
    KQInterface* GetCurrentInterface() const { return currentInterface_; }
    // Set only during LoadAllFromFieldList.
    FieldList* GetSourceFieldList() const { return sourceFieldList_; }
    // The mappings a load with private mappings reads into; emptied after the load.
    StringMappingRegistry& GetOwnStringMappings() { return ownMappings_; }

    void SetPartialLoad(bool on) { partialLoad_ = on; }
    bool IsPartialLoad() const { return partialLoad_; }
    void SetPrivateMappings(bool on) { privateMappings_ = on; }
    bool HasPrivateMappings() const { return privateMappings_; }
    void SetStoreAllProperties(bool on) { storeAllProperties_ = on; }
    bool StoresAllProperties() const { return storeAllProperties_; }
    void SetCopyReferencedLists(bool on) { copyReferencedLists_ = on; }
    bool CopiesReferencedLists() const { return copyReferencedLists_; }

private:
    KQInterface* currentInterface_ = nullptr;
    FieldList* sourceFieldList_ = nullptr;
    StringMappingRegistry ownMappings_;
    bool partialLoad_ = false;
    bool privateMappings_ = false;
    bool storeAllProperties_ = false;
    bool copyReferencedLists_ = false;
};

} // namespace TheTovrik

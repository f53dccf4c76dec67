/*
 * Builds a field list from an interface and hands it over with a deleter that points to a function
 * compiled here, where FieldList is complete.
 */
#include "peers/InterfaceFieldListBuilder.h"

#include "fields/FieldList.h"
#include "peers/InterfaceIOPeerCreator.h"

namespace TheTovrik {

namespace {

void DestroyFieldList(FieldList* list) {
    delete list;
}

} // namespace

OwnedFieldList InterfaceFieldListBuilder::BuildImage(KQInterface& iface) {
    InterfaceIOPeerCreator creator;
    std::unique_ptr<FieldList> list = creator.BuildImage(&iface, false);
    return OwnedFieldList(list.release(), FieldListDeleter{&DestroyFieldList});
}

} // namespace TheTovrik

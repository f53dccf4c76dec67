/*
 * Hooks grid fields into the registries for field classes, network peers, interface peers and
 * property peers. The first three take a factory for the grid's type. Property peers have a single
 * creator, so CreatePropertyPeer is put in front of the previous one and passes other field types
 * on to it.
 */
#include "controls/GridFieldRegistration.h"

#include "controls/GridField.h"
#include "controls/GridFieldInterfaceIOPeer.h"
#include "controls/GridFieldNetworkIOPeer.h"
#include "controls/GridFieldPropertyPeer.h"
#include "fields/FieldClassRegistry.h"
#include "fields/FieldType.h"
#include "fields/PropertyPeerCreator.h"
#include "peers/InterfaceIOPeerCreator.h"
#include "peers/NetworkIOPeerCreator.h"

namespace TheTovrik {

namespace {

// The creator the field peers registered, asked for every other class.
PropertyPeerCreator& OtherClasses() {
    // Held in a function and returned by reference, so that RegisterGridField can assign it. While
    // it is null, a field of another type gets an empty peer.
    static PropertyPeerCreator creator = nullptr;
    return creator;
}

OwnedPropertyPeer CreatePropertyPeer(BaseField& field) {
    if (field.GetType() == FT_GRIDCONTROL)
        return OwnedPropertyPeer(new GridFieldPropertyPeer(&field),
                                 PropertyPeerDeleter{[](BaseFieldPropertyPeer* peer) { delete peer; }});
    return OtherClasses() ? OtherClasses()(field) : OwnedPropertyPeer();
}

} // namespace

void RegisterGridField() {
    RegisterFieldClass(FT_GRIDCONTROL, [](int32_t type, int32_t id, FieldList* list) -> BaseField* {
        return new GridField(id, list, type);
    });
    NetworkIOPeerCreator::RegisterClassPeer(FT_GRIDCONTROL, [](BaseField* field) -> std::unique_ptr<FieldIOPeer> {
        return std::make_unique<GridFieldNetworkIOPeer>(field);
    });
    InterfaceIOPeerCreator::RegisterClassPeer(FT_GRIDCONTROL, [](BaseField* field) -> std::unique_ptr<FieldIOPeer> {
        return std::make_unique<GridFieldInterfaceIOPeer>(field);
    });
    // Lets a newly made grid window take its content from the definition.
    GridField::SetNewControlLoader(&GridFieldInterfaceIOPeer::ApplyToNewControl);
    // After the field peers' own registration, which it extends.
    if (GetPropertyPeerCreator() != &CreatePropertyPeer) {
        OtherClasses() = GetPropertyPeerCreator();
        SetPropertyPeerCreator(&CreatePropertyPeer);
    }
}

} // namespace TheTovrik

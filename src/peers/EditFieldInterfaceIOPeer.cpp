/*
 * Moves an edit field's value type and control style between the field and the current interface,
 * or copies them from a source field. A shared prototype field supplies the defaults for loading
 * and storing. Each pass deals with its own two groups first and then hands the same groups to
 * ValueFieldInterfaceIOPeer, so on loading and refreshing the base class meets a field that
 * already has its new value type.
 */
#include "peers/EditFieldInterfaceIOPeer.h"

#include "fields/EditField.h"
#include "fields/FieldType.h"
#include "peers/FieldInterfaceIOPeerList.h"
#include "peers/InterfaceProperty.h"

namespace TheTovrik {

const BaseField& EditFieldInterfaceIOPeer::GetPrototypeField() const {
    static const EditField prototype(0, nullptr, FT_EDIT);
    return prototype;
}

bool EditFieldInterfaceIOPeer::LoadFlags(FieldFlags& groups) {
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    auto* field = dynamic_cast<EditField*>(GetField());
    const auto* prototype = dynamic_cast<const EditField*>(&GetPrototypeField());
    if (list && list->GetCurrentInterface() && field && prototype) {
        const InterfaceProperty element(*list, field->GetId());
        if (groups.Test(EditField::F_DATATYPE)) {
            // Seeded with the prototype's type; the field is touched only when LoadInt returns
            // true.
            int32_t type = prototype->GetValueType();
            if (element.LoadInt(kValueTypeProperty, type))
                field->SetValueType(type);
        }
        if (groups.Test(EditField::F_CONTROLSTYLE)) {
            int32_t style = prototype->GetControlStyle();
            if (element.LoadInt(kStyleProperty, style))
                field->SetControlStyle(style);
        }
    }
    return ValueFieldInterfaceIOPeer::LoadFlags(groups);
}

bool EditFieldInterfaceIOPeer::StoreFlags(FieldFlags& groups) {
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    const auto* field = dynamic_cast<const EditField*>(GetField());
    const auto* prototype = dynamic_cast<const EditField*>(&GetPrototypeField());
    bool written = true;
    if (list && list->GetCurrentInterface() && field && prototype) {
        const InterfaceProperty element(*list, field->GetId());
        if (groups.Test(EditField::F_DATATYPE))
            written = element.StoreInt(kValueTypeProperty, field->GetValueType(), prototype->GetValueType());
        // StoreInt stands left of && so that the style is still stored when storing the type has
        // failed.
        if (groups.Test(EditField::F_CONTROLSTYLE))
            written = element.StoreInt(kStyleProperty, field->GetControlStyle(), prototype->GetControlStyle()) &&
                      written;
    }
    return ValueFieldInterfaceIOPeer::StoreFlags(groups) && written;
}

bool EditFieldInterfaceIOPeer::RefreshFlags(FieldFlags& groups) {
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    auto* field = dynamic_cast<EditField*>(GetField());
    const auto* source =
        list && field ? dynamic_cast<const EditField*>(InterfaceProperty::SourceOf(*list, *field)) : nullptr;
    // Without a matching source the field keeps its own type and style; there is no fallback to
    // the prototype here.
    if (source) {
        if (groups.Test(EditField::F_DATATYPE))
            field->SetValueType(source->GetValueType());
        field->SetControlStyle(source->GetControlStyle());
    }
    return ValueFieldInterfaceIOPeer::RefreshFlags(groups);
}

} // namespace TheTovrik

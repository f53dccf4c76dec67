/*
 * Loads, stores and refreshes the list text of a string override field under the string value
 * property, then passes the groups to the base field peer. The text is touched only when its group
 * is among those asked for. The prototype supplies the default text in all three directions.
 */
#include "peers/StringOverrideFieldInterfaceIOPeer.h"

#include "fields/StringOverrideField.h"
#include "peers/FieldInterfaceIOPeerList.h"
#include "peers/InterfaceProperty.h"

namespace TheTovrik {

const BaseField& StringOverrideFieldInterfaceIOPeer::GetPrototypeField() const {
    static const StringOverrideField prototype(0, nullptr);
    return prototype;
}

bool StringOverrideFieldInterfaceIOPeer::LoadFlags(FieldFlags& groups) {
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    BaseField* field = GetField();
    if (list && list->GetCurrentInterface() && field && groups.Test(StringOverrideField::F_LISTTEXT)) {
        std::string text = TextOf(GetPrototypeField().GetStringValue());
        if (InterfaceProperty(*list, field->GetId()).LoadString(kStringValueProperty, text))
            field->SetStringValue(text.c_str());
    }
    // Naming the base field peer steps over the value field peer this class derives from, and so
    // over its handling of the number.
    return BaseFieldInterfaceIOPeer::LoadFlags(groups);
}

bool StringOverrideFieldInterfaceIOPeer::StoreFlags(FieldFlags& groups) {
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    const BaseField* field = GetField();
    bool written = true;
    // When there is nothing to write here, written stays true and the base peer alone decides the
    // answer.
    if (list && list->GetCurrentInterface() && field && groups.Test(StringOverrideField::F_LISTTEXT))
        written = InterfaceProperty(*list, field->GetId())
                      .StoreString(kStringValueProperty, TextOf(field->GetStringValue()),
                                   TextOf(GetPrototypeField().GetStringValue()));
    return BaseFieldInterfaceIOPeer::StoreFlags(groups) && written;
}

bool StringOverrideFieldInterfaceIOPeer::RefreshFlags(FieldFlags& groups) {
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    BaseField* field = GetField();
    if (list && list->GetSourceFieldList() && field && groups.Test(StringOverrideField::F_LISTTEXT)) {
        const BaseField* source = InterfaceProperty::SourceOf(*list, *field);
        // Without a matching source field the prototype's text is copied, so the field does not
        // keep its old text.
        field->SetStringValue((source ? *source : GetPrototypeField()).GetStringValue());
    }
    return BaseFieldInterfaceIOPeer::RefreshFlags(groups);
}

} // namespace TheTovrik

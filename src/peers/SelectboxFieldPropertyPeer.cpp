#include "peers/SelectboxFieldPropertyPeer.h"

#include "fields/BaseField.h"
#include "fields/FieldFlags.h"

namespace TheTovrik {

SelectboxFieldPropertyPeer::SelectboxFieldPropertyPeer(BaseField* field) : ValueFieldPropertyPeer(field) {
    for (const char* name : {"Alignment", "Font Type", "Font Size", "Font Name", "Font Style"})
        RemovePropertyByName(name);
    RemovePropertyById(FieldFlags::F_VALUE);
    AddProperty("Value", FieldFlags::F_VALUE, PK_CHOICE, kToggleButtonValuesList);
}

SelectboxFieldPropertyPeer::~SelectboxFieldPropertyPeer() = default;

void SelectboxFieldPropertyPeer::GetPropertyText(int index, std::string& text) {
    if (GetField() && GetPropertyBit(index) == FieldFlags::F_VALUE) {
        FormatChoice(text, GetField()->GetIntValue(), index);
        return;
    }
    ValueFieldPropertyPeer::GetPropertyText(index, text);
}

bool SelectboxFieldPropertyPeer::SetPropertyText(int index, const char* text) {
    if (GetField() && GetPropertyBit(index) == FieldFlags::F_VALUE) {
        int value = 0;
        if (!ParseChoice(value, text, index))
            return false;
        GetField()->SetIntValue(value);
        return true;
    }
    return ValueFieldPropertyPeer::SetPropertyText(index, text);
}

} // namespace TheTovrik

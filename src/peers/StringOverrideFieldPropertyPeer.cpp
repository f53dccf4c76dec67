/*
 * Adds a list text row to the value field's properties. Reading and setting that row use the
 * field's string value, and every other row goes to the value field peer.
 */
#include "peers/StringOverrideFieldPropertyPeer.h"

#include "fields/StringOverrideField.h"

namespace TheTovrik {

StringOverrideFieldPropertyPeer::StringOverrideFieldPropertyPeer(BaseField* field)
    : ValueFieldPropertyPeer(field) {
    AddProperty("List Data", StringOverrideField::F_LISTTEXT, PK_TEXT, 0);
}

StringOverrideFieldPropertyPeer::~StringOverrideFieldPropertyPeer() = default;

void StringOverrideFieldPropertyPeer::GetPropertyText(int index, std::string& text) {
    if (GetField() && GetPropertyBit(index) == StringOverrideField::F_LISTTEXT) {
        const char* listText = GetField()->GetStringValue();
        // Assigning a null pointer to a std::string is undefined, so a missing text is shown as
        // empty.
        text = listText ? listText : "";
        return;
    }
    ValueFieldPropertyPeer::GetPropertyText(index, text);
}

bool StringOverrideFieldPropertyPeer::SetPropertyText(int index, const char* text) {
    if (GetField() && GetPropertyBit(index) == StringOverrideField::F_LISTTEXT)
        return GetField()->SetStringValue(text);
    return ValueFieldPropertyPeer::SetPropertyText(index, text);
}

} // namespace TheTovrik

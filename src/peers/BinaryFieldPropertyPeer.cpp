/*
 * Fits the value field's entries to binary data by dropping the value and replacing the format's
 * entry with one typed as a number, while other entries still go to ValueFieldPropertyPeer.
 */
#include "peers/BinaryFieldPropertyPeer.h"

#include "fields/BaseField.h"
#include "fields/FieldFlags.h"

namespace TheTovrik {

BinaryFieldPropertyPeer::BinaryFieldPropertyPeer(BaseField* field) : ValueFieldPropertyPeer(field) {
    RemovePropertyById(FieldFlags::F_VALUE);
    RemovePropertyById(FieldFlags::F_FORMAT);
    // The new entry keeps the F_FORMAT bit, by which the text methods recognise it.
    AddProperty("Format", FieldFlags::F_FORMAT, PK_TEXT, 0);
}

BinaryFieldPropertyPeer::~BinaryFieldPropertyPeer() = default;

void BinaryFieldPropertyPeer::GetPropertyText(int index, std::string& text) {
    if (GetField() && GetPropertyBit(index) == FieldFlags::F_FORMAT) {
        FormatInt(text, GetField()->GetFormat());
        return;
    }
    ValueFieldPropertyPeer::GetPropertyText(index, text);
}

bool BinaryFieldPropertyPeer::SetPropertyText(int index, const char* text) {
    if (GetField() && GetPropertyBit(index) == FieldFlags::F_FORMAT) {
        int format = 0;
        // Text that does not parse returns false before the format is touched.
        if (!ParseInt(format, text))
            return false;
        GetField()->SetFormat(format);
        return true;
    }
    return ValueFieldPropertyPeer::SetPropertyText(index, text);
}

} // namespace TheTovrik

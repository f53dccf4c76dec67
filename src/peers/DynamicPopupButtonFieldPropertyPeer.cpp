/*
 * Shows a dynamic popup button's properties as text and takes edited text back. The constructor
 * trims the value field's entries and adds two of its own; the getter and setter then find an
 * entry's handling by its group bit and pass the others to the value field peer.
 */
#include "peers/DynamicPopupButtonFieldPropertyPeer.h"

#include "fields/DynamicPopupButtonField.h"

namespace TheTovrik {

DynamicPopupButtonFieldPropertyPeer::DynamicPopupButtonFieldPropertyPeer(BaseField* field)
    : ValueFieldPropertyPeer(field) {
    for (const int bit : {FieldFlags::F_STATE, FieldFlags::F_BLANKABLE, FieldFlags::F_MANUAL,
                          FieldFlags::F_MANUALSUPPORTMASK, FieldFlags::F_ROUNDTOFORMAT, FieldFlags::F_RESETTIME,
                          FieldFlags::F_FORECOLOR, FieldFlags::F_BACKCOLOR, FieldFlags::F_CUSTOM1,
                          FieldFlags::F_CUSTOM3, FieldFlags::F_TITLEWIDTH})
        RemovePropertyById(bit);
    AddProperty("Popup Button Field Id", DynamicPopupButtonField::F_POPUPBUTTONFIELDID, PK_TEXT, 0);
    AddProperty("Paint Arrow", DynamicPopupButtonField::F_PAINTARROW, PK_CHOICE, kBooleanList);
}

DynamicPopupButtonFieldPropertyPeer::~DynamicPopupButtonFieldPropertyPeer() = default;

void DynamicPopupButtonFieldPropertyPeer::GetPropertyText(int index, std::string& text) {
    const auto* field = dynamic_cast<const DynamicPopupButtonField*>(GetField());
    // A missing field or one of another class gives -1, which leads to the default branch, so the
    // cases can use field without a check.
    switch (field ? GetPropertyBit(index) : -1) {
    case DynamicPopupButtonField::F_POPUPBUTTONFIELDID:
        FormatInt(text, field->GetPopupButtonFieldId());
        break;
    case DynamicPopupButtonField::F_PAINTARROW:
        // The flag passes through the Boolean list as 1 or 0, and SetPropertyText turns it back by
        // comparing with 1, so the two must keep the same numbering.
        FormatChoice(text, field->GetPaintArrow() ? 1 : 0, index);
        break;
    default:
        ValueFieldPropertyPeer::GetPropertyText(index, text);
        break;
    }
}

bool DynamicPopupButtonFieldPropertyPeer::SetPropertyText(int index, const char* text) {
    auto* field = dynamic_cast<DynamicPopupButtonField*>(GetField());
    int value = 0;
    switch (field ? GetPropertyBit(index) : -1) {
    case DynamicPopupButtonField::F_POPUPBUTTONFIELDID:
        // Text that is not understood returns false before the setter is reached, so the old id
        // stays.
        if (!ParseInt(value, text))
            return false;
        field->SetPopupButtonFieldId(value);
        return true;
    case DynamicPopupButtonField::F_PAINTARROW:
        if (!ParseChoice(value, text, index))
            return false;
        field->SetPaintArrow(value == 1);
        // The arrow setting is about what is painted, so the field is invalidated here once the
        // new setting is in place.
        field->Invalidate();
        return true;
    default:
        return ValueFieldPropertyPeer::SetPropertyText(index, text);
    }
}

} // namespace TheTovrik

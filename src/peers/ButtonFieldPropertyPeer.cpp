/*
 * Shapes a list field's property entries to the kind of button. The constructor first drops
 * entries, then adjusts the rest by field type, so the set of entries is fixed when the peer is
 * built, while IsToggleValue asks the field's type again on each call. Toggle values are handled
 * here as a choice; all else goes to ListFieldPropertyPeer.
 */
#include "peers/ButtonFieldPropertyPeer.h"

#include "fields/FieldType.h"
#include "fields/ListField.h"

namespace TheTovrik {

ButtonFieldPropertyPeer::ButtonFieldPropertyPeer(BaseField* field) : ListFieldPropertyPeer(field) {
    // The inherited colour entries go for each kind; addSelectedColors brings them back under the
    // same bits with new names for toggles and select buttons.
    for (const int bit : {FieldFlags::F_STATE, FieldFlags::F_BLANKABLE, FieldFlags::F_MANUAL,
                          FieldFlags::F_MANUALSUPPORTMASK, FieldFlags::F_ROUNDTOFORMAT,
                          FieldFlags::F_RESETTIME, FieldFlags::F_FORECOLOR, FieldFlags::F_BACKCOLOR})
        RemovePropertyById(bit);
    auto addSelectedColors = [this] {
        AddProperty("Selected Fore Color", FieldFlags::F_FORECOLOR, PK_CHOICE_OR_NUMBER, kColorList);
        AddProperty("Selected Back Color", FieldFlags::F_BACKCOLOR, PK_CHOICE_OR_NUMBER, kColorList);
    };
    switch (field ? field->GetType() : -1) {
    case FT_3DTOGGLEBUTTON:
    case FT_TOGGLEBUTTON:
        // The inherited value entry has to go before the value is added again as a choice, or the
        // bit would have two entries.
        for (const int bit : {ListField::F_LISTDATA, int{FieldFlags::F_VALUE}, int{FieldFlags::F_FORMAT}})
            RemovePropertyById(bit);
        AddProperty("Value", FieldFlags::F_VALUE, PK_CHOICE, kToggleButtonValuesList);
        addSelectedColors();
        break;
    case FT_CYCLEBUTTON:
        RemovePropertyById(FieldFlags::F_TITLE);
        RemovePropertyById(FieldFlags::F_FORMAT);
        break;
    case FT_SELECTBUTTON:
        RemovePropertyById(FieldFlags::F_TITLE);
        addSelectedColors();
        break;
    case FT_PUSHBUTTON:
        for (const int bit : {ListField::F_LISTDATA, int{FieldFlags::F_VALUE}, int{FieldFlags::F_FORMAT}})
            RemovePropertyById(bit);
        break;
    default:
        break;
    }
    // This stands outside the switch, so each kind, an unknown type included, has its title
    // justification relabelled for the bitmap.
    RemovePropertyById(FieldFlags::F_TITLEJUSTIFY);
    AddProperty("Bitmap Justification", FieldFlags::F_TITLEJUSTIFY, PK_CHOICE, kJustificationList);
    RemovePropertyById(FieldFlags::F_TITLEWIDTH);
}

ButtonFieldPropertyPeer::~ButtonFieldPropertyPeer() = default;

bool ButtonFieldPropertyPeer::IsToggleValue(int index) const {
    const BaseField* field = GetField();
    return field && GetPropertyBit(index) == FieldFlags::F_VALUE &&
           (field->GetType() == FT_3DTOGGLEBUTTON || field->GetType() == FT_TOGGLEBUTTON);
}

const StringMapping* ButtonFieldPropertyPeer::GetChoiceList(int index) const {
    // Toggle values bypass ListFieldPropertyPeer, so its own choice handling does not apply to
    // them.
    if (IsToggleValue(index))
        return ValueFieldPropertyPeer::GetChoiceList(index);
    return ListFieldPropertyPeer::GetChoiceList(index);
}

void ButtonFieldPropertyPeer::GetPropertyText(int index, std::string& text) {
    if (IsToggleValue(index)) {
        FormatChoice(text, GetField()->GetIntValue(), index);
        return;
    }
    ListFieldPropertyPeer::GetPropertyText(index, text);
}

bool ButtonFieldPropertyPeer::SetPropertyText(int index, const char* text) {
    if (IsToggleValue(index)) {
        int value = 0;
        if (!ParseChoice(value, text, index))
            return false;
        GetField()->SetIntValue(value);
        return true;
    }
    return ListFieldPropertyPeer::SetPropertyText(index, text);
}

} // namespace TheTovrik

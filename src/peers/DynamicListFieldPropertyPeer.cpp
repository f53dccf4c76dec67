/*
 * Shows a dynamic list field's properties as text and takes edited text back. An entry's group
 * bit, looked up from its index, selects the handling, and entries not handled here go to the
 * value field peer.
 */
#include "peers/DynamicListFieldPropertyPeer.h"

#include "fields/DynamicListField.h"

namespace TheTovrik {

DynamicListFieldPropertyPeer::DynamicListFieldPropertyPeer(BaseField* field) : ValueFieldPropertyPeer(field) {
    AddProperty("List Data ID", DynamicListField::F_LISTDATAID, PK_TEXT, 0);
    AddProperty("Default String", DynamicListField::F_DEFAULTSTRING, PK_TEXT, 0);
    // The base's value entry goes before the new one is added, since both carry the same bit and a
    // later removal could hit the new entry. The new entry names list 0 because GetChoiceList
    // answers for it with the field's own list.
    RemovePropertyById(FieldFlags::F_VALUE);
    AddProperty("Value", FieldFlags::F_VALUE, PK_CHOICE_OR_NUMBER, 0);
    RemovePropertyById(FieldFlags::F_FORMAT);
}

DynamicListFieldPropertyPeer::~DynamicListFieldPropertyPeer() = default;

const StringMapping* DynamicListFieldPropertyPeer::GetChoiceList(int index) const {
    if (GetPropertyBit(index) == FieldFlags::F_VALUE) {
        const auto* field = dynamic_cast<const DynamicListField*>(GetField());
        return field ? field->GetDynamicList() : nullptr;
    }
    return ValueFieldPropertyPeer::GetChoiceList(index);
}

void DynamicListFieldPropertyPeer::GetPropertyText(int index, std::string& text) {
    const auto* field = dynamic_cast<const DynamicListField*>(GetField());
    // A missing field or one of another class gives -1 and so reaches the default branch, which
    // lets the cases use field without a check.
    switch (field ? GetPropertyBit(index) : -1) {
    case FieldFlags::F_VALUE:
        FormatChoiceOrInt(text, field->GetIntValue(), index);
        break;
    case DynamicListField::F_LISTDATAID:
        FormatInt(text, field->GetListDataId());
        break;
    case DynamicListField::F_DEFAULTSTRING:
        text = field->GetDefaultString();
        break;
    default:
        ValueFieldPropertyPeer::GetPropertyText(index, text);
        break;
    }
}

bool DynamicListFieldPropertyPeer::SetPropertyText(int index, const char* text) {
    auto* field = dynamic_cast<DynamicListField*>(GetField());
    int value = 0;
    switch (field ? GetPropertyBit(index) : -1) {
    case FieldFlags::F_VALUE:
        // Parsing comes before the setter, so text that is not understood returns false and leaves
        // the field unchanged.
        if (!ParseChoiceOrInt(value, text, index))
            return false;
        field->SetIntValue(value);
        return true;
    case DynamicListField::F_LISTDATAID:
        if (!ParseInt(value, text))
            return false;
        field->SetListDataId(value);
        return true;
    case DynamicListField::F_DEFAULTSTRING:
        field->SetDefaultString(text);
        return true;
    default:
        return ValueFieldPropertyPeer::SetPropertyText(index, text);
    }
}

} // namespace TheTovrik

/*
 * Presents a list field's items, value, format and default string as text and turns edited text
 * back into field values. The constructor settles which entries exist and of what kind; the
 * reading and writing methods then choose their case by the group bit behind an index, and pass
 * the remaining entries to the value field's peer.
 */
#include "peers/ListFieldPropertyPeer.h"

#include "fields/ListField.h"

namespace TheTovrik {

ListFieldPropertyPeer::ListFieldPropertyPeer(BaseField* field) : ValueFieldPropertyPeer(field) {
    AddProperty("List Data", ListField::F_LISTDATA, PK_TEXT, 0);
    // The inherited entry is removed before its replacement is added, which gives the group
    // another kind. In the opposite order, removal by bit could take the new entry as well. Format
    // is replaced in the same way.
    RemovePropertyById(FieldFlags::F_VALUE);
    AddProperty("Value", FieldFlags::F_VALUE, PK_CHOICE_OR_NUMBER, 0);
    RemovePropertyById(FieldFlags::F_FORMAT);
    AddProperty("Format", FieldFlags::F_FORMAT, PK_TEXT, 0);
    AddProperty("Default String", ListField::F_DEFAULTSTRING, PK_TEXT, 0);
}

ListFieldPropertyPeer::~ListFieldPropertyPeer() = default;

const StringMapping* ListFieldPropertyPeer::GetChoiceList(int index) const {
    if (GetPropertyBit(index) == FieldFlags::F_VALUE) {
        const auto* field = dynamic_cast<const ListField*>(GetField());
        return field ? field->GetStringMapping() : nullptr;
    }
    return ValueFieldPropertyPeer::GetChoiceList(index);
}

void ListFieldPropertyPeer::GetPropertyText(int index, std::string& text) {
    const auto* field = dynamic_cast<const ListField*>(GetField());
    // A field that is no list gives -1 and falls to the base class, so the cases can use the
    // pointer unchecked.
    switch (field ? GetPropertyBit(index) : -1) {
    case FieldFlags::F_VALUE:
        FormatChoiceOrInt(text, field->GetIntValue(), index);
        break;
    case ListField::F_LISTDATA:
        field->GetListText(text);
        break;
    case ListField::F_DEFAULTSTRING:
        text = field->GetDefaultString();
        break;
    case FieldFlags::F_FORMAT:
        FormatInt(text, field->GetFormat());
        break;
    default:
        ValueFieldPropertyPeer::GetPropertyText(index, text);
        break;
    }
}

bool ListFieldPropertyPeer::SetPropertyText(int index, const char* text) {
    auto* field = dynamic_cast<ListField*>(GetField());
    int value = 0;
    switch (field ? GetPropertyBit(index) : -1) {
    case FieldFlags::F_VALUE:
        // Text that cannot be parsed is refused before the setter runs, so the field keeps its
        // value.
        if (!ParseChoiceOrInt(value, text, index))
            return false;
        field->SetIntValue(value);
        return true;
    case ListField::F_LISTDATA:
        return field->SetListText(text);
    case ListField::F_DEFAULTSTRING:
        field->SetDefaultString(text);
        return true;
    case FieldFlags::F_FORMAT:
        if (!ParseInt(value, text))
            return false;
        field->SetFormat(value);
        return true;
    default:
        return ValueFieldPropertyPeer::SetPropertyText(index, text);
    }
}

} // namespace TheTovrik

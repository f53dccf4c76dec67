/*
 * Presents the properties of edit, combo, combo box, timer and web browser fields as editable
 * text. The constructors take the list built by their base class, drop entries by name and add
 * their own, each tied to a field group. Reading and writing then look up the group of the given
 * index, handle the groups the class knows and pass the rest to the base class. The edit and combo
 * box peers turn their style into flag names through their own StyleFlagsProperty.
 */
#include "peers/EditFieldPropertyPeer.h"

#include "fields/ComboBoxField.h"
#include "fields/ComboField.h"
#include "fields/EditField.h"
#include "lists/StringMapping.h"

namespace TheTovrik {

namespace {

// The common properties a control that paints itself has no use for.
void RemoveControlCommons(BaseFieldPropertyPeer& peer) {
    for (const char* name : {"Alignment", "Title Fore Color", "Title Back Color", "Blink Interval", "Tool Tip"})
        peer.RemovePropertyByName(name);
}

// The value properties that a box the user types into has no use for.
void RemoveBoxValueProperties(BaseFieldPropertyPeer& peer) {
    for (const char* name : {"State", "Blankable", "Manual", "Manual Support Mask", "Reset Time", "Tool Tip",
                             "Title Justification", "Paint Frame", "Blink Interval", "Title Width", "Title",
                             "Title Fore Color", "Title Back Color"})
        peer.RemovePropertyByName(name);
}

} // namespace

// The base constructor has already run, so its entries are there to be removed by name. An entry
// added to a base class later shows up here too unless its name joins the list in
// RemoveBoxValueProperties.
EditFieldPropertyPeer::EditFieldPropertyPeer(BaseField* field) : ValueFieldPropertyPeer(field) {
    RemoveBoxValueProperties(*this);
    AddProperty("Edit Style", EditField::F_CONTROLSTYLE, PK_CHOICE, kEditStylesList);
    AddProperty("Data Type", EditField::F_DATATYPE, PK_CHOICE, kDataTypesList);
}

void EditFieldPropertyPeer::GetPropertyText(int index, std::string& text) {
    auto* field = dynamic_cast<EditField*>(GetField());
    // A missing field or one of another class gives -1, which matches neither group, so the call
    // ends in the base class and field is not dereferenced.
    const int bit = field ? GetPropertyBit(index) : -1;
    if (bit == EditField::F_CONTROLSTYLE)
        style_.Format(text, field->GetControlStyle(), GetChoiceList(index));
    else if (bit == EditField::F_DATATYPE)
        FormatChoice(text, field->GetValueType(), index);
    else
        ValueFieldPropertyPeer::GetPropertyText(index, text);
}

bool EditFieldPropertyPeer::SetPropertyText(int index, const char* text) {
    auto* field = dynamic_cast<EditField*>(GetField());
    const int bit = field ? GetPropertyBit(index) : -1;
    if (bit == EditField::F_CONTROLSTYLE) {
        int32_t flags = 0;
        // The pairs tie 8 to 16 and 32 to 8192 in both directions, so a change to one half of such
        // a pair needs the same change in the other. The field's style is replaced as a whole by
        // what Apply leaves in flags, and only when Apply returns true.
        if (!style_.Apply(flags, text, GetChoiceList(index),
                          {{4, 0}, {128, 0}, {2048, 0}, {8, 16}, {16, 8}, {32, 8192}, {8192, 32}}))
            return false;
        field->SetControlStyle(flags);
        return true;
    }
    if (bit == EditField::F_DATATYPE) {
        int type = 0;
        // Parsed into a local first, so a text that names no data type leaves the field's type as
        // it was.
        if (!ParseChoice(type, text, index))
            return false;
        field->SetValueType(type);
        return true;
    }
    return ValueFieldPropertyPeer::SetPropertyText(index, text);
}

ComboFieldPropertyPeer::ComboFieldPropertyPeer(BaseField* field) : ListFieldPropertyPeer(field) {
    AddProperty("Filter String", FieldFlags::F_CUSTOM3, PK_TEXT, -1);
}

// While no item is selected the string value of either combo class is its free text.
void ComboFieldPropertyPeer::GetPropertyText(int index, std::string& text) {
    // Cast to ValueField and not to a combo class, because this peer serves both combo classes and
    // needs only the value, string and filter accessors.
    auto* field = dynamic_cast<ValueField*>(GetField());
    switch (field ? GetPropertyBit(index) : -1) {
    case FieldFlags::F_VALUE:
        FormatChoice(text, field->GetIntValue(), index);
        // A value without a matching choice still has to be shown. With kNoItem the free text
        // appears; another value, say 7 with no item 7 in the list, appears as the number "7".
        if (text == kNoChoiceText) {
            if (field->GetIntValue() == ComboField::kNoItem)
                text = field->GetStringValue();
            else
                FormatInt(text, field->GetIntValue());
        }
        break;
    case FieldFlags::F_CUSTOM3:
        text = field->GetFilterString();
        break;
    default:
        ListFieldPropertyPeer::GetPropertyText(index, text);
    }
}

bool ComboFieldPropertyPeer::SetPropertyText(int index, const char* text) {
    auto* field = dynamic_cast<ValueField*>(GetField());
    switch (field ? GetPropertyBit(index) : -1) {
    case FieldFlags::F_VALUE: {
        int value = 0;
        // Item names are tried before plain numbers, so an item whose name is itself a number wins
        // over that number as a value. The ParseInt step lets a number shown by GetPropertyText
        // for a value without an item be entered again.
        if (ParseChoice(value, text, index) || ParseInt(value, text)) {
            field->SetIntValue(value);
            return true;
        }
        // Text that is neither an item nor a number becomes the free text. The result is false
        // although the field has been given a new string.
        field->SetStringValue(text);
        return false;
    }
    case FieldFlags::F_CUSTOM3:
        return field->SetFilterString(text);
    default:
        return ListFieldPropertyPeer::SetPropertyText(index, text);
    }
}

ComboBoxFieldPropertyPeer::ComboBoxFieldPropertyPeer(BaseField* field) : ComboFieldPropertyPeer(field) {
    // The filter string added by ComboFieldPropertyPeer is not among the removed names and stays
    // available.
    RemoveBoxValueProperties(*this);
    AddProperty("ComboBox Style", EditField::F_CONTROLSTYLE, PK_CHOICE, kComboStylesList);
}

void ComboBoxFieldPropertyPeer::GetPropertyText(int index, std::string& text) {
    auto* field = dynamic_cast<ComboBoxField*>(GetField());
    if (field && GetPropertyBit(index) == EditField::F_CONTROLSTYLE)
        style_.Format(text, field->GetControlStyle(), GetChoiceList(index));
    else
        ComboFieldPropertyPeer::GetPropertyText(index, text);
}

bool ComboBoxFieldPropertyPeer::SetPropertyText(int index, const char* text) {
    auto* field = dynamic_cast<ComboBoxField*>(GetField());
    switch (field ? GetPropertyBit(index) : -1) {
    case ListField::F_LISTDATA:
        // The items are refreshed after the new list data has gone in, whatever the list peer
        // returned. The result of that call is dropped and false is returned.
        ListFieldPropertyPeer::SetPropertyText(index, text);
        field->RefreshItems();
        return false;
    case EditField::F_CONTROLSTYLE: {
        int32_t flags = 0;
        // As for edit fields, the style changes only if Apply succeeds, but this case returns
        // false either way. Here 8192 and 16384 are the pair that must stay mirrored.
        if (style_.Apply(flags, text, GetChoiceList(index),
                         {{1, 0}, {2, 0}, {64, 0}, {256, 0}, {8192, 16384}, {16384, 8192}}))
            field->SetControlStyle(flags);
        return false;
    }
    default:
        return ComboFieldPropertyPeer::SetPropertyText(index, text);
    }
}

TimerFieldPropertyPeer::TimerFieldPropertyPeer(BaseField* field) : BaseFieldPropertyPeer(field) {
    RemoveControlCommons(*this);
    AddProperty("Value", FieldFlags::F_VALUE, PK_TEXT, -1);
}

void TimerFieldPropertyPeer::GetPropertyText(int index, std::string& text) {
    if (GetField() && GetPropertyBit(index) == FieldFlags::F_VALUE)
        FormatInt(text, GetField()->GetIntValue());
    else
        BaseFieldPropertyPeer::GetPropertyText(index, text);
}

bool TimerFieldPropertyPeer::SetPropertyText(int index, const char* text) {
    if (!GetField() || GetPropertyBit(index) != FieldFlags::F_VALUE)
        return BaseFieldPropertyPeer::SetPropertyText(index, text);
    // Text that ParseInt rejects returns false and leaves the timer's value alone. No range is
    // checked here, so a parsed negative number is passed on to SetIntValue.
    int seconds = 0;
    if (!ParseInt(seconds, text))
        return false;
    GetField()->SetIntValue(seconds);
    return true;
}

// Only the list of entries differs from the common one; reading and writing them is left entirely
// to BaseFieldPropertyPeer.
WebBrowserFieldPropertyPeer::WebBrowserFieldPropertyPeer(BaseField* field) : BaseFieldPropertyPeer(field) {
    RemoveControlCommons(*this);
}

} // namespace TheTovrik

/*
 * Presents an elapsed-time field's thresholds, message and display mask as editable text on top of
 * the value field's properties. The constructor ties each entry to a field group, and both
 * accessors switch on that group, so a new entry needs a case in each of them. Unknown groups, and
 * fields of another class, go to ValueFieldPropertyPeer.
 */
#include "peers/ElapsedTimeFieldPropertyPeer.h"

#include "fields/ElapsedTimeField.h"

namespace TheTovrik {

ElapsedTimeFieldPropertyPeer::ElapsedTimeFieldPropertyPeer(BaseField* field) : ValueFieldPropertyPeer(field) {
    // Reading and writing go by group, and the mask's case comes before the base class, so a
    // remaining tool tip entry would show and change the mask.
    RemovePropertyByName("Tool Tip");
    AddProperty("Yellow Threshold", ElapsedTimeField::F_YELLOWTHRESHOLD, PK_TEXT, 0);
    AddProperty("Red Threshold", ElapsedTimeField::F_REDTHRESHOLD, PK_TEXT, 0);
    AddProperty("Message", ElapsedTimeField::F_MESSAGE, PK_TEXT, 0);
    AddProperty("Display Mask", ElapsedTimeField::F_DISPLAYMASK, PK_FLAGS, kDisplayMaskList);
}

ElapsedTimeFieldPropertyPeer::~ElapsedTimeFieldPropertyPeer() = default;

void ElapsedTimeFieldPropertyPeer::GetPropertyText(int index, std::string& text) {
    const auto* field = dynamic_cast<const ElapsedTimeField*>(GetField());
    switch (field ? GetPropertyBit(index) : -1) {
    case ElapsedTimeField::F_YELLOWTHRESHOLD:
        FormatInt(text, field->GetYellowThreshold());
        break;
    case ElapsedTimeField::F_REDTHRESHOLD:
        FormatInt(text, field->GetRedThreshold());
        break;
    case ElapsedTimeField::F_MESSAGE:
        text = field->GetStringValue();
        break;
    case ElapsedTimeField::F_DISPLAYMASK:
        FormatFlags(text, field->GetDisplayMask(), index);
        break;
    default:
        ValueFieldPropertyPeer::GetPropertyText(index, text);
        break;
    }
}

bool ElapsedTimeFieldPropertyPeer::SetPropertyText(int index, const char* text) {
    auto* field = dynamic_cast<ElapsedTimeField*>(GetField());
    // Numbers and flags are parsed into this local, and the field is set only after the parse
    // succeeds, so rejected text changes nothing.
    int value = 0;
    switch (field ? GetPropertyBit(index) : -1) {
    case ElapsedTimeField::F_YELLOWTHRESHOLD:
        if (!ParseInt(value, text))
            return false;
        field->SetYellowThreshold(value);
        return true;
    case ElapsedTimeField::F_REDTHRESHOLD:
        if (!ParseInt(value, text))
            return false;
        field->SetRedThreshold(value);
        return true;
    // The message is taken as it stands, without parsing, so this case has no failing path.
    case ElapsedTimeField::F_MESSAGE:
        field->SetStringValue(text);
        return true;
    case ElapsedTimeField::F_DISPLAYMASK:
        if (!ParseFlags(value, text, index))
            return false;
        field->SetDisplayMask(value);
        return true;
    default:
        return ValueFieldPropertyPeer::SetPropertyText(index, text);
    }
}

} // namespace TheTovrik

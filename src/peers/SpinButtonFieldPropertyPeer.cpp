/*
 * Lists a spin button field's properties and turns them into text and back. The constructor fixes
 * the rows; GetPropertyText and SetPropertyText then map a row's index to its group bit and act on
 * that bit. Number rows go through the shared group accessors in the field's current data type,
 * choice rows through their lists, and the remaining rows through the base peer.
 */
#include "peers/SpinButtonFieldPropertyPeer.h"

#include "fields/SpinButtonField.h"
#include "peers/SpinButtonGroups.h"

namespace TheTovrik {

using Groups = SpinButtonGroups;

SpinButtonFieldPropertyPeer::SpinButtonFieldPropertyPeer(BaseField* field) : BaseFieldPropertyPeer(field) {
    AddProperty("Value", FieldFlags::F_VALUE, PK_TEXT, 0);
    AddProperty("Justification", FieldFlags::F_JUSTIFY, PK_CHOICE, kJustificationList);
    AddProperty("Fore Color", FieldFlags::F_FORECOLOR, PK_CHOICE, kColorList);
    AddProperty("Back Color", FieldFlags::F_BACKCOLOR, PK_CHOICE, kColorList);
    AddProperty("Lower Range", SpinButtonField::F_LOWERRANGE, PK_TEXT, 0);
    AddProperty("Upper Range", SpinButtonField::F_UPPERRANGE, PK_TEXT, 0);
    AddProperty("Step Value", SpinButtonField::F_STEP, PK_TEXT, 0);
    // Removal is by name, and none of the rows added above carries one of these names.
    for (const char* name : {"Title Justification", "Paint Frame", "Tool Tip", "Title", "Title Fore Color",
                             "Title Back Color", "Blink Interval", "Alignment"})
        RemovePropertyByName(name);
    AddProperty("Data Type", SpinButtonField::kDataTypeBit, PK_CHOICE, kDataTypesList);
}

SpinButtonFieldPropertyPeer::~SpinButtonFieldPropertyPeer() = default;

void SpinButtonFieldPropertyPeer::GetPropertyText(int index, std::string& text) {
    const auto* field = dynamic_cast<const SpinButtonField*>(GetField());
    // Without a field the bit is -1, which leads to the default branch below, so the null pointer
    // is not used.
    const int bit = field ? GetPropertyBit(index) : -1;
    if (field && Groups::IsNumberBit(bit)) {
        // With a data type that is neither integer nor double, the value's text is cleared, while
        // range and step leave the caller's text as it was.
        if (field->GetDataType() == SpinButtonField::kInteger)
            FormatInt(text, Groups::GetInt(*field, bit));
        else if (field->GetDataType() == SpinButtonField::kDouble)
            FormatDouble(text, Groups::GetDouble(*field, bit));
        else if (bit == FieldFlags::F_VALUE)
            text.clear();
        return;
    }
    switch (bit) {
    case FieldFlags::F_JUSTIFY:
        FormatChoice(text, field->GetJustify(), index);
        break;
    case FieldFlags::F_FORECOLOR:
        FormatChoice(text, field->GetForeColor(), index);
        break;
    case FieldFlags::F_BACKCOLOR:
        FormatChoice(text, field->GetBackColor(), index);
        break;
    case SpinButtonField::kDataTypeBit:
        FormatChoice(text, field->GetDataType(), index);
        break;
    default:
        BaseFieldPropertyPeer::GetPropertyText(index, text);
        break;
    }
}

bool SpinButtonFieldPropertyPeer::SetPropertyText(int index, const char* text) {
    auto* field = dynamic_cast<SpinButtonField*>(GetField());
    const int bit = field ? GetPropertyBit(index) : -1;
    if (field && Groups::IsNumberBit(bit)) {
        // Parsing comes before the setter, so refused text returns false and leaves the field
        // unchanged.
        if (field->GetDataType() == SpinButtonField::kInteger) {
            int whole = 0;
            if (!ParseInt(whole, text))
                return false;
            Groups::SetInt(*field, bit, whole);
            return true;
        }
        // Each data type other than integer is parsed as a double here.
        double value = 0.0;
        if (!ParseDouble(value, text))
            return false;
        Groups::SetDouble(*field, bit, value);
        return true;
    }
    int value = 0;
    switch (bit) {
    case FieldFlags::F_FORECOLOR:
    case FieldFlags::F_BACKCOLOR:
        // A colour may be given as a choice or as a number, whereas the data type below has to be
        // one of its listed choices.
        if (!ParseChoiceOrInt(value, text, index))
            return false;
        if (bit == FieldFlags::F_FORECOLOR)
            field->SetForeColor(value);
        else
            field->SetBackColor(value);
        return true;
    case SpinButtonField::kDataTypeBit:
        if (!ParseChoice(value, text, index))
            return false;
        // Later calls ask the field for its data type again, so the number rows are shown and
        // parsed in the new one from here on.
        field->SetDataType(value);
        return true;
    // Justification is shown by this class but has no case here, so setting it is left to the base
    // peer.
    default:
        return BaseFieldPropertyPeer::SetPropertyText(index, text);
    }
}

} // namespace TheTovrik

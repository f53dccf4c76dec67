/*
 * Presents a value field as a list of named properties that can be read and changed as text. The
 * constructor chooses the properties from the field's type and value type; after that both
 * accessors turn an index into a group bit and switch on it. Values are formatted and parsed by
 * the value type the field has at the time of the call, with helpers that take the index where a
 * choice or flag list is involved. Bits not handled here go to the base class.
 */
#include "peers/ValueFieldPropertyPeer.h"

#include "fields/FieldType.h"
#include "fields/ValueField.h"
#include "util/KQDate.h"

namespace TheTovrik {

namespace {

// The bound of a value type shown as a number; false for the types that have none.
bool BoundText(std::string& text, const ValueField& field, bool min) {
    // Returns false without touching text for types that have no numeric bound, so what the caller
    // passed in remains. min selects the lower bound, otherwise the upper one is shown.
    switch (field.GetValueType()) {
    case BaseField::kValueInteger:
        BaseFieldPropertyPeer::FormatInt(text, min ? field.GetMinInt() : field.GetMaxInt());
        return true;
    case BaseField::kValueDouble:
    case BaseField::kValueDate:
        // A date bound shows as its day serial.
        BaseFieldPropertyPeer::FormatDouble(text, min ? field.GetMinValue() : field.GetMaxValue());
        return true;
    default:
        return false;
    }
}

} // namespace

// The set of properties is settled here once. A later change of the field's value type alters how
// the value is formatted and parsed, but not which properties are listed.
ValueFieldPropertyPeer::ValueFieldPropertyPeer(BaseField* field) : BaseFieldPropertyPeer(field) {
    // Without a field the type counts as kValueNone, which yields the common properties, a text
    // value and the common format list.
    const int32_t valueType = field ? field->GetValueType() : BaseField::kValueNone;
    AddProperty("Value", FieldFlags::F_VALUE, valueType == BaseField::kValueDate ? kDateKind : PK_TEXT, 0);
    AddProperty("State", FieldFlags::F_STATE, PK_CHOICE, kStateList);
    AddProperty("Blankable", FieldFlags::F_BLANKABLE, PK_CHOICE, kBooleanList);
    AddProperty("Manual", FieldFlags::F_MANUAL, PK_CHOICE, kManualList);
    AddProperty("Manual Support Mask", FieldFlags::F_MANUALSUPPORTMASK, PK_FLAGS, kManualUpdateMaskList);
    // Only string fields get a length and a filter, and their format choices come from a list of
    // their own. Integer, date and double fields share the common list.
    if (valueType == BaseField::kValueString) {
        AddProperty("Format", FieldFlags::F_FORMAT, PK_CHOICE_OR_NUMBER, kStringFormatList);
        AddProperty("String Length", ValueField::F_STRINGLENGTH, PK_TEXT, 0);
        AddProperty("Filter String", ValueField::F_FILTERSTRING, PK_TEXT, 0);
    } else {
        AddProperty("Format", FieldFlags::F_FORMAT, PK_CHOICE_OR_NUMBER, kCommonFormatsList);
    }
    AddProperty("Round To Format", FieldFlags::F_ROUNDTOFORMAT, PK_CHOICE, kBooleanList);
    AddProperty("Justification", FieldFlags::F_JUSTIFY, PK_CHOICE, kJustificationList);
    AddProperty("Reset Time", FieldFlags::F_RESETTIME, PK_TEXT, 0);
    AddProperty("Fore Color", FieldFlags::F_FORECOLOR, PK_CHOICE, kColorList);
    AddProperty("Back Color", FieldFlags::F_BACKCOLOR, PK_CHOICE, kColorList);
    AddProperty("Title Width", FieldFlags::F_TITLEWIDTH, PK_TEXT, 0);
    // Fields of other types that use this class, directly or as a base, do not list these four,
    // though both accessors below can handle their bits.
    if (field && IsPlainValueField(field->GetType())) {
        AddProperty("Click Capture", ValueField::F_CLICKCAPTURE, PK_CHOICE, kBooleanList);
        AddProperty("Min Value", ValueField::F_MINVALUE, PK_TEXT, 0);
        AddProperty("Max Value", ValueField::F_MAXVALUE, PK_TEXT, 0);
        AddProperty("Validity Check", ValueField::F_VALIDITYCHECK, PK_CHOICE, kBooleanList);
    }
}

ValueFieldPropertyPeer::~ValueFieldPropertyPeer() = default;

// Leaves text as it was when there is no field or the index names no property, so a caller should
// pass in a string whose old content is acceptable as the result.
void ValueFieldPropertyPeer::GetPropertyText(int index, std::string& text) {
    BaseField* field = GetField();
    if (!field || !GetPropertyAt(index))
        return;
    const auto* value = dynamic_cast<const ValueField*>(field);
    switch (GetPropertyBit(index)) {
    case FieldFlags::F_VALUE:
        // The type is asked for again on each call instead of being remembered from the
        // constructor, so the text matches what the field holds now.
        switch (field->GetValueType()) {
        case BaseField::kValueInteger:
            FormatInt(text, field->GetIntValue());
            break;
        case BaseField::kValueDouble:
            FormatDouble(text, field->GetDoubleValue());
            break;
        case BaseField::kValueDate:
            FormatDate(text, field->GetDateValue());
            break;
        case BaseField::kValueString: {
            const char* shown = field->GetStringValue();
            text = shown ? shown : "";
            break;
        }
        // A field without a value type has nothing to show; text keeps its content.
        default:
            break;
        }
        break;
    case FieldFlags::F_STATE:
        FormatChoice(text, field->GetState(), index);
        break;
    case FieldFlags::F_MANUAL:
        FormatChoice(text, field->GetManual(), index);
        break;
    case ValueField::F_STRINGLENGTH:
        // The length of a string field is kept as its integer value, so it is read through the
        // same getter as an integer field's value.
        FormatInt(text, field->GetIntValue());
        break;
    case ValueField::F_CLICKCAPTURE:
        FormatChoice(text, field->GetClickCapture() ? 1 : 0, index);
        break;
    case FieldFlags::F_BLANKABLE:
        FormatChoice(text, field->IsBlankable() ? 1 : 0, index);
        break;
    case FieldFlags::F_ROUNDTOFORMAT:
        FormatChoice(text, field->IsRoundToFormat() ? 1 : 0, index);
        break;
    case ValueField::F_VALIDITYCHECK:
        // A field that is not a ValueField has no such check and shows choice 0, the same as a
        // check that is switched off.
        FormatChoice(text, value && value->GetValidityCheck() ? 1 : 0, index);
        break;
    case FieldFlags::F_FORMAT:
        // A format may be a number outside the choice list, hence the helper that can also show a
        // plain integer.
        FormatChoiceOrInt(text, field->GetFormat(), index);
        break;
    case FieldFlags::F_TITLEWIDTH:
        FormatInt(text, field->GetTitleWidth());
        break;
    case FieldFlags::F_RESETTIME:
        FormatInt(text, field->GetResetTime());
        break;
    case FieldFlags::F_JUSTIFY:
        FormatChoice(text, field->GetJustify(), index);
        break;
    case FieldFlags::F_FORECOLOR:
        FormatChoice(text, field->GetForeColor(), index);
        break;
    case FieldFlags::F_BACKCOLOR:
        FormatChoice(text, field->GetBackColor(), index);
        break;
    case FieldFlags::F_MANUALSUPPORTMASK:
        FormatFlags(text, field->GetManualSupportMask(), index);
        break;
    case ValueField::F_FILTERSTRING: {
        const char* filter = value ? value->GetFilterString() : nullptr;
        text = filter ? filter : "";
        break;
    }
    case ValueField::F_MINVALUE:
    case ValueField::F_MAXVALUE:
        // The result of BoundText is not needed: for a type without bounds, such as a string, text
        // simply stays unchanged.
        if (value)
            BoundText(text, *value, GetPropertyBit(index) == ValueField::F_MINVALUE);
        break;
    default:
        BaseFieldPropertyPeer::GetPropertyText(index, text);
        break;
    }
}

// Parses first and calls the setter only on success, so text that cannot be parsed returns false
// and leaves the field as it was. For most properties true means that the text was parsed and
// handed to the setter, not that the setter took the value unaltered; the filter string instead
// passes on its setter's own answer.
bool ValueFieldPropertyPeer::SetPropertyText(int index, const char* text) {
    BaseField* field = GetField();
    if (!field || !text || !GetPropertyAt(index))
        return false;
    auto* value = dynamic_cast<ValueField*>(field);
    const int bit = GetPropertyBit(index);
    // Shared by the cases that parse an integer, a choice or a flag mask; it is used only after
    // the parser has reported success.
    int number = 0;
    switch (bit) {
    case FieldFlags::F_VALUE:
        switch (field->GetValueType()) {
        case BaseField::kValueInteger:
            if (!ParseInt(number, text))
                return false;
            field->SetIntValue(number);
            return true;
        case BaseField::kValueDouble: {
            double real = 0.0;
            if (!ParseDouble(real, text))
                return false;
            field->SetDoubleValue(real);
            return true;
        }
        case BaseField::kValueDate: {
            KQDate date;
            if (!ParseDate(date, text))
                return false;
            field->SetDateValue(date);
            return true;
        }
        case BaseField::kValueString:
            // Strings need no parsing, so an empty text is passed on as well.
            field->SetStringValue(text);
            return true;
        // Without a value type there is no telling how to read the text, so it is refused.
        default:
            return false;
        }
    case FieldFlags::F_STATE:
    case FieldFlags::F_MANUAL:
        // State and manual are parsed alike from their choice lists; the bit then decides which
        // setter receives the number.
        if (!ParseChoice(number, text, index))
            return false;
        if (bit == FieldFlags::F_STATE)
            field->SetState(number);
        else
            field->SetManual(number);
        return true;
    case ValueField::F_STRINGLENGTH:
        if (!ParseInt(number, text))
            return false;
        // Mirrors the getter: the length is stored as the integer value of the string field.
        field->SetIntValue(number);
        return true;
    case ValueField::F_CLICKCAPTURE:
    case FieldFlags::F_BLANKABLE:
    case FieldFlags::F_ROUNDTOFORMAT:
    case ValueField::F_VALIDITYCHECK: {
        if (!ParseChoice(number, text, index))
            return false;
        // Choice 1 switches the property on and any other parsed number switches it off, matching
        // the 1 and 0 that GetPropertyText formats.
        const bool on = number == 1;
        // The first three setters belong to BaseField and work for any field. The validity check
        // exists only in ValueField, so it comes last and returns false where the cast failed.
        if (bit == ValueField::F_CLICKCAPTURE)
            field->SetClickCapture(on);
        else if (bit == FieldFlags::F_BLANKABLE)
            field->SetBlankable(on);
        else if (bit == FieldFlags::F_ROUNDTOFORMAT)
            field->SetRoundToFormat(on);
        else if (value)
            value->SetValidityCheck(on);
        else
            return false;
        return true;
    }
    case FieldFlags::F_FORMAT:
    case FieldFlags::F_FORECOLOR:
    case FieldFlags::F_BACKCOLOR:
        // These three accept a listed choice or a plain number, and the bit again picks the
        // setter.
        if (!ParseChoiceOrInt(number, text, index))
            return false;
        if (bit == FieldFlags::F_FORMAT)
            field->SetFormat(number);
        else if (bit == FieldFlags::F_FORECOLOR)
            field->SetForeColor(number);
        else
            field->SetBackColor(number);
        return true;
    case FieldFlags::F_TITLEWIDTH:
    case FieldFlags::F_RESETTIME:
        if (!ParseInt(number, text))
            return false;
        if (bit == FieldFlags::F_TITLEWIDTH)
            field->SetTitleWidth(number);
        else
            field->SetResetTime(number);
        return true;
    case FieldFlags::F_MANUALSUPPORTMASK:
        // The text may name several flags of the property's list, which are combined into one
        // mask.
        if (!ParseFlags(number, text, index))
            return false;
        field->SetManualSupportMask(number);
        return true;
    case ValueField::F_FILTERSTRING:
        return value && value->SetFilterString(text);
    case ValueField::F_MINVALUE:
    case ValueField::F_MAXVALUE: {
        double bound = 0.0;
        // The cast is tested first, so a field without bounds refuses whatever the text is. A
        // bound is parsed as a double for each value type: an integer field takes one too, though
        // BoundText shows it through the integer getters, and a date field expects the day serial,
        // not a formatted date.
        if (!value || !ParseDouble(bound, text))
            return false;
        if (bit == ValueField::F_MINVALUE)
            value->SetMinValue(bound);
        else
            value->SetMaxValue(bound);
        return true;
    }
    default:
        return BaseFieldPropertyPeer::SetPropertyText(index, text);
    }
}

} // namespace TheTovrik

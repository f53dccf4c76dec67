/*
 * Replaces the value field's single value row with a unit choice and a count text, and its format
 * row with a list of term formats. Reads and writes are then routed by the property's bit: the two
 * term bits are handled here, and the rest goes on to the value field's peer.
 */
#include "peers/TermFieldPropertyPeer.h"

#include "fields/TermField.h"
#include "util/LeadingDecimal.h"

namespace TheTovrik {

TermFieldPropertyPeer::TermFieldPropertyPeer(BaseField* field) : ValueFieldPropertyPeer(field) {
    AddProperty("Value(TermUnit)", F_TERMUNIT, PK_CHOICE, kTermUnitsList);
    AddProperty("Value(TermCount)", F_TERMCOUNT, PK_TEXT, 0);
    RemovePropertyById(FieldFlags::F_VALUE);
    // The inherited format row goes before its replacement is added, because both carry the same
    // bit and a removal by id could not tell them apart.
    RemovePropertyById(FieldFlags::F_FORMAT);
    AddProperty("Format", FieldFlags::F_FORMAT, PK_CHOICE, kTermFormatsList);
}

TermFieldPropertyPeer::~TermFieldPropertyPeer() = default;

void TermFieldPropertyPeer::GetPropertyText(int index, std::string& text) {
    const auto* field = dynamic_cast<const TermField*>(GetField());
    // A field that is not a TermField yields -1 and takes the default branch.
    switch (field ? GetPropertyBit(index) : -1) {
    case F_TERMUNIT:
        FormatChoice(text, field->GetTermUnit(), index);
        break;
    case F_TERMCOUNT:
        FormatInt(text, field->GetTermCount());
        break;
    default:
        ValueFieldPropertyPeer::GetPropertyText(index, text);
        break;
    }
}

bool TermFieldPropertyPeer::SetPropertyText(int index, const char* text) {
    auto* field = dynamic_cast<TermField*>(GetField());
    int unit = 0;
    switch (field ? GetPropertyBit(index) : -1) {
    case F_TERMUNIT:
        // A unit text that does not parse leaves the field unchanged.
        if (!ParseChoice(unit, text, index))
            return false;
        field->SetTermUnit(unit);
        return true;
    case F_TERMCOUNT:
        field->SetTermCount(ParseLeadingDecimal(text ? text : ""));
        return true;
    default:
        return ValueFieldPropertyPeer::SetPropertyText(index, text);
    }
}

} // namespace TheTovrik

/*
 * Shows and edits a basis field as three separate entries. The constructor swaps the inherited
 * value entry for term unit, term count and day count, each under its own custom bit. Reads and
 * writes map the entry index back to that bit, and what matches none of the three goes on to
 * ValueFieldPropertyPeer.
 */
#include "peers/BasisFieldPropertyPeer.h"

#include "fields/BasisField.h"
#include "util/LeadingDecimal.h"

namespace TheTovrik {

BasisFieldPropertyPeer::BasisFieldPropertyPeer(BaseField* field) : ValueFieldPropertyPeer(field) {
    AddProperty("Value(TermUnit)", F_TERMUNIT, PK_CHOICE, kTermUnitsList);
    AddProperty("Value(TermCount)", F_TERMCOUNT, PK_TEXT, 0);
    AddProperty("Value(DayCount)", F_DAYCOUNT, PK_CHOICE, kDayCountsList);
    RemovePropertyById(FieldFlags::F_VALUE);
}

BasisFieldPropertyPeer::~BasisFieldPropertyPeer() = default;

void BasisFieldPropertyPeer::GetPropertyText(int index, std::string& text) {
    const auto* field = dynamic_cast<const BasisField*>(GetField());
    // Without a BasisField the switch gets -1, which matches no case here, so the base peer
    // answers.
    switch (field ? GetPropertyBit(index) : -1) {
    case F_TERMUNIT:
        FormatChoice(text, field->GetTermUnit(), index);
        break;
    case F_TERMCOUNT:
        FormatInt(text, field->GetTermCount());
        break;
    case F_DAYCOUNT:
        FormatChoice(text, field->GetDayCount(), index);
        break;
    default:
        ValueFieldPropertyPeer::GetPropertyText(index, text);
        break;
    }
}

bool BasisFieldPropertyPeer::SetPropertyText(int index, const char* text) {
    auto* field = dynamic_cast<BasisField*>(GetField());
    int choice = 0;
    switch (field ? GetPropertyBit(index) : -1) {
    case F_TERMUNIT:
        // The setter runs only after a successful parse, so rejected text leaves the unit as it
        // was.
        if (!ParseChoice(choice, text, index))
            return false;
        field->SetTermUnit(choice);
        return true;
    case F_TERMCOUNT:
        field->SetTermCount(ParseLeadingDecimal(text ? text : ""));
        return true;
    case F_DAYCOUNT:
        if (!ParseChoice(choice, text, index))
            return false;
        field->SetDayCount(choice);
        return true;
    default:
        return ValueFieldPropertyPeer::SetPropertyText(index, text);
    }
}

} // namespace TheTovrik

/*
 * Holds a payment term and a day count in one integer field and turns them into a short display
 * text. The setters here change the decoded basis_ first and hand its packed result to ValueField,
 * so that both hold the same integer; FormatText then reads basis_ alone. Click opens an editor on
 * the field, and AcceptWidgetValue takes the edited value back.
 */
#include "fields/BasisField.h"
#include "fields/FieldTypeCodes.h"
#include "fields/TermField.h"
#include "fields/ValueWidget.h"
#include "fields/WidgetFactory.h"
#include "lists/StringMapping.h"
#include "lists/StringMappingRegistry.h"

#include <string>
#include <utility>

namespace TheTovrik {

namespace {

constexpr const char* kInvalidTerm = "!Value";
constexpr const char* kMissingList = "!List";
constexpr int kMonthsPerYear = 12;

// Market names of whole bases, of terms (12, 6, 3, 1 and 0 months) and of day counts.
const StringMapping& WholeBasisNames() {
    static const StringMapping names("AM=12300|A5|AB=12305|AE=12308|SM=6300|S5|SB=6305|SE=6308|QM=3300|Q5|"
                                     "QB=3305|QE=3308|MM=1300|M5|MB=1305|ME=1308|ZM=300|Z5|ZB=305|ZE=308");
    return names;
}

const StringMapping& TermNames() {
    // The values are whole bases without their last two digits: "AM" is 12300, and 12300 / 100 =
    // 123 is "A".
    static const StringMapping names("A=123|S=63|Q=33|M=13|Z=3");
    return names;
}

const StringMapping& DayCountNames() {
    static const StringMapping names("M|5|B=5|E=8");
    return names;
}

// The short name of the row whose value is given, or null.
const std::string* NameOf(const StringMapping& names, int32_t value) {
    const int row = names.FindRowByValue(value);
    return row >= 0 ? names.GetShortName(row) : nullptr;
}

} // namespace

BasisField::BasisField(int32_t id, FieldList* list) : ValueField(id, list, FT_INTEGER) {
    SetType(FT_BASIS);
    SetBlankable(false);
    // Drops the change mark that setting the class default may have left.
    GetChangeFlags().Clear();
}

// The decoded basis is taken as it is, for the same reason as the term field's.
BasisField::BasisField(const BasisField& other) : ValueField(other), basis_(other.basis_) {}

std::unique_ptr<BaseField> BasisField::Clone() const {
    // The copy constructor is protected, out of reach of make_unique, hence the plain new.
    return std::unique_ptr<BaseField>(new BasisField(*this));
}

bool BasisField::SetIntValue(int32_t value) {
    basis_.Set(value);
    // Passes on basis_.Get(), not value: 12345 has the day count 45 and is refused, so ValueField
    // gets the previous basis.
    return ValueField::SetIntValue(basis_.Get());
}

bool BasisField::SetDayCount(int dayCount) {
    // A day count of 12 is refused and leaves basis_ alone; the old basis is then applied again.
    basis_.SetDayCount(dayCount);
    return SetIntValue(basis_.Get());
}

bool BasisField::SetTermCount(int count) {
    basis_.SetTermCount(count);
    return SetIntValue(basis_.Get());
}

bool BasisField::SetTermUnit(int unit) {
    basis_.SetTermUnit(unit);
    return SetIntValue(basis_.Get());
}

void BasisField::FormatText() {
    // A whole name goes before the composed text: 12300 shows as "AM", without a slash.
    if (const std::string* name = NameOf(WholeBasisNames(), basis_.Get())) {
        SetDisplayText(*name);
        return;
    }
    const TermValue& term = basis_.GetTermValue();
    if (!TermValue::IsValid(term.Get())) {
        SetDisplayText(kInvalidTerm);
        return;
    }
    std::string text = term.HasModifier() ? "~" : "";
    const StringMappingRegistry& global = StringMappingRegistry::Global();
    if (const std::string* name = NameOf(TermNames(), term.Get())) {
        text += *name;
    } else if (term.GetCount() != 0 && term.GetCount() % kMonthsPerYear == 0 &&
               term.GetUnit() == TermValue::kMonths) {
        // Months that make whole years: a count of 24 gives "2Y", while 18 goes on to the count
        // and unit name.
        text += std::to_string(term.GetCount() / kMonthsPerYear) + "Y";
    } else if (const StringMapping* units = global.Lookup(kTermUnitsList)) {
        text += std::to_string(term.GetCount());
        if (const std::string* unit = units->GetShortName(term.GetUnit()))
            text += *unit;
    } else {
        // Replaces a "~" already written; the slash and the day count still follow.
        text = kMissingList;
    }
    text += "/";
    if (const std::string* name = NameOf(DayCountNames(), basis_.GetDayCount())) {
        text += *name;
    } else if (const StringMapping* dayCounts = global.Lookup(kDayCountsList)) {
        if (const std::string* dayCount = dayCounts->GetShortName(basis_.GetDayCount()))
            text += *dayCount;
    } else {
        // Replaces the term text as well, so "!List" stands alone.
        text = kMissingList;
    }
    SetDisplayText(std::move(text));
}

void BasisField::Click() {
    WidgetFactory* factory = GetWidgetFactory();
    if (ValueWidget* editor = factory ? factory->CreateBasisWidget(*this) : nullptr)
        GiveTermEditorParameters(*this, *editor, false);
}

void BasisField::AcceptWidgetValue(platform::Window* widget) {
    AcceptIntegerEditorValue(*this, widget);
}

} // namespace TheTovrik

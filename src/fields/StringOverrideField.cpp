#include "fields/StringOverrideField.h"
#include "fields/FieldTypeCodes.h"

#include <cmath>
#include <limits>

namespace TheTovrik {

StringOverrideField::StringOverrideField(int32_t id, FieldList* list) : ValueField(id, list, FT_DOUBLE) {
    SetType(FT_STRINGOVERRIDE);
}

// The copy takes the list text with the table, so that a copied field stores the same rows it
// shows.
StringOverrideField::StringOverrideField(const StringOverrideField& other)
    : ValueField(other), overrides_(other.overrides_), listText_(other.listText_) {}

std::unique_ptr<BaseField> StringOverrideField::Clone() const {
    return std::unique_ptr<BaseField>(new StringOverrideField(*this));
}

bool StringOverrideField::SetStringValue(const char* text) {
    const std::string value(text ? text : "");
    const bool changed = value != listText_;
    if (changed) {
        // An empty text would parse as one nameless row of value 0 and blank out the value 0.
        if (value.empty())
            overrides_.ClearRows();
        else
            overrides_.SetText(value.c_str(), -1);
        listText_ = value;
        StartBlinking();
        FormatText();
        Invalidate();
    }
    return MarkChange(F_LISTTEXT, changed);
}

void StringOverrideField::FormatText() {
    const double value = GetDoubleValue();
    // Only whole numbers within the table's value range can name a row; NaN and infinities never do.
    const bool whole = std::fmod(value, 1.0) == 0.0 && value >= std::numeric_limits<int32_t>::min() &&
                       value <= std::numeric_limits<int32_t>::max();
    if (whole) {
        const int row = overrides_.FindRowByValue(static_cast<int32_t>(value));
        if (const std::string* name = row >= 0 ? overrides_.GetShortName(row) : nullptr) {
            SetDisplayText(*name);
            return;
        }
    }
    ValueField::FormatText();
}

} // namespace TheTovrik

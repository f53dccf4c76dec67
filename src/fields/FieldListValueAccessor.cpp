/*
 * Reads and writes the value of one chosen field at a time. SelectField looks the field up in the
 * list by id, SetField takes it directly, and later calls work on that choice. The setters pass
 * through Apply, which calls MarkChanged only when the field reports a change. Without a field,
 * setters return false and getters return a default.
 */
#include "fields/FieldListValueAccessor.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"

#include <limits>

namespace TheTovrik {

FieldListValueAccessor::FieldListValueAccessor(FieldList* list) : list_(list) {}

int32_t FieldListValueAccessor::GetFieldId() const {
    return field_ ? field_->GetId() : -1;
}

// A failed lookup drops the earlier choice. Without a list the choice is left as it was, and the
// result tells whether there is one.
bool FieldListValueAccessor::SelectField(int32_t id) {
    if (list_)
        field_ = list_->FindField(id);
    return field_ != nullptr;
}

bool FieldListValueAccessor::SetField(BaseField* field) {
    field_ = field;
    return field_ != nullptr;
}

int32_t FieldListValueAccessor::GetValueType() const {
    return field_ ? field_->GetValueType() : kNoValue;
}

// The result says that a field was there to take the value, not that the value changed; the
// setter's own result only decides about MarkChanged.
template <class Set> bool FieldListValueAccessor::Apply(Set set) {
    if (!field_)
        return false;
    if (set(*field_))
        MarkChanged();
    return true;
}

bool FieldListValueAccessor::SetManual(int32_t code) {
    return Apply([code](BaseField& field) { return field.SetManual(code); });
}

int32_t FieldListValueAccessor::GetManual() const {
    return field_ ? field_->GetManual() : 0;
}

bool FieldListValueAccessor::SetIntValue(int32_t value) {
    return Apply([value](BaseField& field) { return field.SetIntValue(value); });
}

bool FieldListValueAccessor::SetDoubleValue(double value) {
    return Apply([value](BaseField& field) { return field.SetDoubleValue(value); });
}

bool FieldListValueAccessor::SetDateValue(const KQDate& value) {
    return Apply([&value](BaseField& field) { return field.SetDateValue(value); });
}

bool FieldListValueAccessor::SetStringValue(std::string_view value) {
    // A string_view need not end in a null character, so the text is copied to get one. The field
    // receives no length, so it sees the text only up to the first embedded null.
    const std::string text(value);
    return Apply([&text](BaseField& field) { return field.SetStringValue(text.c_str()); });
}

bool FieldListValueAccessor::SetBinaryValue(const uint8_t* data, size_t length) {
    // Fields count their bytes in an int.
    if (length > static_cast<size_t>(std::numeric_limits<int>::max()))
        return false;
    return Apply(
        [data, length](BaseField& field) { return field.SetBinaryValue(data, static_cast<int>(length)); });
}

bool FieldListValueAccessor::SetState(int32_t state) {
    return Apply([state](BaseField& field) { return field.SetState(state); });
}

// The default stands in for a missing field only; a chosen field always answers for itself.
int32_t FieldListValueAccessor::GetIntValue(int32_t defaultValue) const {
    return field_ ? field_->GetIntValue() : defaultValue;
}

double FieldListValueAccessor::GetDoubleValue(double defaultValue) const {
    return field_ ? field_->GetDoubleValue() : defaultValue;
}

KQDate FieldListValueAccessor::GetDateValue(const KQDate& defaultValue) const {
    return field_ ? field_->GetDateValue() : defaultValue;
}

std::string FieldListValueAccessor::GetStringValue() const {
    const char* text = GetStringValue(nullptr);
    // Constructing a std::string from a null pointer is undefined, so null becomes an empty
    // string.
    return text ? text : "";
}

const char* FieldListValueAccessor::GetStringValue(const char* defaultValue) const {
    return field_ ? field_->GetStringValue() : defaultValue;
}

std::vector<uint8_t> FieldListValueAccessor::GetBinaryValue() const {
    // Must start at 0, because the overload below leaves the length untouched when no field is
    // chosen.
    int length = 0;
    const uint8_t* data = GetBinaryValue(length, nullptr);
    if (!data || length <= 0)
        return {};
    return std::vector<uint8_t>(data, data + length);
}

const uint8_t* FieldListValueAccessor::GetBinaryValue(int& length, const uint8_t* defaultValue) const {
    if (!field_)
        return defaultValue;
    return field_->GetBinaryValue(length);
}

int32_t FieldListValueAccessor::GetState() const {
    return field_ ? field_->GetState() : 0;
}

} // namespace TheTovrik

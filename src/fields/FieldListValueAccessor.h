#pragma once

#include "platform/Guarded.h"
#include "util/ValueAccessor.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace TheTovrik {

class BaseField;
class FieldList;

// Typed access to the value of one field of a field list, chosen by id: the field's own getters
// and setters do the work. Setters answer whether a field took the value, and record in the
// changed flag whether the field reported a change. GUI thread only.
class FieldListValueAccessor : public ValueAccessor {
public:
    // The list is borrowed; null selects nothing by id.
    explicit FieldListValueAccessor(FieldList* list);

    // -1 without a field.
    int32_t GetFieldId() const;
    // The list's field of that id, or none; returns whether a field is selected.
    bool SelectField(int32_t id);
    // Selects a field of any list directly; false for none.
    virtual bool SetField(BaseField* field);
    BaseField* GetField() const { return field_.Get(); }
    bool IsValueTypeFixed() const { return true; }

    bool HasField() const override { return field_ != nullptr; }
    // -1 without a field.
    int32_t GetValueType() const override;
    bool HasManual() const override { return true; }
    bool SetManual(int32_t code) override;
    int32_t GetManual() const override;

    bool SetIntValue(int32_t value) override;
    bool SetDoubleValue(double value) override;
    bool SetDateValue(const KQDate& value) override;
    bool SetStringValue(std::string_view value) override;
    bool SetBinaryValue(const uint8_t* data, size_t length) override;
    bool SetState(int32_t state) override;

    // Without a field the getters answer their default.
    int32_t GetIntValue(int32_t defaultValue) const override;
    double GetDoubleValue() const override { return GetDoubleValue(0.0); }
    double GetDoubleValue(double defaultValue) const;
    KQDate GetDateValue() const override { return GetDateValue(KQDate()); }
    KQDate GetDateValue(const KQDate& defaultValue) const;
    void* GetObjectValue() const override { return nullptr; }
    // A field without a text answers the empty text.
    std::string GetStringValue() const override;
    const char* GetStringValue(const char* defaultValue) const;
    std::vector<uint8_t> GetBinaryValue() const override;
    const uint8_t* GetBinaryValue(int& length, const uint8_t* defaultValue) const;
    // 0 without a field.
    int32_t GetState() const override;

private:
    // Applies a field setter and keeps what it reported; false without a field.
    template <class Set> bool Apply(Set set);

    platform::Guarded<FieldList> list_;
    platform::Guarded<BaseField> field_;
};

} // namespace TheTovrik

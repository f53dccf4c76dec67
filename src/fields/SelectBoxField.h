#pragma once

#include "fields/ValueField.h"

#include <cstdint>
#include <memory>

namespace TheTovrik {

// A small on/off box (type 15): an integer value of 0 or 1, toggled by a click and shown as a
// triangle pointing right while on. GUI thread only.
class SelectBoxField : public ValueField {
public:
    static constexpr int kBoxWidth = 10;
    static constexpr int kBoxHeight = 16;

    SelectBoxField(int32_t id, FieldList* list);

    std::unique_ptr<BaseField> Clone() const override;
    int32_t GetValueType() const override { return kValueInteger; }
    // Any value other than 0 is on.
    bool SetIntValue(int32_t value) override;
    // Toggles and reports the field, enabled or not.
    void Click() override;
    void PaintValue(platform::DC& dc) override;

protected:
    SelectBoxField(const SelectBoxField& other) = default;
    // The box's corners come from the whole field.
    bool ShowsChangesInValueArea() const override { return false; }
};

} // namespace TheTovrik

#pragma once

#include "fields/ButtonField.h"

#include <cstdint>
#include <memory>

namespace TheTovrik {

// A push button whose caption is its own double value, formatted like a double value field's;
// pressing it sends the value back. It has no title and none of the button kinds' items.
class DoubleButtonField : public ButtonField {
public:
    DoubleButtonField(int32_t id, FieldList* list);

    std::unique_ptr<BaseField> Clone() const override;
    int32_t GetValueType() const override { return kValueDouble; }
    // Marks the value group without changing the value, so that the press is sent.
    void Click() override;
    void PaintValue(platform::DC&) override { UpdateFromList(); }
    void UpdateFromList() override;

protected:
    DoubleButtonField(const DoubleButtonField& other);
};

} // namespace TheTovrik

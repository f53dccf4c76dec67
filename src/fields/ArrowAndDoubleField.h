#pragma once

#include "fields/ValueField.h"

#include <cstdint>
#include <memory>

namespace TheTovrik {

// A number shown as text with an arrow box beside it (32); the box shows a separate trend value
// from -2 to 2, reached through the integer value. GUI thread only.
class ArrowAndDoubleField : public ValueField {
public:
    // The arrow value.
    static constexpr int F_ARROW = FieldFlags::F_CUSTOM1;
    static constexpr int32_t kMinArrow = -2;
    static constexpr int32_t kMaxArrow = 2;

    ArrowAndDoubleField(int32_t id, FieldList* list);

    std::unique_ptr<BaseField> Clone() const override;
    int32_t GetValueType() const override { return kValueDouble; }
    // The arrow value.
    int32_t GetIntValue() const override { return arrow_; }
    // False and no change outside -2 to 2.
    bool SetIntValue(int32_t value) override;
    void PaintValue(platform::DC& dc) override;

protected:
    ArrowAndDoubleField(const ArrowAndDoubleField& other) = default;

private:
    int32_t arrow_ = 0;
};

} // namespace TheTovrik

#pragma once

#include "fields/ValueField.h"

#include <cstdint>
#include <memory>

namespace TheTovrik {

// An integer from -2 to 2 shown as an arrow (28): 1 and -1 solid, 2 and -2 hollow, up for
// positive values, none for 0. GUI thread only.
class ArrowField : public ValueField {
public:
    static constexpr int32_t kMinArrow = -2;
    static constexpr int32_t kMaxArrow = 2;
    static constexpr int kArrowFieldWidth = 9;

    ArrowField(int32_t id, FieldList* list);

    std::unique_ptr<BaseField> Clone() const override;
    int32_t GetValueType() const override { return kValueInteger; }
    // False and no change outside -2 to 2.
    bool SetIntValue(int32_t value) override;
    void PaintValue(platform::DC& dc) override;

protected:
    ArrowField(const ArrowField& other) = default;
};

} // namespace TheTovrik

#pragma once

#include "fields/ListField.h"

#include <cstdint>
#include <memory>

namespace TheTovrik {

// A list field choosing a curve construction method: its items are the program's global list 6,
// shared with every other curve field, and its value starts at 1. GUI thread only.
class CurveField : public ListField {
public:
    static constexpr int kCurveMethodsList = 6;

    // Without a registered global list 6 the field has no items.
    CurveField(int32_t id, FieldList* list);

    // The copy holds a private copy of the items.
    std::unique_ptr<BaseField> Clone() const override;

protected:
    CurveField(const CurveField& other) = default;
};

} // namespace TheTovrik

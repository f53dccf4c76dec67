/*
 * Sets up a list field on a global list with the starting value 1.
 */
#include "fields/CurveField.h"

#include "fields/FieldTypeCodes.h"

namespace TheTovrik {

CurveField::CurveField(int32_t id, FieldList* list) : ListField(id, list) {
    SetType(FT_CURVE);
    SetListById(kCurveMethodsList, true);
    SetIntValue(1);
    // Cleared last, so this setup does not count as a change.
    GetChangeFlags().Clear();
}

std::unique_ptr<BaseField> CurveField::Clone() const {
    return std::unique_ptr<BaseField>(new CurveField(*this));
}

} // namespace TheTovrik

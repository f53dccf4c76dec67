/*
 * Maps a group bit to the matching getter or setter of a spin button field, so that the peers can
 * work with bits and need not name each accessor. Integer and double accessors are kept apart, and
 * SetNumber chooses between them by a data type the caller passes in.
 */
#include "peers/SpinButtonGroups.h"

#include "fields/SpinButtonField.h"

namespace TheTovrik {

// Callers with an arbitrary bit must ask this first, because the accessors below do not reject a
// bit outside these four.
bool SpinButtonGroups::IsNumberBit(int bit) {
    return bit == FieldFlags::F_VALUE || bit == SpinButtonField::F_STEP ||
           bit == SpinButtonField::F_LOWERRANGE || bit == SpinButtonField::F_UPPERRANGE;
}

int32_t SpinButtonGroups::GetInt(const SpinButtonField& field, int bit) {
    switch (bit) {
    case FieldFlags::F_VALUE:
        return field.GetIntValue();
    case SpinButtonField::F_STEP:
        return field.GetStepInt();
    case SpinButtonField::F_LOWERRANGE:
        return field.GetMinInt();
    // The upper range is the default case, so an unlisted bit would end up here as well.
    default:
        return field.GetMaxInt();
    }
}

double SpinButtonGroups::GetDouble(const SpinButtonField& field, int bit) {
    switch (bit) {
    case FieldFlags::F_VALUE:
        return field.GetDoubleValue();
    case SpinButtonField::F_STEP:
        return field.GetStepDouble();
    case SpinButtonField::F_LOWERRANGE:
        return field.GetMinDouble();
    default:
        return field.GetMaxDouble();
    }
}

void SpinButtonGroups::SetInt(SpinButtonField& field, int bit, int32_t value) {
    switch (bit) {
    case FieldFlags::F_VALUE:
        field.SetIntValue(value);
        break;
    case SpinButtonField::F_STEP:
        field.SetStepInt(value);
        break;
    case SpinButtonField::F_LOWERRANGE:
        field.SetMinInt(value);
        break;
    default:
        field.SetMaxInt(value);
        break;
    }
}

void SpinButtonGroups::SetDouble(SpinButtonField& field, int bit, double value) {
    switch (bit) {
    case FieldFlags::F_VALUE:
        field.SetDoubleValue(value);
        break;
    case SpinButtonField::F_STEP:
        field.SetStepDouble(value);
        break;
    case SpinButtonField::F_LOWERRANGE:
        field.SetMinDouble(value);
        break;
    default:
        field.SetMaxDouble(value);
        break;
    }
}

// The data type is a parameter so that a refresh can follow its source and not the field. For an
// integer, 2.9 is set as 2 and -2.9 as -2.
void SpinButtonGroups::SetNumber(SpinButtonField& field, int32_t dataType, int bit, double value) {
    if (dataType == SpinButtonField::kInteger)
        SetInt(field, bit, SpinButtonField::Truncate(value));
    else
        SetDouble(field, bit, value);
}

} // namespace TheTovrik

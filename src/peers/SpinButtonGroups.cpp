#include "peers/SpinButtonGroups.h"

#include "fields/SpinButtonField.h"

namespace TheTovrik {

using Field = SpinButtonField;

bool SpinButtonGroups::IsNumberBit(int bit) {
    return bit == FieldFlags::F_VALUE || bit == Field::F_STEP || bit == Field::F_LOWERRANGE ||
           bit == Field::F_UPPERRANGE;
}

int32_t SpinButtonGroups::GetInt(const Field& field, int bit) {
    switch (bit) {
    case FieldFlags::F_VALUE:
        return field.GetIntValue();
    case Field::F_STEP:
        return field.GetStepInt();
    case Field::F_LOWERRANGE:
        return field.GetMinInt();
    default:
        return field.GetMaxInt();
    }
}

double SpinButtonGroups::GetDouble(const Field& field, int bit) {
    switch (bit) {
    case FieldFlags::F_VALUE:
        return field.GetDoubleValue();
    case Field::F_STEP:
        return field.GetStepDouble();
    case Field::F_LOWERRANGE:
        return field.GetMinDouble();
    default:
        return field.GetMaxDouble();
    }
}

void SpinButtonGroups::SetInt(Field& field, int bit, int32_t value) {
    switch (bit) {
    case FieldFlags::F_VALUE:
        field.SetIntValue(value);
        break;
    case Field::F_STEP:
        field.SetStepInt(value);
        break;
    case Field::F_LOWERRANGE:
        field.SetMinInt(value);
        break;
    default:
        field.SetMaxInt(value);
        break;
    }
}

void SpinButtonGroups::SetDouble(Field& field, int bit, double value) {
    switch (bit) {
    case FieldFlags::F_VALUE:
        field.SetDoubleValue(value);
        break;
    case Field::F_STEP:
        field.SetStepDouble(value);
        break;
    case Field::F_LOWERRANGE:
        field.SetMinDouble(value);
        break;
    default:
        field.SetMaxDouble(value);
        break;
    }
}

void SpinButtonGroups::SetNumber(Field& field, int32_t dataType, int bit, double value) {
    if (dataType == Field::kInteger)
        SetInt(field, bit, Field::Truncate(value));
    else
        SetDouble(field, bit, value);
}

} // namespace TheTovrik

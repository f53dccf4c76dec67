#pragma once

#include <cstdint>

namespace TheTovrik {

class SpinButtonField;

// The groups of a spin button field that take the field's data type: value, step and range, each
// read and set as an integer or as a double.
class SpinButtonGroups {
public:
    static bool IsNumberBit(int bit);
    static int32_t GetInt(const SpinButtonField& field, int bit);
    static double GetDouble(const SpinButtonField& field, int bit);
    static void SetInt(SpinButtonField& field, int bit, int32_t value);
    static void SetDouble(SpinButtonField& field, int bit, double value);
    // By the data type given: an integer, truncated toward zero, or a double.
    static void SetNumber(SpinButtonField& field, int32_t dataType, int bit, double value);
};

} // namespace TheTovrik

/*
 * Copies a value between two accessors through their virtual getters and setters. CopyValue
 * settles the target's type, then copies state, value and manual code in that order, while
 * CopyTypedValue converts between numeric types by way of a double.
 */
#include "util/ValueAccessor.h"

#include "util/KQException.h"

#include <cmath>

namespace TheTovrik {

bool ValueAccessor::IsNumericType(int32_t type) {
    return type == kIntValue || type == kDoubleValue || type == kDateValue;
}

void ValueAccessor::ApplyFailureState() {
    if (failureState_ == 0)
        return;
    try {
        SetState(failureState_);
    } catch (const KQException&) {
        // The copy has failed already; a target that cannot even take the failure state keeps
        // whatever state it has.
    }
}

bool ValueAccessor::CopyValue(const ValueAccessor& source) {
    changed_ = false;
    if (!HasField())
        return false;
    try {
        if (!source.HasField() || source.GetValueType() == kNoValue) {
            ApplyFailureState();
            return false;
        }
        const int32_t sourceType = source.GetValueType();
        if (GetValueType() != sourceType && CanChangeValueType())
            SetValueType(sourceType);
        // Read again because the target may have kept its own type. Differing types pass only if
        // both are numeric and conversion is allowed: integer to double does, integer to string
        // does not.
        const int32_t targetType = GetValueType();
        if (targetType != sourceType &&
            (!allowConversion_ || !IsNumericType(sourceType) || !IsNumericType(targetType))) {
            ApplyFailureState();
            return false;
        }

        const int32_t state = source.GetState();
        if (!SetState(state))
            return false;
        // With a nonzero state the value is normally not copied, and the target takes just the
        // state and the manual code.
        if ((state == 0 || copyAnyState_) && !CopyTypedValue(source, sourceType, targetType)) {
            ApplyFailureState();
            return false;
        }
    } catch (const KQException&) {
        ApplyFailureState();
        return false;
    }

    if (copyManual_ && HasManual() && source.HasManual()) {
        try {
            return SetManual(source.GetManual());
        } catch (const KQException&) {
            return false;
        }
    }
    return true;
}

bool ValueAccessor::CopyTypedValue(const ValueAccessor& source, int32_t sourceType, int32_t targetType) {
    const bool converting = sourceType != targetType;
    double number = 0.0;
    switch (sourceType) {
    case kIntValue:
        number = source.GetIntValue(0);
        break;
    case kDoubleValue:
        number = source.GetDoubleValue();
        break;
    case kDateValue:
        // A date copied to a date skips the double and is passed on as it is below.
        if (converting)
            number = source.GetDateValue().AsDouble();
        break;
    default:
        break;
    }

    switch (targetType) {
    case kIntValue: {
        // Truncation comes before the range check: 3.9 gives 3, -3.9 gives -3, and 2147483647.5
        // still fits. Integers pass through the double exactly.
        const double truncated = std::trunc(number);
        // Outside the integer's range (or not a number) there is no integer to give.
        if (!(truncated >= -2147483648.0 && truncated <= 2147483647.0))
            return false;
        return SetIntValue(static_cast<int32_t>(truncated));
    }
    case kDoubleValue:
        return SetDoubleValue(number);
    case kDateValue: {
        if (!converting)
            return SetDateValue(source.GetDateValue());
        // The date range's serials; anything else has no date.
        if (!(number >= KQDate::MinValue() && number < std::floor(KQDate::MaxValue()) + 1.0))
            return false;
        // The whole last day is accepted: if the maximum were 100.5, 100.75 would pass and 101
        // would not. NaN fails the comparison.
        KQDate date;
        date.SetFromDouble(number);
        return SetDateValue(date);
    }
    case kObjectValue:
        return SetObjectValue(source.GetObjectValue());
    case kStringValue:
        return SetStringValue(source.GetStringValue());
    case kBinaryValue: {
        // The named copy keeps the bytes alive while the setter reads them.
        const std::vector<uint8_t> bytes = source.GetBinaryValue();
        return SetBinaryValue(bytes.data(), bytes.size());
    }
    default:
        return false;
    }
}

} // namespace TheTovrik

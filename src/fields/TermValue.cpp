/*
 * Packs and unpacks terms held as one signed integer. The getters split the magnitude and give the
 * sign back to the count, and the part setters rebuild the value from the parts they leave alone,
 * without the check that Set makes.
 */
#include "fields/TermValue.h"

#include <cstdlib>

namespace TheTovrik {

namespace {

constexpr int64_t kCountDigits = 100000;

int64_t Magnitude(int32_t value) {
    // Widened first, because the magnitude of the lowest 32-bit value does not fit in 32 bits.
    return std::llabs(int64_t{value});
}

} // namespace

int32_t PackTermValue(int count, int unit, bool modifier) {
    const bool negative = count < 0;
    // Count -5 with unit 3 gives -50 - 3 = -53.
    int64_t packed = int64_t{count} * 10 + (negative ? -int64_t{unit} : int64_t{unit});
    if (modifier)
        packed += negative ? -TermValue::kModifier : TermValue::kModifier;
    return static_cast<int32_t>(packed);
}

int TermValue::GetCount() const {
    const int count = static_cast<int>(Magnitude(value_) / 10 % kCountDigits);
    return value_ < 0 ? -count : count;
}

int TermValue::GetUnit() const {
    return static_cast<int>(Magnitude(value_) % 10);
}

bool TermValue::HasModifier() const {
    return Magnitude(value_) / kModifier != 0;
}

bool TermValue::IsValid(int32_t value) {
    const int unit = static_cast<int>(Magnitude(value) % 10);
    return unit < kSpecial || (unit == kSpecial && value == kSpecialTerm);
}

void TermValue::Set(int32_t value) {
    if (IsValid(value))
        value_ = value;
}

void TermValue::SetCount(int count) {
    value_ = PackTermValue(count, GetUnit(), HasModifier());
}

void TermValue::SetUnit(int unit) {
    value_ = PackTermValue(GetCount(), unit, HasModifier());
}

} // namespace TheTovrik

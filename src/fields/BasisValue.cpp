/*
 * Splits a basis integer into term and day count, and packs it again when either part is set.
 */
#include "fields/BasisValue.h"

#include <cstdlib>

namespace TheTovrik {

int BasisValue::GetDayCount() const {
    // Widened first, because the magnitude of the smallest int32_t does not fit in 32 bits.
    return static_cast<int>(std::llabs(int64_t{basis_}) % 100);
}

void BasisValue::Set(int32_t basis) {
    if (!IsValidDayCount(static_cast<int>(std::llabs(int64_t{basis}) % 100)))
        return;
    basis_ = basis;
    term_.Set(basis / 100);
}

void BasisValue::Pack(int dayCount) {
    const int64_t term = int64_t{term_.Get()} * 100;
    // Moves away from zero, so GetDayCount reads the same digits back: term -123 with day count 5
    // gives -12305.
    basis_ = static_cast<int32_t>(term < 0 ? term - dayCount : term + dayCount);
}

void BasisValue::SetDayCount(int dayCount) {
    if (IsValidDayCount(dayCount))
        Pack(dayCount);
}

void BasisValue::Repack() {
    Pack(GetDayCount());
}

void BasisValue::SetTermCount(int count) {
    term_.SetCount(count);
    Repack();
}

void BasisValue::SetTermUnit(int unit) {
    term_.SetUnit(unit);
    Repack();
}

} // namespace TheTovrik

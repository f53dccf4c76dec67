#pragma once

#include <cstdint>

namespace TheTovrik {

// A term packed into one integer v: the unit is |v| mod 10 (0 days, 1 business days, 2 weeks,
// 3 months shown as years and months, 4 years, 5 months only, 6 a special term that is only ever
// the whole value 6), the count (|v| / 10) mod 100000 with the sign of v, and a modifier
// (|v| / 1000000 not 0). A negative term has every part negative.
class TermValue {
public:
    static constexpr int kDays = 0;
    static constexpr int kBusinessDays = 1;
    static constexpr int kWeeks = 2;
    static constexpr int kMonths = 3;
    static constexpr int kYears = 4;
    static constexpr int kMonthsOnly = 5;
    static constexpr int kSpecial = 6;
    static constexpr int32_t kSpecialTerm = 6;
    static constexpr int32_t kModifier = 1000000;

    TermValue() = default;

    int32_t Get() const { return value_; }
    int GetCount() const;
    int GetUnit() const;
    bool HasModifier() const;

    static bool IsValid(int32_t value);
    // An invalid value changes nothing.
    void Set(int32_t value);
    // Neither checks the result.
    void SetCount(int count);
    void SetUnit(int unit);

private:
    int32_t value_ = 0;
};

// count × 10 + unit + modifier, unit and modifier taking the sign of the count. Wraps to 32 bits.
int32_t PackTermValue(int count, int unit, bool modifier);

} // namespace TheTovrik

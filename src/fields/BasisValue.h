#pragma once

#include "fields/TermValue.h"

#include <cstdint>

namespace TheTovrik {

// A basis packed into one integer b = term × 100 + day count, the day count subtracted instead
// when term × 100 is negative. Day counts 0 to 9: Act360, Act365, Act365Japan, ActAct,
// Act365ISDA, 30360ISDA, 303060PSA, 30360SIA, 30360E, 30365E.
class BasisValue {
public:
    static constexpr int kDayCountLimit = 10;

    BasisValue() = default;

    int32_t Get() const { return basis_; }
    int GetDayCount() const;
    int32_t GetTerm() const { return term_.Get(); }
    const TermValue& GetTermValue() const { return term_; }
    int GetTermCount() const { return term_.GetCount(); }
    int GetTermUnit() const { return term_.GetUnit(); }
    bool HasTermModifier() const { return term_.HasModifier(); }

    static bool IsValidDayCount(int dayCount) { return dayCount >= 0 && dayCount < kDayCountLimit; }
    // Refused unless the day count is valid; an invalid term part keeps the previous term while the
    // basis is stored.
    void Set(int32_t basis);
    // Refused outside 0 to 9; the term part stays.
    void SetDayCount(int dayCount);
    // The basis again from the term part and the current day count.
    void Repack();
    void SetTermCount(int count);
    void SetTermUnit(int unit);

private:
    void Pack(int dayCount);

    int32_t basis_ = 0;
    TermValue term_;
};

} // namespace TheTovrik

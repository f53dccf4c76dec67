#pragma once

#include "controls/BaseWidget.h"

#include <string>

namespace TheTovrik {

// The editor of a term: a count in one of five unit modes chosen on buttons, stepped, negated or
// typed on a nested key pad; the term shown in the value field is what OK returns. GUI thread
// only.
class TermWidget : public BaseWidget {
public:
    static constexpr int kValue = 1;
    static constexpr int kOk = 2;
    static constexpr int kCancel = 3;
    static constexpr int kClear = 4;
    static constexpr int kKeyPad = 5;
    static constexpr int kNegative = 6;
    static constexpr int kFirstCount = 10;
    static constexpr int kCountHolder = 15;
    static constexpr int kLastCount = 52;
    static constexpr int kFirstMonth = 80;
    static constexpr int kMonthHolder = 90;
    static constexpr int kLastMonth = 91;
    static constexpr int kFirstMode = 100;
    static constexpr int kModeHolder = 103;
    static constexpr int kUp = 105;
    static constexpr int kDown = 106;

    enum Mode { kYearsAndMonths, kMonthsOnly, kWeeks, kDays, kBusinessDays, kModeCount };

    explicit TermWidget(WidgetHost* host);

    int32_t GetFormat() const override { return format_; }
    void SetFormat(int32_t format) override;
    void SetIntValue(int32_t term) override;
    int32_t GetIntValue() const override { return term_; }
    void UpdateDisplay() override {}
    void OnFieldEvent(BaseField* field) override;
    bool HandleField(int id);

    Mode GetMode() const { return mode_; }
    // The count c of unit u in another unit (0 days, 1 business days, 2 weeks, 3 months, 4 years,
    // 5 months only; 6 for months within the year).
    static int Convert(int count, int unit, int target);

private:
    int32_t ShownTerm() const;
    void ShowTerm(int32_t term, int32_t state);
    void SetMode(Mode mode);
    void UpdateLayout();
    int SelectedValue(int holderId) const;
    void ChooseCount(int id);
    void KeyPad();

    int32_t format_ = 0;
    int32_t term_ = 0;
    Mode mode_ = kDays;
    bool firstChoice_ = true;
    bool countColumn_ = true;
};

} // namespace TheTovrik

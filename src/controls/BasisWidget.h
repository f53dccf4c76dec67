#pragma once

#include "controls/BaseWidget.h"
#include "fields/BasisValue.h"

namespace TheTovrik {

// The editor of a basis: a payment frequency (a term field that opens the term editor on top)
// and a day-count convention, or one of twenty quick choices that end the editor at once.
// GUI thread only.
class BasisWidget : public BaseWidget {
public:
    static constexpr int kFrequency = 1;
    static constexpr int kDayCount = 2;
    static constexpr int kOk = 3;
    static constexpr int kCancel = 4;
    static constexpr int kFirstChoice = 10;
    static constexpr int kChoiceHolder = 13;
    static constexpr int kLastChoice = 29;
    static constexpr int kChoices = 20;
    // The quick-choice item each choice button shows, by button id from 10.
    static constexpr int kChoiceItems[kChoices] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 9, 13, 16, 17, 10, 14, 18, 11, 15, 19};

    explicit BasisWidget(WidgetHost* host);

    // An invalid basis keeps the one shown.
    void SetIntValue(int32_t basis) override;
    int32_t GetIntValue() const override { return basis_.Get(); }
    void UpdateDisplay() override {}
    void OnFieldEvent(BaseField* field) override;
    bool HandleField(int id);

private:
    BasisValue basis_;
};

} // namespace TheTovrik

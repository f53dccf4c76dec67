#pragma once

#include "controls/BaseWidget.h"
#include "controls/PriceParts.h"

#include <string>

namespace TheTovrik {

// The editor of prices in fractions or decimals: the price is composed from an integer part, a
// fraction or up to three decimal digits chosen on buttons, stepped by its smallest unit, typed,
// or entered on a nested key pad. GUI thread only.
class PriceWidget : public BaseWidget {
public:
    static constexpr int kOk = 1;
    static constexpr int kCancel = 2;
    static constexpr int kClear = 3;
    static constexpr int kValue = 4;
    static constexpr int kDecimalValue = 5;
    static constexpr int kFormatList = 6;
    static constexpr int kLess = 7;
    static constexpr int kMore = 8;
    static constexpr int kNegative = 9;
    static constexpr int kFirstWhole = 10;
    static constexpr int kWholeHolder = 15;
    static constexpr int kLastWhole = 21;
    static constexpr int kHundredUp = 22;
    static constexpr int kFirstFraction = 30;
    static constexpr int kLastFraction = 61;
    static constexpr int kFirstEighth = 70;
    static constexpr int kFirstTenth = 80;
    static constexpr int kFirstHundredth = 90;
    static constexpr int kFirstThird = 100;
    static constexpr int kPreviousPage = 110;
    static constexpr int kNextPage = 111;
    static constexpr int kUp = 112;
    static constexpr int kDown = 113;
    static constexpr int kKeypad = 114;
    static constexpr int kFractionKeys = 32;
    static constexpr int kWholeWindow = 12;
    static constexpr int kDecimalFormatCode = 1006;

    explicit PriceWidget(WidgetHost* host);

    void SetDoubleValue(double value) override;
    double GetDoubleValue() const override;
    int32_t GetIntValue() const override;
    void SetState(int32_t state) override;
    void UpdateDisplay() override {}
    void OnFieldEvent(BaseField* field) override;
    // False for an id that is no part of the editor.
    bool HandleField(int id);

    int GetFormatIndex() const { return format_; }
    int GetPage() const { return page_; }
    int GetWholeBase() const { return base_; }
    const std::string& GetTypedText() const { return typed_; }
    // The price as shown, before any percentage scaling.
    double GetShownPrice() const;

protected:
    void OnChar(platform::UINT code, platform::UINT repeat, platform::UINT flags) override;

private:
    void SetLayoutForFormat();
    void ShowPrice(double price);
    void ShowParts(const PriceParts& parts, double price);
    void SetWholeWindow(int base);
    void ClearSelections();
    void ChoosePart(int id);
    void TakeTyped();
    void OpenKeypad();

    int format_ = PriceParts::kWhole;
    int page_ = 0;
    int base_ = 0;
    int centredBase_ = 0;
    bool firstKey_ = true;
    bool firstDisplay_ = true;
    std::string typed_;
};

} // namespace TheTovrik

#pragma once

#include "controls/KQSpinButton.h"
#include "controls/SpinButtonBuddy.h"
#include "platform/Guarded.h"
#include "platform/gui/EditControl.h"

#include <optional>
#include <string>
#include <string_view>

namespace TheTovrik {

class BaseField;

// The spin box of a spin field: an edit box of digits with arrows beside it, which the Up and Down
// keys work as well. Typed values within the range go to the field at once; the field hears of the
// change when the box loses the focus.
class KQSpinCtrl : public platform::EditControl, public SpinButtonBuddy {
public:
    static constexpr int kControlId = 11;
    static constexpr platform::DWORD kStyle = 0x50010080;
    // Data types: the field type codes of integer and double fields.
    static constexpr int kInteger = 10;
    static constexpr int kDouble = 11;
    static constexpr size_t kMaxText = 100;

    KQSpinCtrl();
    ~KQSpinCtrl() override;

    // "%d" for a whole number, else two decimals.
    static std::string FormatValue(double value);
    // Digits only, and one decimal point for the double type.
    static bool IsValidText(std::string_view text, int dataType);
    // The value after one arrow step, none when it would leave the range.
    static std::optional<double> StepValue(double value, double step, int delta, double minimum,
                                           double maximum);

    bool Create(const platform::RECT& rect, platform::Window* parent, double minimum, double maximum,
                platform::DWORD extraStyle, double value, int dataType);
    void SetOwner(BaseField* field);
    BaseField* GetOwner() const { return owner_.Get(); }
    void SetRange(double minimum, double maximum);
    void SetValue(double value);
    void SetStep(double step);
    void SetBounds(const platform::RECT& rect);
    void Show(bool show);
    void Enable(bool enable);
    KQSpinButton& GetSpinButton() { return button_; }
    bool IsChanged() const { return changed_; }
    double GetLastValue() const { return lastValue_; }

    void OnDeltaPos(int delta) override;
    bool PreTranslateKeyDown(platform::UINT key) override;

protected:
    void OnChange() override;
    void OnKillFocus(platform::Window* newFocus) override;

private:
    // Shows the value with the caret after it.
    void WriteValue(double value);
    double ReadValue(const std::string& text) const;
    platform::RECT EditRect(const platform::RECT& rect) const;
    platform::RECT ButtonRect(const platform::RECT& rect) const;

    KQSpinButton button_;
    double lastValue_ = 0.0;
    double minimum_ = 0.0;
    double maximum_ = 0.0;
    int dataType_ = kInteger;
    platform::Guarded<BaseField> owner_;
    bool changed_ = false;
    // Set while the box writes a value itself: such a text is never undone, even with a sign.
    bool writing_ = false;
};

} // namespace TheTovrik

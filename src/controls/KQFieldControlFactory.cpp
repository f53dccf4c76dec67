#include "controls/KQFieldControlFactory.h"

#include "controls/KQCheckBoxCtrl.h"
#include "controls/KQRadioButtonCtrl.h"
#include "controls/KQSpinCtrl.h"
#include "fields/FieldControl.h"

namespace TheTovrik {

namespace {

using platform::COLORREF;
using platform::DWORD;
using platform::RECT;
using platform::Window;

// A check box or a radio button, which differ only in how they take a click.
template <class Control> class ButtonAdapter : public ButtonFieldControl {
public:
    explicit ButtonAdapter(BaseField& owner) { control_.SetOwner(&owner); }

    Window* GetWindow() override { return control_.GetSafeHwnd() != 0 ? &control_ : nullptr; }
    void Show(bool show) override { control_.Show(show); }
    void Enable(bool enable) override { control_.Enable(enable); }
    void SetBounds(const RECT& rect) override { control_.SetBounds(rect); }
    void TakeFocus() override { control_.SetFocus(); }
    bool Create(const RECT& rect, Window* parent, DWORD style, int checkState,
                const std::string& caption) override {
        return control_.Create(rect, parent, style, checkState, caption);
    }
    void SetCaption(const std::string& caption) override { control_.SetText(caption); }
    void SetCheckState(int checkState) override { control_.SetCheck(checkState); }
    COLORREF GetBrushColor() const override { return control_.GetBackColor(); }
    void SetBrushColor(COLORREF color) override { control_.SetBackColor(color); }

private:
    Control control_;
};

class SpinAdapter : public SpinFieldControl {
public:
    explicit SpinAdapter(BaseField& owner) { control_.SetOwner(&owner); }

    Window* GetWindow() override { return control_.GetSafeHwnd() != 0 ? &control_ : nullptr; }
    void Show(bool show) override { control_.Show(show); }
    void Enable(bool enable) override { control_.Enable(enable); }
    void SetBounds(const RECT& rect) override { control_.SetBounds(rect); }
    void TakeFocus() override { control_.SetFocus(); }
    bool Create(const RECT& rect, Window* parent, double lower, double upper, DWORD style, double value,
                int dataType) override {
        return control_.Create(rect, parent, lower, upper, style, value, dataType);
    }
    void SetValue(double value) override { control_.SetValue(value); }
    void SetRange(double lower, double upper) override { control_.SetRange(lower, upper); }
    void SetStep(double step) override { control_.SetStep(step); }
    Window* GetButtonWindow() override {
        return control_.GetSpinButton().GetSafeHwnd() != 0 ? &control_.GetSpinButton() : nullptr;
    }

private:
    KQSpinCtrl control_;
};

} // namespace

std::unique_ptr<ButtonFieldControl> KQFieldControlFactory::CreateCheckBox(BaseField& owner) {
    return std::make_unique<ButtonAdapter<KQCheckBoxCtrl>>(owner);
}

std::unique_ptr<ButtonFieldControl> KQFieldControlFactory::CreateRadioButton(BaseField& owner) {
    return std::make_unique<ButtonAdapter<KQRadioButtonCtrl>>(owner);
}

std::unique_ptr<SpinFieldControl> KQFieldControlFactory::CreateSpin(BaseField& owner) {
    return std::make_unique<SpinAdapter>(owner);
}

} // namespace TheTovrik

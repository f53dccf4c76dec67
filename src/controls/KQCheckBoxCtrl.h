#pragma once

#include "platform/Guarded.h"
#include "platform/gui/ButtonControl.h"

#include <string>

namespace TheTovrik {

class BaseField;

// The check box of a check box field: it checks itself and gives its state to the field.
class KQCheckBoxCtrl : public platform::ButtonControl {
public:
    static constexpr int kControlId = 12;
    static constexpr platform::DWORD kStyle = 0x50010003;

    KQCheckBoxCtrl();
    ~KQCheckBoxCtrl() override;

    bool Create(const platform::RECT& rect, platform::Window* parent, platform::DWORD extraStyle, int checked,
                const std::string& label);
    // Recolours the background in the list's background colour.
    void SetOwner(BaseField* field);
    BaseField* GetOwner() const { return owner_.Get(); }
    void SetText(const std::string& label);
    void SetBackColor(platform::COLORREF color);
    platform::COLORREF GetBackColor() const { return backColor_; }
    void Show(bool show) { ShowWindow(show); }
    void Enable(bool enable) { EnableWindow(enable); }
    void SetBounds(const platform::RECT& rect) { MoveWindow(rect); }
    const std::string& GetLabel() const { return label_; }

    bool PreTranslateKeyDown(platform::UINT key) override;

protected:
    void OnClicked() override;

    std::string label_;
    platform::COLORREF backColor_;
    platform::Guarded<BaseField> owner_;
};

} // namespace TheTovrik

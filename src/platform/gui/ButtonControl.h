#pragma once

#include "platform/gui/NativeControl.h"

#include <string_view>

namespace TheTovrik::platform {

// A check box that checks itself when clicked, a radio button that does not, or a push button.
class ButtonControl : public NativeControl {
public:
    enum class Kind { AutoCheckBox, RadioButton, PushButton };

    ~ButtonControl() override;

    bool CreateButton(Window* parent, const RECT& rect, int controlId, Kind kind, std::string_view text);
    // 0 unchecked, 1 checked.
    int GetCheck() const;
    void SetCheck(int check);
    void SetText(std::string_view text);
    std::string GetText() const;
    // As the user's click: the control's own checking, then OnClicked.
    void Click();

protected:
    // The user clicked the button (after an automatic check box changed its state).
    virtual void OnClicked() {}
};

} // namespace TheTovrik::platform

#pragma once

#include "platform/gui/GuiTypes.h"

#include <string>

namespace TheTovrik {

namespace platform {
class Window;
} // namespace platform

// The window control of a control field, as the field drives it. The controls layer supplies it
// through the ControlFactory; the control reports the user's input back through the field's value
// setters and the container of the field's list.
class FieldControl {
public:
    virtual ~FieldControl() = default;

    // The window the field list moves, prints and focuses; null before it is created.
    virtual platform::Window* GetWindow() = 0;
    virtual void Show(bool show) = 0;
    virtual void Enable(bool enable) = 0;
    // Moves the window with a repaint.
    virtual void SetBounds(const platform::RECT& rect) = 0;
    virtual void TakeFocus() = 0;
};

// The button of a check box or radio button field.
class ButtonFieldControl : public FieldControl {
public:
    virtual bool Create(const platform::RECT& rect, platform::Window* parent, platform::DWORD style,
                        int checkState, const std::string& caption) = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual void SetCheckState(int checkState) = 0;
    virtual platform::COLORREF GetBrushColor() const = 0;
    virtual void SetBrushColor(platform::COLORREF color) = 0;
};

// The edit box with arrows of a spin button field.
class SpinFieldControl : public FieldControl {
public:
    virtual bool Create(const platform::RECT& rect, platform::Window* parent, double lower, double upper,
                        platform::DWORD style, double value, int dataType) = 0;
    // Shows the value unless it is shown already.
    virtual void SetValue(double value) = 0;
    virtual void SetRange(double lower, double upper) = 0;
    virtual void SetStep(double step) = 0;
    // The arrow button beside the edit box; null before it is created.
    virtual platform::Window* GetButtonWindow() = 0;
};

} // namespace TheTovrik

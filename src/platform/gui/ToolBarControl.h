#pragma once

#include "platform/gui/Bitmap.h"
#include "platform/gui/NativeControl.h"

#include <memory>
#include <string>
#include <vector>

namespace TheTovrik::platform {

// A bar of command buttons along one edge of a frame; a click sends the parent WM_COMMAND with
// the button's command id (the bar's window in lParam). GUI thread only.
class ToolBarControl : public NativeControl {
public:
    struct Button {
        UINT command = 0;
        std::string text;
        // Its tool tip.
        std::string tip;
    };

    ToolBarControl();
    ~ToolBarControl() override;

    bool CreateToolBar(Window* parent, const RECT& rect, int controlId, bool vertical,
                       const std::vector<Button>& buttons);
    // The width (vertical bar) or height (horizontal bar) the buttons need.
    int GetThickness() const;
    // The height (vertical bar) or width (horizontal bar) the buttons need.
    int GetLength() const;
    int GetButtonCount() const;
    void SetCheckButton(UINT command, bool checkable);
    bool IsChecked(UINT command) const;
    void SetChecked(UINT command, bool checked);
    void EnableButton(UINT command, bool enable);
    // False also for a command the bar has no button for.
    bool IsButtonEnabled(UINT command) const;
    // Every button gets at least this size; a text that needs more keeps its own.
    void SetButtonSize(SIZE size);
    SIZE GetButtonSize() const { return buttonSize_; }
    // Button i (in the bar's order) shows the picture at x = i * image width of the strip; a
    // strip too short leaves the remaining buttons without one. The buttons show their texts
    // under the pictures only when asked.
    void SetButtonImages(const Bitmap& strip, SIZE imageSize);
    void SetTextShown(bool shown);
    bool IsTextShown() const;
    // The picture the button shows now; null when it has none.
    std::unique_ptr<Bitmap> GetButtonImage(UINT command) const;
    // The button's place in the bar, or -1.
    int CommandToIndex(UINT command) const;
    // The button marked as showing its other state (a blinking button's); a button without a
    // picture shows it with its colours inverted, one with a picture shows it in its picture.
    void SetButtonInverted(UINT command, bool inverted);
    bool IsButtonInverted(UINT command) const;
    // The command of the button at a client point, or -1.
    int HitTest(POINT point) const;
    RECT GetButtonRect(UINT command) const;
    // Shown pressed (held down), as while the mouse holds it.
    bool IsButtonPressed(UINT command) const;
    // As the user's click.
    void Click(UINT command);
    // The left button as the user presses, moves and releases it over the bar (client points):
    // pressing one button and releasing over another runs the other's command.
    void PressMouse(POINT point);
    void MoveMouse(POINT point);
    void ReleaseMouse(POINT point);

private:
    class SlidePress;

    SIZE buttonSize_;
    bool textShown_ = false;
    std::unique_ptr<SlidePress> slidePress_;
};

} // namespace TheTovrik::platform

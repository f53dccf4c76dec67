#pragma once

#include "platform/gui/NativeControl.h"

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

    ~ToolBarControl() override;

    bool CreateToolBar(Window* parent, const RECT& rect, int controlId, bool vertical,
                       const std::vector<Button>& buttons);
    // The width (vertical bar) or height (horizontal bar) the buttons need.
    int GetThickness() const;
    int GetButtonCount() const;
    void SetCheckButton(UINT command, bool checkable);
    // As the user's click.
    void Click(UINT command);
};

} // namespace TheTovrik::platform

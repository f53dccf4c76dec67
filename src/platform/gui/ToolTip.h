#pragma once

#include "platform/gui/GuiTypes.h"

#include <memory>
#include <string>
#include <string_view>

class QWidget;

namespace TheTovrik::platform {

class Bitmap;

// One tool of a window's tool tips: the id its text is asked for by, and the client rectangle
// the tip belongs to; the tip goes once the mouse leaves it.
struct ToolInfo {
    intptr_t id = 0;
    RECT rect{};
};

// The tip shown over a window whose tool tips are enabled (Window::EnableToolTips). Texts are
// shown as they stand, never read as markup. GUI thread only.
namespace ToolTip {

// What a tip asks of the window it shows over; the windows answer it.
class Source {
public:
    // The hit code of the tool under the client point, the tool filled in; -1 for none.
    virtual intptr_t OnToolHitTest(POINT point, ToolInfo& tool) = 0;
    // The text of the tool; a maxWidth set above 0 breaks lines wider than that many pixels.
    virtual std::string OnToolTipText(intptr_t id, int& maxWidth) = 0;

protected:
    ~Source() = default;
};

// Asks the window for the tool under the client point of its widget and shows its text there;
// hides the tip when there is no tool or the text is empty. Returns whether a tip shows.
bool ShowFor(Source& window, QWidget& widget, POINT point);
// The text of the tip that shows now, line breaks included; empty when none shows.
std::string GetShownText();
// A picture of the tip that shows now; null when none shows.
std::unique_ptr<Bitmap> GrabShown();
void Hide();
// The text broken at blanks into lines no wider than maxWidth pixels in the tips' font; a word
// wider than that keeps a line of its own. The text's own line breaks stay.
std::string WrapToWidth(std::string_view text, int maxWidth);

} // namespace ToolTip

} // namespace TheTovrik::platform

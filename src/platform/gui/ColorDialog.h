#pragma once

#include "platform/gui/GuiTypes.h"

namespace TheTovrik::platform {

// The system's colour dialog, fully opened, without a parent and without a start colour; true
// with the picked colour when the user ended it with OK.
bool ChooseColor(COLORREF& color);

// Tests answer instead of the user: the handler gets the colour to fill in and says whether OK
// was pressed. Null goes back to the real dialog.
using ColorDialogHandler = bool (*)(COLORREF& color);
void SetColorDialogHandler(ColorDialogHandler handler);

} // namespace TheTovrik::platform

#pragma once

#include "platform/gui/GuiTypes.h"

namespace TheTovrik {

class BaseField;

// What every window control of a control field does with its field. The controls reach their
// fields only through BaseField, so any field class can own one.

// Tells the container of the field's list that the field acted.
void TellContainer(BaseField& field);

// The colour of the list's background entry, in which the button-like controls sit.
platform::COLORREF ListBackgroundColor(const BaseField& field);

// Moves the keyboard focus to the next (or previous) visible, enabled field with a window control;
// without one, or when only the field itself is left and skipOwn is set, the container window
// takes the focus.
void MoveFocusFromControl(BaseField& field, bool backward, bool skipOwn);

} // namespace TheTovrik

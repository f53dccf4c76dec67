#pragma once

#include <cstdint>

namespace TheTovrik {

namespace platform {
class DC;
}

class BaseField;

// The colour-table entries a display field paints its value with: the text colour from the value
// state, the manual code or the fore colour; the background from the focus mark, the printer's
// back colour or the state colour, the pending colour over all of them; both exchanged while the
// change flash is on.
struct DisplayColors {
    int32_t text = 0;
    int32_t back = 0;
};

DisplayColors ChooseDisplayColors(const BaseField& field, const platform::DC& dc);
// Back Color, the list's back colour for -1.
int32_t PrintBackColor(const BaseField& field);
// Sets the colours on the device context.
void SelectDisplayColors(platform::DC& dc, const DisplayColors& colors);

} // namespace TheTovrik

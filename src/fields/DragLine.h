#pragma once

#include "fields/BaseField.h"
#include "platform/gui/GuiTypes.h"

#include <cstdint>

namespace TheTovrik {

// The rectangle of the layout designer's drag line, process-wide; the designer resets it to an
// empty rectangle.
inline platform::RECT DragLineRect;

// A line drawn along the designer's drag-line rectangle (type 60). A copy is a plain field.
// GUI thread only.
class DragLine : public BaseField {
public:
    static constexpr int kColorStraightLine = 181;

    DragLine(int32_t id, FieldList* list, int32_t type);

    void Paint(platform::DC& dc) override;

    void ApplyThickness();
};

} // namespace TheTovrik

#include "chart/TickAxisImp.h"

#include "chart/ChartEditor.h"

namespace TheTovrik {
namespace {
constexpr const char* kTickAxisName = "Tick Axis";
}

bool TickAxisImp::Load(ChartEditor& editor, int32_t id) {
    if (!editor.IsType(id, ChartElementType::TickAxis))
        return false;
    return AxisImp::Load(editor, id);
}

void TickAxisImp::Save(ChartEditor& editor, int32_t id) const {
    AxisImp::Save(editor, id);
    editor.SetInt(id, ChartProperty::Type, ChartElementType::TickAxis);
    editor.SetText(id, ChartProperty::Name, kTickAxisName);
}

} // namespace TheTovrik

/*
 * Turns a data series into a stored element and back, with the values as one block of raw doubles.
 * Load replaces the values the series held; Save writes the name and the values but not the
 * changed flags.
 */
#include "chart/ChartData.h"

#include "chart/ChartElementStore.h"

#include <cstring>

namespace TheTovrik {

ChartData::ChartData() : ChartHandle(new Body) {}

void ChartData::Load(ChartElementStore& editor, int32_t id) {
    body_->SetElementId(id);
    body_->SetDefined();
    std::string name;
    editor.GetString(id, ChartProperty::Name, &name);
    body_->SetName(name);
    std::vector<DataElement>& elements = Elements();
    elements.clear();
    const void* data = nullptr;
    int32_t length = 0;
    // Too short for one double: the series stays defined but has no values.
    if (!editor.GetBinary(id, ChartProperty::SeriesValues, &data, &length) || length < 8)
        return;
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Leftover bytes are dropped: a length of 20 gives 20 / 8 = 2 values.
    elements.resize(static_cast<size_t>(length) / sizeof(double));
    for (size_t i = 0; i < elements.size(); ++i) {
        double value;
        // The block need not be aligned for double, so each value is copied out bytewise.
        std::memcpy(&value, bytes + i * sizeof value, sizeof value);
        elements[i] = DataElement(value);
    }
}

void ChartData::Save(ChartElementStore& editor, int32_t id) const {
    editor.AddElement(id);
    editor.SetText(id, ChartProperty::Name, GetName());
    const std::vector<DataElement>& elements = Elements();
    if (elements.empty()) {
        editor.RemoveProperty(id, ChartProperty::SeriesValues);
        return;
    }
    std::vector<double> values(elements.size());
    for (size_t i = 0; i < elements.size(); ++i)
        values[i] = elements[i].value;
    editor.SetBinary(id, ChartProperty::SeriesValues, values.data(),
                     static_cast<int32_t>(values.size() * sizeof(double)));
}

} // namespace TheTovrik

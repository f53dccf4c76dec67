#pragma once

#include "chart/Axis.h"
#include "chart/Background.h"
#include "chart/ChartData.h"
#include "chart/Legend.h"
#include "chart/Plot.h"
#include "chart/ReferenceCounted.h"
#include "chart/TextStyle.h"
#include "chart/Title.h"

#include <map>

namespace TheTovrik {

class KQInterface;

// The state of one conversion: the interface, the bodies met so far by element id, and the next
// ids of a save.
class ChartEditorImp : public ReferenceCounted {
public:
    KQInterface* interface = nullptr;
    std::map<int32_t, Axis> axes;
    std::map<int32_t, ChartData> series;
    std::map<int32_t, Background> backgrounds;
    std::map<int32_t, Legend> legends;
    std::map<int32_t, Plot> plots;
    std::map<int32_t, TextStyle> textStyles;
    std::map<int32_t, Title> titles;
    int32_t seriesCounter = 0;
    int32_t plotCounter = 0;
    int32_t otherCounter = 0;
};

} // namespace TheTovrik

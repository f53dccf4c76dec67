#include "chart/ChartColorTable.h"

#include "platform/gui/ColorManager.h"

#include <algorithm>
#include <array>

namespace TheTovrik {
namespace {

class BuiltInColorTable : public ChartColorTable {
public:
    BuiltInColorTable() {
        colors_.fill(0);
        constexpr COLORREF graph[] = {0x0000FF, 0x00FFFF, 0x00FF00, 0xFF0000, 0xFFFF00, 0xFF00FF, 0x8080FF,
                                      0xFF8080, 0x80FF80, 0x505050, 0xFFFFFF, 0x000000, 0xFF0000, 0x0000FF};
        for (int32_t i = 0; i < static_cast<int32_t>(std::size(graph)); ++i)
            colors_[ChartColorIndex::FirstGraph + i] = graph[i];
    }

    COLORREF GetColor(int32_t index) const override {
        return index >= ChartColorIndex::First && index <= ChartColorIndex::Last ? colors_[index]
                                                                                 : colors_[0];
    }

    int32_t FindColor(COLORREF color, int32_t first, int32_t last) const override {
        for (int32_t i = std::max(first, ChartColorIndex::First); i <= std::min(last, ChartColorIndex::Last);
             ++i) {
            if (colors_[i] == color)
                return i;
        }
        return -1;
    }

private:
    std::array<COLORREF, ChartColorIndex::Last + 1> colors_;
};

// The colour manager's active table, read at each look-up so that a scheme change shows at once.
class ColorManagerTable : public ChartColorTable {
public:
    COLORREF GetColor(int32_t index) const override {
        return ColorManager::Instance().GetColorOrDefault(index);
    }
    int32_t FindColor(COLORREF color, int32_t first, int32_t last) const override {
        return ColorManager::Instance().FindColor(color, first, last);
    }
};

const BuiltInColorTable builtIn;
const ColorManagerTable colorManagerTable;
const ChartColorTable* installed = nullptr;

} // namespace

const ChartColorTable& ChartColorTable::Current() {
    return installed ? *installed : builtIn;
}

void ChartColorTable::Install(const ChartColorTable* table) {
    installed = table;
}

void ChartColorTable::UseColorManager() {
    if (!installed)
        installed = &colorManagerTable;
}

} // namespace TheTovrik

#include "chart/ChartColorTable.h"

#include "platform/gui/ColorManager.h"

namespace TheTovrik {
namespace {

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

const ColorManagerTable colorManagerTable;
const ChartColorTable* installed = nullptr;

} // namespace

const ChartColorTable& ChartColorTable::Current() {
    return installed ? *installed : colorManagerTable;
}

void ChartColorTable::Install(const ChartColorTable* table) {
    installed = table;
}

} // namespace TheTovrik

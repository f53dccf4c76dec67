#pragma once

#include "chart/Background.h"
#include "chart/ChartTypes.h"
#include "chart/ReferenceCounted.h"
#include "chart/TextStyle.h"
#include "platform/gui/GuiTypes.h"

#include <string>

namespace TheTovrik {

namespace platform {
class DC;
}

class ChartElementStore;

// One line of text at the top or the bottom of an area.
class TitleImp : public ReferenceCounted {
public:
    static constexpr int32_t PositionBottom = 1;

    TitleImp();

    void ReleaseChildren() override;
    void Load(ChartElementStore& editor, int32_t id);
    void Save(ChartElementStore& editor, int32_t id) const;
    platform::SIZE GetExtent() const;
    // Places the title at the top or the bottom of area; remaining is what it leaves.
    void Layout(const ChartRect& area, ChartRect& remaining);
    void Draw(platform::DC& dc) const;

    std::string text;
    TextStyle textStyle;
    Background background;
    ChartRect rect;
    ChartPoint margins;
    int32_t position = 0;
    int32_t shown = 1;
    uint8_t autoLayout = 1;
};

} // namespace TheTovrik

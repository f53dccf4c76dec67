/*
 * Declares the handle through which chart code holds a title, while TitleImp keeps the text,
 * styles and placement.
 */
#pragma once

#include "chart/ChartHandle.h"
#include "chart/ChartTypes.h"
#include "platform/gui/GuiTypes.h"

#include <string>

namespace TheTovrik {

namespace platform {
class DC;
}

class ChartElementStore;
class TitleImp;

class Title : public ChartHandle {
public:
    Title();
    Title(TitleImp* body, ShareBody);

    void Load(ChartElementStore& editor, int32_t id);
    void Save(ChartElementStore& editor, int32_t id) const;
    bool IsDefined() const;
    void SetText(const std::string& text);
    platform::SIZE GetExtent() const;
    void Layout(const ChartRect& area, ChartRect& remaining) const;
    void Draw(platform::DC* dc) const;

    // Dereferences the body without a test; IsDefined returning true proves there is one.
    TitleImp& Imp() const;
};

} // namespace TheTovrik

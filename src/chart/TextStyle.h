#pragma once

#include "chart/ChartHandle.h"
#include "chart/ChartTypes.h"
#include "platform/gui/Font.h"
#include "platform/gui/GuiTypes.h"

#include <string>
#include <string_view>

namespace TheTovrik {

class ChartElementStore;
class TextStyleImp;

class TextStyle : public ChartHandle {
public:
    TextStyle();
    TextStyle(TextStyleImp* body, ShareBody);

    void Load(ChartElementStore& editor, int32_t id);
    void Save(ChartElementStore& editor, int32_t id) const;
    bool IsDefined() const;

    void SetFont(int32_t height, int32_t weight, bool italic, bool underline, const std::string& faceName);
    const ChartFont& GetFont() const;
    // The font the description makes, made once per description.
    const platform::Font& GetDrawingFont() const;
    COLORREF GetColor() const;
    // Measured as on the desktop, whatever device context the text is drawn into later.
    platform::SIZE GetTextExtent(std::string_view text) const;
    platform::TEXTMETRIC GetTextMetrics() const;
    int32_t GetLineHeight() const;
    static int32_t GetLineHeight(const platform::TEXTMETRIC& metrics);

    TextStyleImp& Imp() const;
};

} // namespace TheTovrik

#pragma once

#include "chart/ChartTypes.h"
#include "chart/ReferenceCounted.h"
#include "platform/gui/Font.h"

namespace TheTovrik {

class ChartElementStore;

// A font with a colour.
class TextStyleImp : public ReferenceCounted {
public:
    void Load(ChartElementStore& editor, int32_t id);
    void Save(ChartElementStore& editor, int32_t id) const;

    // Weight in hundreds from bit 3 up, then italic, underline and strike-out bits.
    static int32_t EncodeStyle(const ChartFont& font);
    static void DecodeStyle(int32_t code, ChartFont* font);

    // The font of the current description; remade only when the description changed.
    const platform::Font& GetDrawingFont() const;

    ChartFont font;
    int32_t colorIndex = 122;

private:
    mutable ChartFont madeFrom_;
    mutable platform::Font made_;
};

} // namespace TheTovrik

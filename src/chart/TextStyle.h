#pragma once

#include "chart/ChartHandle.h"
#include "chart/ChartTypes.h"

#include <string>

namespace TheTovrik {

class ChartEditor;
class TextStyleImp;

class TextStyle : public ChartHandle {
public:
    TextStyle();
    TextStyle(TextStyleImp* body, ShareBody);

    void Load(ChartEditor& editor, int32_t id);
    void Save(ChartEditor& editor, int32_t id) const;
    bool IsDefined() const;

    void SetFont(int32_t height, int32_t weight, bool italic, bool underline, const std::string& faceName);
    const ChartFont& GetFont() const;
    COLORREF GetColor() const;

    TextStyleImp& Imp() const;
};

} // namespace TheTovrik

#pragma once

#include "chart/ChartHandle.h"

#include <string>

namespace TheTovrik {

class ChartEditor;
class TitleImp;

class Title : public ChartHandle {
public:
    Title();
    Title(TitleImp* body, ShareBody);

    void Load(ChartEditor& editor, int32_t id);
    void Save(ChartEditor& editor, int32_t id) const;
    bool IsDefined() const;
    void SetText(const std::string& text);

    TitleImp& Imp() const;
};

} // namespace TheTovrik

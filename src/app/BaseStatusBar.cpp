#include "app/BaseStatusBar.h"

namespace TheTovrik {

BaseStatusBar& BaseStatusBar::GetInstance() {
    static BaseStatusBar bar;
    return bar;
}

void BaseStatusBar::SetDisplaySettings(int32_t backColor, int32_t foreColor, int32_t scrollDelay,
                                       uint32_t word1, uint32_t word2, uint32_t word3) {
    settings_ = StatusBarDisplaySettings::FromWords(backColor, foreColor, scrollDelay, word1, word2, word3);
}

} // namespace TheTovrik

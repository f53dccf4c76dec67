#pragma once

#include "app/StatusBarDisplaySettings.h"

#include <cstdint>

namespace TheTovrik {

// The status bar of the main window, one per process. For now it keeps its display settings.
class BaseStatusBar {
public:
    static BaseStatusBar& GetInstance();

    BaseStatusBar() = default;
    BaseStatusBar(const BaseStatusBar&) = delete;
    BaseStatusBar& operator=(const BaseStatusBar&) = delete;

    const StatusBarDisplaySettings& GetDisplaySettings() const { return settings_; }
    // The flags come packed as StatusBarDisplaySettings::FromWords reads them.
    void SetDisplaySettings(int32_t backColor, int32_t foreColor, int32_t scrollDelay, uint32_t word1,
                            uint32_t word2, uint32_t word3);

private:
    StatusBarDisplaySettings settings_;
};

} // namespace TheTovrik

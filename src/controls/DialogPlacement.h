#pragma once

#include "platform/gui/GuiTypes.h"

#include <optional>

namespace TheTovrik {

// The twin-monitor settings of the profile section "WorkspaceSettings".
struct TwinMonitorSettings {
    static constexpr const char* kSection = "WorkspaceSettings";
    static constexpr const char* kTwinHorizontal = "TwinHorizontalMonitors";
    static constexpr const char* kTwinVertical = "TwinVerticalMonitors";
    static constexpr const char* kHorizontalPreferredSide = "HorizontalPreferredSide";
    static constexpr const char* kVerticalPreferredSide = "VerticalPreferredSide";

    int twinHorizontal = 0;
    int twinVertical = 0;
    int horizontalPreferredSide = 0;
    int verticalPreferredSide = 0;

    static TwinMonitorSettings Read();
    void Write() const;
};

// The zoom that makes a window of the needed size fit the screen, when it does not: the ratio of
// the dimension that overflows by more pixels, in single precision. A window exactly as wide or as
// tall as the screen counts as not fitting.
std::optional<double> FitZoom(platform::SIZE needed, const platform::RECT& screen);

// The window of the needed size centred on the screen, kept to one half of it under the twin
// monitor settings when it would straddle the middle line.
platform::RECT CentreDialog(platform::SIZE needed, platform::RECT screen, const TwinMonitorSettings& twin);

// A popup editor of the needed size beside its field (screen coordinates): right of it, else left,
// else below, else above, else in the bottom right corner of the usable screen.
platform::RECT PlaceBesideField(platform::SIZE needed, const platform::RECT& field,
                                const platform::RECT& usable);

} // namespace TheTovrik

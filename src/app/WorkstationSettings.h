#pragma once

#include "app/StatusBarDisplaySettings.h"

#include <cstdint>

namespace TheTovrik {

// The workstation-wide display and mail preferences, kept in the profile section
// "WorkspaceSettings" under names that are string resources of the program.
class WorkstationSettings {
public:
    static constexpr const char* kSection = "WorkspaceSettings";
    // Application profile values (empty section) that feed the colour manager when loading.
    static constexpr const char* kColorStyleValue = "ColorStyle";
    static constexpr const char* kImageTypeColorsValue = "UseImageTypeSpecificColors";

    // Loaded from the profile.
    WorkstationSettings();

    // Reads every field, with the status bar's current settings as defaults for its fields, then
    // hands the two colour values to the colour manager.
    void Load();
    void CopyFrom(const WorkstationSettings& other);
    // Takes other's fields and writes them all; a zoom value keeps two decimals.
    void Save(const WorkstationSettings& other);
    // The status-bar fields, as the status bar takes them.
    StatusBarDisplaySettings GetStatusBarSettings() const;
    void SetStatusBarSettings(const StatusBarDisplaySettings& bar);

    double ZoomDefault = 1.0;
    double ZoomMax = 1.0;
    double ZoomMin = 1.0;
    double ZoomFactor1 = 1.0;
    double ZoomFactor2 = 1.0;
    int32_t MailPoleDelay = 300;
    bool MaxOnViews = false;
    bool EnableMail = true;
    bool TrackMail = true;
    int32_t StatusBarBackColor = 0;
    int32_t StatusBarForeColor = 0;
    int32_t StatusBarScrollDelay = 30;
    bool StatusBarShowDateTime = true;
    bool StatusBarShowCurrRate = true;
    bool StatusBarShowMaxRate = false;
    bool StatusBarShowAvgRate = false;
    bool StatusBarShowAvgRespTime = false;
    bool StatusBarShowCurRespTime = true;
    bool StatusBarShowMaxRespTime = false;
    bool StatusBarShowMinRespTime = false;
    bool StatusBarShowLostConn = false;
    bool StatusBarShowNumWindows = true;
    bool StatusBarScroll = false;
    bool StatusBarUseDefaultFont = true;
};

} // namespace TheTovrik

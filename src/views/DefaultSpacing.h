#pragma once

namespace TheTovrik {

// The designer's default spacing and default field values, kept in the profile section
// "Defaults".
struct DefaultSpacing {
    static constexpr const char* kSection = "Defaults";

    int idOffset = 1;
    int width = 0;
    int titleWidth = 0;
    int xGap = 2;
    int yGap = 5;
    int xOffset = 132;
    int yOffset = 21;
    bool equalGaps = false;

    // Every missing entry keeps its default.
    static DefaultSpacing FromProfile();
    // Writes all eight entries.
    void WriteToProfile() const;
};

} // namespace TheTovrik

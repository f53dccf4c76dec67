#pragma once

#include <cstdint>

namespace TheTovrik {

// What the status bar shows and how: the colour choices (0 Default, 1 Black, 2 White, 3 Green,
// 4 Red, 5 Yellow, 6 Blue), the scroll delay, the font flag and the items of its text pane.
struct StatusBarDisplaySettings {
    int32_t BackColor = 0;
    int32_t ForeColor = 0;
    int32_t ScrollDelay = 30;
    // The default font, or a bold one.
    bool UseDefaultFont = true;
    bool ShowDateTime = true;
    bool ShowCurrRate = true;
    bool ShowMaxRate = false;
    bool ShowAvgRate = false;
    bool ShowAvgRespTime = false;
    bool ShowCurRespTime = true;
    bool ShowMaxRespTime = false;
    bool ShowMinRespTime = false;
    bool ShowLostConn = false;
    bool ShowNumWindows = true;
    bool Scroll = false;

    // The twelve flags travel as three words of four byte-sized flags each, byte 0 lowest:
    // font, date and time, current rate, maximum rate; average rate, average response, current
    // response, maximum response; minimum response, lost connection, open windows, scroll.
    static StatusBarDisplaySettings FromWords(int32_t backColor, int32_t foreColor, int32_t scrollDelay,
                                              uint32_t word1, uint32_t word2, uint32_t word3);
    void ToWords(uint32_t& word1, uint32_t& word2, uint32_t& word3) const;
};

} // namespace TheTovrik

/*
 * Packs the twelve flags into three 32-bit words and unpacks them again. Colours and scroll delay
 * pass through FromWords unchanged and have no place in ToWords. Both directions must keep the
 * same flag order, or a round trip would swap settings.
 */
#include "app/StatusBarDisplaySettings.h"

namespace TheTovrik {

namespace {

// Any nonzero byte counts as set: 0x00000200 is true at index 1 only. The index must be 0 to 3,
// since a shift by 32 or more is undefined.
bool FlagByte(uint32_t word, int index) {
    return ((word >> (8 * index)) & 0xFFu) != 0;
}

uint32_t Word(bool byte0, bool byte1, bool byte2, bool byte3) {
    return static_cast<uint32_t>(byte0) | static_cast<uint32_t>(byte1) << 8 |
           static_cast<uint32_t>(byte2) << 16 | static_cast<uint32_t>(byte3) << 24;
}

} // namespace

StatusBarDisplaySettings StatusBarDisplaySettings::FromWords(int32_t backColor, int32_t foreColor,
                                                             int32_t scrollDelay, uint32_t word1,
                                                             uint32_t word2, uint32_t word3) {
    StatusBarDisplaySettings settings;
    settings.BackColor = backColor;
    settings.ForeColor = foreColor;
    settings.ScrollDelay = scrollDelay;
    settings.UseDefaultFont = FlagByte(word1, 0);
    settings.ShowDateTime = FlagByte(word1, 1);
    settings.ShowCurrRate = FlagByte(word1, 2);
    settings.ShowMaxRate = FlagByte(word1, 3);
    settings.ShowAvgRate = FlagByte(word2, 0);
    settings.ShowAvgRespTime = FlagByte(word2, 1);
    settings.ShowCurRespTime = FlagByte(word2, 2);
    settings.ShowMaxRespTime = FlagByte(word2, 3);
    settings.ShowMinRespTime = FlagByte(word3, 0);
    settings.ShowLostConn = FlagByte(word3, 1);
    settings.ShowNumWindows = FlagByte(word3, 2);
    settings.Scroll = FlagByte(word3, 3);
    return settings;
}

// Set flags are written as 1, so the struct's defaults give 0x00010101, 0x00010000 and 0x00010000.
void StatusBarDisplaySettings::ToWords(uint32_t& word1, uint32_t& word2, uint32_t& word3) const {
    word1 = Word(UseDefaultFont, ShowDateTime, ShowCurrRate, ShowMaxRate);
    word2 = Word(ShowAvgRate, ShowAvgRespTime, ShowCurRespTime, ShowMaxRespTime);
    word3 = Word(ShowMinRespTime, ShowLostConn, ShowNumWindows, Scroll);
}

} // namespace TheTovrik

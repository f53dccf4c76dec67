#pragma once

#include "platform/gui/GuiTypes.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace TheTovrik {

namespace platform {
class Bitmap;
class DC;
} // namespace platform

// The table of named colours of the workstation: 193 colours per scheme for the screen and for
// printing, in three schemes. Colour properties everywhere are indexes into it (-1 meaning the
// default). It creates no brushes or pens. GUI thread only.
class ColorManager {
public:
    static constexpr int ColorCount = 193;
    static constexpr int SchemeCount = 3;
    static constexpr int LightBackground = 0;
    static constexpr int DarkBackground = 1;
    static constexpr int WindowsScheme = 2;
    // The three screen tables as stored: 579 little-endian colours.
    static constexpr size_t StoredTableBytes = size_t{SchemeCount} * ColorCount * 4;
    static constexpr const char* DefaultValueName = "ColorTable";

    struct PaletteEntry {
        uint8_t red;
        uint8_t green;
        uint8_t blue;
        uint8_t flags;
    };
    static constexpr uint8_t PC_NOCOLLAPSE = 0x04;

    // The one manager, made on first use.
    static ColorManager& Instance();

    // Makes the defaults; does not read the settings store.
    ColorManager();
    ColorManager(const ColorManager&) = delete;
    ColorManager& operator=(const ColorManager&) = delete;

    virtual int GetActiveTable() const { return active_; }
    virtual uint8_t GetPrintMode() const { return printMode_; }

    // An index outside 0 to 192 gives entry 0.
    platform::COLORREF GetColor(int index) const { return GetColorOrDefault(index); }
    platform::COLORREF GetColorOrDefault(int index) const;
    platform::COLORREF GetPrintColor(int index) const;
    // The first index from first to last (inclusive) with that screen colour, else -1.
    int FindColor(platform::COLORREF color, int first, int last) const;
    // Sets the screen and the print colour of the active scheme; other indexes are ignored.
    void SetColor(int index, platform::COLORREF color);
    void SetActiveTable(int scheme);
    void SetPrintMode(uint8_t mode) { printMode_ = mode; }

    void GetColorNames(std::map<int, std::string>& names) const { names = colorNames_; }
    void GetSchemeNames(std::map<int, std::string>& names) const { names = schemeNames_; }
    const std::array<PaletteEntry, ColorCount>& GetPalette() const { return palette_; }

    // Screens of this platform have no palette: nothing to select.
    void SelectPalette(platform::DC&) const {}
    void SetBkColor(platform::DC& dc, int index) const;
    void SetTextColor(platform::DC& dc, int index) const;
    // The colour with delta added to each of red, green and blue, each kept within 0 to 255.
    void SetBkColorShifted(platform::DC& dc, int index, int delta) const;
    void SetBkColorBlend(platform::DC& dc, int index1, int weight1, int index2, int weight2) const;
    void SetTextColorBlend(platform::DC& dc, int index1, int weight1, int index2, int weight2) const;

    // On failure the defaults are made again and false returned. An empty name is "ColorTable".
    bool LoadFromRegistry(std::string_view valueName);
    bool SaveToRegistry(std::string_view valueName) const;
    // The settings key of the colour tables.
    static std::string RegistryKey();

    // Greys an indexed bitmap's colour table with the transform colours, once; false for a
    // bitmap that has no colour table.
    bool RecolorBitmap(platform::Bitmap& bitmap) const;

    static platform::COLORREF Shift(platform::COLORREF color, int delta);
    static platform::COLORREF Blend(platform::COLORREF a, int weightA, platform::COLORREF b, int weightB);

private:
    using Table = std::array<platform::COLORREF, ColorCount>;

    void MakeDefaults();
    void BuildPalette();
    const Table& ColorsFor(const platform::DC& dc) const;

    std::array<Table, SchemeCount> screen_{};
    std::array<Table, SchemeCount> print_{};
    std::array<PaletteEntry, ColorCount> palette_{};
    int active_ = LightBackground;
    uint8_t printMode_ = 0;
    std::map<int, std::string> colorNames_;
    std::map<int, std::string> schemeNames_;
};

} // namespace TheTovrik

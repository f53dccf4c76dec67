/*
 * Keeps three schemes of indexed colours, each with a screen and a print table, and hands them to
 * drawing code by index. The constructor fills them from one base list and short lists of
 * differences per scheme. Lookups use the active scheme, and the drawing helpers ask the DC
 * whether it prints to choose between the two tables. The palette is a copy of the active screen
 * colours, made again when the scheme changes. The screen tables travel to and from the settings
 * store as one block of bytes, and some entries supply the greys for recolouring bitmaps.
 */
#include "platform/gui/ColorManager.h"
#include "platform/Process.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/DC.h"
#include "platform/gui/SettingsProfileStore.h"

#include <algorithm>
#include <vector>

namespace TheTovrik {

using platform::COLORREF;

namespace {

// One default entry, whose position in baseColors is the colour's index. A COLORREF has red in its
// lowest byte and blue in its third, so 0x0000FF is red, 0xFF0000 is blue and 0x00FFFF is yellow.
struct BaseColor {
    const char* name;
    COLORREF color;
    // A system colour index, read when the defaults are made; -1 when color holds the value.
    int systemColor;
};

// The order is fixed by more than this list: the scheme changes, TransformIndex and the stored
// tables all refer to colours by position. An entry inserted in the middle would shift every later
// index and make stored tables load into the wrong colours. Too many entries do not compile, but
// missing ones would be zero-filled, with a null name that the constructor cannot copy into a
// string.
constexpr BaseColor baseColors[ColorManager::ColorCount] = {
    {"Page Default Fore", 0x00FFFF, -1},
    {"Page Default Back", 0x000000, -1},
    {"Attrib Rev Fore", 0xFFFF00, -1},
    {"Attrib Rev Back", 0x000000, -1},
    {"Page Blink Fore", 0xFF0000, -1},
    {"Page Blink Back", 0x00FFFF, -1},
    {"Attrib High Fore", 0xFFFFFF, -1},
    {"Attrib High Back", 0x000000, -1},
    {"Attrib Stale Fore", 0x000000, -1},
    {"Attrib Stale Back", 0x0000FF, -1},
    {"Attrib Hyper Fore", 0xFFFF00, -1},
    {"Attrib Hyper Back", 0x000000, -1},
    {"Attrib Green On Black Fore", 0x00FF00, -1},
    {"Attrib Green On Black Back", 0x000000, -1},
    {"Button Fore", 0, platform::COLOR_WINDOWTEXT},
    {"Button Back", 0, platform::COLOR_BTNFACE},
    {"Button Sel Fore", 0, platform::COLOR_WINDOWTEXT},
    {"Button Sel Back", 0x00FFFF, -1},
    {"Button Frame", 0x000000, -1},
    {"Frame Dark", 0x000000, -1},
    {"Frame Light", 0xFFFFFF, -1},
    {"Monochrome Print Black", 0x000000, -1},
    {"Monochrome Print White", 0xFFFFFF, -1},
    {"Page Stale Fore", 0x00FFFF, -1},
    {"Page Stale Back", 0x0000FF, -1},
    {"Scroll Bar", 0xC0C0C0, -1},
    {"Tab Previous", 0xFF0000, -1},
    {"Tab Current", 0x00FF00, -1},
    {"Tab Remaining", 0x000000, -1},
    {"Major Selection Brush", 0xFFFFFF, -1},
    {"Selection Brush", 0x00FFFF, -1},
    {"Selection Pen", 0x0000FF, -1},
    {"Date Widget Holiday", 0xFFFF80, -1},
    {"Date Widget Weekend", 0xFF80FF, -1},
    {"Date Widget Holiday Tag1", 0x0000FF, -1},
    {"Date Widget Holiday Tag2", 0x00A000, -1},
    {"Date Widget Holiday Tag3", 0x000000, -1},
    {"Light Button Background", 0xF0F0F0, -1},
    {"Date Widget Fore", 0x00FFFF, -1},
    {"View Action Init Failed", 0x0000FF, -1},
    {"Enable", 0xFFFF00, -1},
    {"Focus", 0xFF4040, -1},
    {"Select Button Focus", 0xFF8080, -1},
    {"Data Background", 0x000000, -1},
    {"Pending", 0xC0C0C0, -1},
    {"Error", 0x0000FF, -1},
    {"NA", 0x0000FF, -1},
    {"Blank", 0x000000, -1},
    {"Local Manual", 0x00FF00, -1},
    {"Temporary Global Manual", 0xA0FFA0, -1},
    {"Permanent Global Manual", 0xFFFFFF, -1},
    {"Normal", 0x00FFFF, -1},
    {"Stale", 0x0000C0, -1},
    {"Positive Change", 0x80FF80, -1},
    {"Negative Change", 0x8080FF, -1},
    {"Better Value", 0xFFFF80, -1},
    {"Arbitrage", 0xFF00FF, -1},
    {"Highlighted", 0xFFFF80, -1},
    {"Signal Positive Dark", 0x008000, -1},
    {"Signal Neutral Dark", 0x008080, -1},
    {"Signal Negative Dark", 0x000080, -1},
    {"Signal Positive Light", 0x00FF00, -1},
    {"Signal Neutral Light", 0x00FFFF, -1},
    {"Signal Negative Light", 0x0000FF, -1},
    {"Transform Bitmap Black", 0x000000, -1},
    {"Transform Bitmap Dark Gray", 0x404040, -1},
    {"Transform Bitmap Gray", 0x808080, -1},
    {"Transform Bitmap Light Gray", 0xC0C0C0, -1},
    {"Transform Bitmap White", 0xFFFFFF, -1},
    {"Transform Bitmap Disabled Light", 0xA0A0A0, -1},
    {"Transform Bitmap Disabled Dark", 0x606060, -1},
    {"Screen Background1", 0xFFE0E0, -1},
    {"Screen Background2", 0xFFE0FF, -1},
    {"Screen Background3", 0xC0E0FF, -1},
    {"Screen Background4", 0xC0FFFF, -1},
    {"Screen Background5", 0xC0FFE0, -1},
    {"Screen Background6", 0xFFD0E0, -1},
    {"Screen Background7", 0xD0D0FF, -1},
    {"Screen Background8", 0xFFE0D0, -1},
    {"Screen Foreground1", 0x402020, -1},
    {"Screen Foreground2", 0x402040, -1},
    {"Screen Foreground3", 0x002040, -1},
    {"Screen Foreground4", 0x004040, -1},
    {"Screen Foreground5", 0x004020, -1},
    {"Screen Foreground6", 0x402020, -1},
    {"Screen Foreground7", 0x202040, -1},
    {"Screen Foreground8", 0x402020, -1},
    {"Tovrik Status Default", 0x000000, -1},
    {"Tovrik Status 1", 0x000000, -1},
    {"Tovrik Status 2", 0xFFFFFF, -1},
    {"Tovrik Status 3", 0x00FF00, -1},
    {"Tovrik Status 4", 0x0000FF, -1},
    {"Tovrik Status 5", 0x00FFFF, -1},
    {"Tovrik Status 6", 0xFF0000, -1},
    {"Tovrik Caption Active", 0x0000FF, -1},
    {"Tovrik Caption Not Active", 0x000080, -1},
    {"Tovrik Caption Text", 0xFFFFFF, -1},
    {"Tovrik Graphic Creator Back Default", 0xFFFFFF, -1},
    {"Tovrik Graphic Creator Title Back", 0xFF0000, -1},
    {"Tovrik Graphic Creator Title Fore", 0xFFFFFF, -1},
    {"Tovrik Graphic Creator Heading Back", 0x7F0000, -1},
    {"Tovrik Graphic Creator Heading Fore", 0xFFFFFF, -1},
    {"Interpolated Data", 0xC0FFFF, -1},
    {"Data Age 1", 0xC0FFC0, -1},
    {"Data Age 2", 0xC0FFFF, -1},
    {"Data Age 3", 0xC0C0FF, -1},
    {"Data Age 4", 0x4040FF, -1},
    {"Warning", 0x0000FF, -1},
    {"Future 1", 0xF0F0F0, -1},
    {"Future 2", 0xC0C0FF, -1},
    {"Future 3", 0xC0FFC0, -1},
    {"Future 4", 0xFFC0C0, -1},
    {"Graph Color 0", 0x0000FF, -1},
    {"Graph Color 1", 0x00FFFF, -1},
    {"Graph Color 2", 0x00FF00, -1},
    {"Graph Color 3", 0xFF0000, -1},
    {"Graph Color 4", 0xFFFF00, -1},
    {"Graph Color 5", 0xFF00FF, -1},
    {"Graph Color 6", 0x8080FF, -1},
    {"Graph Color 7", 0xFF8080, -1},
    {"Graph Color 8", 0x80FF80, -1},
    {"Graph Color 9", 0x505050, -1},
    {"Graph Color White", 0xFFFFFF, -1},
    {"Graph Color Black", 0x000000, -1},
    {"Graph Color Buy", 0xFF0000, -1},
    {"Graph Color Sell", 0x0000FF, -1},
    {"Image Preview Fail Back", 0xC8C8C8, -1},
    {"Image Preview Fail Restore Fore", 0x000000, -1},
    {"Image Preview Fail Create Field List Fore", 0xFFFFFF, -1},
    {"Open Dialog Active", 0x00FFFF, -1},
    {"Open Dialog Recovering", 0x0000FF, -1},
    {"Open Dialog Exists Inactive", 0xFFFF00, -1},
    {"Open Dialog Default", 0xC8C8C8, -1},
    {"Splash Copy Right Back", 0x000000, -1},
    {"Splash Fore", 0xFFFF00, -1},
    {"Splash Version Fore", 0x00FFFF, -1},
    {"Scalable ToolBar Button Text", 0x000000, -1},
    {"Scalable ToolBar Button Shadow", 0x808080, -1},
    {"Scalable ToolBar Button Face", 0xC0C0C0, -1},
    {"Scalable ToolBar Button Highlight", 0xFFFFFF, -1},
    {"Headline Default Fore", 0x00FFFF, -1},
    {"Headline Default Back", 0x000000, -1},
    {"Headline Search Fore", 0xFFFF00, -1},
    {"Headline Search Back", 0x000000, -1},
    {"Headline Alert Fore", 0xFFFFFF, -1},
    {"Headline Alert Back", 0x0000FF, -1},
    {"Headline Reuters Fore", 0xFFFFFF, -1},
    {"Headline Reuters Back", 0xFF0000, -1},
    {"Headline Telerate Fore", 0xFFFFFF, -1},
    {"Headline Telerate Back", 0x0000FF, -1},
    {"Headline KR Fore", 0x000000, -1},
    {"Headline KR Back", 0xFFFF00, -1},
    {"Headline CnnFnBloomberg Fore", 0x0000FF, -1},
    {"Headline CnnFnBloomberg Back", 0xFFFFFF, -1},
    {"Headline Comtex Fore", 0xFF0000, -1},
    {"Headline Comtex Back", 0xFFFFFF, -1},
    {"Headline Hyperlink Fore", 0x000000, -1},
    {"Headline Hyperlink Back", 0x000000, -1},
    {"Page Monitor Fore", 0xFFFF00, -1},
    {"Page Monitor Back", 0x000000, -1},
    {"Page Update Default Fore", 0x00FFFF, -1},
    {"Page Update Default Back", 0x000000, -1},
    {"Page Update Reverse Fore", 0xFFFF00, -1},
    {"Page Update Reverse Back", 0x000000, -1},
    {"Page Update Blink Fore", 0xFF0000, -1},
    {"Page Update Blink Back", 0x00FFFF, -1},
    {"Page Update Underline Fore", 0xFFFFFF, -1},
    {"Page Update Underline Back", 0xFF0000, -1},
    {"Page Update Dim Fore", 0x0000FF, -1},
    {"Page Update Dim Back", 0xFFFFFF, -1},
    {"Page Update Bright Fore", 0xFFFFFF, -1},
    {"Page Update Bright Back", 0x000000, -1},
    {"Frame Color", 0x808080, -1},
    {"Futures Fg Color", 0x000000, -1},
    {"Indicator OK", 0x408040, -1},
    {"Indicator Warning", 0x00C0FF, -1},
    {"Indicator Error", 0x4040FF, -1},
    {"NasdaqII 0", 0x000000, -1},
    {"NasdaqII 1", 0x80FFFF, -1},
    {"NasdaqII 2", 0x80FF80, -1},
    {"NasdaqII 3", 0xFF20E0, -1},
    {"NasdaqII 4", 0x6060FF, -1},
    {"Monochrome Print Light Gray", 0xF0F0F0, -1},
    {"Frame Red", 0x1313E2, -1},
    {"Frame Green", 0x00FF00, -1},
    {"Frame Blue", 0xCA4C41, -1},
    {"Frame White", 0xFFFFFF, -1},
    {"3Ddk Shadow", 0, platform::COLOR_3DDKSHADOW},
    {"3D Hilight", 0, platform::COLOR_BTNHIGHLIGHT},
    {"3D Light", 0, platform::COLOR_3DLIGHT},
    {"3D Shadow", 0, platform::COLOR_BTNSHADOW},
    {"3D Button Shadow", 0, platform::COLOR_BTNSHADOW},
    {"3D Button Light", 0, platform::COLOR_BTNHIGHLIGHT},
};

// A run of indexes, both ends included, that gets one colour in place of the base one. For
// example, {79, 86, ...} covers eight entries, Screen Foreground1 to Screen Foreground8.
struct SchemeChange {
    int first;
    int last;
    COLORREF color;
    // Works as in BaseColor: zero or more is a system colour index that overrides color, -1 means
    // color counts.
    int systemColor;
};

// Only the differences from baseColors: an index not listed here has the same default in the dark
// scheme as in the light one.
constexpr SchemeChange darkChanges[] = {
    {40, 40, 0x282828, -1}, {56, 56, 0xFF40FF, -1}, {71, 71, 0x300000, -1}, {72, 72, 0x002000, -1},
    {73, 73, 0x000040, -1}, {74, 74, 0x282828, -1}, {75, 75, 0x403000, -1}, {76, 76, 0x300030, -1},
    {77, 77, 0x500000, -1}, {78, 78, 0x000000, -1}, {79, 86, 0xC0C0C0, -1},
};

// Takes the screen backgrounds and foregrounds, 71 to 86, from the system's button face and window
// text colours, so that they follow the desktop's look at the time the defaults are made.
constexpr SchemeChange windowsChanges[] = {
    {17, 17, 0xC0FFFF, -1},
    {40, 40, 0xFFFFFF, -1},
    {41, 41, 0xFFE0E0, -1},
    {42, 42, 0xFFE0E0, -1},
    {43, 43, 0, platform::COLOR_BTNFACE},
    {45, 45, 0x0000C0, -1},
    {46, 46, 0, platform::COLOR_BTNFACE},
    {47, 47, 0, platform::COLOR_BTNFACE},
    {48, 48, 0xE0FFE0, -1},
    {49, 49, 0xFFFFE0, -1},
    {50, 50, 0xC0FFFF, -1},
    {51, 51, 0x404040, -1},
    {52, 52, 0x8080FF, -1},
    {53, 53, 0x20A020, -1},
    {54, 54, 0x4040C0, -1},
    {56, 56, 0xFF40FF, -1},
    {71, 78, 0, platform::COLOR_BTNFACE},
    {79, 86, 0, platform::COLOR_WINDOWTEXT},
};

// The test is for zero or more because 0 is itself a valid system colour index; only negative
// values select the fixed colour.
COLORREF Resolve(COLORREF color, int systemColor) {
    return systemColor >= 0 ? platform::GetSysColor(systemColor) : color;
}

// The transform colours that grey a bitmap.
enum TransformIndex {
    // These values are positions in baseColors and must move with the "Transform Bitmap" entries
    // there.
    TransformBlack = 64,
    TransformDarkGray = 65,
    TransformGray = 66,
    TransformLightGray = 67,
    TransformWhite = 68,
    TransformDisabledLight = 69,
    TransformDisabledDark = 70,
};

// RGBQUAD stores blue first, the reverse of COLORREF's byte order, so the components are picked
// out one by one. 0x0000FF (red) becomes {0, 0, 255, 0}.
platform::RGBQUAD Quad(COLORREF c) {
    return platform::RGBQUAD{static_cast<uint8_t>(platform::GetBValue(c)),
                             static_cast<uint8_t>(platform::GetGValue(c)),
                             static_cast<uint8_t>(platform::GetRValue(c)), 0};
}

// Leaves the reserved byte out, since entries from a bitmap's table may carry a value there while
// Quad sets it to 0.
bool SameRgb(const platform::RGBQUAD& a, const platform::RGBQUAD& b) {
    return a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue;
}

bool IsGray(const platform::RGBQUAD& q) {
    return q.rgbRed == q.rgbGreen && q.rgbGreen == q.rgbBlue;
}

} // namespace

ColorManager& ColorManager::Instance() {
    static ColorManager manager;
    return manager;
}

// System colours are read during construction, so a later change of the desktop's colours does not
// show until the defaults are made again.
ColorManager::ColorManager() {
    MakeDefaults();
    schemeNames_ = {{LightBackground, "Light Background"},
                    {DarkBackground, "Dark Background"},
                    {WindowsScheme, "Windows"}};
    for (int i = 0; i < ColorCount; ++i)
        colorNames_[i] = baseColors[i].name;
}

// Fills the screen and print tables of all three schemes, discarding colours set before, but keeps
// the active scheme. LoadFromRegistry falls back on it when there is no stored value.
void ColorManager::MakeDefaults() {
    const int previous = active_;
    for (int scheme = 0; scheme < SchemeCount; ++scheme) {
        // SetColor writes to the active scheme only, so each scheme is made active in turn while
        // it is filled. The caller's choice is put back below.
        active_ = scheme;
        // Base colours go in first so that the scheme's changes can overwrite them; in the other
        // order the changes would be lost.
        for (int i = 0; i < ColorCount; ++i)
            SetColor(i, Resolve(baseColors[i].color, baseColors[i].systemColor));
        // Stays empty for the light scheme, which is the base list unchanged.
        std::span<const SchemeChange> changes;
        if (scheme == DarkBackground)
            changes = darkChanges;
        else if (scheme == WindowsScheme)
            changes = windowsChanges;
        for (const SchemeChange& change : changes) {
            for (int i = change.first; i <= change.last; ++i)
                SetColor(i, Resolve(change.color, change.systemColor));
        }
    }
    active_ = previous;
    // Has to follow the restoring of active_, or the palette would show the last scheme filled
    // instead of the active one.
    BuildPalette();
}

// Copies the active scheme's screen colours into palette_, splitting each into components. Print
// colours have no palette.
void ColorManager::BuildPalette() {
    for (int i = 0; i < ColorCount; ++i) {
        const COLORREF c = screen_[active_][i];
        palette_[i] = PaletteEntry{static_cast<uint8_t>(platform::GetRValue(c)),
                                   static_cast<uint8_t>(platform::GetGValue(c)),
                                   static_cast<uint8_t>(platform::GetBValue(c)), PC_NOCOLLAPSE};
    }
}

// Falls back to entry 0 for a bad index, so a property holding -1 draws in Page Default Fore. The
// check also guards the array access, which has none of its own.
COLORREF ColorManager::GetColorOrDefault(int index) const {
    return screen_[active_][index >= 0 && index < ColorCount ? index : 0];
}

COLORREF ColorManager::GetPrintColor(int index) const {
    return print_[active_][index >= 0 && index < ColorCount ? index : 0];
}

// Searches the active scheme's screen colours. The range is cut to valid indexes first, so wide
// bounds are allowed, and a range that is empty after that gives -1. Several entries can share a
// colour: with the light defaults, 0x00FFFF searched from 0 to 192 gives 0, though index 5 holds
// it too.
int ColorManager::FindColor(COLORREF color, int first, int last) const {
    for (int i = std::max(first, 0); i <= std::min(last, ColorCount - 1); ++i) {
        if (screen_[active_][i] == color)
            return i;
    }
    return -1;
}

// Unlike the getters, which fall back to entry 0, a bad index is dropped here; otherwise a
// property of -1 would overwrite the default colour.
void ColorManager::SetColor(int index, COLORREF color) {
    if (index < 0 || index >= ColorCount)
        return;
    screen_[active_][index] = color;
    print_[active_][index] = color;
}

void ColorManager::SetActiveTable(int scheme) {
    if (scheme < 0 || scheme >= SchemeCount)
        return;
    active_ = scheme;
    // The palette is derived from the active scheme, so it must be made again after the switch. An
    // invalid scheme returns earlier and leaves both as they were.
    BuildPalette();
}

// Picks the whole table for the device, for callers that need more than one colour from it. They
// must check their indexes themselves.
const ColorManager::Table& ColorManager::ColorsFor(const platform::DC& dc) const {
    return dc.IsPrinting() ? print_[active_] : screen_[active_];
}

void ColorManager::SetBkColor(platform::DC& dc, int index) const {
    dc.SetBkColor(dc.IsPrinting() ? GetPrintColor(index) : GetColorOrDefault(index));
}

void ColorManager::SetTextColor(platform::DC& dc, int index) const {
    dc.SetTextColor(dc.IsPrinting() ? GetPrintColor(index) : GetColorOrDefault(index));
}

void ColorManager::SetBkColorShifted(platform::DC& dc, int index, int delta) const {
    // The colour for the device is chosen before shifting, so printing shifts the print colour and
    // not the screen's.
    const COLORREF base = dc.IsPrinting() ? GetPrintColor(index) : GetColorOrDefault(index);
    dc.SetBkColor(Shift(base, delta));
}

// Mixes two entries of the same table in the ratio of the weights. A bad index stands for entry 0,
// as in the single-colour setters.
void ColorManager::SetBkColorBlend(platform::DC& dc, int index1, int weight1, int index2, int weight2) const {
    const Table& colors = ColorsFor(dc);
    dc.SetBkColor(Blend(colors[index1 >= 0 && index1 < ColorCount ? index1 : 0], weight1,
                        colors[index2 >= 0 && index2 < ColorCount ? index2 : 0], weight2));
}

void ColorManager::SetTextColorBlend(platform::DC& dc, int index1, int weight1, int index2,
                                     int weight2) const {
    const Table& colors = ColorsFor(dc);
    dc.SetTextColor(Blend(colors[index1 >= 0 && index1 < ColorCount ? index1 : 0], weight1,
                          colors[index2 >= 0 && index2 < ColorCount ? index2 : 0], weight2));
}

// Works on each component separately, in int, so that an overflow cannot carry into the
// neighbouring one. Shift(0x0000FA, 10) gives 0x0A0AFF: red goes from 250 to 255 and stops, green
// and blue go from 0 to 10. A negative delta darkens.
COLORREF ColorManager::Shift(COLORREF color, int delta) {
    auto shift = [delta](int component) { return std::clamp(component + delta, 0, 255); };
    return platform::RGB(shift(platform::GetRValue(color)), shift(platform::GetGValue(color)),
                         shift(platform::GetBValue(color)));
}

// Weighted average per component, with the fraction cut off. Weights need not add up to any fixed
// sum: red 255 with weight 1 and red 0 with weight 3 give 255 / 4 = 63.
COLORREF ColorManager::Blend(COLORREF a, int weightA, COLORREF b, int weightB) {
    const int total = weightA + weightB;
    // Weights that cancel out have no blend: the first colour stands.
    if (total == 0)
        return a & 0x00FFFFFF;
    auto mix = [&](int ca, int cb) { return (weightA * ca + weightB * cb) / total; };
    return platform::RGB(mix(platform::GetRValue(a), platform::GetRValue(b)),
                         mix(platform::GetGValue(a), platform::GetGValue(b)),
                         mix(platform::GetBValue(a), platform::GetBValue(b)));
}

// The running program's module name is part of the key, so programs with different names keep
// separate tables.
std::string ColorManager::RegistryKey() {
    return "software\\TheTOVRIK\\" + platform::ProcessModuleName(platform::CurrentProcessId()) +
           "\\ColorData";
}

// Reads the layout SaveToRegistry writes: the schemes in order, each with its colours by index,
// four bytes per colour with the lowest first.
bool ColorManager::LoadFromRegistry(std::string_view valueName) {
    const std::optional<std::vector<uint8_t>> bytes = platform::GetProfileStore()->GetUserBinary(
        RegistryKey(), valueName.empty() ? DefaultValueName : valueName);
    if (!bytes) {
        MakeDefaults();
        return false;
    }
    // A short value changes only the colours it reaches and leaves the rest as they are; bytes
    // beyond the three tables are ignored. Either way the result is true.
    const size_t count = std::min(bytes->size(), StoredTableBytes);
    for (size_t k = 0; k < count; ++k) {
        // Byte k belongs to colour k / 4, counted through all schemes. For k = 774 that is word
        // 193, which is entry 0 of the dark scheme, and 774 % 4 = 2 gives a shift of 16, its blue
        // byte.
        const size_t word = k / 4;
        const int shift = static_cast<int>(k % 4) * 8;
        COLORREF& color = screen_[word / ColorCount][word % ColorCount];
        // Replaces one byte and keeps the other three, so a value that ends inside a colour leaves
        // that colour's remaining bytes alone.
        color = (color & ~(COLORREF{0xFF} << shift)) | (COLORREF{(*bytes)[k]} << shift);
    }
    return true;
}

// Writes the screen tables of all schemes, not just the active one, as 3 * 193 * 4 = 2316 bytes.
bool ColorManager::SaveToRegistry(std::string_view valueName) const {
    std::vector<uint8_t> bytes;
    bytes.reserve(StoredTableBytes);
    for (const Table& table : screen_) {
        for (COLORREF color : table) {
            // Taking the bytes by shifting gives the same stored order on any processor.
            for (int shift = 0; shift < 32; shift += 8)
                bytes.push_back(static_cast<uint8_t>(color >> shift));
        }
    }
    return platform::GetProfileStore()->SetUserBinary(
        RegistryKey(), valueName.empty() ? DefaultValueName : valueName, bytes);
}

// Rewrites the colour table and leaves the pixels alone, since they only hold indexes into it.
// Repeated calls are harmless because each depth has a test for a table that is already grey or
// marked. Depths other than 4 and 8 return true unchanged.
bool ColorManager::RecolorBitmap(platform::Bitmap& bitmap) const {
    if (!bitmap.IsDibSection())
        return false;
    // These come from the active scheme's screen colours, so the outcome for 4-bit bitmaps depends
    // on the scheme and on any SetColor made before.
    const platform::RGBQUAD black = Quad(GetColorOrDefault(TransformBlack));
    const platform::RGBQUAD darkGray = Quad(GetColorOrDefault(TransformDarkGray));
    const platform::RGBQUAD gray = Quad(GetColorOrDefault(TransformGray));
    const platform::RGBQUAD lightGray = Quad(GetColorOrDefault(TransformLightGray));
    const platform::RGBQUAD white = Quad(GetColorOrDefault(TransformWhite));
    const platform::RGBQUAD disabledLight = Quad(GetColorOrDefault(TransformDisabledLight));
    const platform::RGBQUAD disabledDark = Quad(GetColorOrDefault(TransformDisabledDark));

    std::vector<platform::RGBQUAD> table = bitmap.GetDIBColorTable();
    if (bitmap.GetBitsPerPixel() == 4) {
        // With the default transform colours a converted table holds only greys, so this test
        // stops a second conversion. An empty table passes it too.
        if (std::all_of(table.begin(), table.end(), IsGray))
            return true;
        for (platform::RGBQUAD& entry : table) {
            if (SameRgb(entry, black)) {
                // Without this step black would match none of the later tests except the last, and
                // end as disabledDark.
                entry = darkGray;
            } else if (SameRgb(entry, lightGray) || SameRgb(entry, gray) || SameRgb(entry, white) ||
                       SameRgb(entry, disabledLight) || SameRgb(entry, disabledDark)) {
                // These greys are kept. The test must come before the one for 255, which white
                // would also meet and so turn into disabledLight.
                continue;
            } else if (entry.rgbRed == 255 || entry.rgbGreen == 255 || entry.rgbBlue == 255) {
                // A full component marks a bright colour. By default pure red (255, 0, 0) becomes
                // the light grey 0xA0A0A0, while dark red (128, 0, 0) falls through to 0x606060.
                entry = disabledLight;
            } else {
                entry = disabledDark;
            }
        }
    } else if (bitmap.GetBitsPerPixel() == 8) {
        // Reserved bytes of 1 throughout mark a table converted before.
        if (std::all_of(table.begin(), table.end(),
                        [](const platform::RGBQUAD& q) { return q.rgbReserved == 1; }))
            return true;
        for (platform::RGBQUAD& entry : table) {
            // Brightness with weights that add up to 100, so white stays 255 and the result fits a
            // byte. Pure green gives 59 * 255 / 100 = 150.
            const auto g =
                static_cast<uint8_t>((11 * entry.rgbBlue + 59 * entry.rgbGreen + 30 * entry.rgbRed) / 100);
            // The reserved byte of 1 is the mark tested above. Greyness alone would not do as a
            // mark here, since an untouched table may be grey already.
            entry = platform::RGBQUAD{g, g, g, 1};
        }
    } else {
        return true;
    }
    bitmap.SetDIBColorTable(0, table);
    return true;
}

} // namespace TheTovrik

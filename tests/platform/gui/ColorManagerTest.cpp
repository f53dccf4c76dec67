/*
 * Checks the colour tables: three schemes of 193 colours for the screen, with print colours beside
 * them, plus their storage, colour arithmetic and the greying of bitmaps. Storage tests save with
 * one manager and read back with another, so a pass cannot come from values still in memory. Some
 * of them declare a fake store, which receives the saves while it exists; the others go through
 * the shared settings store. A load that fails puts the defaults back, and several tests rely on
 * that.
 */
#include "platform/gui/ColorManager.h"
#include "FakeProfileStore.h"
#include "platform/SettingsStore.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/DC.h"

#include <gtest/gtest.h>

namespace TheTovrik {
namespace {

using platform::COLORREF;

TEST(ColorManagerTest, DefaultsFollowTheBaseTableAndSystemColours) {
    ColorManager colors;
    EXPECT_EQ(colors.GetActiveTable(), ColorManager::LightBackground);
    struct Case {
        int index;
        COLORREF color;
    };
    // A COLORREF is 0x00BBGGRR, so 0x00FFFF is yellow and 0xFFFF00 is cyan. Indexes 14 and 192
    // follow the system colours and are compared with GetSysColor, not with a constant.
    const Case cases[] = {
        {0, 0x00FFFF},   {1, 0x000000},   {14, platform::GetSysColor(platform::COLOR_WINDOWTEXT)},
        {15, 0xC0C0C0},  {40, 0xFFFF00},  {71, 0xFFE0E0},
        {79, 0x402020},  {133, 0x000000}, {183, 0x1313E2},
        {185, 0xCA4C41}, {187, 0x000000}, {192, platform::GetSysColor(platform::COLOR_BTNHIGHLIGHT)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(colors.GetColor(c.index), c.color) << c.index;
        EXPECT_EQ(colors.GetPrintColor(c.index), c.color) << c.index;
    }
    std::map<int, std::string> names;
    colors.GetColorNames(names);
    ASSERT_EQ(names.size(), 193u);
    EXPECT_EQ(names[0], "Page Default Fore");
    EXPECT_EQ(names[146], "Headline Reuters Fore");
    EXPECT_EQ(names[192], "3D Button Light");
    // The same map is passed again while it still holds 193 names, so the call must empty it for
    // the comparison to hold.
    colors.GetSchemeNames(names);
    EXPECT_EQ(names,
              (std::map<int, std::string>{{0, "Light Background"}, {1, "Dark Background"}, {2, "Windows"}}));
}

TEST(ColorManagerTest, SchemeSwitchesGiveEachSchemesColours) {
    ColorManager colors;
    colors.SetActiveTable(ColorManager::DarkBackground);
    EXPECT_EQ(colors.GetColor(71), 0x300000u);
    EXPECT_EQ(colors.GetColor(79), 0xC0C0C0u);
    EXPECT_EQ(colors.GetColor(86), 0xC0C0C0u);
    // Index 0 is yellow in the light scheme too; not every colour differs between schemes.
    EXPECT_EQ(colors.GetColor(0), 0x00FFFFu);
    // The palette keeps the components apart: the high byte of 0x300000 is blue, 0x30.
    EXPECT_EQ(colors.GetPalette()[71].blue, 0x30);
    colors.SetActiveTable(ColorManager::WindowsScheme);
    EXPECT_EQ(colors.GetColor(17), 0xC0FFFFu);
    EXPECT_EQ(colors.GetColor(43), platform::GetSysColor(platform::COLOR_BTNFACE));
    EXPECT_EQ(colors.GetColor(78), platform::GetSysColor(platform::COLOR_BTNFACE));
    EXPECT_EQ(colors.GetColor(80), platform::GetSysColor(platform::COLOR_WINDOWTEXT));
    // Returning to the first scheme brings back its colours, so a switch selects a table and does
    // not overwrite one.
    colors.SetActiveTable(ColorManager::LightBackground);
    EXPECT_EQ(colors.GetColor(71), 0xFFE0E0u);
    EXPECT_EQ(colors.GetColor(79), 0x402020u);
    // The low byte of 0xFFE0E0 is red, 0xE0.
    EXPECT_EQ(colors.GetPalette()[71].red, 0xE0);
    EXPECT_EQ(colors.GetPalette()[71].flags, ColorManager::PC_NOCOLLAPSE);
}

TEST(ColorManagerTest, SetColorChangesScreenAndPrintAndIgnoresBadIndexes) {
    ColorManager colors;
    colors.SetColor(192, 0x123456);
    EXPECT_EQ(colors.GetColor(192), 0x123456u);
    EXPECT_EQ(colors.GetPrintColor(192), 0x123456u);
    // Valid indexes run from 0 to 192, so 193 and -1 lie just outside. Writes there are dropped,
    // and reads through GetColorOrDefault or GetPrintColor fall back to yellow.
    colors.SetColor(193, 0x111111);
    colors.SetColor(-1, 0x111111);
    EXPECT_EQ(colors.GetColorOrDefault(-1), 0x00FFFFu);
    EXPECT_EQ(colors.GetColorOrDefault(193), 0x00FFFFu);
    EXPECT_EQ(colors.GetPrintColor(500), 0x00FFFFu);
    EXPECT_EQ(colors.FindColor(0x00FFFF, 0, 10), 0);
    // Index 5 is yellow by default as well, so this search finds nothing only because it ends
    // before reaching it.
    EXPECT_EQ(colors.FindColor(0x00FFFF, 1, 4), -1);
    EXPECT_EQ(colors.FindColor(0xFF0000, 1, 10), 4);
}

TEST(ColorManagerTest, TheTablesSaveAs2316BytesAndReadBack) {
    platform::FakeProfileStore store;
    ColorManager colors;
    colors.SetColor(0, 0x0A0B0C);
    ASSERT_TRUE(colors.SaveToRegistry(""));
    const auto key = std::make_pair(ColorManager::RegistryKey(), std::string("ColorTable"));
    ASSERT_EQ(store.binaries.count(key), 1u);
    const std::vector<uint8_t>& bytes = store.binaries[key];
    // Three schemes of 193 colours at 4 bytes each: 3 * 193 * 4 = 2316.
    ASSERT_EQ(bytes.size(), 2316u);
    // Colours are stored low byte first, so 0x0A0B0C becomes 0C 0B 0A 00. The next four bytes are
    // index 1, black.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8),
              (std::vector<uint8_t>{0x0C, 0x0B, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00}));
    // Scheme 1 starts after the 193 colours of scheme 0; its index 71 is 0x300000.
    const size_t dark71 = (193 + 71) * 4;
    // The offset is (193 + 71) * 4 = 1056, and 0x300000 is stored there as 00 00 30 00.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + dark71, bytes.begin() + dark71 + 4),
              (std::vector<uint8_t>{0x00, 0x00, 0x30, 0x00}));
    // rfind with position 0 can match only at the start, which makes this a prefix test. The next
    // check compares the last ten characters; what lies between is left open.
    EXPECT_EQ(ColorManager::RegistryKey().rfind("software\\TheTOVRIK\\", 0), 0u);
    EXPECT_EQ(ColorManager::RegistryKey().substr(ColorManager::RegistryKey().size() - 10), "\\ColorData");

    ColorManager reloaded;
    EXPECT_EQ(reloaded.GetColor(0), 0x00FFFFu);
    ASSERT_TRUE(reloaded.LoadFromRegistry("ColorTable"));
    EXPECT_EQ(reloaded.GetColor(0), 0x0A0B0Cu);
    // A load leaves the print tables alone.
    EXPECT_EQ(reloaded.GetPrintColor(0), 0x00FFFFu);
}

TEST(ColorManagerTest, AShorterStoredTableReplacesOnlyTheFirstColours) {
    platform::FakeProfileStore store;
    // Six bytes hold one and a half colours. The first four, 01 02 03 00, read as 0x030201.
    store.binaries[{ColorManager::RegistryKey(), "ColorTable"}] = {0x01, 0x02, 0x03, 0x00, 0x04, 0x05};
    ColorManager colors;
    ASSERT_TRUE(colors.LoadFromRegistry(""));
    EXPECT_EQ(colors.GetColor(0), 0x030201u);
    // Half a colour: its two low bytes only.
    EXPECT_EQ(colors.GetColor(1), 0x000504u);
    EXPECT_EQ(colors.GetColor(2), 0xFFFF00u);
    // The later schemes lie beyond the stored bytes and keep their defaults too.
    colors.SetActiveTable(ColorManager::DarkBackground);
    EXPECT_EQ(colors.GetColor(71), 0x300000u);
}

TEST(ColorManagerTest, AFailedLoadMakesTheDefaultsAgainAndAFailedSaveReportsFalse) {
    platform::FakeProfileStore store;
    ColorManager colors;
    colors.SetColor(5, 0x010101);
    // A failed load is not without effect: it discards the colour set above, and index 5 returns
    // to its default yellow.
    EXPECT_FALSE(colors.LoadFromRegistry("Missing"));
    EXPECT_EQ(colors.GetColor(5), 0x00FFFFu);
    store.failWrites = true;
    EXPECT_FALSE(colors.SaveToRegistry(""));
}

TEST(ColorManagerTest, TheSettingsStoreKeepsTheTablesAsOneBinaryValue) {
    ColorManager colors;
    colors.SetActiveTable(ColorManager::WindowsScheme);
    colors.SetColor(192, 0x00ABCDEF);
    ASSERT_TRUE(colors.SaveToRegistry(""));

    platform::SettingsStore& store = platform::SettingsStore::Instance();
    platform::RegKey key = 0;
    ASSERT_EQ(store.OpenKey(platform::kHKeyCurrentUser, ColorManager::RegistryKey(),
                            platform::RegAccess::Read, key),
              platform::RegStatus::Success);
    platform::SettingsValue value;
    // The lower-case name finds the value saved as ColorTable, so value names are matched without
    // regard to case.
    ASSERT_EQ(store.QueryValue(key, "colortable", value), platform::RegStatus::Success);
    store.CloseKey(key);
    EXPECT_EQ(value.type, platform::RegType::Binary);
    ASSERT_EQ(value.data.size(), 2316u);
    // The last colour of the last scheme starts at 2316 - 4 = 2312. The length 4 is given because
    // the text ends in a zero byte, which a plain C string would lose.
    EXPECT_EQ(value.data.substr(2312), std::string("\xEF\xCD\xAB\x00", 4));

    ColorManager reloaded;
    ASSERT_TRUE(reloaded.LoadFromRegistry(""));
    reloaded.SetActiveTable(ColorManager::WindowsScheme);
    EXPECT_EQ(reloaded.GetColor(192), 0x00ABCDEFu);
    // The failed load drops the 0x00ABCDEF loaded before, and index 192 follows the system
    // highlight again.
    EXPECT_FALSE(reloaded.LoadFromRegistry("NoSuchValue"));
    EXPECT_EQ(reloaded.GetColor(192), platform::GetSysColor(platform::COLOR_BTNHIGHLIGHT));
}

TEST(ColorManagerTest, AStoredTableOfAnotherTypeIsNotLoaded) {
    platform::SettingsStore& store = platform::SettingsStore::Instance();
    platform::RegKey key = 0;
    ASSERT_EQ(store.CreateKey(platform::kHKeyCurrentUser, ColorManager::RegistryKey(),
                              platform::RegAccess::AllAccess, key),
              platform::RegStatus::Success);
    // The length 4 counts the terminating zero of the text.
    ASSERT_EQ(store.SetValue(key, "Texty", platform::RegType::Sz, "abc", 4), platform::RegStatus::Success);
    store.CloseKey(key);
    ColorManager colors;
    colors.SetColor(0, 0x010203);
    // A value that exists but is not binary counts as a failed load, so the defaults come back
    // here as well.
    EXPECT_FALSE(colors.LoadFromRegistry("Texty"));
    EXPECT_EQ(colors.GetColor(0), 0x00FFFFu);
}

TEST(ColorManagerTest, ShiftsClampAndBlendsTruncate) {
    // The amount is added to each component and held within 0 to 255: 240 + 40 = 280 becomes 255,
    // and below, 16 - 40 = -24 becomes 0.
    EXPECT_EQ(ColorManager::Shift(0xF0F0F0, 40), 0xFFFFFFu);
    EXPECT_EQ(ColorManager::Shift(0x101010, -40), 0x000000u);
    EXPECT_EQ(ColorManager::Shift(0x102030, 0), 0x102030u);
    // Each component is a weighted mean with the fraction dropped: (0 * 1 + 255 * 3) / 4 = 191.25
    // gives 191, 0xBF.
    EXPECT_EQ(ColorManager::Blend(0x000000, 1, 0xFFFFFF, 3), 0xBFBFBFu);
    EXPECT_EQ(ColorManager::Blend(0x0000FF, 1, 0x00FF00, 1), 0x007F7Fu);
    // With both weights zero there is nothing to divide by, and the first colour is returned.
    EXPECT_EQ(ColorManager::Blend(0x123456, 0, 0xFFFFFF, 0), 0x123456u);

    ColorManager colors;
    colors.SetColor(37, 0xF0F0F0);
    auto dc = platform::DC::CreateCompatibleDC();
    colors.SetBkColorShifted(*dc, 37, 40);
    EXPECT_EQ(dc->GetBkColor(), 0xFFFFFFu);
    // Takes pairs of index and weight. Index 1 is black and index 29 white, so weights 1 and 3
    // give the same 0xBF as the direct blend above.
    colors.SetBkColorBlend(*dc, 1, 1, 29, 3);
    EXPECT_EQ(dc->GetBkColor(), 0xBFBFBFu);
    colors.SetTextColorBlend(*dc, 1, 1, 29, 3);
    EXPECT_EQ(dc->GetTextColor(), 0xBFBFBFu);
    colors.SetTextColor(*dc, 4);
    EXPECT_EQ(dc->GetTextColor(), 0xFF0000u);
    colors.SetBkColor(*dc, -1);
    EXPECT_EQ(dc->GetBkColor(), 0x00FFFFu);
}

// Builds a table whose entries are mostly not grey. The blue value wraps at 256, so entry 40 gets
// 280 - 256 = 24. The reserved byte starts at 0, which leaves the entries unmarked.
std::vector<platform::RGBQUAD> ColourfulTable(size_t size) {
    std::vector<platform::RGBQUAD> table;
    for (size_t i = 0; i < size; ++i)
        table.push_back(
            {static_cast<uint8_t>(i * 7), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i), 0});
    return table;
}

TEST(ColorManagerTest, AnEightBitBitmapIsGreyedOnceAndNotTwice) {
    ColorManager colors;
    auto bitmap = platform::Bitmap::CreateIndexed(4, 4, 8, ColourfulTable(256));
    ASSERT_TRUE(colors.RecolorBitmap(*bitmap));
    std::vector<platform::RGBQUAD> table = bitmap->GetDIBColorTable();
    // Entry 10: blue 70, green 245, red 10 -> (11*70 + 59*245 + 30*10) / 100 = 155.
    EXPECT_EQ(table[10], (platform::RGBQUAD{155, 155, 155, 1}));
    // Each converted entry carries 1 in its reserved byte. The red entry written next has that
    // mark too, so the table still counts as converted.
    for (const auto& entry : table)
        ASSERT_EQ(entry.rgbReserved, 1);
    // A converted table is left as it is, even where its colours are not grey.
    const platform::RGBQUAD red{0, 0, 255, 1};
    bitmap->SetDIBColorTable(3, std::span(&red, 1));
    ASSERT_TRUE(colors.RecolorBitmap(*bitmap));
    EXPECT_EQ(bitmap->GetDIBColorTable()[3], red);
    // Pixels show the table: index 0 (blue 0, green 255, red 0) is grey 150.
    EXPECT_EQ(bitmap->GetPixel(0, 0), 0x969696u);
}

TEST(ColorManagerTest, AFourBitBitmapTakesTheTransformColours) {
    ColorManager colors;
    // The entries not replaced below stay light grey, which the conversion must leave unchanged,
    // as entry 4 shows.
    std::vector<platform::RGBQUAD> table(16, platform::RGBQUAD{0xC0, 0xC0, 0xC0, 0});
    table[0] = {0, 0, 0, 0};          // black -> dark grey
    table[1] = {0x80, 0x80, 0x80, 0}; // grey stays
    table[2] = {0, 0, 255, 0};        // red, a component of 255 -> disabled light
    table[3] = {0x10, 0x20, 0x30, 0}; // anything else -> disabled dark
    auto bitmap = platform::Bitmap::CreateIndexed(2, 2, 4, table);
    ASSERT_TRUE(colors.RecolorBitmap(*bitmap));
    const auto result = bitmap->GetDIBColorTable();
    EXPECT_EQ(result[0], (platform::RGBQUAD{0x40, 0x40, 0x40, 0}));
    EXPECT_EQ(result[1], (platform::RGBQUAD{0x80, 0x80, 0x80, 0}));
    EXPECT_EQ(result[2], (platform::RGBQUAD{0xA0, 0xA0, 0xA0, 0}));
    EXPECT_EQ(result[3], (platform::RGBQUAD{0x60, 0x60, 0x60, 0}));
    EXPECT_EQ(result[4], (platform::RGBQUAD{0xC0, 0xC0, 0xC0, 0}));
    // All grey now: a second pass changes nothing (black would otherwise turn dark grey again).
    ASSERT_TRUE(colors.RecolorBitmap(*bitmap));
    // The reserved bytes stay 0 here, so unlike the 8-bit case no mark stops the second pass; the
    // table being all grey does.
    EXPECT_EQ(bitmap->GetDIBColorTable(), result);
}

TEST(ColorManagerTest, ABitmapWithoutAColourTableIsLeftAlone) {
    ColorManager colors;
    auto bitmap = platform::Bitmap::CreateCompatible(2, 2);
    // A 32-bit bitmap has no table to rewrite, and false tells the caller that nothing was done.
    EXPECT_FALSE(colors.RecolorBitmap(*bitmap));
}

} // namespace
} // namespace TheTovrik

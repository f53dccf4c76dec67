/*
 * Checks how a LOGFONT becomes a usable font: the face is mapped to an installed substitute, the
 * height picks a size, and the metrics are read back from the Font itself or through a DC it is
 * selected into. The exact pixel values make a change of font files or rounding show up as a
 * failure.
 */
#include "platform/gui/Font.h"
#include "platform/gui/DC.h"

#include <gtest/gtest.h>

namespace TheTovrik::platform {
namespace {

TEST(FontTest, FacesMapToTheMetricCompatibleLiberationFaces) {
    // Letter case does not matter, and a face that is not known falls back to Liberation Sans.
    const std::pair<const char*, const char*> cases[] = {
        {"Arial", "Liberation Sans"},
        {"arial", "Liberation Sans"},
        {"Tahoma", "Liberation Sans"},
        {"MS Sans Serif", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
        {"Lucida Console", "Liberation Mono"},
        {"No Such Face", "Liberation Sans"},
        {"", "Liberation Sans"},
    };
    for (const auto& [face, mapped] : cases) {
        EXPECT_EQ(MapFaceName(face), mapped) << face;
        // The same table is run through Font::Create, so the mapping function and the created font
        // cannot drift apart.
        EXPECT_EQ(Font::Create(LOGFONT{16, FW_NORMAL, false, false, false, face}).GetMappedFace(), mapped)
            << face;
    }
}

TEST(FontTest, Arial16HasFixedMetricsThatDifferFromTheDefaultFont) {
    auto dc = DC::CreateCompatibleDC();
    dc->SelectFont(Font::Create(LOGFONT{16, FW_NORMAL, false, false, false, "Arial"}));
    const TEXTMETRIC tm = dc->GetTextMetrics();
    EXPECT_EQ(tm.tmHeight, 16);
    EXPECT_EQ(tm.tmAscent, 13);
    EXPECT_EQ(tm.tmDescent, 3);
    // Ascent and descent add up to the cell, 13 + 3 = 16; taking off the leading of 2 leaves 14
    // for the characters.
    EXPECT_EQ(tm.tmInternalLeading, 2);
    EXPECT_EQ(tm.tmAveCharWidth, 8);
    EXPECT_EQ(dc->GetTextExtent("Tovrik 1.2345"), (SIZE{85, 16}));

    // A second font made alike measures the same.
    auto again = DC::CreateCompatibleDC();
    again->SelectFont(Font::Create(LOGFONT{16, FW_NORMAL, false, false, false, "Arial"}));
    EXPECT_EQ(again->GetTextExtent("Tovrik 1.2345"), dc->GetTextExtent("Tovrik 1.2345"));
    EXPECT_EQ(again->GetTextMetrics().tmAscent, tm.tmAscent);

    // A DC with no font selected has the same text height of 16, so only the widths, 91 against
    // 85, show that the selected font was used.
    auto plain = DC::CreateCompatibleDC();
    EXPECT_EQ(plain->GetTextExtent("Tovrik 1.2345"), (SIZE{91, 16}));
    EXPECT_NE(plain->GetTextMetrics().tmAveCharWidth, tm.tmAveCharWidth);
}

TEST(FontTest, PositiveHeightsAreCellsAndNegativeHeightsAreCharacters) {
    for (int height : {8, 11, 15, 16, 20, 24, 32}) {
        const Font font = Font::Create(LOGFONT{height, FW_NORMAL, false, false, false, "Arial"});
        // Rounded metrics cannot give every cell height: the largest that fits is taken.
        EXPECT_LE(font.GetTextMetrics().tmHeight, height) << height;
        EXPECT_GE(font.GetTextMetrics().tmHeight, height - 1) << height;
    }
    // A negative height asks for the characters without the internal leading, so the cell is 16
    // plus that leading.
    const Font character = Font::Create(LOGFONT{-16, FW_NORMAL, false, false, false, "Arial"});
    const TEXTMETRIC tm = character.GetTextMetrics();
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 16);
}

TEST(FontTest, StylesReachTheFontAndCopiesShareIt) {
    const Font font = Font::Create(LOGFONT{15, FW_BOLD, true, true, true, "Arial"});
    EXPECT_EQ(font.GetTextMetrics().tmWeight, FW_BOLD);
    EXPECT_TRUE(font.GetLogFont().lfItalic);
    const Font copy = font;
    EXPECT_EQ(copy, font);
    // Equality means sharing one created font: a second font made from the very same LOGFONT is
    // not equal.
    EXPECT_FALSE(copy == Font::Create(font.GetLogFont()));
    EXPECT_TRUE(Font().IsNull());
}

} // namespace
} // namespace TheTovrik::platform

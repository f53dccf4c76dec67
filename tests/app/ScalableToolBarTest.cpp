/*
 * Checks the toolbar's pictures: recolouring of marker colours in a 16-colour strip, stretching to
 * a wanted size, and blinking between two pictures. Small bitmap files are built in memory and
 * registered as resources, so the colour tests know every pixel they load. The blink tests send
 * timer messages by hand instead of waiting. The last tests paint whole bars with the main frame's
 * buttons and compare them with stored pictures.
 */
#include "app/CScalableToolBar.h"
#include "../common/ReferencePicture.h"
#include "app/MainFrame.h"
#include "platform/gui/GuiApplication.h"
#include "platform/gui/BitmapResources.h"
#include "platform/gui/Window.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace TheTovrik {
namespace {

using platform::COLORREF;
using platform::RGB;
using platform::RGBQUAD;

// Writes the lowest byte first, as the BMP format needs: 0x01020304 goes out as 04 03 02 01.
void Put32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A 16-colour BMP file; pixels[y][x] are colour indexes, the top row first.
std::vector<uint8_t> Bmp16(const std::vector<COLORREF>& colors, const std::vector<std::vector<int>>& pixels) {
    // The first row sets the width, so there must be at least one row, and all rows need the same
    // length. Each index must lie in 0..15 to fit in half a byte.
    const int width = static_cast<int>(pixels[0].size());
    const int height = static_cast<int>(pixels.size());
    // Two pixels share a byte and each row is padded to a multiple of four bytes: a width of 5
    // needs 3 bytes and takes 4.
    const int rowBytes = ((width + 1) / 2 + 3) / 4 * 4;
    std::vector<uint8_t> out{'B', 'M'};
    // The sizes are the file header, the info header and 16 palette entries of four bytes. Their
    // sum, 118, is also the offset of the pixels written below.
    Put32(out, static_cast<uint32_t>(14 + 40 + 64 + rowBytes * height));
    Put32(out, 0);
    Put32(out, 14 + 40 + 64);
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(width));
    Put32(out, static_cast<uint32_t>(height));
    // Two 16-bit fields in one write: one plane in the low half, 4 bits per pixel in the high
    // half.
    Put32(out, 1 | (4 << 16));
    // The remaining six header fields are zero except the fifth, the number of colours used.
    for (int i = 0; i < 6; ++i)
        Put32(out, i == 4 ? 16 : 0);
    // The palette always has 16 entries, because the offset above counts on it; colours not given
    // become black. Entries are stored blue, green, red, then a zero byte.
    for (int i = 0; i < 16; ++i) {
        const COLORREF c = i < static_cast<int>(colors.size()) ? colors[i] : 0;
        out.insert(out.end(), {static_cast<uint8_t>(platform::GetBValue(c)),
                               static_cast<uint8_t>(platform::GetGValue(c)),
                               static_cast<uint8_t>(platform::GetRValue(c)), 0});
    }
    // A positive height in the header means that rows are stored from the bottom up, so the last
    // row is written first.
    for (int y = height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(static_cast<size_t>(rowBytes), 0);
        // The left pixel of a pair goes into the high half of the byte: the row 0, 1, 2, 3, 4
        // becomes 01 23 40 00.
        for (int x = 0; x < width; ++x)
            row[static_cast<size_t>(x / 2)] |= static_cast<uint8_t>(pixels[y][x] << (x % 2 ? 0 : 4));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

RGBQUAD Quad(COLORREF c) {
    return RGBQUAD{static_cast<uint8_t>(platform::GetBValue(c)), static_cast<uint8_t>(platform::GetGValue(c)),
                   static_cast<uint8_t>(platform::GetRValue(c)), 0};
}

TEST(ScalableToolBarColorsTest, EveryMarkerBecomesItsButtonColourAndOtherColoursStay) {
    // The position of a marker decides its replacement: first text, then shadow, face and
    // highlight.
    const std::array<COLORREF, 4> markers{RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0)};
    // The markers stand out of order, one of them twice, among two unrelated colours, so neither
    // position in the table nor a single hit per marker can pass for the rule.
    std::vector<RGBQUAD> table{Quad(markers[3]), Quad(RGB(1, 2, 3)), Quad(markers[0]),      Quad(markers[1]),
                               Quad(markers[2]), Quad(markers[0]),   Quad(RGB(0, 128, 128))};
    CScalableToolBar::ReplaceMarkerColors(table, markers);
    const std::vector<RGBQUAD> expected{Quad(platform::GetSysColor(platform::COLOR_BTNHIGHLIGHT)),
                                        Quad(RGB(1, 2, 3)),
                                        Quad(platform::GetSysColor(platform::COLOR_BTNTEXT)),
                                        Quad(platform::GetSysColor(platform::COLOR_BTNSHADOW)),
                                        Quad(platform::GetSysColor(platform::COLOR_BTNFACE)),
                                        Quad(platform::GetSysColor(platform::COLOR_BTNTEXT)),
                                        Quad(RGB(0, 128, 128))};
    EXPECT_EQ(table, expected);
}

TEST(ScalableToolBarColorsTest, TheFirstMatchingMarkerWins) {
    // The colour 9,9,9 is both first and second marker and must become the text colour, not the
    // shadow; 7,7,7 is third and fourth and must become the face colour, not the highlight.
    const std::array<COLORREF, 4> markers{RGB(9, 9, 9), RGB(9, 9, 9), RGB(7, 7, 7), RGB(7, 7, 7)};
    std::vector<RGBQUAD> table{Quad(RGB(9, 9, 9)), Quad(RGB(7, 7, 7))};
    CScalableToolBar::ReplaceMarkerColors(table, markers);
    EXPECT_EQ(table[0], Quad(platform::GetSysColor(platform::COLOR_BTNTEXT)));
    EXPECT_EQ(table[1], Quad(platform::GetSysColor(platform::COLOR_BTNFACE)));
}

// Every marker of the colour table and one other colour, one per column.
const std::vector<uint8_t>& MarkerStrip() {
    // Built once and kept for the life of the process, so the bytes handed to the resource
    // registry stay valid after the test.
    static const std::vector<uint8_t> bytes = [] {
        std::vector<COLORREF> colors;
        for (int index : CScalableToolBar::kMarkerColorIndexes)
            colors.push_back(CScalableToolBar::MarkerColors()[static_cast<size_t>(index - 136)]);
        colors.push_back(RGB(0, 0, 128));
        // The second row is the first one reversed, so a strip loaded upside down would be
        // noticed.
        return Bmp16(colors, {{0, 1, 2, 3, 4}, {4, 3, 2, 1, 0}});
    }();
    return bytes;
}

TEST(ScalableToolBarColorsTest, ALoadedStripTakesTheButtonColoursAndStretchesToTheSize) {
    platform::BitmapResources::Register("#7001", MarkerStrip());
    // The strip is 5 by 2, so each source pixel becomes a block 2 wide and 3 high.
    const platform::SIZE size{10, 6};
    auto strip = CScalableToolBar::LoadScaledBitmap(7001, &size);
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->GetWidth(), 10);
    EXPECT_EQ(strip->GetHeight(), 6);
    const COLORREF expected[] = {platform::GetSysColor(platform::COLOR_BTNTEXT),
                                 platform::GetSysColor(platform::COLOR_BTNSHADOW),
                                 platform::GetSysColor(platform::COLOR_BTNFACE),
                                 platform::GetSysColor(platform::COLOR_BTNHIGHLIGHT), RGB(0, 0, 128)};
    for (int column = 0; column < 5; ++column) {
        for (int y = 0; y < 3; ++y) {
            EXPECT_EQ(strip->GetPixel(2 * column, y), expected[column]) << column;
            EXPECT_EQ(strip->GetPixel(2 * column + 1, y), expected[column]) << column;
            // Rows 3 to 5 come from the reversed second source row, hence the mirrored column.
            EXPECT_EQ(strip->GetPixel(2 * column, y + 3), expected[4 - column]) << column;
        }
    }
    // Without a size the strip keeps its own dimensions.
    auto own = CScalableToolBar::LoadScaledBitmap(7001);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->GetWidth(), 5);
    EXPECT_EQ(own->GetHeight(), 2);
}

TEST(ScalableToolBarColorsTest, AMissingOrNonSixteenColourResourceGivesNoBitmap) {
    EXPECT_FALSE(CScalableToolBar::LoadScaledBitmap(7002));
    // The resource exists but does not hold a bitmap, unlike 7002, which is not registered here.
    static const uint8_t notAPicture[] = {'n', 'o'};
    platform::BitmapResources::Register("#7003", notAPicture);
    EXPECT_FALSE(CScalableToolBar::LoadScaledBitmap(7003));
}

class Parent final : public platform::Window {
public:
    Parent() { Create(nullptr, platform::RECT{0, 0, 200, 800}, "parent"); }
    ~Parent() override { DestroyWindow(); }
};

constexpr platform::UINT kMove = 32788;
constexpr platform::UINT kSize = 32789;
constexpr platform::UINT kHelp = 57670;

// The bar of the middle size with three buttons: Move Images and Size Images take the fourth and
// fifth picture of the strip, so they stand where the toolbar's own buttons do.
class ScalableToolBarBlinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<platform::ToolBarControl::Button> buttons;
        // The order of the commands gives each button its picture in the strip, so kMove has to be
        // fourth and kSize fifth.
        for (platform::UINT command : {57600u, 57602u, 32783u, kMove, kSize, kHelp})
            buttons.push_back({command, "b", "b"});
        ASSERT_TRUE(bar_.CreateToolBar(&parent_, platform::RECT{0, 0, 60, 600}, 0xE800, true, buttons));
        ASSERT_TRUE(bar_.LoadToolBar(kToolbar));
        // The strip has 16 pictures, more than this bar has buttons.
        ASSERT_EQ(bar_.GetImageCount(), 16);
        // Taken before any blinking starts, as the reference for what each button looks like at
        // rest.
        normalMove_ = bar_.GetButtonImage(kMove);
        normalSize_ = bar_.GetButtonImage(kSize);
        ASSERT_TRUE(normalMove_ && normalSize_);
    }
    // Delivers one blink tick directly, so the tests neither wait for the interval nor depend on
    // its length.
    void Step() { bar_.SendMessage(platform::WM_TIMER, CScalableToolBar::kBlinkTimer, 0); }
    bool Shows(platform::UINT command, const platform::Bitmap& picture) const {
        auto now = bar_.GetButtonImage(command);
        return now && now->SamePixels(picture);
    }
    std::unique_ptr<platform::Bitmap> Inverted(const platform::Bitmap& picture) const {
        // Stretching to the same size serves as a copy; the inversion works in place and must not
        // touch the caller's picture.
        auto inverted = picture.Stretch(picture.GetWidth(), picture.GetHeight());
        inverted->InvertRect(0, 0, picture.GetWidth(), picture.GetHeight());
        return inverted;
    }

    static constexpr int kToolbar = 139;
    static constexpr int kMoveAlternate = 196;
    // Declared before the bar, so the bar is destroyed while its parent window still exists.
    Parent parent_;
    CScalableToolBar bar_{0.5f, 10.0f};
    std::unique_ptr<platform::Bitmap> normalMove_;
    std::unique_ptr<platform::Bitmap> normalSize_;
};

TEST_F(ScalableToolBarBlinkTest, AButtonWithAnAlternatePictureBlinksBetweenItsTwoPictures) {
    auto alternate = CScalableToolBar::LoadScaledBitmap(kMoveAlternate);
    ASSERT_TRUE(alternate);
    // If the two pictures were equal, the comparisons below could not tell the states apart.
    ASSERT_FALSE(alternate->SamePixels(*normalMove_));
    bar_.StartBlink(static_cast<int>(kMove), kMoveAlternate, 500);
    // Starting the same button again must not add a second entry, which would make it change twice
    // per tick. Starting also leaves the normal picture in place until the first tick.
    bar_.StartBlink(static_cast<int>(kMove), kMoveAlternate, 500);
    ASSERT_EQ(bar_.GetBlinking().size(), 1u);
    EXPECT_TRUE(Shows(kMove, *normalMove_));
    Step();
    EXPECT_TRUE(Shows(kMove, *alternate));
    EXPECT_TRUE(bar_.IsShowingAlternate(static_cast<int>(kMove)));
    EXPECT_TRUE(Shows(kSize, *normalSize_)) << "a button that does not blink keeps its picture";
    Step();
    EXPECT_TRUE(Shows(kMove, *normalMove_));
    Step();
    EXPECT_TRUE(Shows(kMove, *alternate));
    // Stopped while the alternate is showing, so that the restore has something to undo.
    bar_.StopBlink(static_cast<int>(kMove), true);
    EXPECT_FALSE(bar_.IsBlinking(static_cast<int>(kMove)));
    EXPECT_TRUE(Shows(kMove, *normalMove_)) << "stopped with restore, it shows its own picture";
}

TEST_F(ScalableToolBarBlinkTest, AButtonWithoutAnAlternatePictureBlinksAsItsInvertedPicture) {
    // An alternate id of 0 asks for the inverted picture instead of a second resource.
    bar_.StartBlink(static_cast<int>(kSize), 0, 500);
    Step();
    EXPECT_TRUE(Shows(kSize, *Inverted(*normalSize_)));
    EXPECT_TRUE(bar_.IsButtonInverted(kSize));
    Step();
    EXPECT_TRUE(Shows(kSize, *normalSize_));
    // A third tick brings the inverted picture back, so that stopping with restore is tested from
    // that state.
    Step();
    bar_.StopBlink(static_cast<int>(kSize), true);
    EXPECT_TRUE(Shows(kSize, *normalSize_));
    EXPECT_FALSE(bar_.IsButtonInverted(kSize));
}

TEST_F(ScalableToolBarBlinkTest, AMissingAlternatePictureBlinksAsTheInvertedPicture) {
    // This id has no picture to load, and the button falls back to inversion as if 0 had been
    // given.
    bar_.StartBlink(static_cast<int>(kSize), 7999, 500);
    Step();
    EXPECT_TRUE(Shows(kSize, *Inverted(*normalSize_)));
}

TEST_F(ScalableToolBarBlinkTest, TwoButtonsBlinkTogetherAndStoppingOneLeavesTheOther) {
    bar_.StartBlink(static_cast<int>(kMove), kMoveAlternate, 500);
    bar_.StartBlink(static_cast<int>(kSize), 0, 500);
    // One timer message turns both buttons, since they share the same timer id.
    Step();
    EXPECT_TRUE(bar_.IsShowingAlternate(static_cast<int>(kMove)));
    EXPECT_TRUE(bar_.IsShowingAlternate(static_cast<int>(kSize)));
    bar_.StopBlink(static_cast<int>(kMove), true);
    EXPECT_TRUE(Shows(kMove, *normalMove_));
    EXPECT_TRUE(bar_.IsBlinking(static_cast<int>(kSize)));
    Step();
    EXPECT_TRUE(Shows(kSize, *Inverted(*normalSize_)));
}

// The main frame's sixteen buttons across a bar of that size.
std::unique_ptr<platform::Bitmap> PaintedToolbar(int toolbarId, const std::vector<platform::UINT>& blink, int steps) {
    // Made wide enough for all the buttons in a single row, and declared first so that it outlives
    // the bar.
    Parent parent;
    parent.MoveWindow(platform::RECT{0, 0, 1500, 200});
    CScalableToolBar bar(0.5f, 10.0f);
    std::vector<platform::ToolBarControl::Button> buttons;
    // The buttons come from the main frame itself, so a change to its list shows up in the picture
    // comparison.
    for (const auto& [command, text] : MainFrame::ToolbarButtons())
        buttons.push_back({command, text, text});
    if (!bar.CreateToolBar(&parent, platform::RECT{0, 0, 1500, 200}, 0xE800, false, buttons) ||
        !bar.LoadToolBar(toolbarId))
        return nullptr;
    for (platform::UINT command : blink)
        bar.StartBlink(static_cast<int>(command), command == kMove ? 196 : 0, 500);
    for (int i = 0; i < steps; ++i)
        bar.SendMessage(platform::WM_TIMER, CScalableToolBar::kBlinkTimer, 0);
    // The bar is shrunk to its own length and thickness, so the painted bitmap holds the bar and
    // no surplus background.
    bar.MoveWindow(platform::RECT{0, 0, bar.GetLength(), bar.GetThickness()});
    platform::GuiApplication::ProcessPendingMessages();
    auto painted = platform::Bitmap::CreateCompatible(bar.GetLength(), bar.GetThickness());
    // Null stands for any failed step, which is why the callers assert the result before comparing
    // it.
    if (painted && !bar.PrintWindow(*painted))
        return nullptr;
    return painted;
}

TEST(ScalableToolBarPictureTest, EachSizeMatchesItsPicture) {
    for (int id : MainFrame::kToolbarIds) {
        auto painted = PaintedToolbar(id, {}, 0);
        ASSERT_TRUE(painted) << id;
        EXPECT_TRUE(testing::MatchesReferencePicture(*painted, "gui/toolbar-" + std::to_string(id) + ".png")) << id;
    }
}

TEST(ScalableToolBarPictureTest, BlinkingButtonsShowTheirOtherPictures) {
    // Move Images with its alternate picture, Size Images inverted, in their other state.
    auto painted = PaintedToolbar(139, {kMove, kSize}, 1);
    ASSERT_TRUE(painted);
    EXPECT_TRUE(testing::MatchesReferencePicture(*painted, "gui/toolbar-139-blinking.png"));
}

} // namespace
} // namespace TheTovrik

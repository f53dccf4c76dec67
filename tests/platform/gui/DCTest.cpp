/*
 * Paints on small in-memory bitmaps through a drawing context and reads single pixels back. A test
 * typically builds a Canvas, selects pens, brushes, fonts or a mapping on its context, draws, and
 * compares pixels just inside and just outside an expected edge. Several text tests also read
 * ShapedCharacterCount before and after drawing; only the difference matters, because the count
 * runs on from earlier work. The last test paints a whole screen and compares it with a stored
 * picture.
 */
#include "platform/gui/DC.h"
#include "GuiTestSupport.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Region.h"
#include "platform/gui/TextLayout.h"
#include "platform/gui/TextShaping.h"
#include "../../common/BuildPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace TheTovrik::platform {
namespace {

constexpr COLORREF White = 0xFFFFFF;
constexpr COLORREF Black = 0x000000;
// RGB builds the value, so the byte order need not be known here. White and black read the same in
// either order and can be plain literals.
constexpr COLORREF Red = RGB(255, 0, 0);
constexpr COLORREF Blue = RGB(0, 0, 255);

// A white memory surface to draw on.
struct Canvas {
    // Declared before the context, so it is destroyed after it: the context holds a raw pointer to
    // this bitmap.
    std::unique_ptr<Bitmap> bitmap;
    std::unique_ptr<DC> dc;

    Canvas(int width, int height)
        : bitmap(Bitmap::CreateCompatible(width, height)), dc(DC::CreateCompatibleDC()) {
        // The bitmap has to be selected first, or the fill below would not reach it.
        dc->SelectBitmap(bitmap.get());
        // Right and bottom edges are left out of a fill, so this covers exactly the whole bitmap.
        // A pixel that is not white later has been drawn on.
        dc->FillRect(RECT{0, 0, width, height}, Brush(White));
    }
    // Reads the bitmap itself, so coordinates are device pixels whatever mapping or clip the
    // context has.
    COLORREF At(int x, int y) const { return bitmap->GetPixel(x, y); }
};

// No pen is selected for the first line, so it also shows that a new context draws in black. From
// (1, 1) to (6, 1) the columns 1 to 5 are painted and column 6 is not.
TEST(DCTest, ALineLeavesOutItsEndPoint) {
    Canvas canvas(10, 10);
    canvas.dc->MoveTo(1, 1);
    canvas.dc->LineTo(6, 1);
    for (int x = 1; x <= 5; ++x)
        EXPECT_EQ(canvas.At(x, 1), Black) << x;
    EXPECT_EQ(canvas.At(6, 1), White);
    canvas.dc->SelectPen(Pen(PS_SOLID, 1, Red));
    canvas.dc->MoveTo(2, 2);
    canvas.dc->LineTo(2, 8);
    EXPECT_EQ(canvas.At(2, 7), Red);
    EXPECT_EQ(canvas.At(2, 8), White);
    // A diagonal goes one pixel per step, still without its end.
    canvas.dc->MoveTo(4, 4);
    // From (4, 4) to (8, 8) the last painted pixel is (7, 7).
    canvas.dc->LineTo(8, 8);
    EXPECT_EQ(canvas.At(7, 7), Red);
    EXPECT_EQ(canvas.At(8, 8), White);
}

TEST(DCTest, RectanglesLeaveOutTheirRightAndBottomEdges) {
    Canvas canvas(10, 10);
    canvas.dc->SelectBrush(Brush(Red));
    // Covers columns 1 to 4 and rows 1 to 3. The pen takes the outermost pixels, which leaves only
    // (2, 2) and (3, 2) for the brush.
    canvas.dc->Rectangle(RECT{1, 1, 5, 4});
    EXPECT_EQ(canvas.At(1, 1), Black);
    EXPECT_EQ(canvas.At(4, 3), Black);
    EXPECT_EQ(canvas.At(2, 2), Red);
    EXPECT_EQ(canvas.At(3, 2), Red);
    EXPECT_EQ(canvas.At(5, 1), White);
    EXPECT_EQ(canvas.At(1, 4), White);

    canvas.dc->FillRect(RECT{6, 6, 8, 8}, Brush(Blue));
    EXPECT_EQ(canvas.At(7, 7), Blue);
    EXPECT_EQ(canvas.At(8, 7), White);
    EXPECT_EQ(canvas.At(7, 8), White);

    // Without a pen the fill is a pixel smaller still.
    canvas.dc->SelectPen(Pen::Null());
    // With a pen this would reach column 8 and row 3. Without one the brush stops at column 7 and
    // row 2, so (8, 2) and (7, 3) stay white.
    canvas.dc->Rectangle(RECT{6, 1, 9, 4});
    EXPECT_EQ(canvas.At(7, 2), Red);
    EXPECT_EQ(canvas.At(8, 2), White);
    EXPECT_EQ(canvas.At(7, 3), White);
}

TEST(DCTest, InvertingAndFocusRectanglesUndoThemselves) {
    Canvas canvas(12, 12);
    // Colours only columns 0 to 5, so the inverted square below lies half on the colour and half
    // on white.
    canvas.dc->FillRect(RECT{0, 0, 6, 12}, Brush(RGB(10, 20, 30)));
    canvas.dc->InvertRect(RECT{2, 2, 8, 8});
    // Inverting takes a channel from 255: 10, 20, 30 become 245, 235, 225, and white becomes
    // black. Doing it twice gives the first value back, which is how the rectangle is removed
    // again.
    EXPECT_EQ(canvas.At(3, 3), RGB(245, 235, 225));
    EXPECT_EQ(canvas.At(7, 7), Black);
    canvas.dc->InvertRect(RECT{2, 2, 8, 8});
    EXPECT_EQ(canvas.At(3, 3), RGB(10, 20, 30));
    canvas.dc->DrawFocusRect(RECT{1, 1, 11, 11});
    // The focus frame is dotted: (1, 1) is inverted while its neighbour (2, 1) is left alone. The
    // second call has to hit the same dots, or some would remain.
    EXPECT_EQ(canvas.At(1, 1), RGB(245, 235, 225));
    EXPECT_EQ(canvas.At(2, 1), RGB(10, 20, 30));
    canvas.dc->DrawFocusRect(RECT{1, 1, 11, 11});
    EXPECT_EQ(canvas.At(1, 1), RGB(10, 20, 30));
    EXPECT_EQ(canvas.At(10, 10), White);
}

TEST(DCTest, AnOpaqueExtTextOutWithoutTextIsAFill) {
    Canvas canvas(10, 10);
    canvas.dc->SetBkColor(Blue);
    const RECT area{2, 2, 6, 6};
    // The empty text draws nothing, so the position (0, 0) has no effect. What remains is the
    // opaque background, filling columns and rows 2 to 5.
    canvas.dc->ExtTextOut(0, 0, ETO_OPAQUE, &area, "");
    EXPECT_EQ(canvas.At(2, 2), Blue);
    EXPECT_EQ(canvas.At(5, 5), Blue);
    EXPECT_EQ(canvas.At(6, 5), White);
}

TEST(DCTest, ClippingSavingAndRestoring) {
    Canvas canvas(20, 20);
    EXPECT_EQ(canvas.dc->GetClipBox(), (RECT{0, 0, 20, 20}));
    // The number returned names this saved state and is handed to RestoreDC below.
    const int saved = canvas.dc->SaveDC();
    canvas.dc->IntersectClipRect(RECT{5, 5, 10, 10});
    canvas.dc->SetTextColor(Red);
    EXPECT_EQ(canvas.dc->GetClipBox(), (RECT{5, 5, 10, 10}));
    // The fill asks for the whole canvas, but only columns and rows 5 to 9 lie within the clip.
    canvas.dc->FillRect(RECT{0, 0, 20, 20}, Brush(Blue));
    EXPECT_EQ(canvas.At(4, 4), White);
    EXPECT_EQ(canvas.At(5, 5), Blue);
    EXPECT_EQ(canvas.At(10, 9), White);
    ASSERT_TRUE(canvas.dc->RestoreDC(saved));
    // The text colour was changed after SaveDC, so the restore has to bring it back together with
    // the clip.
    EXPECT_EQ(canvas.dc->GetTextColor(), Black);
    EXPECT_EQ(canvas.dc->GetClipBox(), (RECT{0, 0, 20, 20}));
    // -1 asks for the most recently saved state. The restore above already used up the only one,
    // so the call fails.
    EXPECT_FALSE(canvas.dc->RestoreDC(-1));
    canvas.dc->ExcludeClipRect(RECT{0, 0, 10, 20});
    // Taking away the full-height left half leaves one rectangle, so the box now starts at column
    // 10.
    EXPECT_EQ(canvas.dc->GetClipBox(), (RECT{10, 0, 20, 20}));
    // A null region removes the clip, and the box is the whole bitmap again.
    canvas.dc->SelectClipRgn(nullptr);
    EXPECT_EQ(canvas.dc->GetClipBox(), (RECT{0, 0, 20, 20}));
}

// A rectangle that only touches the clip meets it, edges included, but has no pixel in it: what
// is drawn clipped to that rectangle cannot show.
TEST(DCTest, ARectangleTouchingTheClipMeetsItWithoutAPixelInIt) {
    Canvas canvas(40, 40);
    canvas.dc->IntersectClipRect(RECT{10, 10, 20, 20});
    // The two answers differ only for a rectangle that touches the clip without overlapping it.
    struct Case {
        RECT rect;
        bool meets;
        bool pixels;
    };
    // The clip runs from 10 up to but not including 20. The first case shares only the point (10,
    // 10) with it, and the second only the edge at x = 20. The third overlaps in the single pixel
    // (10, 10), the fourth in (19, 19). The last lies five columns away, so it neither meets the
    // clip nor has a pixel in it.
    for (const Case& c : {Case{RECT{0, 0, 10, 10}, true, false}, Case{RECT{20, 12, 30, 14}, true, false},
                          Case{RECT{0, 0, 11, 11}, true, true}, Case{RECT{19, 19, 25, 25}, true, true},
                          Case{RECT{12, 12, 14, 14}, true, true}, Case{RECT{25, 0, 30, 40}, false, false}}) {
        EXPECT_EQ(canvas.dc->RectVisible(c.rect), c.meets) << c.rect.left << "," << c.rect.top;
        EXPECT_EQ(canvas.dc->RectPixelsVisible(c.rect), c.pixels) << c.rect.left << "," << c.rect.top;
    }
    // Opaque text clipped to the touching rectangle leaves every pixel as it was.
    canvas.dc->SetBkColor(Red);
    const RECT touching{0, 0, 10, 10};
    canvas.dc->ExtTextOut(0, 0, ETO_OPAQUE | ETO_CLIPPED, &touching, "Touch");
    // The scan uses ASSERT, so it ends at the first wrong pixel instead of reporting up to 1600 of
    // them.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(canvas.At(x, y), White) << x << "," << y;
}

TEST(DCTest, AnisotropicMappingScalesAndMovesLogicalUnits) {
    Canvas canvas(40, 40);
    canvas.dc->SetMapMode(MM_ANISOTROPIC);
    canvas.dc->SetWindowOrg(10, 10);
    canvas.dc->SetWindowExt(100, 100);
    canvas.dc->SetViewportExt(200, 100);
    // Device x is (15 - 10) * 200 / 100 = 10 and device y is (20 - 10) * 100 / 100 = 10. DPtoLP
    // runs the same sum backwards: 10 * 100 / 200 + 10 = 15.
    EXPECT_EQ(canvas.dc->LPtoDP(POINT{15, 20}), (POINT{10, 10}));
    EXPECT_EQ(canvas.dc->DPtoLP(POINT{10, 10}), (POINT{15, 20}));
    // Ten logical units become 20 pixels across but 10 down, so the last red pixel is (19, 9).
    canvas.dc->FillRect(RECT{10, 10, 20, 20}, Brush(Red));
    EXPECT_EQ(canvas.At(0, 0), Red);
    EXPECT_EQ(canvas.At(19, 9), Red);
    EXPECT_EQ(canvas.At(20, 9), White);
    EXPECT_EQ(canvas.At(19, 10), White);
    // The clip box is given in logical units: 40 pixels are 20 units across and 40 units down,
    // counted from the origin (10, 10).
    EXPECT_EQ(canvas.dc->GetClipBox(), (RECT{10, 10, 30, 50}));
    // Text mode ignores extents.
    canvas.dc->SetMapMode(MM_TEXT);
    // The window origin still counts, so 15 - 10 = 5 and 20 - 10 = 10, with no doubling of x.
    EXPECT_EQ(canvas.dc->LPtoDP(POINT{15, 20}), (POINT{5, 10}));
}

TEST(DCTest, RegionsCombineAndFill) {
    Canvas canvas(20, 20);
    Region outer(RECT{2, 2, 12, 12});
    Region inner(RECT{4, 4, 8, 8});
    Region ring;
    // A square with a hole cannot be held as one rectangle, hence COMPLEXREGION. Its bounding box
    // is still that of the outer square, so only PtInRegion shows the hole.
    EXPECT_EQ(ring.CombineRgn(outer, inner, RGN_DIFF), COMPLEXREGION);
    EXPECT_EQ(ring.GetRgnBox(), (RECT{2, 2, 12, 12}));
    EXPECT_FALSE(ring.PtInRegion(5, 5));
    EXPECT_TRUE(ring.PtInRegion(3, 5));
    canvas.dc->FillRgn(ring, Brush(Blue));
    EXPECT_EQ(canvas.At(2, 2), Blue);
    EXPECT_EQ(canvas.At(5, 5), White);
    EXPECT_EQ(canvas.At(11, 11), Blue);
    EXPECT_EQ(canvas.At(12, 11), White);
    Region none;
    // The operands are swapped here: inner lies wholly within outer, so nothing is left over.
    EXPECT_EQ(none.CombineRgn(inner, outer, RGN_DIFF), NULLREGION);
}

TEST(DCTest, BitBltCopiesFromAnIndexedBitmap) {
    // Palette entries are blue, green, red and a reserved byte, so the second entry is pure red.
    // Pixels that are never set show entry 0, black.
    auto source = Bitmap::CreateIndexed(4, 4, 8, {{0, 0, 0, 0}, {0, 0, 255, 0}});
    source->SetPixelIndex(1, 1, 1);
    auto sourceDC = DC::CreateCompatibleDC();
    sourceDC->SelectBitmap(source.get());
    EXPECT_EQ(sourceDC->GetPixel(1, 1), Red);
    Canvas canvas(10, 10);
    // Source (0, 0) lands on (5, 5), so the red pixel at (1, 1) lands on (6, 6). The block ends at
    // column and row 7, which leaves (8, 8) white.
    ASSERT_TRUE(canvas.dc->BitBlt(5, 5, 3, 3, *sourceDC, 0, 0));
    EXPECT_EQ(canvas.At(5, 5), Black);
    EXPECT_EQ(canvas.At(6, 6), Red);
    EXPECT_EQ(canvas.At(8, 8), White);
    // An indexed bitmap is only a source: drawing on it does nothing.
    sourceDC->FillRect(RECT{0, 0, 4, 4}, Brush(Blue));
    EXPECT_EQ(source->GetPixel(0, 0), Black);
}

TEST(DCTest, DrawTextPlacesEllipsisAndMeasures) {
    Canvas canvas(200, 40);
    canvas.dc->SelectFont(Font::Create(LOGFONT{16, FW_NORMAL, false, false, false, "Arial"}));
    // An empty rectangle to start with: DT_CALCRECT writes the measured size into it and paints
    // nothing.
    RECT measure{10, 5, 10, 5};
    const int height = canvas.dc->DrawText("A&&B", measure, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(height, 16);
    // A doubled ampersand stands for one, so the text is as wide as "A&B". With DT_NOPREFIX,
    // below, both are kept and the width is that of "A&&B".
    EXPECT_EQ(measure.right - measure.left, canvas.dc->GetTextExtent("A&B").cx);
    RECT prefixed{10, 5, 10, 5};
    canvas.dc->DrawText("A&&B", prefixed, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(prefixed.right - prefixed.left, canvas.dc->GetTextExtent("A&&B").cx);

    canvas.dc->SetBkMode(TRANSPARENT);
    // Far too narrow for the caption, so the text has to be shortened to stay inside the 40
    // columns.
    RECT narrow{0, 0, 40, 20};
    canvas.dc->DrawText("A rather long caption", narrow,
                        DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    // Nothing is painted beyond the rectangle.
    for (int x = 40; x < 200; ++x) {
        for (int y = 0; y < 40; ++y)
            ASSERT_EQ(canvas.At(x, y), White) << x << "," << y;
    }
}

// A text of megabytes as a value or title once held the screen for seconds on every paint: only
// what can show in the rectangle is shaped, whatever the alignment, and it still shows.
TEST(DCTest, AMegabyteTextIsShapedOnlyAroundWhatCanShow) {
    std::string huge(2'500'000, 'W');
    // Changes every seventh character, running a, h, o, v, c and so on, so the text is not one
    // letter repeated.
    for (size_t i = 0; i < huge.size(); i += 7)
        huge[i] = static_cast<char>('a' + i % 26);
    Canvas canvas(300, 40);
    canvas.dc->SelectFont(Font::Create(LOGFONT{16, FW_NORMAL, false, false, false, "Arial"}));
    const RECT field{100, 5, 220, 25};
    const int64_t before = ShapedCharacterCount();
    for (UINT align : {TA_LEFT, TA_RIGHT, TA_CENTER}) {
        canvas.dc->SetTextAlign(align | TA_TOP);
        // The anchor is 100, 220 or 160, so the start, the end or the middle of the text falls
        // into the field. Shaping only the first characters would therefore not be enough.
        const int x = align == TA_LEFT ? field.left : align == TA_RIGHT ? field.right : (field.left + field.right) / 2;
        canvas.dc->ExtTextOut(x, field.top, ETO_OPAQUE | ETO_CLIPPED, &field, huge);
    }
    canvas.dc->SetTextAlign(TA_LEFT | TA_TOP);
    for (UINT format : {DT_LEFT, DT_RIGHT, DT_CENTER, DT_END_ELLIPSIS}) {
        // A fresh copy for each format, since DrawText takes a rectangle that it may change.
        RECT box = field;
        canvas.dc->DrawText(huge, box, format | DT_SINGLELINE | DT_NOPREFIX);
    }
    // The width must still be that of the whole text, although the limit below leaves no room to
    // shape all 2.5 million characters for it.
    EXPECT_GT(canvas.dc->GetTextExtent(huge).cx, 1'000'000);
    // Eight drawings and a measure, each of a few thousand characters at most.
    EXPECT_LT(ShapedCharacterCount() - before, 100'000);
    int inked = 0;
    for (int x = 0; x < 300; ++x)
        for (int y = 0; y < 40; ++y) {
            const bool inside = x >= field.left && x < field.right && y >= field.top && y < field.bottom;
            if (!inside)
                ASSERT_EQ(canvas.At(x, y), White) << x << "," << y;
            else if (canvas.At(x, y) != White)
                ++inked;
        }
    // Without this count the test would also pass if nothing were drawn at all.
    EXPECT_GT(inked, 100);
}

// Measuring a text and drawing it share one shaping, and a text drawn on every paint (a title) is
// shaped once, until its font or size changes.
TEST(DCTest, ATextMeasuredAndDrawnAgainIsShapedOnce) {
    Canvas canvas(300, 40);
    canvas.dc->SelectFont(Font::Create(LOGFONT{15, FW_NORMAL, false, false, false, "Arial"}));
    // A text of its own each run: the shaped texts outlive a test, and a repeated run would find
    // the last run's.
    static int run = 0;
    const std::string title = "Settlement price, once shaped " + std::to_string(++run);
    const RECT field{2, 2, 298, 20};
    const int64_t start = ShapedCharacterCount();
    const int width = canvas.dc->GetTextExtent(title).cx;
    canvas.dc->SetTextAlign(TA_RIGHT | TA_TOP);
    canvas.dc->ExtTextOut(field.right, field.top, ETO_OPAQUE | ETO_CLIPPED, &field, title);
    const int64_t once = ShapedCharacterCount() - start;
    // One measurement and one drawing together cost the length of the title once. If the two did
    // not share their shaping, the count would be twice that.
    EXPECT_EQ(once, static_cast<int64_t>(title.size()));
    for (int paint = 0; paint < 5; ++paint) {
        EXPECT_EQ(canvas.dc->GetTextExtent(title).cx, width);
        canvas.dc->ExtTextOut(field.right, field.top, ETO_OPAQUE | ETO_CLIPPED, &field, title);
    }
    // Five more rounds of measuring and drawing add nothing to the count.
    EXPECT_EQ(ShapedCharacterCount() - start, once);
    // A zoomed view lays the text out again in its own size.
    canvas.dc->SetMapMode(MM_ANISOTROPIC);
    canvas.dc->SetWindowExt(100, 100);
    // 100 logical units now cover 150 pixels, so the glyphs shaped for the old size no longer fit
    // and one more shaping is due.
    canvas.dc->SetViewportExt(150, 150);
    canvas.dc->ExtTextOut(150, 0, ETO_OPAQUE | ETO_CLIPPED, &field, title);
    EXPECT_EQ(ShapedCharacterCount() - start, 2 * once);
}

// A field keeps the layout of its title and value from paint to paint: what it draws through the
// layout is what the same text draws without one, in every size, zoom, alignment and clip, and
// where the text is fitted into its rectangle.
TEST(DCTest, ATextDrawnThroughItsLayoutLooksAsWithout) {
    // One text with its font, alignment and zoom. The zoom is a percentage: it becomes the
    // viewport extent against a window extent of 100.
    struct Case {
        const char* text;
        int height;
        bool underline;
        UINT align;
        int zoom;
        RECT box;
    };
    // The table below keeps only a pointer into this string, so the string has to outlive it. At
    // 5000 digits it is far wider than its box, so the clip and the right alignment decide what
    // shows.
    const std::string longText(5000, '7');
    const Case cases[] = {
        {"Quote 17", 15, false, TA_LEFT | TA_TOP, 100, {4, 4, 150, 22}},
        {"1,234.25", 15, false, TA_RIGHT | TA_TOP, 100, {4, 4, 150, 22}},
        {"101.0625", 12, false, TA_CENTER | TA_BASELINE, 100, {4, 4, 150, 22}},
        // Letter-spaced and wider than its rectangle: fitted.
        {"48000000 48000000", 11, false, TA_LEFT | TA_TOP, 100, {10, 4, 70, 22}},
        {"Settlement", 15, true, TA_RIGHT | TA_BOTTOM, 100, {4, 4, 150, 30}},
        {"Zoomed 99.5", 15, false, TA_LEFT | TA_TOP, 150, {4, 4, 150, 22}},
        {longText.c_str(), 13, false, TA_RIGHT | TA_TOP, 100, {4, 4, 190, 22}},
    };
    for (const Case& c : cases) {
        // Cut to 20 characters, so that a failure does not print all 5000 digits.
        SCOPED_TRACE(std::string(c.text).substr(0, 20));
        const Font font = Font::Create(LOGFONT{c.height, FW_NORMAL, false, c.underline, false, "Arial"});
        // Runs the same steps with and without a layout. Only the overloads called differ, so a
        // pixel that differs must come from the layout.
        auto draw = [&](Canvas& canvas, TextLayout* layout) {
            canvas.dc->SetMapMode(MM_ANISOTROPIC);
            canvas.dc->SetWindowExt(100, 100);
            canvas.dc->SetViewportExt(c.zoom, c.zoom);
            canvas.dc->SelectFont(font);
            canvas.dc->SetTextAlign(c.align);
            canvas.dc->SetBkColor(Blue);
            canvas.dc->SetTextColor(Red);
            // TA_CENTER contains the bit of TA_RIGHT, and TA_BASELINE that of TA_BOTTOM. The whole
            // mask therefore has to be compared first, or centred text would be placed as
            // right-aligned.
            const int x = (c.align & TA_CENTER) == TA_CENTER ? 60 : (c.align & TA_RIGHT) ? c.box.right : c.box.left;
            const int y = (c.align & TA_BASELINE) == TA_BASELINE ? 18 : (c.align & TA_BOTTOM) ? c.box.bottom : c.box.top;
            const SIZE extent = layout ? canvas.dc->GetTextExtent(c.text, *layout) : canvas.dc->GetTextExtent(c.text);
            if (layout)
                canvas.dc->ExtTextOut(x, y, ETO_OPAQUE | ETO_CLIPPED, &c.box, c.text, *layout);
            else
                canvas.dc->ExtTextOut(x, y, ETO_OPAQUE | ETO_CLIPPED, &c.box, c.text);
            // Unclipped, and without a rectangle to fill: the text's own background shows.
            canvas.dc->SetBkMode(OPAQUE);
            // The second line is 24 units lower, clear of the box of the first and still within
            // the 80 rows of the canvas, zoomed or not.
            if (layout)
                canvas.dc->ExtTextOut(x, y + 24, 0, nullptr, c.text, *layout);
            else
                canvas.dc->ExtTextOut(x, y + 24, 0, nullptr, c.text);
            return extent;
        };
        Canvas plain(300, 80);
        const SIZE expected = draw(plain, nullptr);
        // One layout serves both rounds: the first fills it, the second draws from what it kept.
        TextLayout layout;
        for (int paint = 0; paint < 2; ++paint) {
            // A new canvas each round, so pixels of the first paint cannot hide something missing
            // from the second.
            Canvas kept(300, 80);
            const SIZE extent = draw(kept, &layout);
            EXPECT_EQ(extent.cx, expected.cx);
            EXPECT_EQ(extent.cy, expected.cy);
            int inked = 0;
            for (int x = 0; x < 300; ++x)
                for (int y = 0; y < 80; ++y) {
                    ASSERT_EQ(kept.At(x, y), plain.At(x, y)) << "paint " << paint << " at " << x << "," << y;
                    // Counts pixels of exactly the text colour, so two equally empty pictures do
                    // not pass.
                    inked += plain.At(x, y) == Red;
                }
            EXPECT_GT(inked, 10);
        }
    }
}

// A layout kept by its caller shapes its text once, however often it is measured and drawn, and
// again only when the text, the font or the zoom changes.
TEST(DCTest, AKeptLayoutIsShapedAgainOnlyForANewTextFontOrZoom) {
    Canvas canvas(300, 40);
    const Font font = Font::Create(LOGFONT{15, FW_NORMAL, false, false, false, "Arial"});
    canvas.dc->SelectFont(font);
    const RECT field{2, 2, 298, 20};
    TextLayout layout;
    // Measures and then draws with the same layout, as a field does on a paint.
    const auto paint = [&](const std::string& text) {
        canvas.dc->GetTextExtent(text, layout);
        canvas.dc->ExtTextOut(field.left, field.top, ETO_OPAQUE | ETO_CLIPPED, &field, text, layout);
    };
    const std::string value = "101.25";
    int64_t start = ShapedCharacterCount();
    for (int i = 0; i < 5; ++i)
        paint(value);
    // Five paints, yet only the 6 characters of "101.25" are counted, once.
    EXPECT_EQ(ShapedCharacterCount() - start, static_cast<int64_t>(value.size()));

    start = ShapedCharacterCount();
    const std::string next = "101.375";
    paint(next);
    paint(next);
    EXPECT_EQ(ShapedCharacterCount() - start, static_cast<int64_t>(next.size()));

    start = ShapedCharacterCount();
    // Text, height and face stay the same and only the weight changes, so the new font alone has
    // to bring on the shaping.
    canvas.dc->SelectFont(Font::Create(LOGFONT{15, FW_BOLD, false, false, false, "Arial"}));
    paint(next);
    paint(next);
    EXPECT_EQ(ShapedCharacterCount() - start, static_cast<int64_t>(next.size()));

    // Zoomed, the text is measured as before and drawn in the zoomed size: one more shaping.
    start = ShapedCharacterCount();
    canvas.dc->SetMapMode(MM_ANISOTROPIC);
    canvas.dc->SetWindowExt(100, 100);
    // A zoom of 125 percent. The font selected above stays in place, so nothing else can cause the
    // new shaping.
    canvas.dc->SetViewportExt(125, 125);
    paint(next);
    paint(next);
    EXPECT_EQ(ShapedCharacterCount() - start, static_cast<int64_t>(next.size()));

    // A copy keeps nothing of the original.
    TextLayout copy = layout;
    start = ShapedCharacterCount();
    canvas.dc->GetTextExtent(next, copy);
    EXPECT_EQ(ShapedCharacterCount() - start, static_cast<int64_t>(next.size()));
}

// Axis labels once ran their digits together at small sizes: every digit stands apart, and the
// text extent covers all the ink.
TEST(DCTest, DigitsStandApartAtEverySizeAndTheExtentCoversThem) {
    // Three faces in 17 heights give 51 combinations, each on a canvas of its own.
    for (const char* face : {"Arial", "Times New Roman", "Courier New"}) {
        for (int height = 8; height <= 24; ++height) {
            Canvas canvas(200, 40);
            canvas.dc->SelectFont(Font::Create(LOGFONT{height, FW_NORMAL, false, false, false, face}));
            // An opaque background could close the gaps between digits that the scan looks for.
            canvas.dc->SetBkMode(TRANSPARENT);
            canvas.dc->ExtTextOut(2, 2, 0, nullptr, "4800000");
            int runs = 0;
            int lastInk = -1;
            bool inRun = false;
            // Walks the columns from left to right. A column has ink if one of its pixels is not
            // white, and a run starts where ink follows a blank column: blank, ink, ink, blank,
            // ink makes two runs.
            for (int x = 0; x < 200; ++x) {
                bool ink = false;
                for (int y = 0; y < 40 && !ink; ++y)
                    ink = canvas.At(x, y) != White;
                if (ink && !inRun)
                    ++runs;
                if (ink)
                    lastInk = x;
                inRun = ink;
            }
            // Seven digits must give seven runs. Two that touch merge into one run, and a broken
            // digit would add one.
            EXPECT_EQ(runs, 7) << face << " " << height;
            // The text starts at column 2, so its last inked column has to lie before 2 plus the
            // measured width.
            EXPECT_LT(lastInk, 2 + canvas.dc->GetTextExtent("4800000").cx) << face << " " << height;
        }
    }
}

// Paints the reference screen: text in three fonts over opaque rectangles, 1-pixel lines, a
// polygon, an ellipse, an inverted rectangle, a region fill and an anisotropic mapping.
void PaintReferenceScreen(DC& dc) {
    dc.FillRect(RECT{0, 0, 240, 160}, Brush(RGB(0, 0, 0)));

    const RECT line1{4, 4, 236, 22};
    dc.SelectFont(Font::Create(LOGFONT{16, FW_BOLD, false, false, false, "Arial"}));
    dc.SetTextColor(RGB(255, 255, 0));
    dc.SetBkColor(RGB(0, 0, 128));
    dc.ExtTextOut(6, 5, ETO_OPAQUE | ETO_CLIPPED, &line1, "EUR/USD 1.0842");

    const RECT line2{4, 24, 120, 40};
    dc.SelectFont(Font::Create(LOGFONT{15, FW_NORMAL, false, false, false, "Lucida Console"}));
    dc.SetTextColor(RGB(0, 255, 0));
    dc.SetBkColor(RGB(40, 40, 40));
    dc.SetTextAlign(TA_RIGHT | TA_TOP);
    // The anchor at 118 is the right end of the text, two pixels inside the rectangle, which ends
    // at 120.
    dc.ExtTextOut(118, 25, ETO_OPAQUE | ETO_CLIPPED, &line2, "99-16+ \x80");
    // Back to the left, because the mapped text further down relies on this alignment.
    dc.SetTextAlign(TA_LEFT | TA_TOP);

    RECT line3{124, 24, 236, 40};
    dc.SelectFont(Font::Create(LOGFONT{14, FW_NORMAL, true, true, false, "Times New Roman"}));
    dc.SetTextColor(RGB(0, 0, 0));
    dc.SetBkColor(RGB(255, 255, 255));
    dc.FillRect(line3, Brush(RGB(255, 255, 255)));
    dc.DrawText("Settlement date in two days", line3,
                DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX | DT_CENTER);

    dc.SelectPen(Pen(PS_SOLID, 1, RGB(255, 255, 255)));
    dc.MoveTo(4, 44);
    dc.LineTo(236, 44);
    dc.MoveTo(4, 46);
    dc.LineTo(60, 70);

    // The polygon closes itself, so three points are enough for three sides.
    const POINT triangle[] = {{70, 48}, {100, 76}, {66, 76}};
    dc.SelectPen(Pen(PS_SOLID, 1, RGB(255, 0, 0)));
    dc.SelectBrush(Brush(RGB(0, 128, 0)));
    dc.Polygon(triangle);

    dc.SelectPen(Pen(PS_SOLID, 1, RGB(0, 255, 255)));
    dc.SelectBrush(Brush(RGB(128, 0, 128)));
    dc.Ellipse(RECT{110, 48, 150, 76});

    dc.FillRect(RECT{160, 48, 236, 76}, Brush(RGB(200, 120, 40)));
    // Leaves a frame of the plain fill around the inverted part, where (200, 120, 40) turns into
    // (55, 135, 215).
    dc.InvertRect(RECT{170, 54, 226, 70});

    Region ring;
    // The hole is 10 pixels smaller on every side, which leaves a ring 10 pixels thick.
    ring.CombineRgn(Region(RECT{4, 82, 64, 122}), Region(RECT{14, 92, 54, 112}), RGN_DIFF);
    dc.FillRgn(ring, Brush(RGB(255, 128, 0)));

    // Saves the state before mapping, pen, brush, font and colours are changed. The focus
    // rectangle at the end needs plain pixel coordinates again.
    const int saved = dc.SaveDC();
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowOrg(1000, 1000);
    dc.SetWindowExt(100, 100);
    dc.SetViewportOrg(80, 82);
    dc.SetViewportExt(150, 70);
    dc.SelectPen(Pen(PS_SOLID, 1, RGB(255, 255, 255)));
    dc.SelectBrush(Brush(RGB(0, 0, 255)));
    // Logical (1000, 1000) falls on pixel (80, 82). The 100 units become 150 pixels across and 70
    // down, so the rectangle ends before column 230 and row 152.
    dc.Rectangle(RECT{1000, 1000, 1100, 1100});
    dc.SelectFont(Font::Create(LOGFONT{20, FW_NORMAL, false, false, false, "Arial"}));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(255, 255, 255));
    // The anchor falls on x = 80 + 10 * 1.5 = 95 and y = 82 + 30 * 0.7 = 103.
    dc.ExtTextOut(1010, 1030, 0, nullptr, "Mapped");
    dc.RestoreDC(saved);

    dc.DrawFocusRect(RECT{2, 2, 238, 158});
}

TEST(DCTest, TheReferenceScreenMatchesItsPicture) {
    Canvas canvas(240, 160);
    PaintReferenceScreen(*canvas.dc);
    // Written before the comparison, so a failed run leaves its picture behind to look at.
    canvas.bitmap->SaveAsPng(TestOutputPath("reference-screen.png"));
    const std::string fixture = std::string(TOVRIK_FIXTURES_DIR) + "/gui/reference-screen.png";
    // With this variable set, the stored picture is replaced before it is loaded, so the run takes
    // the present look as the new reference.
    if (std::getenv("TOVRIK_UPDATE_GUI_FIXTURES")) {
        ASSERT_TRUE(canvas.bitmap->SaveAsPng(fixture));
    }
    auto expected = Bitmap::LoadFromFile(fixture);
    // Has to stop the test here, since the next check dereferences the loaded picture.
    ASSERT_TRUE(expected) << fixture;
    EXPECT_TRUE(canvas.bitmap->SamePixels(*expected))
        << "painted picture written to " << TestOutputPath("reference-screen.png");
}

} // namespace
} // namespace TheTovrik::platform

/*
 * Checks the fields that only decorate a form: frames, lines, the drag line and bitmaps. Most
 * tests create a field in the fixture's list, paint it through a device context of the fake
 * container and compare single pixels of the canvas with colours from the active colour table. A
 * generated bitmap whose colour tells its column makes shifts and clipping visible. The colour
 * table and the drag line rectangle are global, so tests that change them must put them back.
 */
#include "FieldTestSupport.h"
#include "fields/BitmapField.h"
#include "fields/DragLine.h"
#include "fields/FieldFlags.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "fields/FrameField.h"
#include "fields/LineField.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/BitmapResources.h"
#include "platform/gui/ColorManager.h"
#include "platform/gui/DC.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace TheTovrik {
namespace {

using platform::COLORREF;
using platform::RECT;
using testing::FakeContainer;

// The result depends on the active colour table, so a test under another style must call this
// while that style is set.
COLORREF Color(int index) {
    return ColorManager::Instance().GetColor(index);
}

// Runs a test under a colour style and puts the light one back.
class ScopedDecorationColorStyle {
public:
    explicit ScopedDecorationColorStyle(int style) { ColorManager::Instance().SetActiveTable(style); }
    ~ScopedDecorationColorStyle() { ColorManager::Instance().SetActiveTable(ColorManager::LightBackground); }
};

// Writes the low byte first, as the BMP format requires: 0x1234 becomes 0x34, 0x12.
void Put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// An 8-bit BMP file whose pixel in column x has colour index x, and index i the colour
// (i, 100, 200).
std::vector<uint8_t> ColumnBitmap(int width, int height) {
    // BMP rows are padded to a multiple of four bytes: a width of 100 stays 100, a width of 50
    // becomes 52.
    const int stride = (width + 3) / 4 * 4;
    // The pixels start after the file header, the info header and a palette of 256 four-byte
    // entries: 14 + 40 + 1024 = 1078.
    const uint32_t offset = 14 + 40 + 256 * 4;
    std::vector<uint8_t> out{'B', 'M'};
    Put32(out, offset + static_cast<uint32_t>(stride * height));
    Put32(out, 0);
    Put32(out, offset);
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(width));
    Put32(out, static_cast<uint32_t>(height));
    // One plane with 8 bits per pixel, then 0 for no compression.
    Put16(out, 1);
    Put16(out, 8);
    Put32(out, 0);
    Put32(out, static_cast<uint32_t>(stride * height));
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, 256);
    Put32(out, 0);
    for (int i = 0; i < 256; ++i) {
        // Palette entries are stored as blue, green, red and a spare byte, so entry i reads back
        // as RGB(i, 100, 200).
        out.push_back(200);
        out.push_back(100);
        out.push_back(static_cast<uint8_t>(i));
        out.push_back(0);
    }
    // A BMP with a positive height stores its bottom row first. All rows are the same here, so the
    // order makes no difference. Padding bytes are 0.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < stride; ++x)
            out.push_back(static_cast<uint8_t>(x < width ? x : 0));
    return out;
}

// Built on the first call and kept until the program ends, so the bytes outlive the fixtures that
// register them.
const std::vector<uint8_t>& LogoBytes() {
    static const std::vector<uint8_t> bytes = ColumnBitmap(100, 20);
    return bytes;
}

class DecorationFieldTest : public ::testing::Test {
protected:
    DecorationFieldTest() {
        list.SetContainer(&container);
        platform::BitmapResources::Register("TestLogo", LogoBytes());
    }
    ~DecorationFieldTest() override {
        list.SetContainer(nullptr);
        // The rectangle is global. Without this reset, one left by a test would be drawn by the
        // drag line of a later test.
        DragLineRect = RECT{};
    }

    // For tests that need nothing else from the device context. Those that measure text or set a
    // background colour make their own and paint with it.
    void Paint(BaseField* field) {
        auto dc = container.CreateClientDC();
        field->Paint(*dc);
        container.ReleaseClientDC(std::move(dc));
    }
    // Compares the whole canvas with a new bitmap of the same size, so a single changed pixel
    // makes it false.
    bool CanvasUntouched() const {
        auto blank = platform::Bitmap::CreateCompatible(FakeContainer::kWidth, FakeContainer::kHeight);
        return container.canvas->SamePixels(*blank);
    }

    FakeContainer container;
    FieldList list{1};
};

TEST_F(DecorationFieldTest, ANewFrameIsWideWithItsCaptionAtTheLeft) {
    for (int32_t type : {FT_FRAME, FT_RAISEDFRAME, FT_DROPPEDFRAME}) {
        // Without a list nobody else owns the field, so the unique_ptr deletes it.
        std::unique_ptr<BaseField> frame(BaseField::Create(type, 1, nullptr));
        ASSERT_NE(dynamic_cast<FrameField*>(frame.get()), nullptr);
        EXPECT_EQ(frame->GetType(), type);
        EXPECT_EQ(frame->GetWidth(), 200);
        EXPECT_EQ(frame->GetHeight(), 50);
        EXPECT_EQ(frame->GetTitleJustify(), -1);
        EXPECT_NE(dynamic_cast<FrameField*>(frame->Clone().get()), nullptr);
    }
}

TEST_F(DecorationFieldTest, ACentredCaptionIsSetIntoTheTopEdge) {
    auto* frame = static_cast<FrameField*>(BaseField::Create(FT_FRAME, 1, &list));
    frame->SetTitle("Rates");
    frame->SetTitleJustify(0);
    frame->SetTitleBackColor(184);
    auto dc = container.CreateClientDC();
    const platform::SIZE extent = dc->GetTextExtent("Rates");
    frame->Paint(*dc);
    container.ReleaseClientDC(std::move(dc));
    // The frame is 200 wide, so its middle is at 100, and the caption gets 3 pixels of margin on
    // both sides. A text 30 wide would fill columns 82 to 117: left = 100 - 15 - 3 = 82 and right
    // = 82 + 36 = 118, which is the first column outside.
    const int left = 100 - extent.cx / 2 - 3;
    const int right = left + extent.cx + 6;
    EXPECT_EQ(container.At(left, 0), Color(184));
    EXPECT_EQ(container.At(right - 1, 0), Color(184));
    EXPECT_NE(container.At(left - 1, 0), Color(184));
    EXPECT_NE(container.At(right, 0), Color(184));
    // The top edge runs through the middle of the caption.
    EXPECT_NE(container.At(5, extent.cy / 2), 0u);
    // The row just above the edge is still blank, which fixes the edge to exactly half the text
    // height.
    EXPECT_EQ(container.At(5, extent.cy / 2 - 1), 0u);
}

TEST_F(DecorationFieldTest, AStatusFrameIsDrawnTwiceWithWideEdgesUnderEveryStyle) {
    for (int style : {0, 1, 2}) {
        ScopedDecorationColorStyle scoped(style);
        // A new canvas for each style, so that pixels of the previous pass cannot satisfy the
        // checks.
        container.canvas = platform::Bitmap::CreateCompatible(FakeContainer::kWidth, FakeContainer::kHeight);
        auto* frame = static_cast<FrameField*>(BaseField::Create(FT_FRAME, 1, &list));
        frame->SetPaintFrame(FrameField::kStatusFrame);
        Paint(frame);
        EXPECT_EQ(container.At(1, 1), Color(93)) << style;
        EXPECT_EQ(container.At(3, 3), Color(93)) << style;
        EXPECT_EQ(container.At(198, 30), Color(93)) << style;
        // Column 200 is one past the frame's own last column, 199, so the second drawing reaches
        // outside the field's width.
        EXPECT_EQ(container.At(200, 30), Color(93)) << style;
        EXPECT_EQ(container.At(10, 10), 0u) << style;
        // The field must leave the list before it is deleted, or the list would keep a dangling
        // pointer. It also frees id 1 for the next pass.
        list.RemoveField(frame);
        delete frame;
    }
}

TEST_F(DecorationFieldTest, RaisedAndDroppedFramesExchangeTheirEdges) {
    auto* raised = static_cast<FrameField*>(BaseField::Create(FT_RAISEDFRAME, 1, &list));
    raised->SetTitleForeColor(183);
    Paint(raised);
    auto dc = container.CreateClientDC();
    // The expected colours are made by the same blend call, set as a background colour and read
    // back, so the test does not depend on the values in the colour table.
    ColorManager::Instance().SetBkColorBlend(*dc, 20, 3, 183, 1);
    const COLORREF light = dc->GetBkColor();
    ColorManager::Instance().SetBkColorBlend(*dc, 19, 333, 183, 667);
    const COLORREF dark = dc->GetBkColor();
    container.ReleaseClientDC(std::move(dc));
    EXPECT_EQ(container.At(10, 0), light);
    EXPECT_EQ(container.At(10, 48), dark);
    auto* dropped = static_cast<FrameField*>(BaseField::Create(FT_DROPPEDFRAME, 2, &list));
    dropped->SetTitleForeColor(183);
    dropped->SetTop(100);
    Paint(dropped);
    // The same two colours at the same distances from the top, 0 and 48 rows, but exchanged.
    EXPECT_EQ(container.At(10, 100), dark);
    EXPECT_EQ(container.At(10, 148), light);
}

TEST_F(DecorationFieldTest, ALineKeepsItsThicknessAndSetsOnlyItsLength) {
    auto* line = static_cast<LineField*>(BaseField::Create(FT_HORZLINE, 1, &list));
    EXPECT_EQ(line->GetHeight(), 2);
    EXPECT_EQ(line->GetWidth(), 200);
    // The height is the thickness of a horizontal line, so setting it is refused; for the vertical
    // line below the width plays that part.
    EXPECT_FALSE(line->SetHeight(10));
    EXPECT_EQ(line->GetHeight(), 2);
    EXPECT_TRUE(line->SetWidth(300));
    EXPECT_EQ(line->GetWidth(), 300);

    auto* vertical = static_cast<LineField*>(BaseField::Create(FT_VERTLINE, 2, &list));
    EXPECT_EQ(vertical->GetWidth(), 2);
    EXPECT_EQ(vertical->GetHeight(), 200);
    EXPECT_FALSE(vertical->SetWidth(5));
    EXPECT_TRUE(vertical->SetHeight(50));

    // Under the dark style, painting itself changes the geometry: the line is 2 wide before and 1
    // wide after Paint.
    ScopedDecorationColorStyle dark(ColorManager::DarkBackground);
    Paint(vertical);
    EXPECT_EQ(vertical->GetWidth(), 1);
    EXPECT_EQ(container.At(0, 10), Color(list.GetForegroundColorIndex()));
}

TEST_F(DecorationFieldTest, AHorizontalLineHasALightLowerHalf) {
    auto* line = static_cast<LineField*>(BaseField::Create(FT_HORZLINE, 1, &list));
    line->SetTitleForeColor(183);
    line->SetTop(10);
    Paint(line);
    EXPECT_EQ(container.At(50, 10), Color(183));
    const COLORREF light = Color(20);
    const COLORREF red = Color(183);
    // Each channel takes 70 percent of the light colour and 25 percent of the line's own, cut to a
    // whole number. Channels of 255 and 0 give 178.5, so 178.
    auto mix = [](int a, int b) { return static_cast<int>(0.7 * a + 0.25 * b); };
    const COLORREF expected = platform::RGB(mix(platform::GetRValue(light), platform::GetRValue(red)),
                                            mix(platform::GetGValue(light), platform::GetGValue(red)),
                                            mix(platform::GetBValue(light), platform::GetBValue(red)));
    EXPECT_EQ(container.At(50, 11), expected);
    // A thickness of 2 from row 10 covers rows 10 and 11, so row 12 must stay blank.
    EXPECT_EQ(container.At(50, 12), 0u);
}

TEST_F(DecorationFieldTest, AnEmptyDragLineDrawsNothingVisible) {
    auto* drag = static_cast<DragLine*>(BaseField::Create(FT_DRAGLINE, 1, &list));
    EXPECT_EQ(drag->GetType(), FT_DRAGLINE);
    EXPECT_EQ(drag->GetWidth(), 2);
    // DragLineRect is still empty here, and the field's own width of 2 does not make it draw
    // anything.
    Paint(drag);
    EXPECT_TRUE(CanvasUntouched());
    std::unique_ptr<BaseField> copy = drag->Clone();
    EXPECT_EQ(dynamic_cast<DragLine*>(copy.get()), nullptr);

    // The line follows this global rectangle, not the field's position. With equal top and bottom
    // it is a straight line, and the right edge is exclusive: the last pixel is at 59.
    DragLineRect = RECT{10, 20, 60, 20};
    Paint(drag);
    EXPECT_EQ(container.At(10, 20), Color(DragLine::kColorStraightLine));
    EXPECT_EQ(container.At(59, 20), Color(DragLine::kColorStraightLine));
    EXPECT_EQ(container.At(60, 20), 0u);
}

TEST_F(DecorationFieldTest, ABitmapFieldLoadsTheBitmapItsTitleNames) {
    auto* field = static_cast<BitmapField*>(BaseField::Create(FT_BITMAP, 1, &list));
    EXPECT_TRUE(field->SetTitle("%TestLogo%"));
    // The percent signs around the title are not part of the bitmap's name.
    EXPECT_EQ(field->GetBitmapName(), "TestLogo");
    int width = 0;
    int height = 0;
    field->GetBitmapSize(width, height);
    EXPECT_EQ(width, 100);
    EXPECT_EQ(height, 20);
    // The name is the same as before, but the title text differs, so this counts as a change.
    EXPECT_TRUE(field->SetTitle("TestLogo"));
    EXPECT_TRUE(field->HasBitmap());
    std::unique_ptr<BaseField> copy = field->Clone();
    auto* copied = dynamic_cast<BitmapField*>(copy.get());
    ASSERT_NE(copied, nullptr);
    // The copy takes over the title but not the loaded bitmap.
    EXPECT_FALSE(copied->HasBitmap());
    EXPECT_EQ(copied->GetTitle(), "TestLogo");
    EXPECT_TRUE(field->SetTitle(""));
    EXPECT_FALSE(field->HasBitmap());
    EXPECT_EQ(field->GetBitmapName(), "");
}

TEST_F(DecorationFieldTest, ATitleNamingNoResourcePaintsNothing) {
    auto* field = static_cast<BitmapField*>(BaseField::Create(FT_BITMAP, 1, &list));
    field->SetTitle("TestLogo");
    // The title is accepted although no bitmap has that name. The earlier bitmap is dropped, so
    // the old picture is not shown under the new title.
    EXPECT_TRUE(field->SetTitle("NoSuchPicture"));
    EXPECT_FALSE(field->HasBitmap());
    Paint(field);
    EXPECT_TRUE(CanvasUntouched());
    // The name that loaded before loads again.
    field->SetTitle("TestLogo");
    EXPECT_TRUE(field->HasBitmap());
}

TEST_F(DecorationFieldTest, AWideBitmapShowsItsMiddleCentredVertically) {
    auto* field = static_cast<BitmapField*>(BaseField::Create(FT_BITMAP, 1, &list));
    field->SetTitle("TestLogo");
    // Half of the 100 columns fit, so (100 - 50) / 2 = 25 are cut off on the left: column 0 shows
    // index 25 and column 49 index 74. The 20 rows leave (40 - 20) / 2 = 10 free above and below,
    // filled with the background colour.
    field->SetRect(0, 0, 50, 40);
    field->SetTitleJustify(0);
    field->SetEnabled(true);
    auto dc = container.CreateClientDC();
    dc->SetBkColor(0x0000FF);
    field->Paint(*dc);
    container.ReleaseClientDC(std::move(dc));
    EXPECT_EQ(container.At(0, 10), platform::RGB(25, 100, 200));
    EXPECT_EQ(container.At(49, 29), platform::RGB(74, 100, 200));
    EXPECT_EQ(container.At(0, 9), 0x0000FFu);
    EXPECT_EQ(container.At(0, 30), 0x0000FFu);
    EXPECT_EQ(container.At(50, 15), 0u);
}

TEST_F(DecorationFieldTest, ADisabledBitmapIsPaintedInTheTransformColoursAndOnlyThen) {
    auto* field = static_cast<BitmapField*>(BaseField::Create(FT_BITMAP, 1, &list));
    field->SetTitle("TestLogo");
    field->SetRect(0, 0, 100, 20);
    field->SetEnabled(true);
    Paint(field);
    const COLORREF normal = container.At(40, 5);
    EXPECT_EQ(normal, platform::RGB(40, 100, 200));
    field->SetEnabled(false);
    Paint(field);
    // For column 40 the weighted sum is 2200 + 5900 + 1200 = 9300, so the grey is 93.
    const int grey = (11 * 200 + 59 * 100 + 30 * 40) / 100;
    EXPECT_EQ(container.At(40, 5), platform::RGB(grey, grey, grey));
    // Enabling again must bring the first colours back, which fails if the disabled painting
    // altered the loaded bitmap itself.
    field->SetEnabled(true);
    Paint(field);
    EXPECT_EQ(container.At(40, 5), normal);
}

} // namespace
} // namespace TheTovrik

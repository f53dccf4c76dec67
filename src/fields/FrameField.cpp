/*
 * Draws a titled frame: Paint picks the colours and the rectangle, hands them to the painter for
 * the field's type, and sets the title over the top edge last. The edges are thin rectangles
 * filled with the background colour the device context holds at that moment, so a colour or blend
 * has to be set just before the fills that use it. The painters take the rectangle by value and
 * may shift it for a second pass without disturbing the caption.
 */
#include "fields/FrameField.h"
#include "fields/FieldList.h"
#include "fields/FieldTypeCodes.h"
#include "platform/gui/ColorManager.h"
#include "platform/gui/DC.h"

#include <algorithm>
#include <string>

namespace TheTovrik {

using platform::DC;
using platform::RECT;

namespace {

constexpr int kCaptionInset = 5;
constexpr int kFrameCaptionPadding = 6;
constexpr int kCaptionTextOffset = 3;

// The blends of the frame edges: a dark edge mostly of the line colour, a light edge mostly of
// the light frame colour.
void SetDarkBlend(DC& dc, int dark, int lineColor) {
    ColorManager::Instance().SetBkColorBlend(dc, dark, 333, lineColor, 667);
}

void SetLightBlend(DC& dc, int light, int lineColor) {
    ColorManager::Instance().SetBkColorBlend(dc, light, 3, lineColor, 1);
}

} // namespace

FrameField::FrameField(int32_t id, FieldList* list, int32_t type) : BaseField(id, list, type) {
    SetTitleJustify(-1);
    SetHeight(kFrameHeight);
    SetWidth(kFrameWidth);
    // The defaults of the class are no changes.
    GetChangeFlags().Clear();
}

// The copy constructor is protected and out of reach of std::make_unique, so this member calls new
// itself.
std::unique_ptr<BaseField> FrameField::Clone() const {
    return std::unique_ptr<BaseField>(new FrameField(*this));
}

void FrameField::Paint(DC& dc) {
    const FontSelection font = SelectFont(dc);
    const RECT& field = GetRect();
    const std::string& title = GetTitle();
    RECT frame = field;
    platform::SIZE extent;
    // The top edge moves down by half the text height so that it runs through the middle of the
    // caption: a 16-pixel text lowers it by 8. The font has to be selected by now, since the
    // extent is measured with it.
    if (!title.empty()) {
        extent = dc.GetTextExtent(title);
        frame.top += extent.cy / 2;
    }
    // A second pass is shifted right and down; holding the rectangle back by one pixel keeps a
    // 1-pixel second pass inside the field.
    frame.right -= 1;
    frame.bottom -= 1;

    const bool monochrome = IsMonochromePrint(dc) && ColorStyle() == ColorManager::DarkBackground;
    const int lineColor = monochrome                        ? kColorMonochromePrintBlack
                          : GetPaintFrame() == kStatusFrame ? kColorStatus
                                                            : TitleForeColorOrDefault();
    const int captionBack = monochrome ? kColorMonochromePrintWhite : TitleBackColorOrDefault();

    switch (GetType()) {
    case FT_FRAME:
        PaintFlatFrame(dc, lineColor, frame);
        break;
    case FT_RAISEDFRAME:
        PaintRaisedFrame(dc, lineColor, frame);
        break;
    case FT_DROPPEDFRAME:
        PaintDroppedFrame(dc, lineColor, frame);
        break;
    default:
        break;
    }

    // The caption follows the frame because its opaque background must cover the stretch of edge
    // behind the title. The painters have changed the background colour, so it is set again here.
    if (!title.empty()) {
        ColorManager& colors = ColorManager::Instance();
        colors.SetBkColor(dc, captionBack);
        colors.SetTextColor(dc, lineColor);
        RECT caption{field.left, field.top, field.right, field.top + extent.cy};
        switch (GetTitleJustify()) {
        case -1:
            // With a field at 10 and a text 40 wide the caption spans 15 to 61 and the text starts
            // at 18, which leaves 3 pixels on either side of it.
            caption.left = field.left + kCaptionInset;
            caption.right = caption.left + extent.cx + kFrameCaptionPadding;
            break;
        case 0:
            // In a field from 0 to 200 a text 40 wide gives a caption from 77 to 123 and text from
            // 80 to 120, centred on 100.
            caption.left = field.left + field.Width() / 2 - extent.cx / 2 - kCaptionTextOffset;
            caption.right = caption.left + extent.cx + kFrameCaptionPadding;
            break;
        case 1:
            caption.right = field.right - kCaptionInset;
            caption.left = caption.right - extent.cx - kFrameCaptionPadding;
            break;
        default:
            break;
        }
        // A title wider than the field is cut at the field's edges: its text then starts 3 pixels
        // from the left edge and is clipped at the right.
        caption.left = std::max(caption.left, field.left);
        caption.right = std::min(caption.right, field.right);
        dc.ExtTextOut(caption.left + kCaptionTextOffset, caption.top,
                      platform::ETO_OPAQUE | platform::ETO_CLIPPED, &caption, title);
    }
    RestoreFont(dc, font);
}

void FrameField::PaintFlatFrame(DC& dc, int lineColor, RECT frame) {
    const bool status = GetPaintFrame() == kStatusFrame;
    const int light = status ? kColorStatus : kColorFrameLight;
    const int dark = status ? kColorStatus : kColorFrameDark;
    const int w = status ? 2 : 1;
    // Dark colour styles draw one plain line in the first scheme foreground.
    const bool plain = ColorStyle() != ColorManager::LightBackground && !status;
    const int passes = plain ? 1 : 2;
    // The dark lines go first and the light ones follow, shifted by one line width, so light
    // covers dark wherever the two outlines cross.
    for (int pass = 0; pass < passes; ++pass) {
        if (pass == 0) {
            if (plain)
                ColorManager::Instance().SetBkColor(dc, kColorFirstForegroundScheme);
            else
                SetDarkBlend(dc, dark, lineColor);
        } else {
            SetLightBlend(dc, light, lineColor);
        }
        FillWithBackground(dc, RECT{frame.left, frame.top, frame.right, frame.top + w});
        FillWithBackground(dc, RECT{frame.left, frame.top, frame.left + w, frame.bottom});
        FillWithBackground(dc, RECT{frame.left, frame.bottom - w, frame.right, frame.bottom});
        FillWithBackground(dc, RECT{frame.right - w, frame.top, frame.right, frame.bottom});
        frame = RECT{frame.left + w, frame.top + w, frame.right + w, frame.bottom + w};
    }
}

void FrameField::PaintBevel(DC& dc, int lineColor, RECT frame, bool raised) {
    for (int i = 0; i < 2; ++i) {
        if (raised)
            SetLightBlend(dc, kColorFrameLight, lineColor);
        else
            SetDarkBlend(dc, kColorFrameDark, lineColor);
        // The longer and shorter ends share out the corners. For a frame of 0 to 10, the first
        // pass draws its top over x 0 to 10 and its right edge at x 9 from y 1; the second draws
        // its right edge at x 10 from y 0, taking over the last pixel of that top.
        FillWithBackground(dc, RECT{frame.left, frame.top, frame.right + 1 - i, frame.top + 1});
        FillWithBackground(dc, RECT{frame.left, frame.top, frame.left + 1, frame.bottom + 1 - i});
        if (raised)
            SetDarkBlend(dc, kColorFrameDark, lineColor);
        else
            SetLightBlend(dc, kColorFrameLight, lineColor);
        FillWithBackground(dc, RECT{frame.left + 1 - i, frame.bottom - 1, frame.right, frame.bottom});
        FillWithBackground(dc, RECT{frame.right - 1, frame.top + 1 - i, frame.right, frame.bottom});
        frame = RECT{frame.left + 1, frame.top + 1, frame.right + 1, frame.bottom + 1};
    }
}

void FrameField::PaintRaisedFrame(DC& dc, int lineColor, RECT frame) {
    PaintBevel(dc, lineColor, frame, true);
}

void FrameField::PaintDroppedFrame(DC& dc, int lineColor, RECT frame) {
    PaintBevel(dc, lineColor, frame, false);
}

} // namespace TheTovrik

/*
 * Keeps a trend value beside the text of a number and paints the two as one field. SetIntValue
 * changes only the trend, records it under F_ARROW and asks for the update flash. PaintValue
 * divides the area right of the title into a text part and an arrow part, picks colours from the
 * marks, state and blink phase, then draws text, arrow and frame in that order.
 */
#include "fields/ArrowAndDoubleField.h"
#include "fields/DisplayColors.h"
#include "fields/FieldTypeCodes.h"
#include "platform/gui/ColorManager.h"
#include "platform/gui/DC.h"

#include <string>
#include <utility>

namespace TheTovrik {

namespace {

// The arrow box is this share of the field height wide.
constexpr double kArrowWidthRatio = 0.5625;

} // namespace

ArrowAndDoubleField::ArrowAndDoubleField(int32_t id, FieldList* list) : ValueField(id, list, FT_DOUBLE) {
    SetType(FT_ARROWANDDOUBLE);
}

std::unique_ptr<BaseField> ArrowAndDoubleField::Clone() const {
    return std::unique_ptr<BaseField>(new ArrowAndDoubleField(*this));
}

// An out-of-range value such as 3 returns before MarkChange, so it leaves no trace in the change
// flags even when all changes are tracked.
bool ArrowAndDoubleField::SetIntValue(int32_t value) {
    if (value < kMinArrow || value > kMaxArrow)
        return false;
    const bool changed = value != arrow_;
    if (changed) {
        arrow_ = value;
        StartBlinking();
        FormatText();
        Invalidate();
    }
    return MarkChange(F_ARROW, changed);
}

void ArrowAndDoubleField::PaintValue(platform::DC& dc) {
    const platform::RECT& field = GetRect();
    platform::RECT text{field.left + GetTitleWidth(), field.top, field.right, field.bottom};
    platform::RECT arrow = text;
    // A field 16 high gets an arrow box 9 wide.
    const int width = static_cast<int>(field.Height() * kArrowWidthRatio);
    const bool windows = ColorStyle() == ColorManager::WindowsScheme;
    int towardsText = 0;
    switch (GetJustify()) {
    case -1:
        arrow.right = text.left + width;
        text.left += width;
        towardsText = 1;
        break;
    case 0:
    case 1:
        arrow.left = text.right - width;
        text.right -= width;
        towardsText = -1;
        break;
    default:
        break;
    }
    // Without a title, a field 100 wide and 16 high with justify -1 is split into arrow 0 to 9 and
    // text 9 to 100; here they become 1 to 10 and 10 to 99.
    if (windows && towardsText != 0) {
        arrow.left += towardsText;
        arrow.right += towardsText;
        text = platform::RECT{text.left + 1, text.top + 1, text.right - 1, text.bottom - 1};
    }
    if ((text.Width() < 1 && arrow.Width() < 1) || text.Height() < 1)
        return;

    std::string shown = TextOrStateText();
    const platform::POINT origin =
        shown.empty() ? platform::POINT{} : TextOrigin(dc, text, shown, GetJustify(), GetAlign());

    int32_t fore = windows ? kColorButtonFore : ValueForeColor();
    int32_t back;
    // Priority runs from pending mark to focus mark to print colour, and the state colour shows
    // only when none of them applies.
    if (IsMarked())
        back = kColorPending;
    else if (HasFocusMark())
        back = kColorFocus;
    else if (dc.IsPrinting())
        back = PrintBackColor(*this);
    else
        back = GetStateColor();
    int delta = 0;
    if (IsBlinkOn()) {
        if (windows)
            delta = kBlinkDarkening;
        else
            std::swap(fore, back);
    }
    ColorManager& colors = ColorManager::Instance();
    colors.SetTextColor(dc, fore);
    colors.SetBkColorShifted(dc, back, delta);
    dc.ExtTextOut(origin.x, origin.y, platform::ETO_OPAQUE | platform::ETO_CLIPPED, &text, shown);

    // Outside the Windows scheme the arrow box keeps the text's background, blink swap included.
    if (windows)
        colors.SetBkColor(dc, kColorBlank);
    // Without a split the arrow shares the text area and is drawn over the text, not instead of it.
    if (towardsText != 0)
        FillWithBackground(dc, arrow);
    if (arrow_ != 0) {
        const platform::RECT box{arrow.left, arrow.top, arrow.right, arrow.top + field.Height()};
        PaintArrow(dc, box, arrow_, GetState());
    }
    PaintFrame(dc);
}

} // namespace TheTovrik

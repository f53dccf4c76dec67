/*
 * Paints a button and changes its value when pressed, with the field type deciding how both go.
 * Click and OnRelease change the value first and then notify the field list. UpdateFromList takes
 * one row of the items and rebuilds the captions and bitmap from it, and painting uses what it
 * stored. A paint selects the font, fills the face, draws the marker, then lays out and draws
 * bitmap and captions; the layout rectangles are members that the later drawing steps rely on.
 * Select buttons act as a group: those sharing one items object receive the same value.
 */
#include "fields/ButtonField.h"

#include "fields/BitmapField.h"
#include "fields/FieldList.h"
#include "fields/FieldTypeCodes.h"
#include "lists/StringMapping.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/BitmapResources.h"
#include "platform/gui/Brush.h"
#include "platform/gui/ColorManager.h"
#include "platform/gui/DC.h"
#include "platform/gui/Pen.h"

#include <algorithm>
#include <array>

namespace TheTovrik {

using platform::DC;
using platform::POINT;
using platform::RECT;

namespace {

constexpr int kFontStyleBold = 8;
// Left between a bitmap at either side and the captions; a centred bitmap gets none.
constexpr int kBitmapGap = 2;
constexpr int kCaptionPadding = 4;
// Between the point of a selected button's marker and its text.
constexpr int kMarkerGap = 2;

// The kinds whose title is their list text.
bool TitleIsListText(int32_t type) {
    return type == FT_3DTOGGLEBUTTON || type == FT_PUSHBUTTON || type == FT_TOGGLEBUTTON ||
           type == FT_COMMANDBUTTON;
}

int32_t KindOf(int32_t type) {
    switch (type) {
    case FT_3DTOGGLEBUTTON:
    case FT_SELECTBUTTON:
    case FT_PUSHBUTTON:
    case FT_TOGGLEBUTTON:
    case FT_COMMANDBUTTON:
        return type;
    default:
        return FT_CYCLEBUTTON;
    }
}

std::string TextOrEmpty(const std::string* text) {
    return text ? *text : std::string();
}

// Cuts a part to the face: 90 to 130 in a face ending at 100 becomes 90 to 100. A part beyond the
// face ends with right below left, which DrawBitmap rejects as having no width.
void LimitHorizontally(RECT& rect, const RECT& face) {
    rect.left = std::max(rect.left, face.left);
    rect.right = std::min(rect.right, face.right);
}

} // namespace

ButtonField::ButtonField(int32_t id, FieldList* list, int32_t type) : ListField(id, list) {
    SetHeight(kDefaultHeight);
    SetWidth(kDefaultWidth);
    const int32_t kind = KindOf(type);
    SetType(kind);
    SetJustify(kind == FT_3DTOGGLEBUTTON || kind == FT_TOGGLEBUTTON || kind == FT_SELECTBUTTON ? -1 : 0);
    if (kind == FT_SELECTBUTTON)
        SetFormat(0);
    SetTitleJustify(-1);
    // The defaults of the class are no changes.
    GetChangeFlags().Clear();
}

// The caption lines, the bitmap and its name are not copied; UpdateFromList reads them afresh from
// the items. Called from a constructor, it is this class's version that runs, even for a derived
// object.
ButtonField::ButtonField(const ButtonField& other)
    : ListField(other), bitmapRect_(other.bitmapRect_), captionRect_(other.captionRect_),
      secondCaptionRect_(other.secondCaptionRect_), titleCache_(other.titleCache_),
      indicator_(other.indicator_), captionWidth_(other.captionWidth_),
      secondCaptionWidth_(other.secondCaptionWidth_), bitmapWidth_(other.bitmapWidth_) {
    UpdateFromList();
}

ButtonField::~ButtonField() = default;

std::unique_ptr<BaseField> ButtonField::Clone() const {
    return std::unique_ptr<BaseField>(new ButtonField(*this));
}

// The returned reference is to titleCache_, so the next call on this button overwrites its text. A
// caller that needs it longer must copy it.
const std::string& ButtonField::ListTextTitle() const {
    GetListText(titleCache_);
    if (titleCache_ == kEmptyListText)
        titleCache_.clear();
    return titleCache_;
}

bool ButtonField::SetListTextTitle(const char* title) {
    const bool changed = SetListText(title);
    UpdateFromList();
    return changed;
}

const std::string& ButtonField::GetTitle() const {
    if (TitleIsListText(GetType()))
        return ListTextTitle();
    // Cycle and select buttons have no title of their own: theirs is empty, and setting one
    // returns false and stores nothing.
    titleCache_.clear();
    return titleCache_;
}

bool ButtonField::SetTitle(const char* title) {
    return TitleIsListText(GetType()) && SetListTextTitle(title);
}

// The colour style overrides only the bold bit: with a dark background a style of 1 becomes 9, and
// the Windows scheme turns 9 back into 1.
int32_t ButtonField::GetFontStyle() const {
    const int32_t style = BaseField::GetFontStyle();
    switch (ColorStyle()) {
    case ColorManager::DarkBackground:
        return style | kFontStyleBold;
    case ColorManager::WindowsScheme:
        return style & ~kFontStyleBold;
    default:
        return style;
    }
}

bool ButtonField::SetEnabled(bool enabled) {
    // The disabled look is a recoloured copy: the bitmap itself keeps its colours.
    if (enabled)
        disabledBitmap_.reset();
    return ListField::SetEnabled(enabled);
}

bool ButtonField::SetIntValue(int32_t value) {
    switch (GetType()) {
    case FT_3DTOGGLEBUTTON:
    case FT_TOGGLEBUTTON:
        // Any nonzero value counts as on, so 5 is stored as 1; IsSelected and the sunken look in
        // Paint compare with exactly 1.
        return ListField::SetIntValue(value != 0 ? 1 : 0);
    case FT_SELECTBUTTON:
        return SetSelectValue(value);
    default:
        return ListField::SetIntValue(value);
    }
}

// The buttons of a group hold the same value, but only those whose row gains or loses it look
// different. With row values 10, 20 and 30, a change from 10 to 20 repaints the buttons of rows 0
// and 1 and leaves row 2 alone.
bool ButtonField::SetSelectValue(int32_t value) {
    const int32_t old = GetIntValue();
    const bool changed = value != old;
    if (changed) {
        const StringMapping* items = GetStringMapping();
        const int newRow = items ? items->FindRowByValue(value) : -1;
        const int oldRow = items ? items->FindRowByValue(old) : -1;
        StoreValueOnly(value);
        if (newRow == GetFormat() || oldRow == GetFormat())
            Invalidate();
    }
    MarkChange(FieldFlags::F_VALUE, changed);
    if (changed)
        ForgetSelectedRow();
    return changed;
}

// Membership goes by the same items object, not by equal contents. The pressed button has no step
// of its own: the loop reaches it as a field of the list. Without a list only this button takes
// the value.
void ButtonField::UpdateSelectGroup(int32_t value, const StringMappingRef& items) {
    FieldList* list = GetFieldList();
    if (!list) {
        SetSelectValue(value);
        return;
    }
    for (int i = 0; i < list->GetFieldCount(); ++i) {
        auto* button = dynamic_cast<ButtonField*>(list->GetFieldAt(i));
        if (button && button->GetType() == FT_SELECTBUTTON &&
            button->GetStringMappingRef().get() == items.get())
            button->SetSelectValue(value);
    }
}

void ButtonField::Act() {
    const StringMapping* items = GetStringMapping();
    switch (GetType()) {
    case FT_3DTOGGLEBUTTON:
    case FT_TOGGLEBUTTON:
        SetIntValue(GetIntValue() != 0 ? 0 : 1);
        Invalidate();
        break;
    case FT_CYCLEBUTTON: {
        const int row = GetSelectedIndex();
        if (row == -1 || !items)
            break;
        // The last row wraps to the first: with three rows, row 2 goes to row 0.
        SetIntValue(items->GetValue(row < items->GetRowCount() - 1 ? row + 1 : 0));
        break;
    }
    case FT_SELECTBUTTON:
        if (items)
            UpdateSelectGroup(items->GetValue(GetFormat()), GetStringMappingRef());
        break;
    case FT_PUSHBUTTON:
        // The press is sent even though the value stays.
        GetChangeFlags().Set(FieldFlags::F_VALUE);
        break;
    default:
        break;
    }
}

// Act comes first so that the new value is already in place when the container is told.
void ButtonField::Click() {
    Act();
    if (FieldList* list = GetFieldList())
        list->NotifyContainer();
}

bool ButtonField::OnRelease() {
    Act();
    FieldList* list = GetFieldList();
    return list ? list->NotifyButtonAction() : true;
}

void ButtonField::AcceptWidgetValue(platform::Window* widget) {
    if (widget)
        if (FieldList* list = GetFieldList())
            list->NotifyContainer();
}

int ButtonField::GetButtonRow() const {
    switch (GetType()) {
    case FT_CYCLEBUTTON:
        return GetSelectedIndex();
    case FT_SELECTBUTTON:
        return GetFormat();
    default:
        return 0;
    }
}

bool ButtonField::IsSelected() const {
    const StringMapping* items = GetStringMapping();
    if (GetType() == FT_SELECTBUTTON)
        return items && items->FindRowByValue(GetIntValue()) == GetFormat();
    // A 3D toggle is not selected even at 1; Paint shows its state by sinking the face instead.
    return GetType() == FT_TOGGLEBUTTON && GetIntValue() == 1;
}

void ButtonField::UpdateFromList() {
    const StringMapping* items = GetStringMapping();
    if (!items) {
        longestCaption_ = -1;
        longestSecondCaption_ = -1;
        return;
    }
    int row = GetButtonRow();
    // A cycle button with no selected row takes the value of the first, so refreshing the face can
    // change the value and not just the look.
    if (GetType() == FT_CYCLEBUTTON && row == -1 && items->GetRowCount() > 0) {
        SetIntValue(items->GetValue(0));
        row = 0;
    }
    const std::string caption = TextOrEmpty(items->GetShortName(row));
    SetDisplayText(caption);
    SetCaption(caption);
    // Has to follow SetCaption, since the prefix is added only when there is a first caption.
    SetSecondCaption(TextOrEmpty(items->GetLongName(row)));
    LoadBitmap(TextOrEmpty(items->GetBitmapResourceName(row)));
}

// longest is an index into lines; both callers reset it to -1 first, and an empty text leaves it
// there. Lengths are in bytes with the prefix: lines of 4, 5 and 5 give index 1.
void ButtonField::SplitCaptionLines(const std::string& text, std::vector<std::string>& lines, int& longest,
                                    const char* prefix) {
    if (text.empty())
        return;
    const std::string lead = prefix ? prefix : "";
    size_t longestLength = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = lead + text.substr(start, end - start);
        if (longest < 0 || line.size() > longestLength) {
            longest = static_cast<int>(lines.size());
            longestLength = line.size();
        }
        lines.push_back(std::move(line));
        start = end + 1;
    }
}

void ButtonField::SetCaption(const std::string& text) {
    captionLines_.clear();
    longestCaption_ = -1;
    SplitCaptionLines(text, captionLines_, longestCaption_, nullptr);
}

void ButtonField::SetSecondCaption(const std::string& text) {
    secondCaptionLines_.clear();
    longestSecondCaption_ = -1;
    SplitCaptionLines(text, secondCaptionLines_, longestSecondCaption_,
                      captionLines_.empty() ? nullptr : kSecondCaptionPrefix);
}

void ButtonField::ReleaseBitmap() {
    bitmap_.reset();
    disabledBitmap_.reset();
    bitmapW_ = 0;
    bitmapH_ = 0;
}

void ButtonField::LoadBitmap(const std::string& name) {
    if (name.empty()) {
        ReleaseBitmap();
        bitmapName_.clear();
        return;
    }
    if (name == bitmapName_)
        return;
    ReleaseBitmap();
    bitmap_ = platform::BitmapResources::Load(name);
    if (!bitmap_)
        return;
    bitmapW_ = bitmap_->GetWidth();
    bitmapH_ = bitmap_->GetHeight();
    bitmapName_ = name;
}

void ButtonField::SetColumnWidths(int caption, int secondCaption, int bitmap) {
    captionWidth_ = caption;
    secondCaptionWidth_ = secondCaption;
    bitmapWidth_ = bitmap;
    Invalidate();
}

void ButtonField::GetBitmapSize(int& width, int& height) const {
    width = bitmapW_;
    height = bitmapH_;
}

// Only the longest line is measured, with the font selected in the DC, so Paint selects the font
// before the layout. A fixed width of 0 is kept as 0; just -1 asks for measuring.
int ButtonField::LineWidth(DC& dc, const std::vector<std::string>& lines, int longest, int fixed) const {
    if (fixed != -1)
        return fixed;
    if (lines.empty() || longest < 0)
        return 0;
    return dc.GetTextExtent(lines[static_cast<size_t>(longest)]).cx + kCaptionPadding;
}

void ButtonField::LayoutFace(DC& dc, const RECT& face, bool) {
    int left = face.left;
    int right = face.right;
    const int top = face.top;
    const int bottom = face.bottom;
    const int bw = bitmapWidth_ != -1 ? bitmapWidth_ : (bitmap_ ? bitmapW_ : 0);
    const int w1 = LineWidth(dc, captionLines_, longestCaption_, captionWidth_);
    const int w2 = LineWidth(dc, secondCaptionLines_, longestSecondCaption_, secondCaptionWidth_);
    int total = bw + w1 + w2;
    if (bw > 0) {
        switch (GetTitleJustify()) {
        case -1:
            bitmapRect_ = RECT{left, top, left + bw, bottom};
            left = bitmapRect_.right + kBitmapGap;
            break;
        case 0: {
            const int c = (right - left - bw) / 2;
            // A centred bitmap leaves left and right as they are: the captions are placed over the
            // whole face and painted on top of it.
            bitmapRect_ = RECT{left + c, top, left + c + bw, bottom};
            break;
        }
        case 1:
            bitmapRect_ = RECT{right - bw, top, right, bottom};
            right = bitmapRect_.left - kBitmapGap;
            break;
        default:
            break;
        }
        // From here on total is the width of the two captions only.
        total -= bitmapRect_.Width();
    }
    // In a face from 0 to 100 with a bitmap of 16 at the left, captions of 40 and 30 are placed
    // from 18 on: left-justified at 18 to 58 and 58 to 88, centred at 24 to 64 and 64 to 94.
    // Captions that are too wide give a negative c; Paint cuts them to the face.
    switch (GetJustify()) {
    case -1:
        captionRect_ = RECT{left, top, left + w1, bottom};
        secondCaptionRect_ = RECT{left + w1, top, left + total, bottom};
        break;
    case 0: {
        const int c = (right - left - total) / 2;
        captionRect_ = RECT{left + c, top, left + c + w1, bottom};
        secondCaptionRect_ = RECT{left + c + w1, top, left + c + total, bottom};
        break;
    }
    case 1:
        secondCaptionRect_ = RECT{right - w2 + 2, top, right, bottom};
        captionRect_ = RECT{right - w2 - w1 + 2, top, right - w2 + 2, bottom};
        break;
    default:
        break;
    }
}

void ButtonField::DrawCaptionLines(DC& dc, const RECT& area, const std::vector<std::string>& lines) {
    const int n = static_cast<int>(lines.size());
    if (n == 0)
        return;
    int sum = 0;
    for (const std::string& line : lines)
        sum += dc.GetTextExtent(line).cy;
    // Two lines of 10 in an area of 25 start at 2 and 12. In an area of 15 they get 7 each from
    // the top and are clipped to that.
    int lineHeight = sum / n;
    int offset = std::max(0, (area.Height() - sum) / 2);
    if (area.Height() < sum) {
        sum = area.Height();
        lineHeight = sum / n;
        offset = 0;
    }
    for (int i = 0; i < n; ++i) {
        const RECT line{area.left, area.top + offset + i * lineHeight, area.right,
                        area.top + offset + (i + 1) * lineHeight};
        const std::string& text = lines[static_cast<size_t>(i)];
        const POINT origin = TextOrigin(dc, line, text, GetJustify(), GetAlign());
        dc.ExtTextOut(origin.x, origin.y, platform::ETO_OPAQUE | platform::ETO_CLIPPED, &line, text);
    }
}

void ButtonField::DrawBitmap(DC& dc) {
    if (!bitmap_ || bitmapRect_.Width() <= 0 || bitmapRect_.Height() <= 0)
        return;
    platform::Bitmap* shown = bitmap_.get();
    if (!IsEnabled()) {
        // Made on the first disabled paint and kept until the button is enabled or the bitmap is
        // released. If it cannot be loaded, the normal bitmap is drawn.
        if (!disabledBitmap_) {
            disabledBitmap_ = platform::BitmapResources::Load(bitmapName_);
            if (disabledBitmap_)
                ColorManager::Instance().RecolorBitmap(*disabledBitmap_);
        }
        if (disabledBitmap_)
            shown = disabledBitmap_.get();
    }
    BitmapField::DrawPlaced(dc, *shown, bitmapW_, bitmapH_, bitmapRect_, GetTitleJustify());
}

void ButtonField::PaintIndicator(DC& dc, RECT& face, int& textColor, int faceColor) {
    ColorManager& colors = ColorManager::Instance();
    if (IsSelected()) {
        textColor = IsDefaultColor(GetForeColor()) ? kColorButtonSelFore : GetForeColor();
        if (IsEnabled())
            colors.SetTextColor(dc, textColor);
        else
            colors.SetTextColorBlend(dc, textColor, kDisabledTextWeight, faceColor, kDisabledFaceWeight);
        const int height = face.Height();
        const int half = height / 2;
        // The marker's point stops short of where the text begins.
        const RECT square{face.left + 3, face.top + 2, face.left + height - 5, face.bottom - 2};
        // With a face 21 high at 0, 0 the corners are 8, 10 and 3, 2 and 3, 18. The odd height of
        // the square takes one off the lower corner, which keeps the point midway.
        const std::array<POINT, 3> corners{
            POINT{face.left + half - kMarkerGap, (square.top + square.bottom) / 2},
            POINT{square.left, square.top}, POINT{square.left, square.bottom - square.Height() % 2}};
        const platform::Pen oldPen = dc.SelectPen(platform::Pen::Null());
        // The brush takes the text colour just set, so a disabled marker is blended like its
        // caption.
        const platform::Brush oldBrush = dc.SelectBrush(platform::Brush(dc.GetTextColor()));
        dc.Polygon(corners);
        dc.SelectBrush(oldBrush);
        dc.SelectPen(oldPen);
    }
    // Done for an unselected button too, so that the caption does not move when the selection
    // changes.
    face.left += face.Height() / 2;
}

void ButtonField::PaintPlaceholder(DC& dc, const RECT& face) {
    // The text below is painted opaque over the whole face and would cover the bitmap that Paint
    // has already drawn.
    if (!captionLines_.empty() || !secondCaptionLines_.empty() || !bitmapName_.empty())
        return;
    const char* text = GetType() == FT_CYCLEBUTTON    ? kCyclePlaceholder
                       : GetType() == FT_SELECTBUTTON ? kSelectPlaceholder
                                                      : "";
    const POINT origin = TextOrigin(dc, face, text, GetJustify(), GetAlign());
    dc.ExtTextOut(origin.x, origin.y, platform::ETO_OPAQUE | platform::ETO_CLIPPED, &face, text);
}

void ButtonField::Paint(DC& dc) {
    const RECT& rect = GetRect();
    if (rect.Width() <= 0 || rect.Height() <= 0)
        return;
    const FontSelection font = SelectFont(dc);
    ColorManager& colors = ColorManager::Instance();
    const bool selected = IsSelected();
    int face = 0;
    if (HasFocusMark())
        face = selected ? kColorSelectButtonFocus : kColorFocus;
    else if (selected)
        face = IsDefaultColor(GetBackColor()) ? kColorButtonSelBack : GetBackColor();
    else
        face = IsDefaultColor(GetTitleBackColor()) ? kColorButtonBack : GetTitleBackColor();
    RECT inside = rect;
    // Only a 3D toggle stays down by its value; the other kinds look pressed while marked.
    const bool sunken = GetType() == FT_3DTOGGLEBUTTON ? GetIntValue() == 1 : IsMarked();
    Paint3DButton(dc, inside, face, sunken);
    colors.SetBkColor(dc, face);
    // An empty text with an opaque rectangle just fills the face with the background colour set
    // above.
    dc.ExtTextOut(inside.left, inside.top, platform::ETO_OPAQUE | platform::ETO_CLIPPED, &inside, {});
    int text = GetTitleForeColor();
    if (GetType() == FT_SELECTBUTTON || GetType() == FT_TOGGLEBUTTON)
        indicator_ = true;
    if (indicator_)
        PaintIndicator(dc, inside, text, face);
    LayoutFace(dc, inside, !captionLines_.empty() && !secondCaptionLines_.empty());
    LimitHorizontally(bitmapRect_, inside);
    DrawBitmap(dc);
    // Tested after PaintIndicator, which may have replaced the title colour by the selected one.
    if (IsDefaultColor(text))
        text = kColorButtonFore;
    if (IsEnabled())
        colors.SetTextColor(dc, text);
    else
        colors.SetTextColorBlend(dc, text, kDisabledTextWeight, face, kDisabledFaceWeight);
    LimitHorizontally(captionRect_, inside);
    if (!captionLines_.empty())
        DrawCaptionLines(dc, captionRect_, captionLines_);
    else
        PaintPlaceholder(dc, inside);
    if (!secondCaptionLines_.empty()) {
        LimitHorizontally(secondCaptionRect_, inside);
        DrawCaptionLines(dc, secondCaptionRect_, secondCaptionLines_);
    }
    // Comes last so that the captions' opaque rectangles do not cover it.
    if (IsHighlighted())
        PaintHighlight(dc);
    RestoreFont(dc, font);
}

} // namespace TheTovrik

/*
 * Holds the state that fields have in common, such as geometry, colours, fonts, marks, blinking
 * and change flags, and supplies painting helpers for derived classes. A typical setter compares,
 * stores, invalidates and ends in MarkChange, which records the change and returns whether there
 * was one. Title, font and colour settings live in an attribute block that is allocated on the
 * first write. A field can exist without a list, but then it requests no repaints and falls back
 * to fixed colours. The fill helpers use whatever background colour the device context holds, so
 * it is set before they are called.
 */
#include "fields/BaseField.h"
#include "fields/FieldListContainer.h"
#include "fields/FieldTypeCodes.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/ColorManager.h"
#include "platform/gui/CursorPos.h"
#include "platform/gui/DC.h"
#include "platform/gui/FontManager.h"
#include "platform/gui/KeyState.h"
#include "platform/gui/Window.h"

#include <algorithm>
#include <array>
#include <utility>

namespace TheTovrik {

using platform::DC;
using platform::RECT;

namespace {

const FieldAttributes kDefaultAttributes;

constexpr int kTextInset = 2;
constexpr int kHighestFramedCode = 10;
// Indexed by (code - 3) % 4 in PaintFrame, so the order here decides the colour of a frame code: 3
// and 7 take the first entry, 6 and 10 the last.
constexpr std::array<int, 4> kFrameColors{BaseField::kColorFrameRed, BaseField::kColorFrameGreen,
                                          BaseField::kColorStatus6, BaseField::kColorFrameWhite};

constexpr RECT DefaultRect(int32_t type) {
    return type == FT_LISTROOT ? RECT{} : RECT{0, 0, BaseField::kDefaultWidth, BaseField::kDefaultHeight};
}

} // namespace

// The field enters the list while only its BaseField part exists, so virtual calls made on it
// during InsertField reach the BaseField versions and not those of a derived class.
BaseField::BaseField(int32_t id, FieldOwner* list, int32_t type)
    : KQTimer(FieldAttributes::kDefaultResetTime, false), id_(id), list_(list), type_(type),
      rect_(DefaultRect(type)) {
    if (list_)
        list_->InsertField(this, -1);
}

// A copy belongs to no list and gets its own attribute block. Pending and focus marks, highlight
// and blink phase are left out of the initialisers, so they are not taken over. A clone has to be
// put into a list with SetFieldList before it can request repaints.
BaseField::BaseField(const BaseField& other)
    : KQTimer(other.GetResetTime(), false), WidgetHost(), id_(other.id_), list_(nullptr), type_(other.type_),
      text_(other.text_), visible_(other.visible_), enabled_(other.enabled_), paintFrame_(other.paintFrame_),
      blankable_(other.blankable_), roundToFormat_(other.roundToFormat_), format_(other.format_),
      imageType_(other.imageType_), blinkInterval_(other.blinkInterval_), blinkCount_(other.blinkCount_),
      rect_(other.rect_), manual_(other.manual_), state_(other.state_),
      trackAllChanges_(other.trackAllChanges_), changeFlags_(other.changeFlags_),
      attachedObject_(other.attachedObject_),
      attributes_(other.attributes_ ? std::make_unique<FieldAttributes>(*other.attributes_) : nullptr) {}

BaseField::~BaseField() = default;

std::unique_ptr<BaseField> BaseField::Clone() const {
    return std::unique_ptr<BaseField>(new BaseField(*this));
}

// Fields without a block of their own read the shared defaults, so reading a setting does not
// allocate.
const FieldAttributes& BaseField::Attributes() const {
    return attributes_ ? *attributes_ : kDefaultAttributes;
}

FieldAttributes& BaseField::MutableAttributes() {
    if (!attributes_)
        attributes_ = std::make_unique<FieldAttributes>();
    return *attributes_;
}

// With trackAllChanges_ a set that altered nothing is still noted, through MarkUnmoved; without it
// such a set leaves the flags alone. The argument comes back so that setters can return it
// directly.
bool BaseField::MarkChange(int bit, bool changed) {
    if (changed)
        changeFlags_.Set(bit);
    else if (trackAllChanges_)
        changeFlags_.MarkUnmoved(bit);
    return changed;
}

// Types other than plain value fields report every group, with all 64 bits set. For the rest, one
// unsettled change also brings in F_STATE, and a blink interval other than 0 brings in
// F_BLINKINTERVAL even if nothing changed.
FieldFlags BaseField::GetUnsettledGroups() const {
    if (!IsPlainValueField(type_))
        return FieldFlags(~uint64_t{0});
    FieldFlags groups = changeFlags_.Unsettled();
    if (!groups.IsEmpty())
        groups.Set(FieldFlags::F_STATE);
    if (blinkInterval_ != 0)
        groups.Set(FieldFlags::F_BLINKINTERVAL);
    return groups;
}

int BaseField::ColorStyle() {
    return ColorManager::Instance().GetActiveTable();
}

bool BaseField::IsMonochromePrint(const DC& dc) {
    return dc.IsPrinting() && dc.IsMonochrome();
}

template <class T> bool BaseField::SetMember(T& member, T value, int bit, bool repaint) {
    const bool changed = member != value;
    if (changed) {
        member = value;
        if (repaint)
            Invalidate();
    }
    return MarkChange(bit, changed);
}

template <class T> bool BaseField::SetAttribute(T FieldAttributes::*member, T value, int bit, bool repaint) {
    return SetMember(MutableAttributes().*member, value, bit, repaint);
}

// A null pointer counts as an empty string, so SetTitle(nullptr) clears the title.
bool BaseField::SetText(std::string FieldAttributes::*member, const char* text, int bit, bool repaint) {
    return SetMember(MutableAttributes().*member, std::string(text ? text : ""), bit, repaint);
}

bool BaseField::SetId(int32_t id) {
    if (!list_) {
        id_ = id;
        return true;
    }
    // The list is asked while id_ still holds the old id, and a refusal leaves id_ unchanged.
    if (!list_->ChangeFieldId(id_, id))
        return false;
    id_ = id;
    return true;
}

// Moves the field between lists, or to another place in its own. A target list that already holds
// the id is refused before the old list is touched, so a failed move leaves the field where it
// was. A null list just takes the field out.
bool BaseField::SetFieldList(FieldOwner* list, int index) {
    if (list != list_) {
        if (list && list->FindField(id_))
            return false;
        if (list_) {
            // Has to come before list_ changes, since Invalidate sends its request to the current
            // list.
            Invalidate();
            list_->RemoveField(this);
        }
        list_ = list;
        if (list_) {
            list_->InsertField(this, index);
            Invalidate();
        }
        return true;
    }
    if (list_ && index >= 0) {
        const int last = list_->GetFieldCount(nullptr) - 1;
        // The index is cut to the last place: with 5 fields, 9 becomes 4. A negative index keeps
        // the present place.
        const int target = index > last ? last : index;
        if (list_->IndexOf(this) != target) {
            list_->RemoveField(this);
            list_->InsertField(this, target);
        }
    }
    return true;
}

bool BaseField::SetVisible(bool visible) {
    const bool changed = visible != visible_;
    if (changed) {
        visible_ = visible;
        if (!visible && list_ && list_->IsFocusMode())
            list_->FocusAsTab(platform::IsKeyDown(platform::VK_SHIFT));
        // Hiding repaints too: the area the field leaves.
        visible_ = true;
        Invalidate();
        visible_ = visible;
    }
    return MarkChange(FieldFlags::F_VISIBLE, changed);
}

bool BaseField::SetEnabled(bool enabled) {
    return SetMember(enabled_, enabled, FieldFlags::F_ENABLED, true);
}

bool BaseField::SetPaintFrame(int32_t code) {
    return SetMember(paintFrame_, code, FieldFlags::F_PAINTFRAME, true);
}

// A nonzero count starts a flash at once and counts from the beginning again; 0 stops the timer.
// The flag is set and true returned even for an unchanged value, since such a call still restarts
// the count.
bool BaseField::SetBlinkInterval(int32_t count) {
    blinkInterval_ = count;
    blinkCount_ = 0;
    if (count != 0) {
        Restart();
        SetBlinkOn(true);
    } else {
        Stop();
        SetBlinkOn(false);
    }
    changeFlags_.Set(FieldFlags::F_BLINKINTERVAL);
    return true;
}

bool BaseField::SetBlankable(bool blankable) {
    return SetMember(blankable_, blankable, FieldFlags::F_BLANKABLE, false);
}

bool BaseField::SetRoundToFormat(bool round) {
    return SetMember(roundToFormat_, round, FieldFlags::F_ROUNDTOFORMAT, false);
}

bool BaseField::SetFormat(int32_t format) {
    const bool changed = format != format_;
    if (changed) {
        format_ = format;
        FormatText();
        Invalidate();
    }
    return MarkChange(FieldFlags::F_FORMAT, changed);
}

// Invalidates before and after the move, so the area left behind is repainted as well as the new
// one.
bool BaseField::MoveRect(const RECT& rect) {
    if (rect == rect_)
        return false;
    Invalidate();
    rect_ = rect;
    Invalidate();
    return true;
}

// Limits both signs before edges are added up. Negative sizes pass through, and Paint draws
// nothing for a width or height below 1.
int BaseField::ClampGeometry(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, -kGeometryLimit, kGeometryLimit));
}

bool BaseField::SetRect(int left, int top, int width, int height) {
    left = ClampGeometry(left);
    top = ClampGeometry(top);
    width = ClampGeometry(width);
    height = ClampGeometry(height);
    // Kept because MoveRect overwrites rect_, and each flag below is judged on its own: a shift
    // from left 10 to 20 at equal size moves the right edge too but marks only F_LEFT as changed.
    const RECT old = rect_;
    const bool changed = MoveRect(RECT{left, top, left + width, top + height});
    MarkChange(FieldFlags::F_WIDTH, width != old.Width());
    MarkChange(FieldFlags::F_HEIGHT, height != old.Height());
    MarkChange(FieldFlags::F_LEFT, left != old.left);
    MarkChange(FieldFlags::F_TOP, top != old.top);
    return changed;
}

bool BaseField::SetLeft(int left) {
    left = ClampGeometry(left);
    return MarkChange(FieldFlags::F_LEFT,
                      MoveRect(RECT{left, rect_.top, left + rect_.Width(), rect_.bottom}));
}

bool BaseField::SetTop(int top) {
    top = ClampGeometry(top);
    return MarkChange(FieldFlags::F_TOP, MoveRect(RECT{rect_.left, top, rect_.right, top + rect_.Height()}));
}

bool BaseField::SetWidth(int width) {
    width = ClampGeometry(width);
    return MarkChange(FieldFlags::F_WIDTH,
                      MoveRect(RECT{rect_.left, rect_.top, rect_.left + width, rect_.bottom}));
}

bool BaseField::SetHeight(int height) {
    height = ClampGeometry(height);
    return MarkChange(FieldFlags::F_HEIGHT,
                      MoveRect(RECT{rect_.left, rect_.top, rect_.right, rect_.top + height}));
}

bool BaseField::SetState(int32_t state) {
    const bool changed = state != state_;
    if (changed) {
        state_ = state;
        StartBlinking();
        Invalidate();
    }
    return MarkChange(FieldFlags::F_STATE, changed);
}

bool BaseField::SetManual(int32_t manual) {
    const bool changed = manual != manual_;
    if (changed) {
        manual_ = manual;
        StartBlinking();
        Invalidate();
    }
    return MarkChange(FieldFlags::F_MANUAL, changed);
}

bool BaseField::SetTitle(const char* title) {
    return SetText(&FieldAttributes::title, title, FieldFlags::F_TITLE, true);
}

bool BaseField::SetTitleWidth(int32_t width) {
    return SetAttribute(&FieldAttributes::titleWidth, ClampGeometry(width), FieldFlags::F_TITLEWIDTH, true);
}

bool BaseField::SetTitleJustify(int code) {
    return SetAttribute(&FieldAttributes::titleJustify, static_cast<int16_t>(code),
                        FieldFlags::F_TITLEJUSTIFY, true);
}

bool BaseField::SetJustify(int code) {
    return SetAttribute(&FieldAttributes::justify, static_cast<int16_t>(code), FieldFlags::F_JUSTIFY, true);
}

bool BaseField::SetAlign(int code) {
    return SetAttribute(&FieldAttributes::align, static_cast<int16_t>(code), FieldFlags::F_ALIGN, true);
}

// A time of 0 or less also turns off the flash on updates, as StartBlinking checks for it.
bool BaseField::SetResetTime(int ticks) {
    // The timer takes the new interval at its next start.
    SetInterval(static_cast<int16_t>(ticks));
    return SetAttribute(&FieldAttributes::resetTime, static_cast<int16_t>(ticks), FieldFlags::F_RESETTIME,
                        false);
}

bool BaseField::SetManualSupportMask(int mask) {
    return SetAttribute(&FieldAttributes::manualSupportMask, static_cast<int16_t>(mask),
                        FieldFlags::F_MANUALSUPPORTMASK, false);
}

bool BaseField::SetForeColor(int32_t index) {
    return SetAttribute(&FieldAttributes::foreColor, index, FieldFlags::F_FORECOLOR, true);
}

bool BaseField::SetBackColor(int32_t index) {
    return SetAttribute(&FieldAttributes::backColor, index, FieldFlags::F_BACKCOLOR, true);
}

bool BaseField::SetTitleForeColor(int32_t index) {
    return SetAttribute(&FieldAttributes::titleForeColor, index, FieldFlags::F_TITLEFORECOLOR, true);
}

bool BaseField::SetTitleBackColor(int32_t index) {
    return SetAttribute(&FieldAttributes::titleBackColor, index, FieldFlags::F_TITLEBACKCOLOR, true);
}

bool BaseField::SetImageType(int32_t code) {
    return SetMember(imageType_, code, FieldFlags::F_IMAGETYPE, false);
}

bool BaseField::SetFontType(int type) {
    return SetAttribute(&FieldAttributes::fontType, static_cast<int16_t>(type), FieldFlags::F_FONTTYPE, true);
}

bool BaseField::SetFontName(const char* name) {
    return SetText(&FieldAttributes::fontName, name, FieldFlags::F_FONTNAME, true);
}

bool BaseField::SetFontSize(int size) {
    return SetAttribute(&FieldAttributes::fontSize, static_cast<int16_t>(size), FieldFlags::F_FONTSIZE, true);
}

// A stored -1 is the default style. It is reported as -1 under colour table 0 and as 0 under the
// others, while the stored value stays the same.
int32_t BaseField::GetFontStyle() const {
    const int32_t style = Attributes().fontStyle;
    return style == -1 && ColorStyle() != 0 ? 0 : style;
}

bool BaseField::SetFontStyle(int32_t style) {
    // Asking for the default that already shows changes nothing, not even under track-all.
    const int32_t defaultStyle = ColorStyle() == 0 ? -1 : 0;
    // Under a table other than 0, asking for 0 while -1 is stored returns here and keeps the -1,
    // so the default still follows a later change of table.
    if (style == defaultStyle && GetFontStyle() == defaultStyle)
        return false;
    return SetAttribute(&FieldAttributes::fontStyle, style, FieldFlags::F_FONTSTYLE, true);
}

bool BaseField::SetToolTip(const char* text) {
    return SetText(&FieldAttributes::toolTip, text, FieldFlags::F_CUSTOM4, false);
}

// The peer is made on the first request and stays owned by the attribute block; callers get a
// plain pointer. Without a creator the result is null, and the next call looks for one again.
BaseFieldPropertyPeer* BaseField::GetPropertyPeer() {
    OwnedPropertyPeer& peer = MutableAttributes().propertyPeer.peer;
    if (!peer)
        if (PropertyPeerCreator create = GetPropertyPeerCreator())
            peer = create(*this);
    return peer.get();
}

const uint8_t* BaseField::GetBinaryValue(int& length) const {
    length = 0;
    return nullptr;
}

void BaseField::FormatText() {
    text_ = "Value";
}

// Does nothing for a hidden field, which is why SetVisible turns visible_ on for a moment.
void BaseField::Invalidate() {
    if (list_ && visible_)
        list_->InvalidateRect(&rect_);
}

bool BaseField::SetMarked(bool marked) {
    if (marked == marked_)
        return false;
    marked_ = marked;
    Invalidate();
    return true;
}

bool BaseField::SetBlinkOn(bool on) {
    if (on == blinkOn_)
        return false;
    blinkOn_ = on;
    InvalidateValue();
    return true;
}

// With a device context the change is drawn at once by inverting the field, and a second inversion
// takes it away again. Flag and pixels must stay in step, so a repeated call with the same value
// has to return early.
void BaseField::SetHighlighted(bool highlighted, DC* dc) {
    if (highlighted == highlighted_)
        return;
    highlighted_ = highlighted;
    if (dc)
        PaintHighlight(*dc);
    else
        Invalidate();
}

void BaseField::SetFocusMark(bool mark, DC* dc) {
    if (mark == focusMark_)
        return;
    focusMark_ = mark;
    if (dc)
        PaintFocusMark(*dc);
    else
        Invalidate();
}

void BaseField::AcceptWidgetValue(platform::Window*) {
    if (list_)
        list_->NotifyContainer();
}

// Flashes a change only while the list is applying an update, so a value set at other times
// appears without a flash. Restart comes with each change, so a new one during a flash begins the
// reset time again.
void BaseField::StartBlinking() {
    if (list_ && list_->IsApplyingUpdate() && visible_ && GetResetTime() > 0) {
        SetBlinkOn(true);
        Restart();
    }
}

// Ticks alternate between ending a flash and starting the next. With an interval of 3,
// SetBlinkInterval shows the first flash, ticks 1, 3 and 5 end one, ticks 2 and 4 start one and
// raise the count to 1 and 2, and tick 6 reaches 3 and stops the timer: three flashes in all. An
// interval of -1 is not counted and goes on until SetBlinkInterval changes it.
void BaseField::OnTimer() {
    if (blinkOn_) {
        // The flash ends with a repaint of the field rather than a draw through a device
        // context: a window is drawn only in its paint here, so a direct draw would first paint
        // the field's area into a copy of the window, and the fields whose flash ends in one
        // tick would each cost a paint instead of sharing one.
        SetBlinkOn(false);
        return;
    }
    if (blinkInterval_ == 0)
        return;
    if (blinkInterval_ > 0 && blinkCount_ > blinkInterval_)
        return;
    if (blinkInterval_ != -1) {
        ++blinkCount_;
        if (blinkCount_ == blinkInterval_) {
            Stop();
            SetBlinkOn(false);
            return;
        }
    }
    // A hidden field counts on without flashing, so it can use up its flashes before it is shown.
    if (visible_)
        SetBlinkOn(true);
}

// An explicit back colour wins over everything else. Otherwise the colour table decides, and only
// in the Windows scheme does an enabled field show its manual mode through the background.
int32_t BaseField::GetStateColor() const {
    const int32_t back = GetBackColor();
    if (back != kDefaultColor)
        return back;
    switch (ColorStyle()) {
    case ColorManager::LightBackground:
        return kColorDataBackground;
    case ColorManager::DarkBackground:
        return enabled_ ? kColorEnable : kColorDataBackground;
    case ColorManager::WindowsScheme:
        if (!enabled_)
            return kColorDataBackground;
        switch (manual_) {
        case kManualLocal:
            return kColorLocalManual;
        case kManualTemporaryGlobal:
            return kColorTemporaryGlobalManual;
        case kManualPermanentGlobal:
            return kColorPermanentGlobalManual;
        default:
            return kColorEnable;
        }
    default:
        return kDefaultColor;
    }
}

// Size 0, style -1 and an empty name stand for the list's setting, but only if both have the same
// font type. A field with size 0, no name and style 1 gets the list's size and name in style 1. If
// all three are inherited, the context keeps its present font and the empty result makes
// RestoreFont do nothing. GetFontStyle returns -1 only under colour table 0, so elsewhere a font
// is requested even when nothing was set.
FontSelection BaseField::SelectFont(DC& dc) const {
    int size = GetFontSize();
    int32_t style = GetFontStyle();
    std::string name = GetFontName();
    const int type = GetFontType();
    if (list_ && type == list_->GetFontType()) {
        if (size == 0 && style == -1 && name.empty())
            return {};
        if (size == 0)
            size = list_->GetFontSize();
        if (style == -1)
            style = list_->GetFontStyle();
        if (name.empty())
            name = list_->GetFontName();
    }
    FontSelection selection;
    selection.acquired = FontManager::Instance().AcquireFont(name, size, style, type);
    if (selection.acquired)
        selection.previous = dc.SelectFont(*selection.acquired);
    return selection;
}

// The earlier font goes back into the context before the release, because a font must not be
// deleted while it is selected.
void BaseField::RestoreFont(DC& dc, const FontSelection& selection) {
    if (!selection)
        return;
    dc.SelectFont(selection.previous);
    FontManager::Instance().ReleaseFont(selection.acquired);
}

// Fills the whole rectangle and draws the title on it; the value has no part here. The font must
// be selected before TextOrigin measures the title, and both ways out have to restore it.
void BaseField::Paint(DC& dc) {
    const FontSelection font = SelectFont(dc);
    if (rect_.Width() < 1 || rect_.Height() < 1) {
        RestoreFont(dc, font);
        return;
    }
    ColorManager& colors = ColorManager::Instance();
    const bool monochrome = IsMonochromePrint(dc) && ColorStyle() == ColorManager::DarkBackground;
    const std::string& title = GetTitle();
    platform::POINT origin{rect_.left, rect_.top};
    if (!title.empty()) {
        origin = TextOrigin(dc, rect_, title, GetTitleJustify(), GetAlign(), titleLayout_);
        const int32_t fore = GetTitleForeColor();
        colors.SetTextColor(dc, monochrome              ? kColorMonochromePrintBlack
                                : fore != kDefaultColor ? fore
                                : list_                 ? list_->GetForegroundColorIndex()
                                                        : FieldOwner::kColorNormal);
    }
    const int32_t back = GetTitleBackColor();
    colors.SetBkColor(dc, monochrome              ? kColorMonochromePrintWhite
                          : back != kDefaultColor ? back
                          : list_                 ? list_->GetBackgroundColorIndex()
                                                  : FieldOwner::kColorDataBackground);
    dc.ExtTextOut(origin.x, origin.y, platform::ETO_OPAQUE | platform::ETO_CLIPPED, &rect_, title, titleLayout_);
    // Comes after the text because it inverts what has been drawn.
    if (highlighted_)
        PaintHighlight(dc);
    RestoreFont(dc, font);
}

int32_t BaseField::TitleForeColorOrDefault() const {
    const int32_t color = GetTitleForeColor();
    if (color != kDefaultColor)
        return color;
    return list_ ? list_->GetForegroundColorIndex() : FieldOwner::kColorNormal;
}

int32_t BaseField::TitleBackColorOrDefault() const {
    const int32_t color = GetTitleBackColor();
    if (color != kDefaultColor)
        return color;
    return list_ ? list_->GetBackgroundColorIndex() : FieldOwner::kColorDataBackground;
}

int32_t BaseField::ForeColorOrDefault() const {
    const int32_t color = GetForeColor();
    if (color != kDefaultColor)
        return color;
    return list_ ? list_->GetForeColor() : FieldOwner::kColorNormal;
}

// A special state hides the stored text without changing it, so the text is back as soon as the
// state is cleared.
std::string BaseField::TextOrStateText() const {
    switch (GetState()) {
    case kStateError:
        return "Error";
    case kStateNotAvailable:
        return "N/A";
    case kStateBlank:
        return {};
    default:
        return GetText();
    }
}

// The order is the priority: state first, then manual mode, then the field's or list's own colour.
// A manual field in error therefore shows the error colour.
int32_t BaseField::ValueForeColor() const {
    if (GetState() == kStateError)
        return kColorError;
    if (GetState() == kStateNotAvailable)
        return kColorNotAvailable;
    if (GetState() == kStateBlank)
        return kColorBlank;
    if (GetManual() == kManualLocal)
        return kColorLocalManual;
    if (GetManual() == kManualTemporaryGlobal)
        return kColorTemporaryGlobalManual;
    if (GetManual() == kManualPermanentGlobal)
        return kColorPermanentGlobalManual;
    return ForeColorOrDefault();
}

int32_t BaseField::BackColorOrDefault() const {
    const int32_t color = GetBackColor();
    if (color != kDefaultColor)
        return color;
    return list_ ? list_->GetBackColor() : FieldOwner::kColorDataBackground;
}

// One font selection serves title and value, so a PaintValue override can measure text without
// choosing a font.
void BaseField::PaintTitleAndValue(DC& dc) {
    const FontSelection font = SelectFont(dc);
    PaintTitle(dc);
    PaintValue(dc);
    if (highlighted_)
        PaintHighlight(dc);
    RestoreFont(dc, font);
}

// An opaque text call with an empty string fills the rectangle with the background colour of the
// context, so the caller has to set that colour first.
void BaseField::FillWithBackground(DC& dc, const RECT& rect) {
    dc.ExtTextOut(rect.left, rect.top, platform::ETO_OPAQUE, &rect, {});
}

// Subtracts the container's origin from the screen position, then lets the list convert to logical
// units: at screen x 500 and origin 300 the list is given 200. Without a container the origin
// counts as zero.
platform::POINT BaseField::CursorLogicalPoint() const {
    FieldListContainer* container = list_ ? list_->GetContainer() : nullptr;
    const platform::POINT screen = platform::GetCursorPos();
    const platform::POINT origin = container ? container->GetScreenOrigin() : platform::POINT{};
    const platform::POINT device{screen.x - origin.x, screen.y - origin.y};
    return list_ ? list_->DeviceToLogicalPoint(device) : device;
}

void BaseField::PaintHighlight(DC& dc) {
    dc.InvertRect(rect_);
}

void BaseField::PaintTopLeft(DC& dc, const RECT& rect, int thickness) {
    FillWithBackground(dc, RECT{rect.left, rect.top, rect.right, rect.top + thickness});
    FillWithBackground(dc, RECT{rect.left, rect.top, rect.left + thickness, rect.bottom});
}

void BaseField::PaintBottomRight(DC& dc, const RECT& rect, int thickness) {
    FillWithBackground(dc, RECT{rect.left, rect.bottom - thickness, rect.right, rect.bottom});
    FillWithBackground(dc, RECT{rect.right - thickness, rect.top, rect.right, rect.bottom});
}

// Frames the value area and leaves the title out. Code 0 gives just a strip at the bottom in the
// light scheme and otherwise the same frame as 2; codes 3 to 10 pick a coloured frame, and the
// remaining codes draw none.
void BaseField::PaintFrame(DC& dc) {
    ColorManager& colors = ColorManager::Instance();
    RECT frame = rect_;
    frame.left += GetTitleWidth();
    const int style = ColorStyle();
    const int32_t code = paintFrame_;
    auto edges = [&](int index, const RECT& r, int thickness) {
        colors.SetBkColor(dc, index);
        PaintTopLeft(dc, r, thickness);
        PaintBottomRight(dc, r, thickness);
    };
    if (code == 0 && style == ColorManager::LightBackground) {
        if (enabled_) {
            colors.SetBkColor(dc, kColorEnable);
            FillWithBackground(dc, RECT{frame.left, frame.bottom - 2, frame.right, frame.bottom - 1});
        } else {
            colors.SetBkColor(dc, list_ ? list_->GetBackgroundColorIndex() : FieldOwner::kColorDataBackground);
            FillWithBackground(dc, RECT{frame.left, frame.bottom - 2, frame.right, frame.bottom});
        }
    } else if (code == 0 || code == 2) {
        if (style == ColorManager::WindowsScheme) {
            // Shadow above and left with light below and right, in two nested rings of one pixel,
            // makes the value look sunken.
            colors.SetBkColor(dc, kColor3DShadow);
            PaintTopLeft(dc, frame, 1);
            colors.SetBkColor(dc, kColor3DHilight);
            PaintBottomRight(dc, frame, 1);
            const RECT inner{frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1};
            colors.SetBkColor(dc, kColor3DDarkShadow);
            PaintTopLeft(dc, inner, 1);
            colors.SetBkColor(dc, kColor3DLight);
            PaintBottomRight(dc, inner, 1);
        } else {
            edges(kColorFrame, frame, 1);
        }
    } else if (code >= 3 && code <= kHighestFramedCode) {
        // Codes 3 to 6 are one pixel thick and 7 to 10 two: code 8 gives index 1,
        // kColorFrameGreen, at thickness 2.
        edges(kFrameColors[(code - 3) % kFrameColors.size()], frame, code <= 6 ? 1 : 2);
    }
}

// Shrinks rect to the face inside the borders, by one pixel and then two on each side: 100 by 20
// comes back as 94 by 14. The face itself is not filled here.
void BaseField::Paint3DButton(DC& dc, RECT& rect, int faceColor, bool sunken) {
    ColorManager& colors = ColorManager::Instance();
    colors.SetBkColor(dc, kColorButtonFrame);
    FillWithBackground(dc, RECT{rect.left, rect.top, rect.right, rect.top + 1});
    FillWithBackground(dc, RECT{rect.left, rect.bottom - 1, rect.right, rect.bottom});
    FillWithBackground(dc, RECT{rect.left, rect.top + 1, rect.left + 1, rect.bottom - 1});
    FillWithBackground(dc, RECT{rect.right - 1, rect.top + 1, rect.right, rect.bottom - 1});
    rect = RECT{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
    const int topLeft = sunken ? kColorFrameDark : kColorFrameLight;
    const int bottomRight = sunken ? kColorFrameLight : kColorFrameDark;
    colors.SetBkColorBlend(dc, bottomRight, 333, faceColor, 667);
    FillWithBackground(dc, RECT{rect.left, rect.bottom - 2, rect.right, rect.bottom});
    FillWithBackground(dc, RECT{rect.right - 2, rect.top, rect.right, rect.bottom});
    colors.SetBkColorBlend(dc, topLeft, 3, faceColor, 1);
    // Drawn after the lower right edges and one pixel short of the far ends, so the last row and
    // column keep the lower right colour.
    FillWithBackground(dc, RECT{rect.left, rect.top, rect.right - 1, rect.top + 2});
    FillWithBackground(dc, RECT{rect.left, rect.top, rect.left + 2, rect.bottom - 1});
    rect = RECT{rect.left + 2, rect.top + 2, rect.right - 2, rect.bottom - 2};
}

// The middle is a whole number: with top 10 and bottom 13 it is 11, so one row of three is filled.
void BaseField::FillUpperHalf(DC& dc, const RECT& rect) {
    ColorManager::Instance().SetBkColor(dc, kColorEnable);
    FillWithBackground(dc, RECT{rect.left, rect.top, rect.right, (rect.top + rect.bottom) / 2});
}

void BaseField::PrintControl(DC& dc) {
    if (!dc.IsPrinting() || !HasControl())
        return;
    // The control is laid out in logical units while it is printed, then put back on the screen.
    MoveControl(rect_.left, rect_.top, rect_.right, rect_.bottom);
    const int saved = dc.SaveDC();
    const FontSelection font = SelectFont(dc);
    if (platform::Window* window = GetControlWindow()) {
        const RECT windowRect = window->GetWindowRect();
        std::unique_ptr<DC> memory = DC::CreateCompatibleDC();
        std::unique_ptr<platform::Bitmap> bitmap =
            platform::Bitmap::CreateCompatible(windowRect.Width(), windowRect.Height());
        if (bitmap && window->PrintWindow(*bitmap)) {
            memory->SelectBitmap(bitmap.get());
            dc.BitBlt(rect_.left, rect_.top, windowRect.Width(), windowRect.Height(), *memory, 0, 0);
            // The bitmap is destroyed before the memory context, in reverse order of creation, and
            // GDI cannot delete a bitmap that is still selected.
            memory->SelectBitmap(nullptr);
        }
    }
    RestoreFont(dc, font);
    dc.RestoreDC(saved);
    MoveControlToZoomedRect();
}

// Scales edges instead of sizes, so fields that share an edge still meet: at zoom 1.5 an edge at
// 15 becomes 23 for both neighbours.
void BaseField::MoveControlToZoomedRect() {
    const double zoom = list_ ? list_->GetZoom() : 1.0;
    auto scaled = [zoom](int edge) { return static_cast<int>(edge * zoom + 0.5); };
    MoveControl(scaled(rect_.left), scaled(rect_.top), scaled(rect_.right), scaled(rect_.bottom));
}

platform::Window* BaseField::GetParentWindow() {
    return list_ ? list_->GetWindow() : nullptr;
}

// Runs the steps of CursorLogicalPoint backwards: logical to device through the list, then the
// container's origin is added. Without a list the logical rectangle is returned as it is.
RECT BaseField::GetScreenRect() {
    if (!list_)
        return rect_;
    RECT rect = list_->LogicalToDeviceRect(rect_);
    if (FieldListContainer* container = list_->GetContainer()) {
        const platform::POINT origin = container->GetScreenOrigin();
        rect = RECT{rect.left + origin.x, rect.top + origin.y, rect.right + origin.x, rect.bottom + origin.y};
    }
    return rect;
}

void BaseField::SetActiveWidget(platform::Window* widget) {
    if (list_)
        list_->SetActiveWidget(widget);
}

platform::Window* BaseField::ReleaseWidget(bool takeValue) {
    return list_ ? list_->ReleaseActiveWidget(takeValue) : nullptr;
}

// If the container itself is to have the focus, it gets it back. Otherwise WM_KILLFOCUS tells it
// that the focus is elsewhere, with the handle of the window that has it, or 0.
void BaseField::RestoreFocus(platform::Window* window) {
    platform::Window* container = GetParentWindow();
    if (!container)
        return;
    if (window == container)
        container->SetFocus();
    else
        container->SendMessage(platform::WM_KILLFOCUS, window ? window->GetSafeHwnd() : 0, 0);
}

InterfaceLoader* BaseField::GetInterfaceLoader() {
    return list_ ? list_->GetInterfaceLoader() : nullptr;
}

namespace {

// For a start of 10, a length of 100 and a size of 30, code -1 gives 12, 0 gives 45 and other
// codes give 78. Centring ignores the inset, and an extent larger than the area starts before its
// edge, so the drawing call has to clip.
platform::POINT PlaceExtent(const RECT& rect, platform::SIZE extent, int horizontal, int vertical) {
    auto place = [](int start, int length, int size, int code) {
        if (code == -1)
            return start + kTextInset;
        if (code == 0)
            return start + (length - size) / 2;
        return start + length - size - kTextInset;
    };
    return {place(rect.left, rect.Width(), extent.cx, horizontal),
            place(rect.top, rect.Height(), extent.cy, vertical)};
}

} // namespace

// Text aligned left and top needs no size, so the measuring is skipped. Otherwise the result
// depends on the font selected in dc.
platform::POINT TextOrigin(DC& dc, const RECT& rect, std::string_view text, int horizontal, int vertical) {
    if (horizontal == -1 && vertical == -1)
        return {rect.left + kTextInset, rect.top + kTextInset};
    return PlaceExtent(rect, dc.GetTextExtent(text), horizontal, vertical);
}

platform::POINT TextOrigin(DC& dc, const RECT& rect, std::string_view text, int horizontal, int vertical,
                           platform::TextLayout& layout) {
    if (horizontal == -1 && vertical == -1)
        return {rect.left + kTextInset, rect.top + kTextInset};
    return PlaceExtent(rect, dc.GetTextExtent(text, layout), horizontal, vertical);
}

} // namespace TheTovrik

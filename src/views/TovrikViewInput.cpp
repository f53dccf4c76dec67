/*
 * Routes the keyboard, mouse and command input of a view to one of three receivers: the designer
 * functions while the layout is edited, the parent frame while a press moves or sizes the image,
 * and the base class otherwise. A right click stores its client point in contextPoint_, and the
 * copy and paste commands later look up their field at that point. Copying turns field values into
 * text through CopyText and pasting reads them back through PasteInto; the array forms walk from
 * neighbour to neighbour. Message boxes, the count dialog and field events can end the view or its
 * fields, so code that goes on afterwards holds them in guards and tests those first.
 */
#include "views/TovrikView.h"

#include "controls/GridField.h"
#include "fields/BaseField.h"
#include "fields/FieldFilterGeneral.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "fields/FrameField.h"
#include "lists/StringMapping.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/Cursor.h"
#include "platform/gui/DC.h"
#include "platform/gui/FrameWnd.h"
#include "platform/gui/KeyState.h"
#include "platform/gui/MessageBox.h"
#include "util/KQDate.h"
#include "views/BaseFrame.h"
#include "views/ImageViewFrame.h"
#include "views/CCopyPasteSettingsDlg.h"
#include "views/DesignerCommand.h"
#include "views/ImageViewServices.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

namespace TheTovrik {

using platform::POINT;
using platform::RECT;
using platform::UINT;

namespace {

// Copies see visible fields; pastes need them enabled as well.
class ShownFilter : public FieldFilterGeneral {
public:
    // With false the enabled state is left unset in the prototype, not set to false, so copies
    // take enabled and disabled fields alike.
    explicit ShownFilter(bool enabled) {
        GetPrototype().SetVisible(true);
        if (enabled)
            GetPrototype().SetEnabled(true);
    }
};

// The filter is built on the first call and lives until the program ends, so callers may pass its
// address on.
const FieldFilter& VisibleFilter() {
    static const ShownFilter filter(false);
    return filter;
}

const FieldFilter& EnabledFilter() {
    static const ShownFilter filter(true);
    return filter;
}

// Looks at the type alone; OnMouseMove still has to test whether the chart it finds is pressed.
class ChartOnlyFilter : public FieldFilter {
public:
    bool Accept(const BaseField& field) const override { return field.GetType() == FT_CHART; }
};

const FieldFilter& ChartFilter() {
    static const ChartOnlyFilter filter;
    return filter;
}

// Flat, raised and dropped frames alike.
bool IsFrame(const BaseField& field) { return dynamic_cast<const FrameField*>(&field) != nullptr; }
bool IsInteger(int32_t type) { return type == FT_INTEGER; }
bool IsDouble(int32_t type) { return type == FT_DOUBLE || type == FT_DOUBLEBUTTON; }
bool IsString(int32_t type) { return type == FT_STRING || type == FT_STRINGOVERRIDE; }
// CopyText gives the title of these types rather than a value; PasteInto does not accept them.
bool IsTitled(int32_t type) { return type == FT_PUSHBUTTON || type == FT_TOGGLEBUTTON || type == FT_ELAPSEDTIME; }

// Types an array paste walks over without giving them a value.
bool IsPassedOver(int32_t type) {
    // OnPasteArray asks this before it tries PasteInto, so a type accepted here uses up its
    // clipboard item without a value and without a question to the user.
    switch (type) {
    case 7: case 8: case 9: case 16: case 17: case 18: case FT_DYNAMICPOPUPBUTTON: case FT_BITMAP:
        return true;
    default:
        return type == FT_CAPTION || type > FT_TIMERCONTROL;
    }
}

// A lone line end counts as blank, so pasting one empty line blanks a numeric field instead of
// being refused as text without a number.
bool IsBlankText(const std::string& text) { return text.empty() || text == "\r\n"; }

} // namespace

// ---- Keyboard and mouse ----

void TovrikView::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    // While the layout is edited a key ends in this branch: neither the key code field nor the
    // base class gets it.
    if (editMode_) {
        auto held = [this](UINT modifier) { return (IsKeyDown(static_cast<int>(modifier)) & 0xFF) != 0; };
        // The keys the designer's menu names run its commands, in tab-order mode too (which they
        // switch off, or work in).
        if (const int command = DesignerCommand::CommandOfKey(key, held(platform::VK_CONTROL),
                                                              held(platform::VK_MENU), held(platform::VK_SHIFT)))
            OnDesignerCommand(command);
        else if (!IsTabOrderMode() && !IsMoveActive() && !IsResizeActive())
            OnDesignKeyDown(key, repeat, flags);
        return;
    }
    if (GetDisplayFieldList()) {
        if (BaseField* keys = GetDisplayFieldList()->FindField(kKeyCodeField)) {
            // The key code field takes the key and raises its event before the base class handles
            // the same key. A screen without that field goes straight to the base class.
            keys->SetIntValue(static_cast<int32_t>(key));
            OnFieldEvent(keys);
        }
    }
    BaseImageView::OnKeyDown(key, repeat, flags);
}

void TovrikView::OnKeyUp(UINT key, UINT repeat, UINT flags) {
    // Outside edit mode a key release is dropped; the press alone has an effect.
    if (editMode_)
        BaseImageView::OnKeyUp(key, repeat, flags);
}

void TovrikView::OnLButtonDown(UINT flags, POINT point) {
    // Asked before edit mode, so the main window's Move Images and Size Images modes win over the
    // designer.
    if (HandOverToFrame(point))
        return;
    // In tab-order mode a press only numbers a field, on its release.
    if (editMode_) {
        if (!IsTabOrderMode())
            OnDesignMouseDown(flags, point.x, point.y);
    } else {
        BaseImageView::OnLButtonDown(flags, point);
    }
}

void TovrikView::OnLButtonUp(UINT flags, POINT point) {
    if (frameDrag_) {
        // Cleared before the send, so that mouse messages arriving while the frame handles the
        // release are treated as the view's own again.
        frameDrag_ = false;
        ForwardToFrame(platform::WM_LBUTTONUP, flags, point);
        return;
    }
    if (editMode_) {
        if (IsTabOrderMode())
            OnTabOrderClick(flags, point.x, point.y);
        else
            OnDesignMouseUp(flags, point.x, point.y);
        return;
    }
    BaseImageView::OnLButtonUp(flags, point);
    // Moves do not carry the press here: a press released away from its field would stay drawn
    // pressed.
    FieldList* shown = GetDisplayFieldList();
    // Read after the base class has handled the release, so this finds just what is still pressed
    // then. The highlight is taken off with the list's own DC, which must go back through
    // ReleaseDC.
    BaseField* pressed = shown ? shown->GetPressedField() : nullptr;
    if (pressed && pressed->IsHighlighted()) {
        std::unique_ptr<platform::DC> dc = shown->GetDC();
        pressed->SetHighlighted(false, dc.get());
        shown->ReleaseDC(std::move(dc));
    }
}

void TovrikView::OnMouseMove(UINT flags, POINT point) {
    // During a handed-over drag the frame gets each move and nothing below runs, neither the
    // cursor choice nor the designer nor a chart.
    if (frameDrag_) {
        ForwardToFrame(platform::WM_MOUSEMOVE, flags, point);
        return;
    }
    // The pointer tells that a press moves or sizes the image.
    const BaseFrame* main = GetBaseFrame();
    const bool modes = main && (main->IsMoveImagesMode() || main->IsSizeImagesMode());
    platform::SetWindowCursor(*this, modes ? platform::CursorShape::SizeAll : platform::CursorShape::Arrow);
    if (editMode_) {
        if (!IsTabOrderMode())
            OnDesignMouseMove(flags, point.x, point.y);
        return;
    }
    // Only a pressed chart follows the mouse (its cursor); other fields take no moves.
    FieldList* shown = GetDisplayFieldList();
    BaseField* chart = shown ? FieldAtClientPoint(point, &ChartFilter()) : nullptr;
    if (!chart || !chart->IsHighlighted())
        return;
    const POINT scroll = GetScrollPosition();
    if (std::unique_ptr<platform::DC> dc = shown->GetDC()) {
        // The chart takes list coordinates, so the scroll position is added: with the view
        // scrolled down by 300, client point (10, 20) becomes (10, 320).
        chart->OnMouseMove(*dc, POINT{point.x + scroll.x, point.y + scroll.y});
        shown->ReleaseDC(std::move(dc));
    }
}

// Turns a press inside the image into a press on the frame's border: on the caption to move it, on
// the bottom right corner to size it. A non-client message carries screen coordinates, hence the
// conversion. True tells OnLButtonDown that the press is used up.
bool TovrikView::HandOverToFrame(POINT point) {
    const BaseFrame* main = GetBaseFrame();
    platform::FrameWnd* frame = platform::FrameWnd::GetParentFrame(*this);
    if (!main || !frame || !(main->IsMoveImagesMode() || main->IsSizeImagesMode()))
        return false;
    const POINT screen = ClientToScreen(point);
    // Set before the message goes out, because SendMessage returns only after the frame has
    // handled the press, and moves or a release may reach the view by then.
    frameDrag_ = true;
    frame->SendMessage(platform::WM_NCLBUTTONDOWN,
                       main->IsMoveImagesMode() ? platform::HTCAPTION : platform::HTBOTTOMRIGHT,
                       platform::MakeLParam(screen.x, screen.y));
    return true;
}

// Client messages count from the receiver's own client origin, so the point goes through screen
// coordinates. With the view's origin at (110, 150) and the frame's at (100, 120) on the screen,
// view point (5, 5) becomes (115, 155) and then (15, 35) for the frame.
void TovrikView::ForwardToFrame(UINT message, UINT flags, POINT point) {
    platform::FrameWnd* frame = platform::FrameWnd::GetParentFrame(*this);
    if (!frame)
        return;
    const POINT screen = ClientToScreen(point);
    const POINT origin = frame->ClientToScreen(POINT{0, 0});
    frame->SendMessage(message, flags, platform::MakeLParam(screen.x - origin.x, screen.y - origin.y));
}

void TovrikView::ForwardFrameClick(POINT screen) {
    BaseFrame* main = GetBaseFrame();
    if (!main || !(main->IsMoveImagesMode() || main->IsSizeImagesMode()))
        return;
    const POINT origin = ClientToScreen(POINT{0, 0});
    const POINT point{screen.x - origin.x, screen.y - origin.y};
    const RECT client = GetClientRect();
    // The right and bottom edges lie outside: in a client area 400 wide, x = 399 is accepted and x
    // = 400 is not.
    if (point.x < client.left || point.x >= client.right || point.y < client.top || point.y >= client.bottom)
        return;
    // The mode has to end before the click is sent. Otherwise OnLButtonDown would pass the press
    // to HandOverToFrame and it would go back to the frame instead of reaching a field.
    main->SendMessage(platform::WM_COMMAND,
                      main->IsSizeImagesMode() ? BaseFrame::ID_SIZE_IMAGES : BaseFrame::ID_MOVE_IMAGES);
    // The synthetic click carries the modifier keys held at this moment. The left button bit goes
    // with the press but not with the release, as in a real click.
    UINT keys = 0;
    if (platform::IsKeyDown(platform::VK_CONTROL))
        keys |= platform::MK_CONTROL;
    if (platform::IsKeyDown(platform::VK_SHIFT))
        keys |= platform::MK_SHIFT;
    const platform::LPARAM at = platform::MakeLParam(point.x, point.y);
    SendMessage(platform::WM_LBUTTONDOWN, keys | platform::MK_LBUTTON, at);
    SendMessage(platform::WM_LBUTTONUP, keys, at);
}

void TovrikView::OnSetFocus(platform::Window* previous) {
    BaseFrame* frame = GetBaseFrame();
    // The bar follows the focus: a view being edited shows it, any other view that gets the focus
    // hides it.
    if (frame)
        frame->ShowPropertiesBar(editMode_);
    if (editMode_) {
        RequestPropertiesRefresh(0);
        RequestFieldListRefresh();
    } else if (frame && initialUpdateDone_) {
        // The main frame's own view is never an image view: command routing goes through the
        // active image frame.
        frame->SetActiveView(nullptr);
    }
    BaseImageView::OnSetFocus(previous);
}

// ---- Tool tips ----

intptr_t TovrikView::OnToolHitTest(POINT point, platform::ToolInfo& tool) {
    // Without a displayed list, a visible field or a tip text the answer is -1, which means no
    // tool here.
    BaseField* field = GetDisplayFieldList() ? FieldAtClientPoint(point, &VisibleFilter()) : nullptr;
    if (!field || field->GetToolTip().empty())
        return -1;
    // The field's id stands for it, not its address: OnToolTipText looks the field up again, so a
    // field that went in the meantime gives an empty tip rather than a dangling pointer.
    tool.id = field->GetId();
    // Any move takes the tip away; the next rest asks again.
    tool.rect = RECT{point.x - 1, point.y - 1, point.x + 1, point.y + 1};
    // Packs y above the low 16 bits and x into them, so different points give different results:
    // (40, 3) gives 3 * 65536 + 40 = 196648.
    return (static_cast<intptr_t>(point.y) << 16) | point.x;
}

std::string TovrikView::OnToolTipText(intptr_t id, int& maxWidth) {
    FieldList* shown = GetDisplayFieldList();
    BaseField* field = shown ? shown->FindField(static_cast<int32_t>(id)) : nullptr;
    maxWidth = kToolTipMaxWidth;
    return field ? field->GetToolTip() : std::string();
}

// Outside edit mode the base class handles the new size when there is no image frame or the
// frame's display flag is set. With the flag clear the image is left as it is and just the scroll
// bars adapt.
void TovrikView::OnSize(UINT type, int cx, int cy) {
    const ImageViewFrame* frame = GetImageFrame();
    if (editMode_)
        SetImageExtent(cx, cy);
    else if (!frame || frame->GetDisplayFlag())
        BaseImageView::OnSize(type, cx, cy);
    else
        UpdateScrollBars();
}

void TovrikView::OnLButtonDblClk(UINT flags, POINT point) {
    // A locked image takes no double clicks at all, since the base class is not reached either.
    if (IsLocked())
        return;
    BaseImageView::OnLButtonDblClk(flags, point);
}

void TovrikView::OnRButtonDown(UINT flags, POINT point) {
    BaseImageView::OnRButtonDown(flags, point);
    // Kept in client coordinates and stored before the menu opens, because the menu's commands
    // carry no position and read it from here. The menu itself is placed in screen coordinates.
    contextPoint_ = point;
    platform::TrackPopupMenu(*this, ContextMenuItems(), ClientToScreen(point));
}

// OnCommand dispatches on these ids, so a new item needs its own case there.
std::vector<platform::MenuItem> TovrikView::ContextMenuItems() {
    return {{ID_EDIT_COPY_FIELD, "Copy", {}},
            {ID_EDIT_PASTE_FIELD, "Paste", {}},
            {ID_EDIT_COPY_IMAGE, "Copy As Image", {}},
            {ID_EDIT_COPY_VERTICAL, "Copy Vertical Array", {}},
            {ID_EDIT_COPY_HORIZONTAL, "Copy Horrizontal  Array", {}},
            {ID_EDIT_PASTE_VERTICAL, "Paste Vertical Array", {}},
            {ID_EDIT_PASTE_HORIZONTAL, "Paste Horizontal Array", {}}};
}

bool TovrikView::OnCommand(platform::WPARAM wParam, platform::LPARAM lParam) {
    // The low word holds the command id; the high word can carry a notification code and must not
    // take part in the comparison. A designer command outside edit mode is answered false below
    // and does not go on to the base class.
    const UINT command = static_cast<UINT>(wParam & 0xFFFF);
    // The designer's commands work on the layout only while it is being edited.
    if (DesignerCommand::IsDesignerCommand(static_cast<int>(command)))
        return editMode_ && OnDesignerCommand(static_cast<int>(command));
    switch (command) {
    case ID_EDIT_COPY_FIELD:
        OnCopyField();
        return true;
    case ID_EDIT_PASTE_FIELD:
        OnPasteField();
        return true;
    case ID_EDIT_COPY_IMAGE:
        OnCopyAsImage();
        return true;
    case ID_EDIT_COPY_VERTICAL:
        OnCopyArray(true);
        return true;
    case ID_EDIT_COPY_HORIZONTAL:
        OnCopyArray(false);
        return true;
    case ID_EDIT_PASTE_VERTICAL:
        OnPasteArray(true);
        return true;
    case ID_EDIT_PASTE_HORIZONTAL:
        OnPasteArray(false);
        return true;
    case ID_TOGGLE_ZOOM:
        // Counts as handled even in edit mode, where CycleZoomPreset leaves the zoom alone.
        CycleZoomPreset(true);
        return true;
    default:
        return BaseImageView::OnCommand(wParam, lParam);
    }
}

// ---- Grid notifications ----

void TovrikView::OnCellTextEdited(int, long, std::string text, int gridId) {
    FieldList* fields = GetImageFields();
    // The text is run only when the id belongs to a grid of this image; another field's id, or a
    // view without fields, is ignored.
    if (!fields || !dynamic_cast<GridField*>(fields->FindField(gridId)))
        return;
    ExecuteCommand(StringMapping(text.c_str()));
}

int TovrikView::OnGridDoubleClick(int, long row, RECT*, POINT*, bool, int gridId) {
    RunRowCommand(gridId, row);
    // The grid's own double-click editing still applies.
    return 0;
}

void TovrikView::OnSideHeadingDoubleClick(int, long row, RECT*, POINT*, bool, int gridId) {
    RunRowCommand(gridId, row);
}

void TovrikView::RunRowCommand(int gridId, long row) {
    FieldList* fields = GetImageFields();
    auto* grid = fields ? dynamic_cast<GridField*>(fields->FindField(gridId)) : nullptr;
    if (!grid)
        return;
    // The heading is compared without regard to case, and the first matching column decides. The
    // loop ends with the command, so the grid is not read again after it has run. A grid without
    // such a column does nothing.
    for (int col = 0; col < grid->GetNumberCols(); ++col)
        if (strcasecmp(grid->GetColHeading(col).c_str(), kRowCommandHeading) == 0) {
            ExecuteCommand(StringMapping(grid->GetCellText(col, row).c_str()));
            return;
        }
}

// ---- Copy and paste ----

BaseField* TovrikView::FieldAtClientPoint(POINT point, const FieldFilter* filter) const {
    FieldList* shown = GetDisplayFieldList();
    if (!shown)
        return nullptr;
    const POINT scroll = GetScrollPosition();
    // Hit testing works on the whole image, so the scroll position is added to the client point. A
    // null filter puts no condition on the field.
    return shown->HitTest(POINT{point.x + scroll.x, point.y + scroll.y}, filter);
}

BaseField* TovrikView::FieldAtContextPoint(const FieldFilter* filter) const {
    return FieldAtClientPoint(contextPoint_, filter);
}

void TovrikView::Warn(const std::string& text) {
    AskMarked(nullptr, text, false);
}

// Remembers the field's own colour, marks the field, shows the box and puts the colour back. A
// null field just shows the box. The result is true only for a question answered Yes, so a plain
// warning gives false.
bool TovrikView::AskMarked(BaseField* marked, const std::string& text, bool question) {
    const int32_t color = marked ? marked->GetBackColor() : 0;
    if (marked) {
        marked->SetBackColor(kPasteMarkColor);
        InvalidateField(marked);
        // Invalidating only queues the painting; this paints at once, so the mark is on the screen
        // before the box opens.
        UpdateWindow();
    }
    // The box runs a loop in which the screen may close or get new fields.
    const platform::Guarded<TovrikView> self(this);
    const platform::Guarded<BaseField> mark(marked);
    bool yes = false;
    // The view's services show the box when there are any; the platform's message box stands in
    // without them.
    ImageViewServices* services = Services();
    if (services && question)
        yes = services->AskYesNo(text, kWarningTitle, this);
    else if (services)
        services->ShowMessage(text, kWarningTitle, this);
    else if (question)
        yes = platform::MessageBox(this, text, kWarningTitle, platform::MB_YESNO | platform::MB_ICONQUESTION) ==
              platform::IDYES;
    else
        platform::MessageBox(this, text, kWarningTitle, platform::MB_OK | platform::MB_ICONWARNING);
    // The colour goes back only when both the view and the field outlived the box. Callers hold
    // the same risk and must test their own pointers before using them again.
    if (self && mark) {
        mark->SetBackColor(color);
        InvalidateField(mark.Get());
    }
    return yes;
}

bool TovrikView::AskToSkip(BaseField* marked, const std::string& text) {
    return AskMarked(marked, text, true);
}

std::string TovrikView::CopyText(const BaseField& field, bool array) {
    const int32_t type = field.GetType();
    // A blank number or single date copies as empty text, which PasteInto turns back into the
    // blank state of a numeric field, so blank survives a copy and paste.
    const bool blank = field.GetState() == BaseField::kStateBlank;
    char text[64];
    if (IsInteger(type)) {
        if (blank)
            return {};
        std::snprintf(text, sizeof text, "%d", field.GetIntValue());
        return text;
    }
    if (IsDouble(type)) {
        if (blank)
            return {};
        // Written with six decimals: 2.5 is copied as "2.500000".
        std::snprintf(text, sizeof text, "%lf", field.GetDoubleValue());
        return text;
    }
    // Array copies skip this branch, and a date then copies as the field's own display text
    // through GetText.
    if (type == FT_DATE && !array) {
        if (blank)
            return {};
        const KQDate date = field.GetDateValue();
        // The month counts from 0, hence the added 1. With day 5, month 2 and year 2024 the text
        // is "5/3/2024", without leading zeros.
        std::snprintf(text, sizeof text, "%d/%d/%d", date.GetDay(), date.GetMonth() + 1, date.GetYear());
        return text;
    }
    if (IsString(type)) {
        const char* value = field.GetStringValue();
        return value ? value : "";
    }
    if (IsTitled(type))
        return field.GetTitle();
    return field.GetText();
}

// Returns false without changing the field when the type takes no paste or the text does not start
// with a number. The callers then decide whether to warn or to ask.
bool TovrikView::PasteInto(BaseField& field, const std::string& text, bool array) {
    const int32_t type = field.GetType();
    if (IsInteger(type) || IsDouble(type)) {
        // A single paste also takes a lone line end as blank; an array item counts as blank only
        // when it is empty.
        if (array ? text.empty() : IsBlankText(text)) {
            field.SetState(BaseField::kStateBlank);
            return true;
        }
        // A text without a leading number is refused rather than pasted as 0.
        char* end = nullptr;
        if (IsInteger(type)) {
            // Reading stops at the first character that does not belong to the number: "12 kg"
            // gives 12 and "1.5" gives 1, while "abc" leaves end at the start and is refused.
            const long value = std::strtol(text.c_str(), &end, 10);
            if (end == text.c_str())
                return false;
            field.SetIntValue(static_cast<int32_t>(value));
        } else {
            const double value = std::strtod(text.c_str(), &end);
            if (end == text.c_str())
                return false;
            field.SetDoubleValue(value);
        }
        // The field may have been blank before; without this it would keep that state despite its
        // new value.
        field.SetState(BaseField::kStateNormal);
        return true;
    }
    if (IsString(type)) {
        // Empty text is a value for a string field: it is stored and the state becomes normal, not
        // blank.
        field.SetStringValue(text.c_str());
        field.SetState(BaseField::kStateNormal);
        return true;
    }
    return false;
}

void TovrikView::OnCopyField() {
    if (GetDisplayFieldList()) {
        contextField_ = FieldAtContextPoint(&VisibleFilter());
        if (!contextField_) {
            Warn("Please select valid area.\nCopy operation doesn not support!");
            return;
        }
        if (IsFrame(*contextField_)) {
            Warn("FrameField is found on the top.\n Copy operation does not support!");
            return;
        }
        clipboardText_ = CopyText(*contextField_, false);
    }
    // A view without a displayed list puts the last kept text on the clipboard. The warnings above
    // return earlier and leave both the kept text and the clipboard as they were.
    platform::Clipboard::SetText(clipboardText_);
}

void TovrikView::OnCopyAsImage() {
    FieldList* shown = GetDisplayFieldList();
    if (!shown)
        return;
    // No filter here, unlike the text copies: a picture can be taken of a frame or any other field
    // at the point.
    BaseField* field = FieldAtContextPoint(nullptr);
    if (!field) {
        Warn("There is nothing to copy.\nPlease select valid area!");
        return;
    }
    // The field as the user sees it: zoomed, moved by the scroll position, cut to the window.
    const RECT device = shown->LogicalToDeviceRect(field->GetRect());
    const POINT scroll = GetScrollPosition();
    const RECT client = GetClientRect();
    // The corners are put in order first, as a device rectangle may run backwards, then moved by
    // the scroll position and cut to the client area. With a scroll of 300 and a client width of
    // 500, edges 250 and 900 become -50 and 600, and then 0 and 500.
    const RECT rect{std::max(std::min(device.left, device.right) - scroll.x, 0),
                    std::max(std::min(device.top, device.bottom) - scroll.y, 0),
                    std::min(std::max(device.left, device.right) - scroll.x, client.right),
                    std::min(std::max(device.top, device.bottom) - scroll.y, client.bottom)};
    if (rect.IsEmpty())
        return;
    // The whole client area is printed first and the field's part is cut out of it, so whatever
    // overlaps the field is in the picture too.
    std::unique_ptr<platform::Bitmap> view = platform::Bitmap::CreateCompatible(client.Width(), client.Height());
    if (!view || !PrintWindow(*view))
        return;
    std::unique_ptr<platform::Bitmap> picture = platform::Bitmap::CreateCompatible(rect.Width(), rect.Height());
    std::unique_ptr<platform::DC> source = platform::DC::CreateCompatibleDC();
    std::unique_ptr<platform::DC> target = platform::DC::CreateCompatibleDC();
    source->SelectBitmap(view.get());
    target->SelectBitmap(picture.get());
    target->BitBlt(0, 0, rect.Width(), rect.Height(), *source, rect.left, rect.top);
    // Both bitmaps leave their DCs before the picture goes to the clipboard, since a bitmap still
    // selected into a DC is not free for other use.
    target->SelectBitmap(nullptr);
    source->SelectBitmap(nullptr);
    platform::Clipboard::SetBitmap(*picture);
}

void TovrikView::OnCopyArray(bool vertical) {
    FieldList* shown = GetDisplayFieldList();
    if (!shown) {
        platform::Clipboard::SetText(clipboardText_);
        return;
    }
    // The dialog and the boxes run loops in which the screen may close or get new fields: the
    // copy ends with whatever it held that went.
    const platform::Guarded<TovrikView> self(this);
    platform::Guarded<BaseField> current = FieldAtContextPoint(&VisibleFilter());
    // A field that was destroyed ends the copy. A null current is a different case, no field at
    // the point or no further neighbour, and the loop deals with it.
    const auto gone = [&] { return !self || current.Expired(); };
    // Cleared before the dialog, so a copy given up later leaves no kept text, while the clipboard
    // keeps its old content.
    clipboardText_.clear();
    CCopyPasteSettingsDlg::AskCopyPasteCount();
    if (gone())
        return;
    const int count = CCopyPasteSettingsDlg::GetCopyPasteCount();
    std::string built;
    for (int i = 0; i < count; ++i) {
        // Running out of neighbours does not discard the copy. With a count of 5 and three fields
        // in the column this is reached at i = 3, and after the warning the three values still go
        // to the clipboard.
        if (!current) {
            char text[128];
            std::snprintf(text, sizeof text,
                          vertical ? "There are no more fields to copy. Only  %d fields are copied!!!! "
                                   : "There are no more fields to copy.\nOnly %d fields are copied! ",
                          i);
            Warn(text);
            if (!self)
                return;
            break;
        }
        // The neighbour search has no filter, so it can return fields that the first lookup would
        // have refused. A skipped field adds nothing, not even a separator; answering No drops the
        // whole copy.
        if (!current->IsVisible()) {
            if (!AskToSkip(nullptr, "Source field is not visible.\n Do you want to skip the field and continue?") ||
                gone())
                return;
        } else if (IsFrame(*current)) {
            Warn("FrameField is found on the top.\nCopy operation does not support!");
            return;
        } else {
            // The separator follows the last value as well: 1, 2 and 3 copied vertically give
            // "1\r\n2\r\n3\r\n".
            built += CopyText(*current, true) + (vertical ? "\r\n" : "\t");
        }
        current = vertical ? shown->FindVerticalNeighbour(current.Get(), false, nullptr)
                           : shown->FindHorizontalNeighbour(current.Get(), false, nullptr);
        if (vertical)
            contextField_ = current;
    }
    clipboardText_ = built;
    platform::Clipboard::SetText(clipboardText_);
}

void TovrikView::OnPasteField() {
    if (!GetDisplayFieldList())
        return;
    BaseField* field = FieldAtContextPoint(&EnabledFilter());
    if (!field) {
        Warn("Destination field is not Enabled/Visible. \nPaste operation does not support!");
        return;
    }
    const std::string text = platform::Clipboard::GetText();
    pasteField_ = field;
    if (!PasteInto(*field, text, false)) {
        Warn("Destination field does not support paste operation!");
        return;
    }
    // Raised only after the field took the text, so a refused paste causes no event.
    OnFieldEvent(field);
}

void TovrikView::OnPasteArray(bool vertical) {
    FieldList* shown = GetDisplayFieldList();
    if (!shown)
        return;
    const std::string separator = vertical ? "\r\n" : "\t";
    const std::string text = platform::Clipboard::GetText();
    std::vector<std::string> items;
    // Empty items are kept, because an item's place decides its field. "1\r\n2\r\n3\r\n" splits
    // into four items, the last one empty: with a count of 4 a fourth field of integer type goes
    // blank. Text without a separator is a single item, and so is an empty clipboard.
    for (size_t start = 0;;) {
        const size_t at = text.find(separator, start);
        items.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            break;
        start = at + separator.size();
    }
    // As for the copy: nothing that went during the dialog or a box is touched after it.
    const platform::Guarded<TovrikView> self(this);
    platform::Guarded<BaseField> current = FieldAtContextPoint(&EnabledFilter());
    const auto gone = [&] { return !self || current.Expired(); };
    if (!current) {
        // Looked up again without a filter, so that the disabled or hidden field under the point
        // can be marked while the warning is up. With no field there the box appears alone.
        AskMarked(FieldAtContextPoint(nullptr),
                  "Destination field is not Enabled/Visible. \nPaste operation does not support!", false);
        return;
    }
    CCopyPasteSettingsDlg::AskCopyPasteCount();
    if (gone())
        return;
    const int count = CCopyPasteSettingsDlg::GetCopyPasteCount();
    // The smaller of the chosen count and the number of items ends the loop. Field and item
    // advance together, so a skipped field uses up its item: for a, b and c with the second field
    // skipped, the third still gets c.
    for (int i = 0; i < count && i < static_cast<int>(items.size()); ++i) {
        if (!current) {
            char line[96];
            std::snprintf(line, sizeof line, "There are no more fields to paste. Only %d fields are pasted!", i);
            Warn(line);
            return;
        }
        const int32_t type = current->GetType();
        if (!current->IsVisible() || !current->IsEnabled()) {
            if (!AskToSkip(current.Get(),
                           "Destination field is not Enabled/Visible!.\n Do you want to skip the field and continue?") ||
                gone())
                return;
        } else if (type == FT_DATE || IsPassedOver(type) || PasteInto(*current, items[i], true)) {
            // Dates and passed-over types arrive here without having been given a value, yet raise
            // their event like a field that took its item.
            OnFieldEvent(current.Get());
            // The event can close the screen or replace its fields, so the walk goes on from
            // current only when it still exists.
            if (gone())
                return;
        } else if (!AskToSkip(current.Get(),
                              "Destination field does not support paste operation!.\n Do you want to skip the field "
                              "and continue?") ||
                   gone()) {
            // Answering No stops the walk, but the values pasted so far stay in their fields and
            // their events have already been raised.
            return;
        }
        current = vertical ? shown->FindVerticalNeighbour(current.Get(), false, nullptr)
                           : shown->FindHorizontalNeighbour(current.Get(), false, nullptr);
    }
}

} // namespace TheTovrik

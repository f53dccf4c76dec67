/*
 * Runs a dialog window whose content is a single field list built from an interface. A list is
 * normally set first; creating the window then attaches it again, sets the caption, scales and
 * centres the window and, for a modal dialog, marks the first text field. Window messages pass the
 * Enter and Escape filter before mouse, key and paint events go on to the list. A modal dialog
 * loops until EndDialog sets a flag, while a modeless one deletes itself on closing. The template
 * style is shared by all dialogs and read when a window is created.
 */
#include "controls/BaseDialog.h"

#include "controls/DialogPlacement.h"
#include "fields/BaseField.h"
#include "fields/FieldFilter.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "interface/FieldListBuilder.h"
#include "interface/InterfaceLoader.h"
#include "interface/KQInterface.h"
#include "peers/InterfaceIOPeerCreator.h"
#include "platform/gui/DC.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/KeyState.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/ModalLoop.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace TheTovrik {

using namespace platform;

namespace {

// The one template every dialog of the process is created from: only its style word changes.
DWORD templateStyle = BaseDialog::kDialogStyle;
// Borrowed; while it is null, lists come from InterfaceIOPeerCreator.
FieldListBuilder* fieldListBuilder = nullptr;

constexpr int kAnyDefinitionKind = -1;

std::unique_ptr<FieldList> BuildFieldList(KQInterface& iface) {
    if (fieldListBuilder) {
        OwnedFieldList built = fieldListBuilder->BuildImage(iface);
        // Builders hand out lists made with new; the dialog owns this one from here on.
        return std::unique_ptr<FieldList>(built.release());
    }
    InterfaceIOPeerCreator creator;
    return creator.BuildImage(&iface, false);
}

} // namespace

// Narrows the default focus filter by a list of excluded field ids. The list holds a raw pointer
// to this filter during focus mode, so the filter must outlive that mode.
class BaseDialog::StopFilter final : public FieldFilter {
public:
    bool Accept(const BaseField& field) const override {
        return visibleAndEnabled_.Accept(field) &&
               std::find(pictures.begin(), pictures.end(), field.GetId()) == pictures.end();
    }

    std::vector<int32_t> pictures;

private:
    const FieldFilter& visibleAndEnabled_ = *FieldList::GetDefaultFocusFilter();
};

BaseDialog::BaseDialog(Window* parent) : BaseDialog(parent, true) {}

BaseDialog::BaseDialog(Window* parent, bool modal)
    : parentWnd_(parent), stops_(std::make_unique<StopFilter>()), modal_(modal) {
    // A modeless dialog keeps the style set through SetTemplateStyle; constructing a modal one in
    // between puts the standard style back.
    if (modal_)
        templateStyle = kDialogStyle;
}

BaseDialog::~BaseDialog() {
    if (list_)
        list_->SetContainer(nullptr);
    // Deleted here by hand because ownedInterface_ is declared after list_ and would otherwise be
    // destroyed first, under a list that may still refer to it.
    list_.reset();
    DestroyWindow();
}

DWORD BaseDialog::GetTemplateStyle() {
    return templateStyle;
}

void BaseDialog::SetTemplateStyle(DWORD style) {
    templateStyle = style;
}

void BaseDialog::SetFieldListBuilder(FieldListBuilder* builder) {
    fieldListBuilder = builder;
}

void BaseDialog::SetFieldList(std::unique_ptr<FieldList> list) {
    // The old list lets go of its container before the assignment below deletes it.
    if (list_)
        list_->SetContainer(nullptr);
    list_ = std::move(list);
    if (list_)
        list_->SetContainer(this);
}

// An interface loaded by LoadFieldList stays with the dialog, even though the list built from it
// moves to the caller.
std::unique_ptr<FieldList> BaseDialog::DetachFieldList() {
    std::unique_ptr<FieldList> list = std::move(list_);
    if (list) {
        // The focus filter is the dialog's and goes with it.
        list->EndFocusMode();
        list->SetContainer(nullptr);
    }
    return list;
}

void BaseDialog::AddPictureField(int32_t id) {
    stops_->pictures.push_back(id);
}

bool BaseDialog::IsTabStop(const BaseField& field) const {
    return stops_->Accept(field);
}

void BaseDialog::BeginFocusMode() {
    if (list_)
        list_->BeginFocusMode(stops_.get());
}

// A name that is not found still removes the current list and clears interface_, and the result is
// false.
bool BaseDialog::LoadFieldList(const char* name, InterfaceLoader* source) {
    std::unique_ptr<KQInterface> loaded;
    if (source) {
        loaded = source->LoadByName(name);
    } else {
        InterfaceLoader resources(InterfaceSource::Resources, kAnyDefinitionKind);
        loaded = resources.LoadByName(name);
    }
    KQInterface* iface = loaded.get();
    // The list about to be replaced may still refer to the interface it came from.
    const bool built = SetFieldListFromInterface(iface);
    ownedInterface_ = std::move(loaded);
    interface_ = iface;
    return built;
}

bool BaseDialog::SetFieldListFromInterface(KQInterface* iface) {
    SetFieldList(nullptr);
    if (!iface)
        return false;
    // Set before the list is attached, so GetSourceInterface already answers with the new
    // interface when SetFieldList makes this dialog the container.
    interface_ = iface;
    std::unique_ptr<FieldList> list = BuildFieldList(*iface);
    if (!list)
        return false;
    SetFieldList(std::move(list));
    return true;
}

bool BaseDialog::CreateFromTemplate() {
    // Cleared before OnInitDialog runs, so an EndDialog called from there is not lost and the same
    // dialog object can be run again.
    ended_ = false;
    result_ = 0;
    captioned_ = (templateStyle & WS_CAPTION) != 0;
    SetCaptionless(!captioned_);
    // The template never asks for minimise or maximise boxes; without this the window manager
    // adds them to a modeless window and they crowd a narrow editor's caption.
    SetDialogFrame((templateStyle & WS_CAPTION) != 0);
    if (!Create(nullptr, RECT{}, "", false))
        return false;
    // SetFieldList may have attached the list before there was a window; this repeats it now that
    // the window exists.
    if (list_)
        list_->SetContainer(this);
    OnInitDialog();
    return true;
}

int BaseDialog::DoModal() {
    // Overrides any style set since construction, so a modal dialog is created with a caption.
    templateStyle = kDialogStyle;
    SetOwner(ModalLoop::FindOwner(parentWnd_.Get()));
    if (!CreateFromTemplate())
        return -1;
    // Made active, a window hands its keyboard to the first child window that takes it (the
    // Color Manager's colour button), which then keeps Enter from the default button: the dialog
    // opens with the keyboard where its mark is, as it keeps it when a window manager activates it.
    if (!GetFocusInTopLevel())
        GetActivationFocus()->SetFocus();
    ModalLoop::Run(*this, [this] { return ended_; });
    // The dialog object stays with the caller; only its window goes, and result_ remains readable
    // through GetResult.
    DestroyWindow();
    return result_;
}

// Uses the shared style as it stands, so SetTemplateStyle has to be called before this and not
// after.
bool BaseDialog::CreateIndirect(Window* parent) {
    parentWnd_ = parent;
    return CreateFromTemplate();
}

// Only sets the flag that DoModal's loop tests and hides the window, so a handler may call it
// while its window still exists; DoModal destroys the window after the loop.
void BaseDialog::EndDialog(int result) {
    result_ = result;
    ended_ = true;
    ShowWindow(false);
}

bool BaseDialog::OnInitDialog() {
    // The caption has to be set before PlaceWindow, which reads it back to find the least width.
    if (list_)
        SetWindowText(list_->GetRootField().GetTitle());
    PlaceWindow();
    // What is to be typed has the keyboard from the start; editors place their own focus.
    BaseField* first = IsModal() ? FirstTextField() : nullptr;
    if (first && !list_->IsFocusMode()) {
        BeginFocusMode();
        list_->SetFocusField(first);
        // Stays false when the list did not enter focus mode, so Escape does not mistake a later
        // one for the opening one.
        openingFocus_ = list_->IsFocusMode();
    }
    return true;
}

Window* BaseDialog::GetActivationFocus() {
    const BaseField* marked = list_ && list_->IsFocusMode() ? list_->GetFocusField() : nullptr;
    Window* control = marked && marked->HasControl() ? marked->GetControlWindow() : nullptr;
    return control ? control : this;
}

Window* BaseDialog::GetTypeAheadWindow() {
    return list_ ? list_->GetActiveWidget() : nullptr;
}

bool BaseDialog::IsTypingFocus() const {
    // The flag is cleared only by Space and can outlast the focus mode it describes, hence both
    // tests.
    return openingFocus_ && list_ && list_->IsFocusMode();
}

bool BaseDialog::IsTextField(const BaseField& field) {
    switch (field.GetType()) {
    case FT_INTEGER:
    case FT_DOUBLE:
    case FT_DATE:
    case FT_STRING:
    case FT_TERM:
    case FT_BASIS:
    case FT_SPINCONTROL:
    case FT_COMBOBOXCONTROL:
    case FT_EDIT:
        return true;
    default:
        return false;
    }
}

BaseField* BaseDialog::FirstTextField() const {
    if (!list_)
        return nullptr;
    for (int i = 0; i < list_->GetFieldCount(); ++i) {
        BaseField* field = list_->GetFieldAt(i);
        if (field->IsVisible() && field->IsEnabled() && IsTextField(*field))
            return field;
    }
    return nullptr;
}

// The list's extent is converted to device units at its current zoom, and the frame is added
// unscaled: a list of 400 by 300 pixels in a frame of 8 by 30 needs 408 by 330.
SIZE BaseDialog::NeededSize() const {
    SIZE size = list_ ? list_->ScaleToDevice(list_->GetExtent()) : SIZE{};
    const SIZE frame = GetFrameSize();
    size.cx += frame.cx;
    size.cy += frame.cy;
    return size;
}

SIZE BaseDialog::FitToScreen(const RECT& screen) {
    const SIZE needed = NeededSize();
    const std::optional<double> zoom = FitZoom(needed, screen);
    if (!zoom || !list_)
        return needed;
    list_->SetZoom(*zoom);
    // Measured again instead of multiplying by the zoom, because the frame does not shrink with
    // the fields.
    return NeededSize();
}

SIZE BaseDialog::WidenedForCaption(SIZE size) const {
    // A window narrower than its caption would show it cut. The fields keep their places: the
    // window controls some dialogs make after placing the window stand where their fields are.
    const int caption = captioned_ ? CaptionWidth(GetWindowText()) : 0;
    // A dialog 180 wide with a caption needing 220 becomes 220 wide; without a caption the least
    // width is 0 and the size stays.
    size.cx = std::max(size.cx, caption);
    return size;
}

void BaseDialog::PlaceWindow() {
    const TwinMonitorSettings twin = TwinMonitorSettings::Read();
    // Called for its effect on the list's zoom; NeededSize below reads the resulting size.
    FitToScreen(GetDesktopRect());
    MoveWindow(CentreDialog(WidenedForCaption(NeededSize()), GetDesktopRect(), twin));
}

bool BaseDialog::PreTranslateMessage(UINT message, WPARAM wParam) {
    if (message != WM_KEYDOWN)
        return false;
    // While an editor is open, Enter is the editor's.
    if (wParam == VK_RETURN)
        return !(list_ && list_->GetActiveWidget()) && OnEnter();
    if (wParam != VK_ESCAPE)
        return false;
    // Order matters: a popup opened in focus mode cancels at once, a focus mode the user began
    // passes Escape to the list, and the mode the dialog opened with does not delay cancelling.
    if (IsOpenedInFocusMode())
        OnCancel();
    else if (list_ && list_->IsFocusMode() && !openingFocus_)
        list_->OnKeyDown(0, VK_ESCAPE);
    else
        OnCancel();
    return true;
}

// Requires a list, which OnEnter has checked before calling. A keyboard focus outside this dialog
// counts as no control.
bool BaseDialog::KeyboardOnOtherControl() const {
    Window* keyboard = GetFocusInTopLevel();
    if (!keyboard || keyboard == this)
        return false;
    Window* inside = keyboard;
    while (inside && inside != this)
        inside = inside->GetParent();
    if (!inside)
        return false;
    for (int i = 0; i < list_->GetFieldCount(); ++i) {
        const BaseField* field = list_->GetFieldAt(i);
        // Climbing the parents finds the field even when the focus is on a window nested inside
        // its control. For a text field or the default button the answer is false, so Enter still
        // presses the default button.
        for (Window* window = keyboard; window && window != this; window = window->GetParent())
            if (window == field->GetControlWindow())
                return !IsTextField(*field) && field->GetId() != defaultButton_;
    }
    // The focus is on a child window that belongs to no field, and that window keeps Enter.
    return true;
}

bool BaseDialog::OnEnter() {
    // An id of 0, or one the list does not contain, means there is no default button, and Enter
    // goes on to the list.
    BaseField* button = list_ && defaultButton_ != 0 ? list_->FindField(defaultButton_) : nullptr;
    if (!button)
        return false;
    // A button that has the keyboard, by its mark or as a control, takes Enter itself.
    const BaseField* focus = list_->IsFocusMode() ? list_->GetFocusField() : nullptr;
    if ((focus && focus != button && !IsTextField(*focus)) || KeyboardOnOtherControl())
        return false;
    // A hidden or disabled default button is not pressed, yet the key still counts as handled.
    if (button->IsVisible() && button->IsEnabled())
        list_->ActivateField(button);
    return true;
}

LRESULT BaseDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A key handled here does not reach OnKeyDown, so the list does not see it a second time.
    if (PreTranslateMessage(message, wParam))
        return 0;
    return Window::WindowProc(message, wParam, lParam);
}

std::unique_ptr<DC> BaseDialog::CreateClientDC() {
    return GetClientDC();
}

void BaseDialog::ReleaseClientDC(std::unique_ptr<DC> dc) {
    dc.reset();
}

void BaseDialog::InvalidateArea(const RECT* deviceRect) {
    // A list can be attached before the window exists, and there is nothing to repaint then.
    if (GetSafeHwnd() == 0)
        return;
    if (deviceRect)
        InvalidateRect(*deviceRect, true);
    else
        Invalidate(true);
}

void BaseDialog::CaptureMouse() {
    SetCapture();
}

bool BaseDialog::HasMouseCapture() {
    return GetSafeHwnd() != 0 && GetCapture() == this;
}

void BaseDialog::ReleaseMouse() {
    if (GetCapture() == this)
        ReleaseCapture();
}

POINT BaseDialog::GetScreenOrigin() {
    return ClientToScreen(POINT{0, 0});
}

bool BaseDialog::OnEraseBkgnd(DC& dc) {
    if (list_)
        list_->PaintBackground(dc, nullptr);
    return true;
}

void BaseDialog::OnPaint(DC& dc) {
    if (list_)
        list_->Paint(dc);
}

void BaseDialog::OnLButtonDown(UINT flags, POINT point) {
    if (list_)
        list_->OnMouseDown(flags, point.x, point.y, nullptr);
    // Holding Home while clicking shows the id of the field under the mouse, such as "id = 12", or
    // "id = 0" where there is none.
    if (!IsKeyDown(VK_HOME))
        return;
    const BaseField* field = list_ ? list_->HitTest(point, nullptr) : nullptr;
    char text[32];
    std::snprintf(text, sizeof text, kFieldIdFormat, field ? field->GetId() : 0);
    MessageBox(this, text, text, MB_OK);
}

void BaseDialog::OnLButtonDblClk(UINT flags, POINT point) {
    // The second press of a double click arrives as this message in place of a button-down, so the
    // press is replayed first. The list's answer to the double click then decides whether the
    // release counts as a click.
    OnLButtonDown(flags, point);
    if (!list_)
        return;
    const bool click = list_->OnDoubleClick(flags, point.x, point.y);
    list_->OnMouseUp(flags, point.x, point.y, click);
}

void BaseDialog::OnLButtonUp(UINT flags, POINT point) {
    if (list_)
        list_->OnMouseUp(flags, point.x, point.y, true);
}

void BaseDialog::OnMouseMove(UINT flags, POINT point) {
    if (list_)
        list_->OnMouseMove(flags, point.x, point.y);
}

void BaseDialog::OnKeyDown(UINT key, UINT, UINT flags) {
    if (!list_)
        return;
    if (key == VK_SPACE) {
        // From here on the focus mode is the user's, so Escape leaves it before it cancels the
        // dialog. The Space that starts the mode is used up; within the mode it goes to the list.
        openingFocus_ = false;
        if (!list_->IsFocusMode()) {
            BeginFocusMode();
            return;
        }
    }
    list_->OnKeyDown(flags, key);
}

void BaseDialog::OnChar(UINT code, UINT, UINT) {
    constexpr UINT kDelete = 0x7F;
    // Control characters, Space and Delete do not open an editor.
    if (!list_ || !IsModal() || code <= ' ' || code == kDelete)
        return;
    BaseField* focus = list_->IsFocusMode() ? list_->GetFocusField() : nullptr;
    // A field with its own control window is typed into directly, so only fields without one need
    // an editor opened.
    if (!focus || !IsTextField(*focus) || focus->HasControl())
        return;
    list_->ActivateField(focus);
    // If activating the field opened no editor, the character is dropped. The last argument is a
    // repeat count of 1.
    if (Window* editor = list_->GetActiveWidget())
        editor->SendMessage(WM_CHAR, code, 1);
}

void BaseDialog::OnClose() {
    // A modal dialog closes through OnCancel, so an override can react and DoModal ends normally.
    if (modal_) {
        OnCancel();
        return;
    }
    DestroyWindow();
    // Deletes this modeless dialog, so no member may be touched after the call.
    PostNcDestroy();
}

void BaseDialog::PostNcDestroy() {
    // A modeless dialog must therefore be created with new, and its creator must not delete it
    // after it closes.
    if (!modal_)
        delete this;
}

} // namespace TheTovrik

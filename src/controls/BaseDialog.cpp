#include "controls/BaseDialog.h"

#include "controls/DialogPlacement.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "interface/FieldListBuilder.h"
#include "interface/InterfaceLoader.h"
#include "interface/KQInterface.h"
#include "peers/InterfaceIOPeerCreator.h"
#include "platform/gui/DC.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/KeyState.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/ModalLoop.h"

#include <cstdio>

namespace TheTovrik {

using namespace platform;

namespace {

// The one template every dialog of the process is created from: only its style word changes.
DWORD templateStyle = BaseDialog::kDialogStyle;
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

BaseDialog::BaseDialog(Window* parent) : BaseDialog(parent, true) {}

BaseDialog::BaseDialog(Window* parent, bool modal) : parentWnd_(parent), modal_(modal) {
    if (modal_)
        templateStyle = kDialogStyle;
}

BaseDialog::~BaseDialog() {
    if (list_)
        list_->SetContainer(nullptr);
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
    if (list_)
        list_->SetContainer(nullptr);
    list_ = std::move(list);
    if (list_)
        list_->SetContainer(this);
}

std::unique_ptr<FieldList> BaseDialog::DetachFieldList() {
    std::unique_ptr<FieldList> list = std::move(list_);
    if (list)
        list->SetContainer(nullptr);
    return list;
}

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
    interface_ = iface;
    std::unique_ptr<FieldList> list = BuildFieldList(*iface);
    if (!list)
        return false;
    SetFieldList(std::move(list));
    return true;
}

bool BaseDialog::CreateFromTemplate() {
    ended_ = false;
    result_ = 0;
    SetCaptionless((templateStyle & WS_CAPTION) == 0);
    // The template never asks for minimise or maximise boxes; without this the window manager
    // adds them to a modeless window and they crowd a narrow editor's caption.
    SetDialogFrame((templateStyle & WS_CAPTION) != 0);
    if (!Create(nullptr, RECT{}, "", false))
        return false;
    if (list_)
        list_->SetContainer(this);
    OnInitDialog();
    return true;
}

int BaseDialog::DoModal() {
    templateStyle = kDialogStyle;
    SetOwner(ModalLoop::FindOwner(parentWnd_.Get()));
    if (!CreateFromTemplate())
        return -1;
    ModalLoop::Run(*this, [this] { return ended_; });
    DestroyWindow();
    return result_;
}

bool BaseDialog::CreateIndirect(Window* parent) {
    parentWnd_ = parent;
    return CreateFromTemplate();
}

void BaseDialog::EndDialog(int result) {
    result_ = result;
    ended_ = true;
    ShowWindow(false);
}

bool BaseDialog::OnInitDialog() {
    if (list_)
        SetWindowText(list_->GetRootField().GetTitle());
    PlaceWindow();
    return true;
}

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
    return NeededSize();
}

void BaseDialog::PlaceWindow() {
    const TwinMonitorSettings twin = TwinMonitorSettings::Read();
    FitToScreen(GetDesktopRect());
    MoveWindow(CentreDialog(NeededSize(), GetDesktopRect(), twin));
}

bool BaseDialog::PreTranslateMessage(UINT message, WPARAM wParam) {
    if (message != WM_KEYDOWN || wParam != VK_ESCAPE)
        return false;
    if (IsOpenedInFocusMode())
        OnCancel();
    else if (list_ && list_->IsFocusMode())
        list_->OnKeyDown(0, VK_ESCAPE);
    else
        OnCancel();
    return true;
}

LRESULT BaseDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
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
    if (!IsKeyDown(VK_HOME))
        return;
    const BaseField* field = list_ ? list_->HitTest(point, nullptr) : nullptr;
    char text[32];
    std::snprintf(text, sizeof text, kFieldIdFormat, field ? field->GetId() : 0);
    MessageBox(this, text, text, MB_OK);
}

void BaseDialog::OnLButtonDblClk(UINT flags, POINT point) {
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
    if (list_)
        list_->OnKeyDown(flags, key);
}

void BaseDialog::OnClose() {
    if (modal_) {
        OnCancel();
        return;
    }
    DestroyWindow();
    PostNcDestroy();
}

void BaseDialog::PostNcDestroy() {
    if (!modal_)
        delete this;
}

} // namespace TheTovrik

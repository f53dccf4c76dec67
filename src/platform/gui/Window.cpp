#include "platform/gui/Window.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/BitmapData.h"
#include "platform/gui/DC.h"
#include "platform/gui/GuiApplication.h"
#include "platform/gui/GuiTimerQueue.h"
#include "platform/gui/InputHold.h"
#include "platform/gui/KeyState.h"
#include "platform/gui/QtBridge.h"
#include "platform/gui/ToolTip.h"
#include "platform/gui/WindowWidget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QHelpEvent>
#include <QImage>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace TheTovrik::platform {

namespace {

// A caption with a close box only: no minimise or maximise box, whatever the toolkit's defaults.
constexpr Qt::WindowFlags kDialogFrameFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// Handles are never reused, so a message for a destroyed window can never reach a newer one.
std::atomic<HWND> nextHandle{1};

std::mutex registryLock;
std::unordered_map<HWND, Window*> registry;

Window* Lookup(HWND hwnd) {
    std::lock_guard guard(registryLock);
    auto it = registry.find(hwnd);
    return it == registry.end() ? nullptr : it->second;
}

// A sender on another thread waits on this until the GUI thread has handled its message.
struct SendWait {
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    LRESULT result = 0;

    void Finish(LRESULT value) {
        std::lock_guard guard(lock);
        result = value;
        finished = true;
        done.notify_one();
    }
};

const QEvent::Type messageEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

class MessageEvent final : public QEvent {
public:
    MessageEvent(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, SendWait* wait)
        : QEvent(messageEventType), hwnd_(hwnd), message_(message), wParam_(wParam), lParam_(lParam),
          wait_(wait) {}

    // Qt deletes events it never delivered (at shut-down): their payload still follows its rule
    // and a waiting sender is released.
    ~MessageEvent() override {
        if (!delivered_)
            Drop();
    }

    void Deliver() {
        delivered_ = true;
        Window* window = Lookup(hwnd_);
        if (!window) {
            Drop();
            return;
        }
        LRESULT result = 0;
        try {
            result = window->WindowProc(message_, wParam_, lParam_);
        } catch (...) {
            // The sender must not wait for ever; the exception goes on to the loop's guard.
            if (wait_)
                wait_->Finish(0);
            throw;
        }
        if (wait_)
            wait_->Finish(result);
    }

private:
    void Drop() {
        if (wait_)
            wait_->Finish(0);
    }

    HWND hwnd_;
    UINT message_;
    WPARAM wParam_;
    LPARAM lParam_;
    SendWait* wait_;
    bool delivered_ = false;
};

class MessagePump final : public QObject {
public:
    bool event(QEvent* event) override {
        if (event->type() != messageEventType)
            return QObject::event(event);
        static_cast<MessageEvent*>(event)->Deliver();
        return true;
    }
};

// Made on first use by whichever thread posts first, then handed to the GUI thread.
QObject* Pump() {
    static std::once_flag once;
    static MessagePump* pump = nullptr;
    std::call_once(once, [] {
        pump = new MessagePump();
        pump->moveToThread(QCoreApplication::instance()->thread());
    });
    return pump;
}

HWND lastFocusLost = 0;
HWND captureWindow = 0;
// The top-level window the program last asked the window system to activate.
QPointer<QWidget> activationAsked;

UINT MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    UINT flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (modifiers & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

LPARAM MousePoint(const QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    return MakeLParam(p.x(), p.y());
}

// The window of a widget, or of the control window holding it.
HWND HandleOf(QWidget* widget) {
    for (; widget; widget = widget->parentWidget()) {
        if (auto* windowWidget = dynamic_cast<WindowWidget*>(widget))
            return windowWidget->Owner() ? windowWidget->Owner()->GetSafeHwnd() : 0;
    }
    return 0;
}

// Stacking only: a Qt parent would also pass its disabled state on to the owned window.
void KeepAboveOwner(QWidget& owned, QWidget& owner) {
    owned.winId();
    owner.winId();
    if (QWindow* handle = owned.windowHandle())
        handle->setTransientParent(owner.windowHandle());
}

// What the window manager's frame adds to a top-level widget; null until it has framed it.
QSize FrameShare(const QWidget& widget) {
    return widget.frameGeometry().size() - widget.size();
}

// Outer placement: a move asks the window manager to put the frame's corner there, where
// setGeometry would put the client's. The client's size is the outer size less the frame, once
// the frame is known; until then the whole, and the outer size waits in pending.
void PlaceOuter(QWidget& widget, const QRect& outer, std::optional<SIZE>& pending) {
    const QSize frame = FrameShare(widget);
    widget.resize(outer.size() - frame);
    widget.move(outer.topLeft());
    if (frame.isNull())
        pending = SIZE{outer.width(), outer.height()};
    else
        pending.reset();
}

} // namespace

// ---- Window ----

// The two scroll bars of a window, made when first set; the widget owns them.
struct ScrollBarSet {
    QPointer<QScrollBar> bars[2];
    ScrollBarState states[2];
};

Window::Window() : background_(GetSysColor(COLOR_WINDOW)) {}

Window::~Window() {
    DestroyWindow();
}

bool Window::Register(std::string_view caption) {
    if (hwnd_ != 0 || !GuiApplication::IsGuiThread())
        return false;
    caption_ = std::string(caption);
    hwnd_ = nextHandle.fetch_add(1);
    std::lock_guard guard(registryLock);
    registry.emplace(hwnd_, this);
    return true;
}

bool Window::Create(Window* parent, const RECT& rect, std::string_view caption, bool visible) {
    if (parent && !parent->widget_)
        return false;
    if (!Register(caption))
        return false;
    parent_ = parent;
    widget_ = new WindowWidget(this, parent ? parent->widget_ : nullptr);
    if (!parent && captionless_)
        widget_->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    else if (!parent && dialogFrame_)
        // A dialog also without an owner: window managers keep minimise boxes off dialogs only.
        widget_->setWindowFlags(kDialogFrameFlags);
    else if (!parent && owner_ && owner_->widget_)
        // Window managers keep a window above its owner only when it says it is a dialog (Qt
        // names the owner of dialogs only); otherwise a click on the window a modal dialog
        // disabled raises it over the dialog, which then seems gone.
        widget_->setWindowFlags(Qt::Dialog);
    const POINT origin = parent ? parent->childOrigin_ : POINT{};
    const QRect geometry = ToQRect(RECT{rect.left + origin.x, rect.top + origin.y, rect.right + origin.x,
                                        rect.bottom + origin.y});
    // A window the user cannot size gets no maximise box either.
    if (!parent && dialogFrame_)
        widget_->setFixedSize(geometry.size());
    if (IsPlacedOuter())
        PlaceOuter(*widget_, geometry, pendingOuterSize_);
    else
        widget_->setGeometry(geometry);
    widget_->setWindowTitle(ToQString(caption_));
    if (!parent && owner_ && owner_->widget_)
        KeepAboveOwner(*widget_, *owner_->widget_);
    if (!parent)
        widget_->StartPlacement(IsPlacedOuter());
    if (WindowProc(WM_CREATE, 0, 0) == -1) {
        DestroyWindow();
        return false;
    }
    if (visible)
        ShowWindow(true);
    return true;
}

bool Window::CreateMessageOnly(std::string_view caption) {
    if (!Register(caption))
        return false;
    if (WindowProc(WM_CREATE, 0, 0) == -1) {
        DestroyWindow();
        return false;
    }
    return true;
}

void Window::DestroyWindow() {
    if (hwnd_ == 0)
        return;
    std::vector<Window*> children;
    {
        std::lock_guard guard(registryLock);
        for (const auto& [handle, window] : registry) {
            if (window->parent_ == this || window->owner_ == this)
                children.push_back(window);
        }
    }
    for (Window* child : children)
        child->DestroyWindow();
    WindowProc(WM_DESTROY, 0, 0);
    for (const auto& [id, timer] : timers_)
        GuiTimerQueue::Instance().Remove(timer);
    timers_.clear();
    {
        std::lock_guard guard(registryLock);
        registry.erase(hwnd_);
    }
    if (captureWindow == hwnd_)
        captureWindow = 0;
    hwnd_ = 0;
    surface_.reset();
    scratches_.clear();
    surfaceCurrent_ = false;
    if (widget_) {
        widget_->Detach();
        widget_->hide();
        // The widget may be inside one of its own event handlers: Qt deletes it when it is safe.
        widget_->deleteLater();
        widget_ = nullptr;
    }
    parent_ = nullptr;
    owner_ = nullptr;
}

std::vector<Window*> Window::GetTopLevelWindows() {
    std::vector<Window*> windows;
    std::lock_guard guard(registryLock);
    for (const auto& [handle, window] : registry) {
        if (!window->parent_ && window->widget_)
            windows.push_back(window);
    }
    return windows;
}

std::vector<Window*> Window::GetSiblingsBottomFirst() const {
    if (!parent_ || !widget_ || !widget_->parentWidget())
        return GetTopLevelWindows();
    // A parent lists its child widgets in stacking order, the topmost last.
    std::vector<Window*> siblings;
    for (QObject* child : widget_->parentWidget()->children()) {
        if (auto* sibling = dynamic_cast<WindowWidget*>(child))
            siblings.push_back(sibling->Owner());
    }
    return siblings;
}

void Window::InvalidateAll() {
    std::vector<Window*> windows;
    {
        std::lock_guard guard(registryLock);
        for (const auto& [handle, window] : registry)
            windows.push_back(window);
    }
    for (Window* window : windows)
        window->Invalidate();
}

Window* Window::FromHandle(HWND hwnd) {
    return Lookup(hwnd);
}

bool Window::IsWindow(HWND hwnd) {
    return Lookup(hwnd) != nullptr;
}

bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!GuiApplication::IsInitialised() || !Window::IsWindow(hwnd))
        return false;
    QCoreApplication::postEvent(Pump(), new MessageEvent(hwnd, message, wParam, lParam, nullptr));
    return true;
}

bool Window::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return platform::PostMessage(hwnd_, message, wParam, lParam);
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (GuiApplication::IsGuiThread()) {
        Window* window = Lookup(hwnd);
        return window ? window->WindowProc(message, wParam, lParam) : 0;
    }
    if (!GuiApplication::IsInitialised() || !Window::IsWindow(hwnd))
        return 0;
    SendWait wait;
    QCoreApplication::postEvent(Pump(), new MessageEvent(hwnd, message, wParam, lParam, &wait));
    std::unique_lock guard(wait.lock);
    wait.done.wait(guard, [&] { return wait.finished; });
    return wait.result;
}

LRESULT Window::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return platform::SendMessage(hwnd_, message, wParam, lParam);
}

UINT Window::SetTimer(UINT id, UINT elapseMs) {
    if (hwnd_ == 0)
        return 0;
    KillTimer(id);
    const HWND hwnd = hwnd_;
    timers_[id] = GuiTimerQueue::Instance().Add(elapseMs, false, [hwnd, id] {
        if (Window* window = Lookup(hwnd))
            window->WindowProc(WM_TIMER, id, 0);
    });
    return id;
}

bool Window::KillTimer(UINT id) {
    auto it = timers_.find(id);
    if (it == timers_.end())
        return false;
    GuiTimerQueue::Instance().Remove(it->second);
    timers_.erase(it);
    return true;
}

void Window::MoveWindow(const RECT& rect) {
    if (!widget_)
        return;
    const POINT origin = parent_ ? parent_->childOrigin_ : POINT{};
    const QRect geometry =
        ToQRect(RECT{rect.left + origin.x, rect.top + origin.y, rect.right + origin.x, rect.bottom + origin.y});
    if (!parent_ && dialogFrame_)
        widget_->setFixedSize(geometry.size());
    WindowPlacement* placement = widget_->Placement();
    if (IsPlacedOuter()) {
        PlaceOuter(*widget_, geometry, pendingOuterSize_);
        if (placement)
            placement->Move(widget_->geometry());
    } else if (placement) {
        placement->Move(geometry);
    } else {
        widget_->setGeometry(geometry);
    }
}

bool Window::IsPlacedOuter() const {
    return outerPlacement_ && !parent_ && !captionless_;
}

void Window::FitOuterSize() {
    const WindowPlacement* placement = widget_ ? widget_->Placement() : nullptr;
    if (!widget_ || !pendingOuterSize_ || !widget_->isVisible() || widget_->windowState() != Qt::WindowNoState ||
        (placement && placement->IsMaximizeAwaited()))
        return;
    // Only once the window manager shows the window at the size it was given: a state the toolkit
    // reports at once still has the maximised geometry, with a frame of another size.
    const QSize outer(pendingOuterSize_->cx, pendingOuterSize_->cy);
    const QSize frame = FrameShare(*widget_);
    if (frame.isNull() || widget_->size() != outer)
        return;
    widget_->resize(outer - frame);
    pendingOuterSize_.reset();
}

RECT Window::GetClientRect() const {
    if (!widget_)
        return {};
    RECT client{0, 0, widget_->width(), widget_->height()};
    if (scrollBars_) {
        if (scrollBars_->states[SB_VERT].visible)
            client.right = std::max(0, client.right - GetScrollBarSize());
        if (scrollBars_->states[SB_HORZ].visible)
            client.bottom = std::max(0, client.bottom - GetScrollBarSize());
    }
    return client;
}

RECT Window::GetWindowRect() const {
    if (!widget_)
        return RECT{};
    const WindowPlacement* placement = widget_->Placement();
    RECT rect = FromQRect(IsPlacedOuter() ? widget_->frameGeometry()
                          : placement     ? placement->GetCurrent()
                                          : widget_->geometry());
    if (parent_ && widget_->parentWidget()) {
        const POINT origin = parent_->childOrigin_;
        rect = RECT{rect.left - origin.x, rect.top - origin.y, rect.right - origin.x, rect.bottom - origin.y};
    }
    return rect;
}

SIZE Window::GetLaidOutSize() const {
    if (!widget_)
        return SIZE{};
    const QSize size = IsPlacedOuter() ? widget_->frameGeometry().size() : widget_->size();
    return SIZE{size.width(), size.height()};
}

bool Window::IsAtHeldSize() const {
    const WindowPlacement* placement = widget_ ? widget_->Placement() : nullptr;
    return !placement || IsPlacedOuter() || placement->IsAtHeldSize();
}

int Window::GetScrollBarSize() {
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

void Window::SetScrollBar(int bar, int range, int page, int position) {
    if (!widget_ || (bar != SB_HORZ && bar != SB_VERT))
        return;
    if (!scrollBars_)
        scrollBars_ = std::make_unique<ScrollBarSet>();
    QPointer<QScrollBar>& control = scrollBars_->bars[bar];
    if (!control) {
        control = new QScrollBar(bar == SB_VERT ? Qt::Vertical : Qt::Horizontal, widget_);
        control->setFocusPolicy(Qt::NoFocus);
        const UINT message = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
        WindowWidget* owner = widget_;
        QObject::connect(control, &QScrollBar::valueChanged, control, [owner, message](int value) {
            if (Window* window = owner->Owner())
                window->WindowProc(message, SB_THUMBTRACK | (static_cast<WPARAM>(value) << 16), 0);
        });
    }
    ScrollBarState& state = scrollBars_->states[bar];
    state.range = std::max(0, range);
    state.page = std::max(0, page);
    state.visible = state.range > state.page;
    const int last = std::max(0, state.range - state.page);
    state.position = std::clamp(position, 0, last);
    const QSignalBlocker quiet(control.data());
    control->setRange(0, last);
    control->setPageStep(std::max(1, state.page));
    control->setSingleStep(std::max(1, state.page / 10));
    control->setValue(state.position);
    LayoutScrollBars();
}

ScrollBarState Window::GetScrollBar(int bar) const {
    if (!scrollBars_ || (bar != SB_HORZ && bar != SB_VERT))
        return {};
    ScrollBarState state = scrollBars_->states[bar];
    if (const QScrollBar* control = scrollBars_->bars[bar])
        state.position = control->value();
    return state;
}

void Window::LayoutScrollBars() {
    if (!scrollBars_ || !widget_)
        return;
    const RECT client = GetClientRect();
    const int size = GetScrollBarSize();
    if (QScrollBar* vertical = scrollBars_->bars[SB_VERT]) {
        vertical->setGeometry(client.right, 0, size, client.bottom);
        vertical->setVisible(scrollBars_->states[SB_VERT].visible);
        vertical->raise();
    }
    if (QScrollBar* horizontal = scrollBars_->bars[SB_HORZ]) {
        horizontal->setGeometry(0, client.bottom, client.right, size);
        horizontal->setVisible(scrollBars_->states[SB_HORZ].visible);
        horizontal->raise();
    }
}

void Window::SetChildOrigin(POINT origin) {
    const POINT delta{origin.x - childOrigin_.x, origin.y - childOrigin_.y};
    childOrigin_ = origin;
    if (!widget_ || (delta.x == 0 && delta.y == 0))
        return;
    for (QObject* child : widget_->children()) {
        if (auto* window = dynamic_cast<WindowWidget*>(child))
            window->move(window->x() + delta.x, window->y() + delta.y);
    }
}

void Window::ShowWindow(bool show) {
    if (!widget_)
        return;
    if (WindowPlacement* placement = widget_->Placement())
        placement->Show(show);
    else
        widget_->setVisible(show);
}

bool Window::IsWindowVisible() const {
    if (const WindowPlacement* placement = widget_ ? widget_->Placement() : nullptr)
        return placement->IsShown();
    return widget_ && widget_->isVisible();
}

void Window::EnableWindow(bool enable) {
    if (!widget_)
        return;
    if (parent_)
        widget_->setEnabled(enable);
    else
        InputHold::Hold(widget_, !enable);
}

bool Window::IsWindowEnabled() const {
    return widget_ && widget_->isEnabled() && !InputHold::IsHeld(widget_);
}

void Window::Invalidate(bool erase) {
    if (!widget_)
        return;
    MarkInvalid(erase);
    widget_->update();
}

void Window::InvalidateRect(const RECT& rect, bool erase) {
    if (!widget_)
        return;
    MarkInvalid(erase);
    widget_->update(ToQRect(rect));
}

void Window::UpdateWindow() {
    // The paint the toolkit has pending, now: a forced repaint would draw the window whole even
    // with nothing invalid, as at every press on a screen.
    if (widget_)
        QCoreApplication::sendPostedEvents(widget_->window(), QEvent::UpdateRequest);
}

void Window::ShowOnScreenNow() {
    // Mapped: the window system has exposed the window and its first paint is done.
    if (!widget_ || !widget_->isWindow() || !widget_->isVisible() || widget_->testAttribute(Qt::WA_Mapped))
        return;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void Window::SetFocus() {
    if (widget_)
        widget_->setFocus(Qt::OtherFocusReason);
}

void Window::SetFocusFromKeyboard() {
    if (widget_)
        widget_->setFocus(Qt::TabFocusReason);
}

void Window::SetActiveWindow() {
    if (widget_ && widget_->isWindow())
        WindowWidget::Activate(*widget_);
}

Window* Window::GetFocusInTopLevel() const {
    if (!widget_)
        return nullptr;
    for (QWidget* widget = widget_->window()->focusWidget(); widget; widget = widget->parentWidget()) {
        if (auto* window = dynamic_cast<WindowWidget*>(widget))
            return window->Owner();
    }
    return nullptr;
}

Window* Window::GetFocus() {
    // The focus may sit in the Qt control inside a control window.
    for (QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        if (auto* window = dynamic_cast<WindowWidget*>(widget))
            return window->Owner();
    }
    return nullptr;
}

SIZE Window::GetFrameSize() const {
    if (!widget_ || parent_)
        return {};
    const QRect frame = widget_->frameGeometry();
    return SIZE{frame.width() - widget_->width(), frame.height() - widget_->height()};
}

void Window::SetWindowText(std::string_view text) {
    caption_ = std::string(text);
    if (widget_)
        widget_->setWindowTitle(ToQString(caption_));
}

std::string Window::GetWindowText() const {
    return caption_;
}

bool Window::SaveAsPng(const std::string& path) {
    if (!widget_)
        return false;
    QImage image(widget_->size(), QImage::Format_RGB32);
    widget_->render(&image);
    return image.save(QString::fromStdString(path), "PNG");
}

bool Window::PrintWindow(Bitmap& bitmap) {
    if (!widget_)
        return false;
    QPainter painter(&bitmap.GetData().image);
    widget_->render(&painter, QPoint(0, 0), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return true;
}

std::unique_ptr<DC> Window::GetClientDC() {
    if (!widget_)
        return nullptr;
    const QSize size(std::max(widget_->width(), 1), std::max(widget_->height(), 1));
    auto dc = DC::CreateCompatibleDC();
    if (painting_) {
        // A snapshot now would paint the window again from inside its paint; the paint under
        // way shows the window's state anyway.
        dc->SelectBitmap(FreeScratch(size.width(), size.height()));
        return dc;
    }
    if (surface_ && surface_->GetData().image.paintingActive()) {
        // Another client DC still draws on the surface: this one gets a scratch copy, and the
        // window repaints from its state instead of showing either.
        surfaceCurrent_ = false;
        dc->SelectBitmap(FreeScratch(size.width(), size.height()));
        widget_->update();
        return dc;
    }
    if (!surface_ || surface_->GetData().image.size() != size) {
        surface_ = Bitmap::CreateUnfilled(size.width(), size.height());
        surfaceCurrent_ = false;
    }
    if (!surfaceCurrent_) {
        QPainter painter(&surface_->GetData().image);
        widget_->render(&painter, QPoint(0, 0), QRegion(), QWidget::DrawWindowBackground);
        surfaceCurrent_ = true;
    }
    dc->SelectBitmap(surface_.get());
    // A DC taken only to measure, or by a field that draws nothing for a press, shows nothing.
    dc->CallAtFirstDrawing([shown = QPointer<QWidget>(widget_)] {
        if (shown)
            shown->update();
    });
    return dc;
}

Bitmap* Window::FreeScratch(int width, int height) {
    for (auto& scratch : scratches_) {
        if (!scratch->GetData().image.paintingActive() && scratch->GetWidth() == width &&
            scratch->GetHeight() == height)
            return scratch.get();
    }
    scratches_.push_back(Bitmap::CreateCompatible(width, height));
    return scratches_.back().get();
}

POINT Window::ClientToScreen(POINT point) const {
    if (!widget_)
        return point;
    const QPoint global = widget_->mapToGlobal(QPoint(point.x, point.y));
    return POINT{global.x(), global.y()};
}

Window* Window::SetCapture() {
    Window* previous = Lookup(captureWindow);
    // Qt already routes the mouse to the pressed widget while a button is held; the layer only
    // has to remember who asked.
    captureWindow = hwnd_;
    return previous;
}

Window* Window::GetCapture() {
    return Lookup(captureWindow);
}

void Window::ReleaseCapture() {
    captureWindow = 0;
}

Window::CaptionBoxes Window::GetCaptionBoxes() const {
    if (!widget_ || !widget_->isWindow())
        return {};
    const Qt::WindowFlags flags = widget_->windowFlags();
    return CaptionBoxes{flags.testFlag(Qt::WindowCloseButtonHint),
                        flags.testFlag(Qt::WindowMinimizeButtonHint),
                        flags.testFlag(Qt::WindowMaximizeButtonHint)};
}

bool Window::IsIconic() const {
    const WindowPlacement* placement = widget_ ? widget_->Placement() : nullptr;
    return placement && placement->GetState() == WindowPlacement::State::Minimized;
}

bool Window::IsZoomed() const {
    const WindowPlacement* placement = widget_ ? widget_->Placement() : nullptr;
    return placement && placement->GetState() == WindowPlacement::State::Maximized;
}

void Window::ShowMinimized() {
    if (WindowPlacement* placement = widget_ ? widget_->Placement() : nullptr)
        placement->Minimize();
}

void Window::SetMinimized() {
    ShowMinimized();
}

void Window::ShowRestored() {
    if (WindowPlacement* placement = widget_ ? widget_->Placement() : nullptr)
        placement->Restore();
}

RECT Window::GetNormalWindowRect() const {
    const WindowPlacement* placement = widget_ ? widget_->Placement() : nullptr;
    if (!placement || IsPlacedOuter()) {
        if (IsIconic() && widget_->normalGeometry().isValid())
            return FromQRect(widget_->normalGeometry());
        return GetWindowRect();
    }
    return FromQRect(placement->GetNormal());
}

SIZE Window::GetMinTrackSize() const {
    return kDefaultMinTrackSize;
}

void Window::MarkInvalid(bool erase) {
    // Whatever changed may show outside the invalidated area too (controls moved, the
    // background), so the surface is drawn again whole when it is asked for next.
    surfaceCurrent_ = false;
    if (erase)
        eraseRequested_ = true;
    else
        keepBackground_ = true;
}

void Window::Paint(DC& dc) {
    painting_ = true;
    struct PaintEnd {
        bool& painting;
        ~PaintEnd() { painting = false; }
    } paintEnd{painting_};
    // Only a paint asked for without erasing keeps the background; one that Qt starts itself
    // (showing, resizing) erases it like any other.
    const bool erase = eraseRequested_ || !keepBackground_;
    eraseRequested_ = false;
    keepBackground_ = false;
    if (erase)
        OnEraseBkgnd(dc);
    OnPaint(dc);
}

bool Window::OnEraseBkgnd(DC& dc) {
    const RECT client = GetClientRect();
    dc.FillRect(client, Brush(background_));
    return true;
}

void Window::OnClose() {
    DestroyWindow();
}

bool Window::RouteDialogKey(UINT key, LPARAM keyData) {
    if ((key != VK_ESCAPE && key != VK_RETURN) || !parent_ || WantsDialogKey(key))
        return false;
    Window* dialog = parent_;
    while (dialog->GetParent())
        dialog = dialog->GetParent();
    if (!dialog->IsDialogWindow() || !dialog->IsWindowEnabled())
        return false;
    dialog->SendMessage(WM_KEYDOWN, key, keyData);
    return true;
}

LRESULT Window::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const POINT point{LoWordSigned(lParam), HiWordSigned(lParam)};
    const auto flags = static_cast<UINT>(wParam);
    switch (message) {
    case WM_CREATE:
        return OnCreate();
    case WM_DESTROY:
        OnDestroy();
        return 0;
    case WM_SIZE:
        OnSize(flags, LoWordSigned(lParam), HiWordSigned(lParam));
        return 0;
    case WM_MOVE:
        OnMove(point.x, point.y);
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(flags, point);
        return 0;
    case WM_LBUTTONDOWN:
        OnLButtonDown(flags, point);
        return 0;
    case WM_LBUTTONUP:
        OnLButtonUp(flags, point);
        return 0;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk(flags, point);
        return 0;
    case WM_RBUTTONDOWN:
        OnRButtonDown(flags, point);
        return 0;
    case WM_RBUTTONUP:
        OnRButtonUp(flags, point);
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR: {
        const auto repeat = static_cast<UINT>(lParam & 0xFFFF);
        const auto keyFlags = static_cast<UINT>((lParam >> 16) & 0xFFFF);
        if (message == WM_KEYDOWN)
            OnKeyDown(flags, repeat, keyFlags);
        else if (message == WM_KEYUP)
            OnKeyUp(flags, repeat, keyFlags);
        else
            OnChar(flags, repeat, keyFlags);
        return 0;
    }
    case WM_SETFOCUS:
        OnSetFocus(FromHandle(wParam));
        return 0;
    case WM_KILLFOCUS:
        OnKillFocus(FromHandle(wParam));
        return 0;
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_MOUSEACTIVATE:
        OnMouseActivate();
        return 0;
    case WM_NCACTIVATE:
        OnNcActivate(wParam != 0);
        return 1;
    case WM_COMMAND:
        return OnCommand(wParam, lParam) ? 1 : DefWindowProc(message, wParam, lParam);
    case WM_TIMER:
        OnTimer(flags);
        return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
        if (message == WM_HSCROLL)
            OnHScroll(flags & 0xFFFF, static_cast<int>(wParam >> 16));
        else
            OnVScroll(flags & 0xFFFF, static_cast<int>(wParam >> 16));
        return 0;
    default:
        return DefWindowProc(message, wParam, lParam);
    }
}

LRESULT Window::DefWindowProc(UINT, WPARAM, LPARAM) {
    return 0;
}

// ---- WindowWidget ----

WindowWidget* WindowWidget::Of(const Window& window) {
    return window.widget_;
}

WindowWidget::WindowWidget(Window* owner, QWidget* parent) : QWidget(parent), owner_(owner) {
    // The window paints its own background (OnEraseBkgnd), so Qt must not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    WatchFocusChanges();
    WatchPresses();
}

void WindowWidget::WatchFocusChanges() {
    // Once per application object: a test program may make a new one.
    static QPointer<QApplication> watched;
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!application || watched == application)
        return;
    watched = application;
    QObject::connect(application, &QApplication::focusChanged, application,
                     [](QWidget*, QWidget* now) { TellAncestorsOfFocus(now); });
    QObject::connect(application, &QGuiApplication::focusWindowChanged, application,
                     [application](QWindow* now) {
                         if (!now || !now->isVisible())
                             QTimer::singleShot(0, application, FollowWindowSystemKeyboard);
                     });
}

void WindowWidget::Activate(QWidget& window) {
    activationAsked = &window;
    window.activateWindow();
}

WindowWidget::~WindowWidget() {
    // The toolkit lets go of a focus window that goes without telling of a focus change.
    if (isWindow() && windowHandle() && windowHandle() == QGuiApplication::focusWindow())
        QTimer::singleShot(0, qApp, FollowWindowSystemKeyboard);
}

void WindowWidget::FollowWindowSystemKeyboard() {
    const QWindow* held = QGuiApplication::focusWindow();
    if (held && held->isVisible())
        return;
    xcb_connection_t* connection = XConnection();
    if (!connection)
        return;
    xcb_get_input_focus_reply_t* reply =
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    if (!reply)
        return;
    const xcb_window_t focus = reply->focus;
    std::free(reply);
    // A window asked for since is the window manager's to activate: taking the keyboard back here
    // would take it from that window as soon as the window manager has given it.
    const QWindow* asked =
        activationAsked && activationAsked->isVisible() ? activationAsked->windowHandle() : nullptr;
    if (asked && (!asked->handle() || asked->winId() != focus))
        return;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window != held && window->handle() && window->winId() == focus && window->isVisible() &&
            window->isExposed()) {
            window->requestActivate();
            return;
        }
    }
}

void WindowWidget::TellAncestorsOfFocus(QWidget* focused) {
    Window* window = nullptr;
    for (QWidget* widget = focused; widget && !window; widget = widget->parentWidget()) {
        if (auto* windowWidget = dynamic_cast<WindowWidget*>(widget))
            window = windowWidget->Owner();
    }
    // Held through handles: a window told may end windows of the chain.
    std::vector<Guarded<Window>> chain;
    for (; window; window = window->GetParent())
        chain.emplace_back(window);
    for (size_t i = 1; i < chain.size(); ++i) {
        if (chain[i] && chain[i - 1])
            chain[i]->OnChildFocus(chain[i - 1].Get());
    }
}

namespace {

class PressWatch final : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType())
            return false;
        // The second press of a double click comes as the double click.
        if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        // An open popup takes the press that closes it, wherever it lands. A press reaches the
        // innermost widget under the pointer first: one that finds a child under the pointer is
        // that child's press, passed up, and its windows have heard of it.
        if (widget->rect().contains(at) && !widget->childAt(at))
            WindowWidget::TellAncestorsOfPress(widget);
        return false;
    }
};

} // namespace

void WindowWidget::WatchPresses() {
    // Once per application object: a test program may make a new one.
    static QPointer<QApplication> watched;
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!application || watched == application)
        return;
    watched = application;
    auto* watch = new PressWatch;
    watch->setParent(application);
    application->installEventFilter(watch);
}

void WindowWidget::TellAncestorsOfPress(QWidget* pressed) {
    if (InputHold::IsHeld(pressed))
        return;
    // A disabled control takes no press (a button swallows it, others pass it up): the press is
    // the enabled window's around it.
    Window* window = nullptr;
    for (QWidget* widget = pressed; widget && !window; widget = widget->parentWidget()) {
        auto* windowWidget = dynamic_cast<WindowWidget*>(widget);
        if (windowWidget && windowWidget->isEnabled())
            window = windowWidget->Owner();
    }
    // Held through handles: a window told may end windows of the chain.
    std::vector<Guarded<Window>> chain;
    for (; window; window = window->GetParent())
        chain.emplace_back(window);
    for (Guarded<Window>& told : chain) {
        if (told)
            told->SendMessage(WM_MOUSEACTIVATE);
    }
}

LRESULT WindowWidget::Deliver(UINT message, WPARAM wParam, LPARAM lParam) {
    return owner_ ? owner_->WindowProc(message, wParam, lParam) : 0;
}

bool WindowWidget::event(QEvent* event) {
    // The toolkit gives the keyboard after this event: to the window's own choice where it has one.
    if (event->type() == QEvent::WindowActivate && isWindow() && !focusWidget() && owner_) {
        if (Window* keyboard = owner_->GetActivationFocus())
            keyboard->SetFocus();
    }
    if ((event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate) &&
        isWindow() && !InputHold::IsHeld(this))
        Deliver(WM_NCACTIVATE, event->type() == QEvent::WindowActivate ? 1 : 0, 0);
    if (event->type() == QEvent::ToolTip && owner_ && owner_->AreToolTipsEnabled()) {
        const QPoint at = static_cast<QHelpEvent*>(event)->pos();
        ToolTip::ShowFor(*owner_, *this, POINT{at.x(), at.y()});
        return true;
    }
    return QWidget::event(event);
}

bool WindowWidget::focusNextPrevChild(bool next) {
    // Declining leaves Tab to the key handlers, which pass it up to the window that moves its focus.
    if (owner_ && owner_->MovesItsOwnFocus())
        return false;
    return QWidget::focusNextPrevChild(next);
}

void WindowWidget::paintEvent(QPaintEvent* event) {
    if (!owner_)
        return;
    QPainter painter(this);
    if (owner_->surfaceCurrent_ && owner_->surface_ && owner_->surface_->GetData().image.size() == size()) {
        painter.drawImage(0, 0, owner_->surface_->GetData().image);
        return;
    }
    // What is drawn outside the update region never shows: painters may leave it out.
    DC dc(painter, event->region());
    owner_->Paint(dc);
}

void WindowWidget::resizeEvent(QResizeEvent*) {
    if (!owner_)
        return;
    if (placement_)
        TakeGeometryReport();
    FollowPlacement();
    owner_->MarkInvalid(true);
    owner_->LayoutScrollBars();
    const RECT client = owner_->GetClientRect();
    Deliver(WM_SIZE, SIZE_RESTORED, MakeLParam(client.Width(), client.Height()));
}

void WindowWidget::wheelEvent(QWheelEvent* event) {
    // The wheel moves the window's own bar, the vertical one first, as the toolkit scrolls it.
    ScrollBarSet* bars = owner_ ? owner_->scrollBars_.get() : nullptr;
    for (int bar : {SB_VERT, SB_HORZ}) {
        if (bars && bars->states[bar].visible && bars->bars[bar]) {
            QCoreApplication::sendEvent(bars->bars[bar], event);
            return;
        }
    }
    event->ignore();
}

void WindowWidget::moveEvent(QMoveEvent*) {
    if (owner_ && placement_)
        TakeGeometryReport();
    FollowPlacement();
    Deliver(WM_MOVE, 0, MakeLParam(x(), y()));
}

void WindowWidget::mousePressEvent(QMouseEvent* event) {
    const UINT flags = MouseFlags(event->buttons(), event->modifiers());
    if (event->button() == Qt::LeftButton)
        Deliver(WM_LBUTTONDOWN, flags, MousePoint(event));
    else if (event->button() == Qt::RightButton)
        Deliver(WM_RBUTTONDOWN, flags, MousePoint(event));
}

void WindowWidget::mouseReleaseEvent(QMouseEvent* event) {
    const UINT flags = MouseFlags(event->buttons(), event->modifiers());
    if (event->button() == Qt::LeftButton)
        Deliver(WM_LBUTTONUP, flags, MousePoint(event));
    else if (event->button() == Qt::RightButton)
        Deliver(WM_RBUTTONUP, flags, MousePoint(event));
}

void WindowWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        Deliver(WM_LBUTTONDBLCLK, MouseFlags(event->buttons(), event->modifiers()), MousePoint(event));
}

void WindowWidget::mouseMoveEvent(QMouseEvent* event) {
    Deliver(WM_MOUSEMOVE, MouseFlags(event->buttons(), event->modifiers()), MousePoint(event));
}

bool WindowWidget::ForwardTypedAhead(QKeyEvent* event) {
    Window* typing = owner_ ? owner_->GetTypeAheadWindow() : nullptr;
    QWidget* widget = typing && typing != owner_ ? typing->widget_ : nullptr;
    if (!widget)
        return false;
    // Where its keys will go once it has the keyboard: the widget it gave its focus to.
    QWidget* focus = widget->window()->focusWidget();
    QCoreApplication::sendEvent(focus ? focus : widget, event);
    event->accept();
    return true;
}

void WindowWidget::keyPressEvent(QKeyEvent* event) {
    if (ForwardTypedAhead(event))
        return;
    // Bit 30 of the key flags: the key was already down (auto-repeat).
    const LPARAM keyData = 1 | (event->isAutoRepeat() ? (1 << 30) : 0);
    if (UINT vk = VirtualKey(*event)) {
        NoteKeyTransition(vk, true);
        if (owner_ && owner_->RouteDialogKey(vk, keyData))
            return;
        Deliver(WM_KEYDOWN, vk, keyData);
    }
    // A key that would type a character Windows-1252 lacks types nothing, as a key no window takes.
    for (char c : FromTypedQString(event->text()).value_or(std::string())) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 || byte == '\r' || byte == '\b' || byte == '\t' || byte == 0x1B)
            Deliver(WM_CHAR, byte, keyData);
    }
}

void WindowWidget::keyReleaseEvent(QKeyEvent* event) {
    if (ForwardTypedAhead(event))
        return;
    if (event->isAutoRepeat())
        return;
    if (UINT vk = VirtualKey(*event)) {
        NoteKeyTransition(vk, false);
        Deliver(WM_KEYUP, vk, LPARAM{1} | (LPARAM{3} << 30));
    }
}

void WindowWidget::focusInEvent(QFocusEvent*) {
    Deliver(WM_SETFOCUS, lastFocusLost, 0);
}

void WindowWidget::focusOutEvent(QFocusEvent*) {
    // Releases that happen while another application has the keyboard never reach us.
    if (!QApplication::focusWidget())
        ForgetHeldKeys();
    lastFocusLost = owner_ ? owner_->GetSafeHwnd() : 0;
    Deliver(WM_KILLFOCUS, HandleOf(QApplication::focusWidget()), 0);
}

void WindowWidget::changeEvent(QEvent* event) {
    // Minimised by a window manager that shows a minimise box on a dialog anyway; it may take the
    // owner with it and leave no way back.
    if (event->type() == QEvent::WindowStateChange && placement_) {
        placement_->OnStateReported();
        if (isMinimized() && owner_ && owner_->HasDialogFrame())
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (placement_)
                        placement_->Restore();
                },
                Qt::QueuedConnection);
    }
    if (event->type() == QEvent::WindowStateChange)
        FollowPlacement();
    QWidget::changeEvent(event);
}

void WindowWidget::TakeGeometryReport() {
    if (const std::optional<QRect> before = placement_->OnGeometryReported())
        OnSizedByWindowManager(*before);
}

void WindowWidget::OnSizedByWindowManager(const QRect& before) {
    const QRect after = geometry();
    const bool left = after.left() != before.left() && after.right() == before.right();
    const bool top = after.top() != before.top() && after.bottom() == before.bottom();
    const bool width = after.width() != before.width();
    const bool height = after.height() != before.height();
    WPARAM edge = WMSZ_BOTTOMRIGHT;
    if (width && !height)
        edge = left ? WMSZ_LEFT : WMSZ_RIGHT;
    else if (height && !width)
        edge = top ? WMSZ_TOP : WMSZ_BOTTOM;
    else if (width && height)
        edge = top ? (left ? WMSZ_TOPLEFT : WMSZ_TOPRIGHT) : (left ? WMSZ_BOTTOMLEFT : WMSZ_BOTTOMRIGHT);
    // At once: the place the program then holds is the one it asks for, never the one it will not keep.
    const RECT proposed = owner_->GetWindowRect();
    RECT sized = proposed;
    Deliver(WM_SIZING, edge, reinterpret_cast<LPARAM>(&sized));
    if (sized != proposed)
        owner_->MoveWindow(sized);
}

void WindowWidget::FollowPlacement() {
    if (!owner_ || !placement_)
        return;
    owner_->FitOuterSize();
}

bool WindowWidget::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Expose && placement_ && watched == windowHandle())
        placement_->OnExposeReported(windowHandle()->isExposed());
    // Seen before the widget's own report, which the toolkit leaves out when the widget already
    // has the geometry the program asked.
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && placement_ && watched == windowHandle()) {
        const bool move = event->type() == QEvent::Move;
        const bool widgetAhead = placement_->OnNativeGeometryReported(
            move ? std::optional<QPoint>(static_cast<QMoveEvent*>(event)->pos()) : std::nullopt,
            move ? std::nullopt : std::optional<QSize>(static_cast<QResizeEvent*>(event)->size()));
        // The widget took the latest of the reports read together as the first came, while the
        // account still waited for this one.
        if (widgetAhead && owner_) {
            TakeGeometryReport();
            FollowPlacement();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void WindowWidget::closeEvent(QCloseEvent* event) {
    // Closing is the window's decision (OnClose), not Qt's.
    event->ignore();
    Deliver(WM_CLOSE, 0, 0);
}

} // namespace TheTovrik::platform

#include "platform/gui/WindowPlacement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace TheTovrik::platform {

namespace {

// A window is mapped in the state it is shown in (ICCCM's initial state). The toolkit marks a
// window it minimises as one to be mapped iconic and leaves the mark when the window manager
// brings it back: shown again after a hide, openbox would map it minimised. One the window manager
// minimised it never marks: shown again, openbox would map it normal.
void MapIconic(QWidget& widget, bool iconic) {
    QWindow* native = widget.windowHandle();
    xcb_connection_t* connection = XConnection();
    if (!connection || !native || !native->handle())
        return;
    const auto window = static_cast<xcb_window_t>(native->winId());
    constexpr uint32_t kStateHint = 1u << 1;
    constexpr uint32_t kNormalState = 1;
    constexpr uint32_t kIconicState = 3;
    constexpr uint32_t kHintsLength = 9;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, kHintsLength), nullptr);
    if (!reply)
        return;
    if (reply->format == 32 && xcb_get_property_value_length(reply) >= 12) {
        const auto length = static_cast<uint32_t>(xcb_get_property_value_length(reply) / 4);
        auto* values = static_cast<uint32_t*>(xcb_get_property_value(reply));
        const uint32_t wanted = iconic ? kIconicState : kNormalState;
        if (((values[0] & kStateHint) || iconic) && values[2] != wanted) {
            values[0] |= kStateHint;
            values[2] = wanted;
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32,
                                length, values);
            xcb_flush(connection);
        }
    }
    std::free(reply);
}

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// Asks the window manager to take the mapped window out of its maximised state. The toolkit asks
// only when it holds the window maximised itself, and it may not: letting go of a hidden window,
// openbox drops its state, the toolkit takes that in, and a window shown maximised again is
// maximised by the state it is mapped with, which the toolkit does not take back in. Openbox then
// kept a screen restored right after a tab switch maximised while the program held it normal.
void AskUnmaximized(QWidget& widget) {
    QWindow* native = widget.windowHandle();
    xcb_connection_t* connection = XConnection();
    if (!connection || !native || !native->handle())
        return;
    const auto window = static_cast<xcb_window_t>(native->winId());
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    if (!geometry)
        return;
    const xcb_window_t root = geometry->root;
    std::free(geometry);
    static const xcb_atom_t state = Atom(connection, "_NET_WM_STATE");
    static const xcb_atom_t vertical = Atom(connection, "_NET_WM_STATE_MAXIMIZED_VERT");
    static const xcb_atom_t horizontal = Atom(connection, "_NET_WM_STATE_MAXIMIZED_HORZ");
    constexpr uint32_t kRemove = 0;
    constexpr uint32_t kFromApplication = 1;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = state;
    event.data.data32[0] = kRemove;
    event.data.data32[1] = vertical;
    event.data.data32[2] = horizontal;
    event.data.data32[3] = kFromApplication;
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection);
}

// A window manager takes the window on and lets it go (X).
bool IsWithWindowManager(const QWidget& widget) {
    return QGuiApplication::platformName() == QLatin1String("xcb") && widget.windowType() != Qt::Popup;
}

QWidget* WindowOfFocus() {
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus->window() : nullptr;
}

} // namespace

xcb_connection_t* XConnection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

WindowPlacement::WindowPlacement(QWidget& widget, bool placesItself)
    : widget_(widget), placesItself_(placesItself), shown_(widget.isVisible()), state_(Reported()),
      normal_(widget.geometry()), hiddenAt_(normal_) {}

template <typename Call>
void WindowPlacement::Apply(Call call) {
    const bool outer = applying_;
    applying_ = true;
    call();
    applying_ = outer;
}

WindowPlacement::State WindowPlacement::Reported() const {
    if (widget_.isMinimized())
        return State::Minimized;
    return widget_.isMaximized() ? State::Maximized : State::Normal;
}

QRect WindowPlacement::GetCurrent() const {
    if (state_ != State::Maximized)
        return normal_;
    // The toolkit moves the widget only for a report of a place other than the last one reported,
    // which may be none the window was at: openbox reported a screen it brought back from its list
    // at its frame's unplaced corner, 0, 0, and maximised there, the widget kept the place the
    // program had given it. The native window holds each report as it is.
    const QWindow* native = widget_.windowHandle();
    return widget_.isVisible() && native && native->handle() ? native->geometry() : widget_.geometry();
}

bool WindowPlacement::IsAtHeldSize() const {
    if (state_ != Reported() || awaiting_ == State::Maximized)
        return false;
    return state_ == State::Maximized || (state_ == State::Normal && widget_.size() == normal_.size());
}

void WindowPlacement::SetGeometry(bool nativeToo) {
    if (!placesItself_)
        return;
    QWindow* native = widget_.windowHandle();
    const bool withManager = widget_.isVisible() && IsWithWindowManager(widget_) && native;
    // The toolkit moves the native window as it reads a report and the widget only as it delivers
    // it: a window the window manager has maximised may still show at its normal place.
    const bool nativeApart = nativeToo && withManager && native->handle() && native->geometry() != normal_;
    if (widget_.geometry() == normal_ && !nativeApart)
        return;
    const QRect before = withManager ? native->geometry() : QRect();
    if (widget_.geometry() != normal_)
        widget_.setGeometry(normal_);
    else
        native->setGeometry(normal_);
    if (withManager && before != widget_.geometry())
        askedOfManager_ = widget_.geometry();
    constexpr std::size_t kAsksKept = 8;
    if (withManager) {
        if (askedSinceShown_.size() == kAsksKept)
            askedSinceShown_.erase(askedSinceShown_.begin());
        askedSinceShown_.push_back(widget_.geometry());
    }
}

void WindowPlacement::PutAtNormal() {
    if (state_ == State::Normal && Reported() == State::Normal)
        Apply([this] { SetGeometry(); });
}

void WindowPlacement::Show(bool shown) {
    if (shown == shown_ && (shown ? widget_.isVisible() : !widget_.isVisible() || hidePending_))
        return;
    shown_ = shown;
    if (!shown) {
        // Hidden and shown again at once (a screen made, then placed on its tab), the window stays
        // with the window manager: one it let go of while it was still taking it on stayed
        // unmapped for good, its map request lost. A window with the keyboard (an editor that
        // closes) goes at once: keys typed next are another window's.
        if (!IsWithWindowManager(widget_) || WindowOfFocus() == &widget_) {
            Hide();
            return;
        }
        hidePending_ = true;
        QTimer::singleShot(0, &widget_, [this] {
            if (hidePending_)
                Hide();
        });
        return;
    }
    if (hidePending_ && widget_.isVisible()) {
        hidePending_ = false;
        FollowAccount();
        return;
    }
    hidePending_ = false;
    awaiting_.reset();
    askedOfManager_.reset();
    askedSinceShown_.clear();
    minimizeOnExpose_ = false;
    minimizeOutstanding_ = false;
    restoreOutstanding_ = false;
    stateOnTakeOn_ = false;
    takingOnMaximized_ = state_ == State::Maximized && IsWithWindowManager(widget_);
    // Sized or moved while hidden other than through the account (the toolkit's own layout): the
    // program's place. Not so for one hidden minimised or maximised: openbox, letting go of a
    // maximised window, gives it back the place it had before it was maximised, which the program
    // may have moved since (a workspace load while the screen was minimised).
    if (placesItself_ && hiddenAtNormal_ && widget_.geometry() != hiddenAt_)
        normal_ = widget_.geometry();
    // Hidden, the window is no window manager's: it takes the place and state it is to show in,
    // and is taken on so.
    // Held minimised by the toolkit already (the window manager's iconify of a maximised window
    // left it minimised and maximised), its state and place are left: the toolkit maps a window
    // whose state or place it changes while it holds it minimised, and openbox showed it normal.
    // So is a place given the hidden widget (a workspace load places the screens of a tab behind),
    // which the toolkit hands the window system as it shows the widget: the widget shows where
    // its window is, and goes to its normal place as it is restored.
    const bool toolkitMinimized = state_ == State::Minimized && (widget_.windowState() & Qt::WindowMinimized);
    Apply([this, toolkitMinimized] {
        QWindow* native = widget_.windowHandle();
        if (!toolkitMinimized) {
            SetGeometry();
            // A minimised one too, as the window manager brings it back where it is: the window
            // system takes the place before the state, or openbox takes the toolkit's second map
            // of a window it has just taken on iconic for a request to bring it back.
            if (state_ == State::Minimized && native && native->geometry() != widget_.geometry())
                native->setGeometry(widget_.geometry());
        } else if (native && native->handle() && native->geometry() != widget_.geometry()) {
            widget_.setGeometry(native->geometry());
        }
        Qt::WindowStates states = widget_.windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
        if (state_ == State::Minimized)
            states |= Qt::WindowMinimized;
        else if (state_ == State::Maximized)
            states |= Qt::WindowMaximized;
        if (state_ == State::Maximized)
            sizeBeforeMaximize_ = widget_.size();
        if (!toolkitMinimized)
            widget_.setWindowState(states);
        MapIconic(widget_, state_ == State::Minimized);
        widget_.setVisible(true);
    });
    // Shown minimised, the window is exposed only once brought back.
    if (state_ != State::Minimized)
        awaiting_ = state_;
    if (QWindow* native = widget_.windowHandle())
        native->installEventFilter(&widget_);
}

void WindowPlacement::Hide() {
    hidePending_ = false;
    takesLateState_ = !awaiting_ && !minimizeOnExpose_;
    minimizeOutstanding_ = false;
    restoreOutstanding_ = false;
    takingOnMaximized_ = false;
    stateOnTakeOn_ = false;
    awaiting_.reset();
    askedOfManager_.reset();
    askedSinceShown_.clear();
    minimizeOnExpose_ = false;
    Apply([this] { widget_.setVisible(false); });
    hiddenAt_ = widget_.geometry();
    hiddenAtNormal_ = !(widget_.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized));
}

void WindowPlacement::FollowAccount() {
    // What was asked while the window was to be hidden is done now.
    const State reported = Reported();
    if (reported == state_) {
        PutAtNormal();
        return;
    }
    AskAgain(reported);
}

void WindowPlacement::AskAgain(State shown) {
    const State asked = state_;
    state_ = shown;
    if (asked == State::Minimized)
        Minimize();
    else if (asked == State::Maximized)
        Maximize();
    else
        Restore();
}

void WindowPlacement::Minimize() {
    takesLateState_ = false;
    const bool restoreOutstanding = minimizeOutstanding_ && awaiting_ == State::Normal;
    minimizeOutstanding_ = false;
    restoreOutstanding_ = false;
    stateOnTakeOn_ = false;
    if (state_ == State::Minimized)
        return;
    state_ = State::Minimized;
    if (!shown_)
        return;
    if (takingOnMaximized_) {
        stateOnTakeOn_ = true;
        return;
    }
    // A window the window system has yet to show is still being taken on by the window manager,
    // which may then ignore the minimise and show it normal while the toolkit holds it minimised,
    // or minimise it and bring it back for the activation the toolkit kept for its showing.
    if (awaiting_ == State::Normal) {
        minimizeOnExpose_ = true;
        restoreOutstanding_ = restoreOutstanding;
        return;
    }
    ShowMinimized();
}

void WindowPlacement::ShowMinimized() {
    Apply([this] { widget_.showMinimized(); });
    // Until the window manager has done it, what the toolkit reports are its steps on the way, not
    // requests of its own: openbox takes a maximised window out of its maximised state, minimises
    // it and maximises it again, and the toolkit may report it normal in between. Taken as brought
    // back, the account held the window normal while it was iconic, and the place the account then
    // gave it made the toolkit map it again.
    if (IsWithWindowManager(widget_))
        awaiting_ = State::Minimized;
    else
        awaiting_.reset();
}

void WindowPlacement::Maximize() {
    takesLateState_ = false;
    minimizeOnExpose_ = false;
    restoreOutstanding_ = false;
    stateOnTakeOn_ = false;
    if (state_ == State::Maximized)
        return;
    state_ = State::Maximized;
    if (!shown_)
        return;
    minimizeOutstanding_ = awaiting_ == State::Minimized;
    sizeBeforeMaximize_ = widget_.size();
    awaiting_ = State::Maximized;
    Apply([this] { widget_.showMaximized(); });
}

void WindowPlacement::Restore() {
    takesLateState_ = false;
    minimizeOnExpose_ = false;
    restoreOutstanding_ = false;
    if (state_ == State::Normal)
        return;
    const State before = state_;
    state_ = State::Normal;
    if (!shown_)
        return;
    if (takingOnMaximized_) {
        stateOnTakeOn_ = true;
        return;
    }
    minimizeOutstanding_ = awaiting_ == State::Minimized;
    if (awaiting_ != State::Normal)
        awaiting_.reset();
    Apply([this, before] {
        widget_.showNormal();
        if (before == State::Maximized)
            AskUnmaximized(widget_);
        SetGeometry(true);
    });
    // Brought back from minimised, the window is shown anew.
    if (before == State::Minimized)
        awaiting_ = State::Normal;
}

void WindowPlacement::Move(const QRect& normal) {
    // The toolkit never maps a window of no size, yet holds it shown.
    normal_ = QRect(normal.topLeft(), normal.size().expandedTo(QSize(1, 1)));
    // Moved while minimised or maximised, the window would be shown normal: it goes there when it
    // is restored. A hidden one goes there at once, so that it measures what it will show, unless
    // the toolkit holds it minimised or maximised: given a place, it drops that state, and the
    // account, which takes a state reported for a hidden window, held a screen normal that a
    // workspace load had just minimised.
    const bool toolkitState = widget_.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized);
    if (state_ == State::Normal || (!shown_ && !toolkitState))
        Apply([this] { SetGeometry(); });
    if (!widget_.isVisible())
        hiddenAt_ = widget_.geometry();
}

std::optional<QRect> WindowPlacement::OnGeometryReported() {
    const QWindow* native = widget_.windowHandle();
    if (!applying_ && !widget_.isVisible() && native && native->geometry() == widget_.geometry() &&
        widget_.geometry() != hiddenAt_ && !(widget_.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) {
        // A late report of where the window was before it was hidden (the toolkit hands a hidden
        // window's geometry to the window system only as it shows it): the place the program has
        // given it since stands, or the frame would measure its view at the old size. Not so for a
        // window the toolkit holds minimised or maximised, hidden at no normal place of its own: a
        // place given it would take its maximised state away, and the toolkit maps a window whose
        // state it changes from minimised, to be shown normal.
        Apply([this] { widget_.setGeometry(hiddenAt_); });
    }
    if (!applying_ && awaiting_ == State::Maximized)
        TakeMaximized();
    if (applying_ || !widget_.isVisible() || awaiting_ || askedOfManager_ || state_ != State::Normal ||
        Reported() != State::Normal)
        return std::nullopt;
    // A geometry the program asked before its last, done only now (openbox keeps such a window on
    // the screen, at a place of its own): the window goes back to where the account has it. Each
    // is done once. The window's whole report, as the widget takes the place of a report before
    // its size.
    const QRect reported = native ? native->geometry() : widget_.geometry();
    const auto late = [&](const QRect& asked) {
        return asked != normal_ &&
               (asked == reported || (asked.size() == reported.size() && asked.size() != normal_.size()));
    };
    if (const auto asked = std::find_if(askedSinceShown_.begin(), askedSinceShown_.end(), late);
        asked != askedSinceShown_.end()) {
        askedSinceShown_.erase(asked);
        Apply([this] { SetGeometry(); });
        return std::nullopt;
    }
    // The window manager moved or sized the window.
    const QRect before = normal_;
    normal_ = widget_.geometry();
    if (normal_.size() == before.size())
        return std::nullopt;
    return before;
}

bool WindowPlacement::OnNativeGeometryReported(std::optional<QPoint> topLeft, std::optional<QSize> size) {
    const QWindow* native = widget_.windowHandle();
    if (!native)
        return false;
    // The toolkit reads the reports that came together before it delivers the first: its record
    // of the window is the last one's, and the account would miss the report it waits for.
    if (reportedNative_.isNull())
        reportedNative_ = native->geometry();
    if (topLeft)
        reportedNative_.moveTopLeft(*topLeft);
    if (size)
        reportedNative_.setSize(*size);
    bool askDone = false;
    if (askedOfManager_ && reportedNative_ == *askedOfManager_) {
        askedOfManager_.reset();
        askDone = true;
    }
    // The geometry the program wants, reported: that request is done, and a later report of it is
    // a move of the window manager's or the user's, not a late one (openbox brought a screen back
    // where the program had asked it, and the user's later move there was put back).
    if (!applying_ && widget_.isVisible() && reportedNative_ == normal_) {
        if (const auto done = std::find(askedSinceShown_.rbegin(), askedSinceShown_.rend(), normal_);
            done != askedSinceShown_.rend())
            askedSinceShown_.erase(std::next(done).base());
    }
    return askDone && !applying_ && widget_.isVisible() && widget_.geometry() != normal_;
}

void WindowPlacement::OnStateReported() {
    if (applying_)
        return;
    if (!widget_.isVisible()) {
        // Left out, the screen would come back (and be saved) in the state before, which the
        // user saw it leave.
        if (takesLateState_)
            state_ = Reported();
        return;
    }
    const State reported = Reported();
    if (minimizeOutstanding_ && reported == State::Minimized && state_ != State::Minimized) {
        minimizeOutstanding_ = false;
        AskAgain(State::Minimized);
        return;
    }
    if (restoreOutstanding_ && reported == State::Normal && state_ == State::Minimized) {
        restoreOutstanding_ = false;
        minimizeOnExpose_ = false;
        ShowMinimized();
        return;
    }
    if (awaiting_ == State::Maximized) {
        TakeMaximized();
        return;
    }
    if (awaiting_ == State::Minimized && reported == State::Minimized)
        awaiting_.reset();
    if (awaiting_ || reported == state_)
        return;
    // The window manager minimised, maximised or brought back the window (its list of windows,
    // a task bar). Brought back from minimised, it is shown anew.
    const State before = state_;
    state_ = reported;
    minimizeOnExpose_ = false;
    if (before == State::Minimized && reported == State::Normal)
        awaiting_ = State::Normal;
}

void WindowPlacement::TakeMaximized() {
    // The toolkit holds the window maximised as soon as it is asked; the window manager has done it
    // once the size has changed.
    if (Reported() == State::Maximized && widget_.size() != sizeBeforeMaximize_)
        awaiting_.reset();
}

void WindowPlacement::TakeStateAsked() {
    if (!stateOnTakeOn_)
        return;
    stateOnTakeOn_ = false;
    awaiting_.reset();
    AskAgain(State::Maximized);
}

void WindowPlacement::OnExposeReported(bool exposed) {
    if (!widget_.isVisible())
        return;
    if (!exposed) {
        // Out of view and held minimised by the toolkit, the window is minimised.
        if (awaiting_ == State::Minimized && Reported() == State::Minimized)
            awaiting_.reset();
        return;
    }
    // Mapped, the window is the window manager's: a state asked meanwhile is asked now.
    takingOnMaximized_ = false;
    TakeStateAsked();
    if (awaiting_ == State::Normal)
        awaiting_.reset();
    if (awaiting_ || !shown_)
        return;
    // Once the window manager has taken the window on, it stands where the account has it.
    PutAtNormal();
    if (minimizeOnExpose_) {
        minimizeOnExpose_ = false;
        ShowMinimized();
    }
}

} // namespace TheTovrik::platform

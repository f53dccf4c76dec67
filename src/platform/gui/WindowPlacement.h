#pragma once

// The place and state of a top-level window; included only by the sources of this folder.

#include <QRect>

#include <optional>
#include <vector>

class QWidget;
struct xcb_connection_t;

namespace TheTovrik::platform {

// The toolkit's connection to the X server; null on other platforms (offscreen), which may answer
// for X as well with no connection of their own.
xcb_connection_t* XConnection();

// One account of a top-level window's place and state, which every change goes through: the
// program's own (show, hide, minimise, maximise, restore, move) and the window manager's (its
// moves, its minimise, a pick from its list of windows). The program's answers are the account's:
// where the window is, or where the program has asked it to be while the window manager has yet
// to act.
//
// The window manager takes on a window anew each time it is shown, and lets go of it as it is
// hidden. On the way it reports places of its own making (openbox: the corner of the frame it
// has yet to place, 0, 0), and it minimises or maximises only once it has taken the window on.
// So what the window system reports is taken into the account only while it has nothing asked of
// it outstanding; once it has done what was asked, a place that differs is put right. A hidden
// window is the window system's no more: what is asked of it meanwhile is kept and done as it is
// shown again, never showing it.
class WindowPlacement {
public:
    enum class State { Normal, Minimized, Maximized };

    // placesItself: the account puts the window at its normal place; otherwise (a window placed by
    // its frame's corner, which the window manager keeps) it only follows where the window is.
    WindowPlacement(QWidget& widget, bool placesItself);

    // The program's requests.
    void Show(bool shown);
    void Minimize();
    void Maximize();
    void Restore();
    // The window's rectangle when neither minimised nor maximised (the widget's geometry).
    void Move(const QRect& normal);

    // Shown as the program asked, though a hide may be on its way to the window system.
    bool IsShown() const { return shown_; }
    State GetState() const { return state_; }
    // Where the window is when neither minimised nor maximised.
    const QRect& GetNormal() const { return normal_; }
    // Where the window is: the window manager's place for a maximised one (the normal one until
    // it has maximised it), else the normal one.
    QRect GetCurrent() const;
    // The window manager has yet to show the window maximised as asked.
    bool IsMaximizeAwaited() const { return awaiting_ == State::Maximized; }
    // The widget has the size the account holds for its state (never while minimised).
    bool IsAtHeldSize() const;

    // What the window system reports: the widget's geometry or state changed, or the window was
    // exposed or hidden from view. A report of the window manager sizing the window answers the
    // normal place it had before.
    std::optional<QRect> OnGeometryReported();
    // The window system reported the native window's place or size, as the toolkit delivers the
    // report (its own record of the window may already hold a later one). True when the report
    // was the one of the program's request the account waited for, and the widget, which takes the
    // toolkit's latest record, shows a later one: that is a report of the window's place now.
    bool OnNativeGeometryReported(std::optional<QPoint> topLeft, std::optional<QSize> size);
    void OnStateReported();
    void OnExposeReported(bool exposed);

private:
    // The widget's state as the toolkit holds it.
    State Reported() const;
    // Calls into the toolkit whose reports are the program's own request coming back.
    template <typename Call>
    void Apply(Call call);
    // Hidden now, as the window system is told.
    void Hide();
    // The shown widget minimised, the window manager's minimise awaited.
    void ShowMinimized();
    // The widget at the normal place, unless the window system shows it minimised or maximised.
    void PutAtNormal();
    // A maximise awaited is done once the window shows maximised.
    void TakeMaximized();
    // A state asked while the window was being taken on maximised, asked now.
    void TakeStateAsked();
    // Brings the shown widget to the account's state and place.
    void FollowAccount();
    // Asks the state the account holds of a window shown in another one.
    void AskAgain(State shown);
    // nativeToo: also where only the native window is elsewhere.
    void SetGeometry(bool nativeToo = false);

    QWidget& widget_;
    bool placesItself_;
    bool shown_ = false;
    State state_ = State::Normal;
    QRect normal_;
    // The widget's geometry as it was hidden, or as the account last placed it while hidden, and
    // whether the toolkit held it neither minimised nor maximised then.
    QRect hiddenAt_;
    bool hiddenAtNormal_ = true;
    // What the window system has yet to do of the program's last request: show the window
    // (Normal: until it is exposed), maximise it, or minimise it (until the toolkit holds it
    // minimised out of view).
    std::optional<State> awaiting_;
    // A minimise asked while the window manager was still taking the window on: done once it has.
    bool minimizeOnExpose_ = false;
    // The size the window had as a maximise was asked: a report still of that size is not yet the
    // maximised one.
    QSize sizeBeforeMaximize_;
    // The geometry the program last asked of a window the window manager holds, until the window
    // system reports it: a report before then tells where the window was while the window manager
    // had yet to act (the toolkit asks the server for the position as it reads a report).
    std::optional<QRect> askedOfManager_;
    // The native window's geometry as of the report last delivered.
    QRect reportedNative_;
    // The last geometries the program asked of the shown window: a window manager still taking it
    // on, or busy, may apply and report one after a later one (openbox did so with the size a
    // screen had as it opened).
    std::vector<QRect> askedSinceShown_;
    // A hide waits for the next turn of the loop: a show before then keeps the window shown.
    bool hidePending_ = false;
    // Hidden with nothing asked of the window manager: a state it reports now is its doing of a
    // request it had before it saw the window hidden (a minimise from its list as a tab switch
    // hides the screen), and the account takes it. Not once the program has asked a state since.
    bool takesLateState_ = false;
    // Brought back (restored or maximised) before the window manager had done the minimise asked
    // before: the toolkit's map of the window still shown is no request the window manager sees,
    // and a busy one minimises it late. The account then asks its state again, once.
    bool minimizeOutstanding_ = false;
    // Minimised, restored and minimised again before the window manager had done the first
    // minimise: a busy one does the restore after it and brings the window back late (for the
    // activation that came with the restore), once the last minimise was asked. The account then
    // asks that minimise again, once.
    bool restoreOutstanding_ = false;
    // Shown maximised and not yet mapped: the window manager maps such a window maximised as it
    // was shown, whatever the toolkit asks meanwhile. Openbox left a screen a load restored then
    // normal at the screen's size, and showed one a load minimised maximised.
    bool takingOnMaximized_ = false;
    // Restored or minimised meanwhile: asked once the window is mapped.
    bool stateOnTakeOn_ = false;
    bool applying_ = false;
};

} // namespace TheTovrik::platform

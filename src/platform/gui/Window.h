#pragma once

#include "platform/Guarded.h"
#include "platform/gui/GuiTypes.h"
#include "platform/gui/ToolTip.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TheTovrik::platform {

class Bitmap;
class DC;
class WindowWidget;
struct ScrollBarSet;

// What a scroll bar of a window shows: positions 0 to range − page; hidden when range ≤ page.
struct ScrollBarState {
    bool visible = false;
    int range = 0;
    int page = 0;
    int position = 0;
};

// Packs two signed 16-bit values the way mouse and size messages carry them.
constexpr LPARAM MakeLParam(int low, int high) {
    return static_cast<LPARAM>(static_cast<uint32_t>(static_cast<uint16_t>(low)) |
                               (static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16));
}
constexpr int LoWordSigned(LPARAM value) {
    return static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF));
}
constexpr int HiWordSigned(LPARAM value) {
    return static_cast<int16_t>(static_cast<uint16_t>((value >> 16) & 0xFFFF));
}

// A window and its message handlers. Every window message passes through WindowProc, which
// calls the typed handler; painting calls OnEraseBkgnd and OnPaint with a device context.
// All operations except PostMessage and SendMessage belong to the GUI thread. Whatever keeps a
// window it does not own holds it through a Guarded handle.
class Window : public virtual GuardedTarget, public ToolTip::Source {
public:
    Window();
    // Destroys the window when it still exists. By then the subclass is gone, so a subclass
    // with its own OnDestroy destroys the window in its own destructor.
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // A top-level window when parent is null, else a child at rect in the parent's client area.
    bool Create(Window* parent, const RECT& rect, std::string_view caption, bool visible = true);
    // Only for a top-level window, before Create: without a caption it has no frame.
    void SetCaptionless(bool captionless) { captionless_ = captionless; }
    // Only for a top-level window with a caption, before Create: a dialog's frame, with a close
    // box but no minimise or maximise box; only the program sizes it (MoveWindow). A window manager
    // that shows a minimise box on it anyway (openbox: its buttons do not follow what the window
    // asks for) gets the window back at once when the box is used.
    void SetDialogFrame(bool dialogFrame) { dialogFrame_ = dialogFrame; }
    bool HasDialogFrame() const { return dialogFrame_; }
    // Only for a top-level window with a caption, before Create: its rectangle (Create, MoveWindow,
    // GetWindowRect) is the outer one, title bar and frame included, as a main window's placement is
    // kept. The window manager tells the frame only once it shows the window; until then the
    // client takes the whole size, and it gives the frame its share the first time the window shows
    // normal, not maximised or minimised.
    void SetOuterPlacement(bool outer) { outerPlacement_ = outer; }
    // The boxes a top-level window asks the window manager for on its caption.
    struct CaptionBoxes {
        bool close = false;
        bool minimise = false;
        bool maximise = false;
        friend bool operator==(const CaptionBoxes&, const CaptionBoxes&) = default;
    };
    CaptionBoxes GetCaptionBoxes() const;
    // Only for a top-level window, before Create: it stays above its owner and is destroyed with
    // it.
    void SetOwner(Window* owner) { owner_ = owner; }
    Window* GetOwner() const { return owner_; }
    // The top-level windows of the program that have a screen presence, in no particular order.
    static std::vector<Window*> GetTopLevelWindows();
    // The window and its siblings (child windows of the same parent) from the bottom of their
    // stacking order to its top. Top-level windows have no stacking order to ask for here: they
    // come in the order of GetTopLevelWindows.
    std::vector<Window*> GetSiblingsBottomFirst() const;
    // Every window of the program, top-level or child, repaints.
    static void InvalidateAll();
    // A window without a screen presence: it receives posted, sent and timer messages only.
    bool CreateMessageOnly(std::string_view caption);
    // Sends WM_DESTROY, kills the window's timers and drops the messages still queued for it.
    void DestroyWindow();
    HWND GetSafeHwnd() const { return hwnd_; }
    static Window* FromHandle(HWND hwnd);
    static bool IsWindow(HWND hwnd);

    // See the free functions below.
    bool PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // WM_TIMER with the id every elapse milliseconds of the layer's clock; replaces a timer of the
    // same id. Returns the id, 0 when the window does not exist.
    UINT SetTimer(UINT id, UINT elapseMs);
    bool KillTimer(UINT id);

    // A frame may take the rectangle as where it goes back to (a minimised child frame).
    virtual void MoveWindow(const RECT& rect);
    RECT GetClientRect() const;
    // Position in the parent's client area (on the screen for a top-level window; the outer
    // rectangle for a window placed by it). A top-level window's is where the window system shows
    // it, or where the program has asked it to be while the window manager has yet to act; a
    // minimised one's is where it comes back to.
    RECT GetWindowRect() const;
    // The size of the window rectangle as the window's contents are laid out now: until the
    // window system has done a move the program asked, the size before, which the client areas of
    // the window and its children still have.
    SIZE GetLaidOutSize() const;
    // Laid out at the size the program holds for the window: not while the window system reports a
    // size on the way (a stale one, that of its minimise, a maximise it has yet to finish).
    bool IsAtHeldSize() const;
    void ShowWindow(bool show);
    bool IsWindowVisible() const;
    void EnableWindow(bool enable);
    bool IsWindowEnabled() const;
    void Invalidate(bool erase = true);
    void InvalidateRect(const RECT& rect, bool erase = true);
    // Paints what is invalid now instead of at the next turn of the loop (what is invalid in the
    // window's top-level window), and nothing when nothing is.
    void UpdateWindow();
    // A shown top-level window the window system has not put on screen yet is put there and
    // painted now: the window system's pending events (never input) are delivered, and with them
    // whatever else was posted. For a window the user should see before what is built next.
    void ShowOnScreenNow();
    void SetFocus();
    // The keyboard moved here by the keyboard (Tab): a control shows its focus frame, which the
    // toolkit's style draws only then.
    void SetFocusFromKeyboard();
    static Window* GetFocus();
    // The window inside this one's top-level window that keys typed there reach, whether or not
    // that top-level window is the active one; null when there is none.
    Window* GetFocusInTopLevel() const;
    // Makes a top-level window the one the user works in.
    void SetActiveWindow();
    // What the frame adds to the client area of a top-level window (0 for a child).
    SIZE GetFrameSize() const;
    void SetWindowText(std::string_view text);
    std::string GetWindowText() const;
    Window* GetParent() const { return parent_; }

    // Escape and Enter belong to the dialog, whichever of its child windows has the keyboard,
    // unless that child takes the key itself (a multi-line edit its Enter, an open list its
    // Escape). A dialog is a top-level window that answers IsDialogWindow.
    virtual bool IsDialogWindow() const { return false; }
    virtual bool WantsDialogKey(UINT) const { return false; }
    // A window that moves the focus among its own fields takes Tab itself, from whichever of its
    // child windows has the keyboard: the toolkit's focus chain would stop on those children.
    virtual bool MovesItsOwnFocus() const { return false; }
    // The window that takes the keyboard when this top-level window is activated while none of
    // its windows has it; null leaves it to the toolkit, which picks the first control in its chain.
    virtual Window* GetActivationFocus() { return nullptr; }
    // A top-level window this one opened to be typed into (a popup editor), for as long as it is
    // open. The window manager gives it the keyboard only some time after it asked, and keys typed
    // meanwhile still reach this window: they are that window's, in the order typed, as if it had
    // had the keyboard at once. Null when there is none.
    virtual Window* GetTypeAheadWindow() { return nullptr; }
    // For a key pressed in this child window: gives a dialog key to the dialog around it; true
    // when the dialog took it and the child must not see it.
    bool RouteDialogKey(UINT key, LPARAM keyData);
    // The colour the default background erase uses.
    void SetBackgroundColor(COLORREF color) { background_ = color; }
    COLORREF GetBackgroundColor() const { return background_; }
    // The toolkit's scroll bars along the right (SB_VERT) and bottom (SB_HORZ) edges: a bar shows
    // while range exceeds page and takes its room from the client area. Moving a bar (dragging,
    // its arrows, the wheel over the window) sends WM_VSCROLL or WM_HSCROLL with SB_THUMBTRACK
    // and the new position in the high word; setting it here sends nothing.
    void SetScrollBar(int bar, int range, int page, int position);
    ScrollBarState GetScrollBar(int bar) const;
    // The width of a vertical bar (and height of a horizontal one).
    static int GetScrollBarSize();
    // Child windows are placed at their rectangles shifted by this origin and report their
    // rectangles without it, so a scrolled window moves its children by changing it.
    void SetChildOrigin(POINT origin);
    POINT GetChildOrigin() const { return childOrigin_; }
    // Renders the window as it would appear now and writes it as a PNG file.
    bool SaveAsPng(const std::string& path);
    // Renders the window with its background and child windows into a 32-bit bitmap, at its top
    // left (the original platform's WM_PRINT). False when the window does not exist.
    bool PrintWindow(Bitmap& bitmap);

    // A device context that draws on the window outside its paint, in client coordinates; null
    // when the window does not exist. What it draws shows at the next turn of the loop (one that
    // draws nothing shows nothing) and stays until the window is invalidated, which repaints it
    // from its state. Keep it short-lived: a second one asked for while the first lives draws on a
    // scratch copy and only forces that repaint.
    std::unique_ptr<DC> GetClientDC();
    POINT ClientToScreen(POINT point) const;

    // Mouse capture: while a window holds it, it is the one that follows the mouse. Returns the
    // window that held it before.
    Window* SetCapture();
    static Window* GetCapture();
    static void ReleaseCapture();

    // Minimised, maximised (top-level windows here; a child frame may have a minimised form of
    // its own).
    virtual bool IsIconic() const;
    bool IsZoomed() const;
    // Minimises, or brings back from minimised or maximised to the normal size (top-level windows).
    // A hidden window stays hidden and shows so when it is next shown. A shown window the window
    // system has yet to show minimises once it shows, and counts as minimised meanwhile.
    virtual void ShowMinimized();
    virtual void ShowRestored();
    // Minimised without being shown: a hidden window shows minimised when it is next shown. The
    // same as ShowMinimized for a top-level window; a child frame may tell the two apart.
    virtual void SetMinimized();
    // The rectangle the window has when not minimised.
    virtual RECT GetNormalWindowRect() const;
    // The smallest size the user can drag the window to (WM_GETMINMAXINFO's tracking minimum).
    virtual SIZE GetMinTrackSize() const;

    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    // Tool tips: once enabled, a mouse resting over the window asks OnToolHitTest for the tool
    // under it, then OnToolTipText for the tool's text (ToolTip.h). A window has no tools.
    void EnableToolTips(bool enable = true) { toolTips_ = enable; }
    bool AreToolTipsEnabled() const { return toolTips_; }
    intptr_t OnToolHitTest(POINT, ToolInfo&) override { return -1; }
    std::string OnToolTipText(intptr_t /*id*/, int& /*maxWidth*/) override { return {}; }

protected:
    // The Qt side of the window, for the control wrappers of this folder.
    WindowWidget* GetWidget() const { return widget_; }
    // Messages without a handler of their own; private messages arrive here.
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // -1 makes Create fail.
    virtual int OnCreate() { return 0; }
    virtual void OnDestroy() {}
    // Returns true when the background is erased; the default fills it with the background colour.
    virtual bool OnEraseBkgnd(DC& dc);
    virtual void OnPaint(DC&) {}
    virtual void OnSize(UINT, int, int) {}
    virtual void OnMove(int, int) {}
    virtual void OnMouseMove(UINT, POINT) {}
    virtual void OnLButtonDown(UINT, POINT) {}
    virtual void OnLButtonUp(UINT, POINT) {}
    virtual void OnLButtonDblClk(UINT, POINT) {}
    virtual void OnRButtonDown(UINT, POINT) {}
    virtual void OnRButtonUp(UINT, POINT) {}
    virtual void OnKeyDown(UINT, UINT, UINT) {}
    virtual void OnKeyUp(UINT, UINT, UINT) {}
    virtual void OnChar(UINT, UINT, UINT) {}
    virtual void OnSetFocus(Window*) {}
    virtual void OnKillFocus(Window*) {}
    // The keyboard focus moved to a window below this one, by whatever means (a control's own Tab,
    // a click, the program); child is this window's own child that holds it. Every window above
    // the focused one hears it, innermost first.
    virtual void OnChildFocus(Window* /*child*/) {}
    // A mouse button goes down on this window or on any window or control inside it, the control's
    // own parts included (WM_MOUSEACTIVATE). Every window from the pressed one up to its top-level
    // window hears it, innermost first, before the press is handled. A press on a disabled window
    // is the enabled one's around it; a window held under a modal dialog hears none.
    virtual void OnMouseActivate() {}
    // The window system activated (or deactivated) this top-level window (WM_NCACTIVATE): a window
    // manager's Alt+Tab or a click, or the program's own activation. A window held under a modal
    // dialog hears none: the dialog takes the activation back.
    virtual void OnNcActivate(bool /*active*/) {}
    // The default destroys the window.
    virtual void OnClose();
    virtual bool OnCommand(WPARAM, LPARAM) { return false; }
    virtual void OnTimer(UINT) {}
    virtual void OnHScroll(UINT, int) {}
    virtual void OnVScroll(UINT, int) {}

private:
    friend class WindowWidget;
    friend class ScriptedInput;

    bool Register(std::string_view caption);
    void MarkInvalid(bool erase);
    void Paint(DC& dc);
    Bitmap* FreeScratch(int width, int height);
    void LayoutScrollBars();
    bool IsPlacedOuter() const;
    // The frame's share of the size asked for, once the window manager has framed the window.
    void FitOuterSize();

    HWND hwnd_ = 0;
    Window* parent_ = nullptr;
    Window* owner_ = nullptr;
    WindowWidget* widget_ = nullptr;
    std::string caption_;
    COLORREF background_;
    bool eraseRequested_ = true;
    bool keepBackground_ = false;
    bool captionless_ = false;
    bool dialogFrame_ = false;
    bool outerPlacement_ = false;
    // The outer size asked for while the frame was not known yet.
    std::optional<SIZE> pendingOuterSize_;
    bool toolTips_ = false;
    std::map<UINT, int> timers_;
    // What client DCs drew on; shown instead of a repaint while surfaceCurrent_.
    std::unique_ptr<Bitmap> surface_;
    bool surfaceCurrent_ = false;
    bool painting_ = false;
    // Canvases of nested client DCs, reused once their DC is gone.
    std::vector<std::unique_ptr<Bitmap>> scratches_;
    std::unique_ptr<ScrollBarSet> scrollBars_;
    POINT childOrigin_;
};

// The platform's default minimum tracking size of a sizable window.
inline constexpr SIZE kDefaultMinTrackSize{136, 39};

// Never blocks; works from any thread. False when the window does not exist. A message that
// finds its window gone when it is due is dropped. Parameters carry numbers, never a pointer:
// what a message hands over waits, owned, in a PostedQueue of the window.
bool PostMessage(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// On the GUI thread calls the window procedure at once; from another thread waits until the GUI
// thread has handled the message. 0 when the window does not exist (any more).
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

} // namespace TheTovrik::platform

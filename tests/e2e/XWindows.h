#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

struct xcb_connection_t;

namespace TheTovrik::e2e {

// A rectangle on the X screen's root window, edges as the program's RECT has them.
struct XRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    friend bool operator==(const XRect&, const XRect&) = default;
};
void PrintTo(const XRect& rect, std::ostream* out);

// What the window manager's ICCCM WM_STATE property says of a client; Withdrawn also when it has
// none (never managed, or let go).
enum class WmState { Withdrawn = 0, Normal = 1, Iconic = 3 };
const char* WmStateName(WmState state);

// One top-level X window as the X server holds it.
struct XState {
    bool exists = false;
    // Mapped and viewable (its frame mapped too).
    bool viewable = false;
    // Mapped by its client, whether or not the frame around it is.
    bool mapped = false;
    // The client window on the root, and the window manager's frame around it (the client itself
    // when it has none).
    XRect client;
    XRect frame;
    WmState wmState = WmState::Withdrawn;
    // Named in the window manager's _NET_CLIENT_LIST.
    bool listed = false;
};
void PrintTo(const XState& state, std::ostream* out);

// The test's own look at the X windows of its display and the window manager's actions on them,
// sent as a pager or a task bar sends them, talking to the X server directly. Windows are X ids
// (the test control's "xid"). Every wait is bounded and says what it waited for.
class XWindows {
public:
    // ":N"; not connected (IsConnected false) when the display cannot be opened.
    explicit XWindows(const std::string& display);
    ~XWindows();
    XWindows(const XWindows&) = delete;
    XWindows& operator=(const XWindows&) = delete;
    bool IsConnected() const { return connection_ != nullptr; }

    XState State(uint32_t window);
    // _NET_CLIENT_LIST: the windows the window manager manages, oldest first.
    std::vector<uint32_t> ClientList();
    // _NET_ACTIVE_WINDOW, 0 for none.
    uint32_t ActiveWindow();

    // The window manager's own actions, each asked of it as a pager asks (source indication 2).
    // Brings the window up, from iconic too, as a pick from the window manager's window list does.
    void Activate(uint32_t window);
    // Moves and sizes the client window to `client` on the root (static gravity: the client's own
    // corner), as a drag of the window manager's title bar or edge ends.
    void MoveResize(uint32_t window, const XRect& client);
    // Iconifies it (WM_CHANGE_STATE), as a task bar does.
    void Iconify(uint32_t window);
    // A plain top-level window of the test's own, shown at `place`: another application's, for the
    // window manager to give the keyboard to. It goes with the connection.
    uint32_t OpenWindow(const XRect& place);

    // Polls the window's state until `condition` holds, within the bound; the failure names `what`
    // and the last state seen.
    ::testing::AssertionResult WaitFor(uint32_t window, const std::function<bool(const XState&)>& condition,
                                       const std::string& what);

private:
    uint32_t Atom(const char* name);
    std::vector<uint32_t> Cardinals(uint32_t window, uint32_t property, uint32_t type);
    void SendToRoot(uint32_t window, uint32_t type, const uint32_t (&data)[5]);

    xcb_connection_t* connection_ = nullptr;
    uint32_t root_ = 0;
};

} // namespace TheTovrik::e2e

/*
 * Looks at X windows through plain xcb requests and asks the window manager to act on them with
 * client messages sent to the root window. The constructor keeps the connection and the root only
 * when both are usable, and a state query without a connection answers with an empty state. State
 * gathers what several separate requests say about one window into an XState. The actions wait for
 * no answer, so a caller learns their effect by polling with WaitFor, which calls State until a
 * condition holds and reports the last state seen.
 */
#include "e2e/XWindows.h"

#include "e2e/WorkstationRun.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace TheTovrik::e2e {

namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// xcb hands each reply over as a malloc'd block the caller must free. A failed request gives null,
// which becomes an empty Reply, so callers test it before use.
template <typename T>
Reply<T> Take(T* reply) {
    return Reply<T>(reply, &std::free);
}

// _NET_MOVERESIZE_WINDOW's flags: static gravity, all four values given, from a pager.
constexpr uint32_t kStaticGravity = 10;
constexpr uint32_t kAllValues = 0xF << 8;
constexpr uint32_t kFromPager = 2;

} // namespace

void PrintTo(const XRect& rect, std::ostream* out) {
    *out << "{" << rect.left << ", " << rect.top << ", " << rect.right << ", " << rect.bottom << "}";
}

const char* WmStateName(WmState state) {
    switch (state) {
    case WmState::Normal:
        return "Normal";
    case WmState::Iconic:
        return "Iconic";
    case WmState::Withdrawn:
        break;
    }
    // Withdrawn leaves the switch to end here, so a value outside the enumerators gets a name too
    // instead of running off the end.
    return "Withdrawn";
}

void PrintTo(const XState& state, std::ostream* out) {
    // The other members still hold their defaults here and would read like a real window at 0, 0.
    if (!state.exists) {
        *out << "no such window";
        return;
    }
    *out << (state.viewable ? "viewable" : state.mapped ? "mapped, not viewable" : "unmapped") << ", client ";
    PrintTo(state.client, out);
    *out << ", frame ";
    PrintTo(state.frame, out);
    *out << ", WM_STATE " << WmStateName(state.wmState) << (state.listed ? ", listed" : ", not listed");
}

XWindows::XWindows(const std::string& display) {
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(display.c_str(), &screenNumber);
    // xcb_connect gives an object even when it fails, so the error has to be asked for and the
    // object still released.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // rem counts the screens left, this one included. Screen 0 takes no step; a number past the
    // last screen runs rem down to 0 and is refused below.
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem) {
        xcb_disconnect(connection);
        return;
    }
    root_ = screens.data->root;
    // Stored last: a connection_ that is set means root_ is valid too.
    connection_ = connection;
}

XWindows::~XWindows() {
    if (connection_)
        xcb_disconnect(connection_);
}

uint32_t XWindows::Atom(const char* name) {
    // The 0 lets the server create a name it does not know yet, so a property nobody has set gives
    // a valid atom and then simply reads as absent.
    auto reply = Take(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : static_cast<uint32_t>(XCB_ATOM_NONE);
}

std::vector<uint32_t> XWindows::Cardinals(uint32_t window, uint32_t property, uint32_t type) {
    // The length is counted in 32-bit units, so at most 1024 values come back.
    auto reply = Take(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, property, type, 0, 1024), nullptr));
    // An absent property answers with type none and format 0, so it ends here as an empty list,
    // like a failed request.
    if (!reply || reply->format != 32 || reply->type != type)
        return {};
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes: 12 bytes are 3 values.
    return std::vector<uint32_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

// Each part is its own round trip, so the window can change or vanish between them. Losing any of
// the first three replies counts as no window.
XState XWindows::State(uint32_t window) {
    XState state;
    if (!connection_ || window == 0)
        return state;
    auto attributes =
        Take(xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr));
    auto geometry = Take(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
    // A managed window's own geometry is relative to its frame; translating its corner 0, 0 gives
    // the place on the root.
    auto onRoot = Take(xcb_translate_coordinates_reply(
        connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr));
    if (!attributes || !geometry || !onRoot)
        return state;
    state.exists = true;
    state.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    state.mapped = attributes->map_state != XCB_MAP_STATE_UNMAPPED;
    state.client = {onRoot->dst_x, onRoot->dst_y, onRoot->dst_x + geometry->width, onRoot->dst_y + geometry->height};
    // The frame: the window's ancestor that is a child of the root.
    uint32_t frame = window;
    // Window managers may nest several windows around a client, so this climbs until the parent is
    // the root. When a query fails on the way, the ancestor reached so far is used.
    for (;;) {
        auto tree = Take(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, frame), nullptr));
        if (!tree || tree->parent == root_ || tree->parent == XCB_WINDOW_NONE)
            break;
        frame = tree->parent;
    }
    state.frame = state.client;
    if (frame != window) {
        auto frameGeometry = Take(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, frame), nullptr));
        if (frameGeometry) {
            // The position is the border's outer corner but the width leaves the border out: x 10,
            // width 100, border 1 give edges 10 and 112.
            const int border = frameGeometry->border_width;
            state.frame = {frameGeometry->x, frameGeometry->y, frameGeometry->x + frameGeometry->width + 2 * border,
                           frameGeometry->y + frameGeometry->height + 2 * border};
        }
    }
    const uint32_t wmState = Atom("WM_STATE");
    // WM_STATE is the property's name and also its type, hence the atom twice.
    const std::vector<uint32_t> values = Cardinals(window, wmState, wmState);
    // Other values keep Withdrawn, so the cast yields nothing outside the enum.
    if (!values.empty() && (values[0] == 1 || values[0] == 3))
        state.wmState = static_cast<WmState>(values[0]);
    const std::vector<uint32_t> listed = ClientList();
    state.listed = std::find(listed.begin(), listed.end(), window) != listed.end();
    return state;
}

std::vector<uint32_t> XWindows::ClientList() {
    if (!connection_)
        return {};
    return Cardinals(root_, Atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
}

uint32_t XWindows::ActiveWindow() {
    if (!connection_)
        return 0;
    const std::vector<uint32_t> active = Cardinals(root_, Atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    return active.empty() ? 0 : active[0];
}

void XWindows::SendToRoot(uint32_t window, uint32_t type, const uint32_t (&data)[5]) {
    if (!connection_)
        return;
    xcb_client_message_event_t event;
    // The event goes out as raw bytes, so members not set below must not carry stack contents.
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    std::copy(std::begin(data), std::end(data), event.data.data32);
    // The substructure masks bring the message to the window manager, which listens for them on
    // the root; event.window names the window meant.
    xcb_send_event(connection_, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection_);
}

void XWindows::Activate(uint32_t window) {
    // Source, time (none), the requester's active window (none).
    SendToRoot(window, Atom("_NET_ACTIVE_WINDOW"), {kFromPager, XCB_CURRENT_TIME, 0, 0, 0});
}

void XWindows::MoveResize(uint32_t window, const XRect& client) {
    // The first value is 10 | 0xF00 | 0x2000 = 0x2F0A. A negative left or top keeps its bits in
    // the cast, so -5 travels as 0xFFFFFFFB and is read back as signed.
    SendToRoot(window, Atom("_NET_MOVERESIZE_WINDOW"),
               {kStaticGravity | kAllValues | (kFromPager << 12), static_cast<uint32_t>(client.left),
                static_cast<uint32_t>(client.top), static_cast<uint32_t>(client.Width()),
                static_cast<uint32_t>(client.Height())});
}

void XWindows::Iconify(uint32_t window) {
    constexpr uint32_t kIconicState = 3;
    SendToRoot(window, Atom("WM_CHANGE_STATE"), {kIconicState, 0, 0, 0, 0});
}

uint32_t XWindows::OpenWindow(const XRect& place) {
    if (!connection_)
        return 0;
    // The id is made on the client side and no reply is awaited, so a returned id does not prove
    // the window exists yet. The place needs a width and height above zero, which X demands.
    const uint32_t window = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, root_, static_cast<int16_t>(place.left),
                      static_cast<int16_t>(place.top), static_cast<uint16_t>(place.Width()),
                      static_cast<uint16_t>(place.Height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      0, nullptr);
    xcb_map_window(connection_, window);
    xcb_flush(connection_);
    return window;
}

::testing::AssertionResult XWindows::WaitFor(uint32_t window, const std::function<bool(const XState&)>& condition,
                                             const std::string& what) {
    if (!connection_)
        return ::testing::AssertionFailure() << "no connection to the X server, waiting for " << what;
    // Lives outside the lambda so the failure text can show the last poll. The condition also sees
    // states with exists false, which lets a caller wait for a window to go.
    XState last;
    if (WorkstationRun::WaitUntil([&] {
            last = State(window);
            return condition(last);
        }))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "X window " << window << " not " << what << " within "
                                         << WorkstationRun::kWait.count() << " s; last seen: "
                                         << ::testing::PrintToString(last);
}

} // namespace TheTovrik::e2e

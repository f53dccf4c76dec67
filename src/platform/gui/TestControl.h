#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace TheTovrik::platform {

// The line an end-to-end test drives a running program through, as a user at the keyboard would,
// and reads back what the program shows. Test builds only: the program opens it when it was built
// with it and TOVRIK_TEST_CONTROL names the socket; only a process of the same user is heard.
//
// A request is one line: a command name and its words. The answer is zero or more lines, then a
// line holding only ".". An answer that starts with "ERR " says why the request failed. Input
// (clicks, keys, text, the close box) is queued and answered at once, then delivered by the loop,
// so that a modal window it opens does not hold the answer back.
//
// Commands every program has:
//   windows                 one line per shown top-level window: "<hwnd> <enabled> <title>"
//   focus                   "<hwnd>" of the window with the keyboard focus, or "0"
//   title <hwnd>            the window's text
//   click <hwnd> <x> <y>    a left click at a point of the window's client area
//   key <hwnd> <vk>         a key pressed and released (decimal virtual-key code)
//   type <hwnd> <text...>   the rest of the line typed as by its keys
//   closebox <hwnd>         the close box of a top-level window
//   grab <hwnd> <file>      the window as it looks now, as a PNG file
//   exposed <hwnd>          "1" while the window system shows the window's top-level window (a
//                           window manager has not minimised it away), else "0"
//   xid <hwnd>              the window system's id of the window's top-level window (on X, the
//                           client window's), "0" while it has none
//   boxes                   one line per shown message box, the active one last:
//                           "<caption> [<button>][<button>]... <text>", line breaks as '|'
//   boxbutton <label>       presses the button of that label ("Yes", "OK") in the last box
//   rclick <hwnd> <x> <y>   a right click at a point of the window's client area
//   menu                    the items of the open popup menu, one a line; none when none is open
//   menuitem <text...>      picks that item of the open popup menu
//   item <hwnd> <id>        the text of a control of a dialog made from a template
//   gone                    the top-level windows hidden since the last request, oldest first:
//                           "<title>|<text>|<text>...", the texts of its labels, edits and buttons
//                           in their order as they were when it went (a window shown and gone
//                           while the program could not answer, such as the status of a print)
//   pdfprinter <file>|-     the default printer prints into that PDF file; "-" takes it away
//   clipboard               the clipboard's text on one line, with \\, \r, \n and \t for a backslash,
//                           carriage return, line feed and tab
//   clipboard <text...>     puts the rest of the line on the clipboard, written as above, as another
//                           program copies it
// A <hwnd> of "focus" means the window with the keyboard focus.
class TestControlServer {
public:
    using Handler = std::function<std::vector<std::string>(const std::vector<std::string>& words)>;

    TestControlServer();
    ~TestControlServer();
    TestControlServer(const TestControlServer&) = delete;
    TestControlServer& operator=(const TestControlServer&) = delete;

    // Adds a command of the program's own; the words include the command name.
    void AddCommand(std::string name, Handler handler);
    // Listens at the socket path; false when it cannot.
    bool Listen(const std::string& path, uint32_t acceptedUid);
    // The answer to one request line, as the socket gives it (for the channel's own tests).
    std::vector<std::string> Execute(std::string_view line);

    // The socket path the environment names, empty when this build has no test control or the
    // variable is unset.
    static std::string RequestedPath();
    // When this build has test control and TOVRIK_TEST_HOLD names the point, the process stops
    // itself there (SIGSTOP) the first time it comes to it, so that a test finds it held at that
    // point, until SIGCONT.
    static void HoldAt(std::string_view point);
    // When this build has test control and TOVRIK_TEST_WAIT is "<point>:<fifo>", the thread that
    // first comes to the point waits there alone, the process's other threads going on, until the
    // test writes a byte to the fifo, or kWaitBoundMs has passed.
    static void WaitAt(std::string_view point);
    static constexpr int kWaitBoundMs = 60000;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace TheTovrik::platform

#pragma once

namespace TheTovrik {

class BaseApp;

namespace platform {
class TestControlServer;
}

// What an end-to-end test reads of the program beyond its windows:
//   status                the status bar's pane texts, one line each, then "connected <0|1>"
//   fields <hwnd>         the fields of a dialog or view: "<id> <type> <left> <top> <right> <bottom>
//                         <text>", the rectangle in the window's client coordinates, the text as shown
//   fieldtitle <hwnd> <id>  the title of a field of a dialog or view (a status line's text)
//   manual <hwnd> <id>    the manual-entry code of a field of a dialog or view (0: the server's value)
//   editor <hwnd>         "<hwnd>" of the editor open on a field of the dialog or view, or "0"
//   views                 the image views: "<hwnd> <frame hwnd> <screen id> <update sequence> <tab> <title>",
//                         the tab by its name ("-" for none)
//   frames                "<update sequence> <end ns>" per frame ended since the last request: the
//                         newest update the image views had applied, the frame's end on the
//                         monotonic clock; the first request starts the record
//   captionbutton <frame> "<left> <top> <right> <bottom> <value>" of an image frame's caption
//                         button in the frame's own coordinates, or "none"
//   place <frame>         "<left> <top> <right> <bottom>" of an image frame, then the same of the area
//                         it lives in (the image area, or the screen below the toolbar window), both
//                         in the frame's placement coordinates
//   framestate <frame>    "<minimised> <shown>" of an image frame, each 0 or 1
//   lock <view hwnd>      "<locked> <owned>" of an image view, each 0 or 1: locked while another
//                         user owns the image (the view then ignores the user's edits)
//   command <id>          a menu or toolbar command posted to the main frame
//   open <screen> <ver>   opens an image of the screen through the view manager, as at start-up
//                         ("ERR" while the server's catalogue does not hold the screen)
//   post <hwnd> <id>      a command posted to a window, e.g. an image frame or view
//   move <hwnd> <x> <y>   moves the window, keeping its size
//   tab <index>           switches to the workspace tab (the index modulo the tab count)
//   restoretimeout <s>    the seconds a restore after a reconnection waits for each image from
//                         now on (300 otherwise)
void AddProgramTestCommands(platform::TestControlServer& server, BaseApp& app);

} // namespace TheTovrik

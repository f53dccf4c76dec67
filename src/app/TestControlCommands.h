#pragma once

namespace TheTovrik {

class TovrikApp;

namespace platform {
class TestControlServer;
}

// What an end-to-end test reads of the program beyond its windows:
//   status                the status bar's pane texts, one line each, then "connected <0|1>"
//   fields <hwnd>         the fields of a dialog or view: "<id> <type> <left> <top> <right> <bottom>
//                         <text>", the rectangle in the window's client coordinates, the text as shown
//   editor <hwnd>         "<hwnd>" of the editor open on a field of the dialog or view, or "0"
//   views                 the image views: "<hwnd> <frame hwnd> <screen id> <update sequence> <title>"
//   command <id>          a menu or toolbar command posted to the main frame
void AddProgramTestCommands(platform::TestControlServer& server, TovrikApp& app);

} // namespace TheTovrik

#pragma once

#include "e2e/WorkstationRun.h"
#include "e2e/XWindows.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace TheTovrik::e2e {
class OwnXServer;
}

// The steps of floating mode under a window manager, and the judge that after each compares every
// screen as the program holds it with its X window: the table of paths and the random walk share them.
namespace TheTovrik::e2e::floating {

inline constexpr const char* kTabNames[] = {"One", "Two", "Three", "Four"};

// A floating screen as the program holds it, and its X window.
struct Held {
    bool minimised = false;
    bool maximised = false;
    bool shown = false;
    // Where the program says the window is, and where it is when neither minimised nor maximised.
    XRect place;
    XRect normal;
    uint32_t xid = 0;
};

// Empty when the frame is gone.
std::optional<Held> HeldOf(WorkstationRun& run, const std::string& frame);

// What the program holds of the screen and what the X server shows of its window, as one line.
std::string Described(const ShownView& view, const std::optional<Held>& held, const XState& x);

// Empty when the program's account of the screen is what the X server shows: a screen of the tab
// in front shown, minimised as an iconic window, otherwise mapped where the program says; one of
// another tab withdrawn, out of the window manager's list; and every place with a size.
std::string Disagreement(const Held& held, const XState& x, bool ofTabInFront);

// Drives the program through steps and checks that every screen's place and state as the program
// holds it is the X window's.
struct Path {
    Path(WorkstationRun& run, const OwnXServer& x);
    // A window manager held by a path that ended early runs again.
    ~Path();
    Path(const Path&) = delete;
    Path& operator=(const Path&) = delete;

    // Every screen agrees with its X window, within the bound.
    void AllAgree(const std::string& after);
    ShownView ViewOf(int screen);
    // Waits until the screen's account holds.
    void WaitHeld(int screen, const std::function<bool(const Held&)>& condition, const std::string& what);

    WorkstationRun& run_;
    const OwnXServer& server_;
    bool windowManagerHeld_ = false;
    // The program stopped: what it held of each screen as it stopped, by the screen's id.
    bool programHeld_ = false;
    bool serverHeld_ = false;
    std::map<int, Held> heldAsProgramStopped_;
    XWindows x_;
    bool floating_ = true;
    int front_ = 0;
    // The tab in front as "Last" was saved, by the walk's Save or by a quit.
    int savedFront_ = 0;
    std::map<int, XRect> noted_;
};

enum class Do {
    Open,          // the screen opened on the tab in front
    OpenAndMove,   // opened and moved by the program to x, y as soon as its frame is there
    MinimiseByBox, // its caption's minimise box
    Maximise,      // Toggle Zoom on the screen in use, to the preset that maximises
    Restore,       // opened again: the program brings the open screen back
    Move,          // moved by the program to x, y
    WmMove,        // the window manager moves it to x, y
    WmSize,        // the window manager sizes it, its top-left kept, to x wide and y high
    WmIconify,     // the window manager iconifies it, as a task bar does
    WmActivate,    // the window manager brings it up, as a pick from its window list
    WmHold,        // the window manager stopped, as on a busy machine: it keeps what it is asked
    WmLetGo,       // the window manager runs again and does what it kept
    ProgramHold,   // the program stopped, as on a busy machine: the window system's reports wait for it
    ProgramLetGo,  // the program runs again and reads all that waited at once
    ServerHold,    // the server stopped: what the program sends it waits, and so do its answers
    ServerLetGo,   // the server runs again and takes what waited
    Tab,           // tab x put in front
    Save,          // Save Workspace as "Last"
    Load,          // Load Workspace: the one saved
    Restart,       // quit and start: "Last" brings the screens back
    ToFloating,    // MDI to floating mode through the settings and their restart
    Note,          // remember the screen's normal place
    ExpectNoted,   // the screen at the place remembered
    ExpectAt,      // the screen's normal place at x, y
    ExpectMinimised,
    ExpectNormal,  // neither minimised nor maximised
    ExpectMaximised,
    ExpectZoom,    // the screen's image drawn at x hundredths of its size
    ExpectLive,    // the screen updated by the server
};

struct Step {
    Do what;
    int screen = 0;
    int x = 0;
    int y = 0;
};

const char* NameOf(Do what);
// "window manager move 42 300 200".
std::string Described(const Step& step);

// Takes the step; the judge is the caller's.
void Take(Path& path, const Step& step);

// The program of the run under a window manager on its own X server, with the first zoom preset
// maximising, started and logged on; floating mode asked or not.
void StartUnderTheWindowManager(WorkstationRun& run, const OwnXServer& x, bool floating);

} // namespace TheTovrik::e2e::floating

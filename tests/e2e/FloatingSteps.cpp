/*
 * Drives a workstation program through scripted steps under an X window manager and checks that
 * its screens, as the program reports them, match their X windows. Take carries out a step through
 * the program's own commands, through requests to the window manager, or by stopping and
 * continuing processes, and records in the Path what later steps rely on: the tab in front, the
 * tab last saved, the processes held and the places noted. HeldOf reads the program's side, the
 * Path's x_ the X side, and Disagreement compares them. AllAgree and WaitHeld poll, because the
 * two sides settle at different times. Steps need the running, logged-on program that
 * StartUnderTheWindowManager sets up.
 */
#include "e2e/FloatingSteps.h"

#include "e2e/E2eSteps.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <iterator>
#include <sstream>
#include <vector>

namespace TheTovrik::e2e::floating {

namespace {

constexpr int kToggleZoomCommand = 32791;
constexpr int kLoadWorkspaceCommand = 32777;
constexpr const char* kWorkspaceList = "RetrieveObject class 103 object 00000000-0000-0000-0000-000000000000";
// Replies come back as a list of lines, so a comparison with this accepts exactly one line and
// nothing beside it.
const std::vector<std::string> kOk = {"OK"};

} // namespace

// Puts three separate questions to the program, so the answers can come from slightly different
// moments; pollers call it again until the picture settles. Empty means that some reply had the
// wrong number of values, which the callers treat as a screen that is gone.
std::optional<Held> HeldOf(WorkstationRun& run, const std::string& frame) {
    const std::vector<int> placement = AskNumbers(run, "placement " + frame);
    const std::vector<int> place = FramePlace(run, frame);
    const std::vector<int> xid = AskNumbers(run, "xid " + frame);
    // The counts have to be checked before the indexing below; of the eight numbers of the place
    // only the first four are used.
    if (placement.size() != 7u || place.size() != 8u || xid.size() != 1u)
        return std::nullopt;
    // A placement of 1 0 0 10 20 310 220 reads as shown, neither minimised nor maximised, with the
    // normal place from 10, 20 to 310, 220.
    return Held{placement[0] == 1,
                placement[1] == 1,
                placement[2] == 1,
                {place[0], place[1], place[2], place[3]},
                {placement[3], placement[4], placement[5], placement[6]},
                static_cast<uint32_t>(xid[0])};
}

std::string Described(const ShownView& view, const std::optional<Held>& held, const XState& x) {
    std::ostringstream text;
    text << "screen " << view.screenId << " on tab " << view.tab << ": ";
    if (!held) {
        text << "gone";
        return text.str();
    }
    text << (held->shown ? "shown" : "hidden") << (held->minimised ? ", minimised" : "")
         << (held->maximised ? ", maximised" : "") << " at " << ::testing::PrintToString(held->place) << ", normal "
         << ::testing::PrintToString(held->normal) << "; X window " << held->xid << ": " << ::testing::PrintToString(x);
    return text.str();
}

// Returns the first mismatch found, or an empty string when the two sides agree. The order
// matters: being hidden is judged before being minimised, so a minimised screen on a tab behind
// must have a withdrawn X window, not an iconic one.
std::string Disagreement(const Held& held, const XState& x, bool ofTabInFront) {
    if (held.shown != ofTabInFront)
        return ofTabInFront ? "the program hides a screen of the tab in front" : "the program shows a screen behind";
    if (held.place.Width() <= 0 || held.place.Height() <= 0 || held.normal.Width() <= 0 || held.normal.Height() <= 0)
        return "a place of no size";
    // Minimised and maximised screens are let off, since their present place may differ from the
    // normal one they go back to.
    if (!held.minimised && !held.maximised && held.place != held.normal)
        return "a normal screen away from its normal place";
    if (!x.exists)
        return "no X window";
    // The conditions joined by || are taken together before the ?, so any one of them is enough to
    // report the mismatch.
    if (!held.shown)
        return x.mapped || x.wmState != WmState::Withdrawn || x.listed ? "hidden, the X window not withdrawn" : "";
    // Unlike a hidden screen, a minimised one must still be listed while its window is iconic.
    if (held.minimised)
        return x.viewable || x.wmState != WmState::Iconic || !x.listed ? "minimised, the X window not iconic" : "";
    if (!x.viewable || x.wmState != WmState::Normal || !x.listed)
        return "shown, the X window not";
    // Compared with the present place, not the normal one, so the check holds for a maximised
    // screen too.
    return x.client == held.place ? "" : "the X window elsewhere";
}

Path::Path(WorkstationRun& run, const OwnXServer& x) : run_(run), server_(x), x_(x.Display()) {}

// Lets go of whatever a path still holds, including when a failed assertion ended it between a
// hold and its release; a stopped process would otherwise stay stopped.
Path::~Path() {
    if (windowManagerHeld_)
        server_.HoldWindowManager(false);
    // The pid must be positive: kill takes 0 as the caller's own process group and -1 as every
    // process it may signal.
    if (const pid_t program = run_.GetProgramPid(); programHeld_ && program > 0)
        ::kill(program, SIGCONT);
    if (const pid_t server = run_.GetServerPid(); serverHeld_ && server > 0)
        ::kill(server, SIGCONT);
}

// Passes on the first round in which all views agree at once; agreement of different views in
// different rounds does not count. With no views a round agrees at once.
void Path::AllAgree(const std::string& after) {
    std::string seen;
    const bool agreed = WorkstationRun::WaitUntil([&] {
        // Started afresh each round, so a failure prints only the last round.
        seen.clear();
        bool all = true;
        const std::vector<ShownView> views = run_.Views();
        for (const ShownView& view : views) {
            const std::optional<Held> held = HeldOf(run_, view.frame);
            const XState x = held ? x_.State(held->xid) : XState{};
            // The tab expected in front is the Path's own record, not something asked of the
            // program, so each step that changes the tab has to keep front_ up to date.
            const std::string wrong = held ? Disagreement(*held, x, view.tab == kTabNames[front_]) : std::string("gone");
            // No early exit here: the views after a mismatch are still described for the failure
            // message.
            all = all && wrong.empty();
            seen += "\n  " + (wrong.empty() ? std::string("agrees: ") : wrong + ": ") + Described(view, held, x);
        }
        return all;
    });
    ASSERT_TRUE(agreed) << "after " << after << ", tab " << kTabNames[front_]
                        << " in front, the program's screens as the X server shows them, at the bound:" << seen;
}

ShownView Path::ViewOf(int screen) {
    return LiveViewOf(run_, screen);
}

// Looks the view up once, then asks about its frame until the condition holds. The last reading is
// kept outside the lambda so that the failure message can describe it. A failed assertion returns
// only from this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE.
void Path::WaitHeld(int screen, const std::function<bool(const Held&)>& condition, const std::string& what) {
    const ShownView view = ViewOf(screen);
    ASSERT_FALSE(view.frame.empty());
    std::optional<Held> held;
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return (held = HeldOf(run_, view.frame)) && condition(*held); }))
        << "screen " << screen << " " << what << ": " << Described(view, held, held ? x_.State(held->xid) : XState{});
}

// The enum value is the index, so the names must stand in the order of Do.
const char* NameOf(Do what) {
    static const char* const kNames[] = {"open",
                                         "open and move",
                                         "minimise by the box",
                                         "maximise",
                                         "restore",
                                         "move",
                                         "window manager move",
                                         "window manager size",
                                         "window manager iconify",
                                         "window manager activate",
                                         "window manager held",
                                         "window manager let go",
                                         "program held",
                                         "program let go",
                                         "server held",
                                         "server let go",
                                         "tab",
                                         "save",
                                         "load",
                                         "restart",
                                         "to floating mode",
                                         "note",
                                         "expect noted",
                                         "expect at",
                                         "expect minimised",
                                         "expect normal",
                                         "expect maximised",
                                         "expect zoom",
                                         "expect live"};
    // Checks the count only, not the order: 29 names require ExpectLive to have the value 28 and
    // to stay the last step.
    static_assert(std::size(kNames) == static_cast<size_t>(Do::ExpectLive) + 1, "a name for every step");
    return kNames[static_cast<int>(what)];
}

// Prints all the numbers whether the step uses them or not: a tab step with screen 0 and x 2 gives
// "tab 0 2 0".
std::string Described(const Step& step) {
    return std::string(NameOf(step.what)) + " " + std::to_string(step.screen) + " " +
           std::to_string(step.x) + " " + std::to_string(step.y);
}

// What x and y mean depends on the step: a corner for moves, a width and height for a window
// manager size, a tab index for a tab, hundredths for a zoom. Some steps return before their
// effect shows, and an expect step or AllAgree then waits for it. A failed assertion leaves the
// rest of the step undone.
void Take(Path& path, const Step& step) {
    WorkstationRun& run = path.run_;
    const auto moveTo = [&](const std::string& frame) {
        ASSERT_EQ(run.Ask("move " + frame + " " + std::to_string(step.x) + " " + std::to_string(step.y)), kOk);
    };
    switch (step.what) {
    case Do::Open:
    case Do::Restore:
        OpenScreen(run, step.screen);
        // The server held, the screen opens once it runs again.
        if (path.serverHeld_)
            return;
        // A restore is the same request as an open, but it has to wait until the program no longer
        // reports the screen as minimised; an open only needs a live view.
        if (step.what == Do::Restore)
            ASSERT_NO_FATAL_FAILURE(path.WaitHeld(step.screen, [](const Held& h) { return !h.minimised; }, "restored"));
        else
            ASSERT_FALSE(path.ViewOf(step.screen).frame.empty());
        return;
    case Do::OpenAndMove: {
        // Counted before opening, so that the new view can be told by the longer list: with 2
        // views before, the last frame is taken once 3 are listed.
        const size_t before = run.Views().size();
        OpenScreen(run, step.screen);
        std::string frame;
        ASSERT_TRUE(WorkstationRun::WaitUntil([&] {
            const std::vector<ShownView> views = run.Views();
            if (views.size() > before)
                frame = views.back().frame;
            return !frame.empty();
        })) << "screen " << step.screen << " opened";
        // Sent as soon as the frame is known, before the wait for a live view below, so the move
        // can meet a screen that is still opening.
        ASSERT_NO_FATAL_FAILURE(moveTo(frame));
        ASSERT_FALSE(path.ViewOf(step.screen).frame.empty());
        return;
    }
    case Do::MinimiseByBox:
        ASSERT_NO_FATAL_FAILURE(MinimiseByItsBox(run, path.ViewOf(step.screen)));
        return;
    case Do::Maximise:
        // The command carries no screen, so the step's screen number has no effect here.
        ASSERT_EQ(run.Ask("command " + std::to_string(kToggleZoomCommand)), kOk);
        return;
    case Do::Move:
        ASSERT_NO_FATAL_FAILURE(moveTo(path.ViewOf(step.screen).frame));
        return;
    case Do::WmMove:
    case Do::WmSize:
    case Do::WmIconify:
    case Do::WmActivate: {
        std::optional<Held> held;
        if (!path.programHeld_)
            held = HeldOf(run, path.ViewOf(step.screen).frame);
        else if (const auto kept = path.heldAsProgramStopped_.find(step.screen); kept != path.heldAsProgramStopped_.end())
            held = kept->second;
        // A stopped program cannot answer, so while it is held the state comes from the copy
        // ProgramHold took; a screen not in that copy fails here.
        ASSERT_TRUE(held.has_value()) << "screen " << step.screen << " held by the program";
        // A size keeps the corner and a move keeps the size. From a normal place of 10, 20 to 310,
        // 220, a size of 400, 300 asks for 10, 20 to 410, 320, and a move to 50, 60 asks for 50,
        // 60 to 350, 260.
        if (step.what == Do::WmIconify)
            path.x_.Iconify(held->xid);
        else if (step.what == Do::WmActivate)
            path.x_.Activate(held->xid);
        else if (step.what == Do::WmSize)
            path.x_.MoveResize(held->xid, {held->normal.left, held->normal.top, held->normal.left + step.x,
                                           held->normal.top + step.y});
        else
            path.x_.MoveResize(held->xid,
                               {step.x, step.y, step.x + held->normal.Width(), step.y + held->normal.Height()});
        // The window manager acts on the request some time later: until it has, the program and
        // the X window still agree on the place and state before, and a note taken then is of
        // that place. A step after an iconify it has yet to do raced it: one that hid the screen
        // first (a tab switch) had openbox drop the iconify, and the screen never minimised.
        if (step.what == Do::WmIconify && !path.windowManagerHeld_) {
            // Skipped while the window manager is held, as it cannot act on the request until it
            // is let go.
            ASSERT_TRUE(path.x_.WaitFor(held->xid, [](const XState& x) { return x.wmState == WmState::Iconic; },
                                        "iconified by the window manager"));
        }
        if ((step.what == Do::WmMove || step.what == Do::WmSize) && !held->minimised && !held->maximised) {
            // With the program stopped the window may still be where the window manager has yet to
            // put it as the program asked: done once it is where this step moves it.
            const auto done = [&](const XState& x) {
                // With the program running, any change from the place read before the request ends
                // the wait, so the step has to ask for a place or size that differs from the
                // present one.
                return path.programHeld_ && step.what == Do::WmMove
                           ? x.client.left == step.x && x.client.top == step.y
                           : x.client != held->place;
            };
            XState x;
            ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return done(x = path.x_.State(held->xid)); }))
                << "the window manager's move or size of screen " << step.screen << " done: "
                << ::testing::PrintToString(x);
        }
        return;
    }
    // The states are read before the stop, because the window manager steps need the X window ids
    // and places while the program cannot reply. An earlier copy is dropped first, so no screen
    // closed since then lingers in it.
    case Do::ProgramHold:
        path.heldAsProgramStopped_.clear();
        for (const ShownView& view : run.Views()) {
            if (const std::optional<Held> held = HeldOf(run, view.frame))
                path.heldAsProgramStopped_[view.screenId] = *held;
        }
        ASSERT_NO_FATAL_FAILURE(HoldProcess(run.GetProgramPid()));
        // Set only once the hold has succeeded, since a failed assertion above returns first; the
        // destructor goes by this flag.
        path.programHeld_ = true;
        return;
    case Do::ServerHold:
        ASSERT_NO_FATAL_FAILURE(HoldProcess(run.GetServerPid()));
        path.serverHeld_ = true;
        return;
    case Do::ServerLetGo:
        ASSERT_EQ(::kill(run.GetServerPid(), SIGCONT), 0);
        path.serverHeld_ = false;
        return;
    // Makes up for the check that an open skips while the server is held, so it belongs after the
    // server is let go.
    case Do::ExpectLive:
        ASSERT_FALSE(path.ViewOf(step.screen).frame.empty()) << "screen " << step.screen << " updated";
        return;
    case Do::ProgramLetGo:
        ASSERT_EQ(::kill(run.GetProgramPid(), SIGCONT), 0);
        path.programHeld_ = false;
        return;
    case Do::WmHold:
    case Do::WmLetGo:
        path.server_.HoldWindowManager(step.what == Do::WmHold);
        path.windowManagerHeld_ = step.what == Do::WmHold;
        return;
    // The same index goes to the program and into front_, where AllAgree uses it to look up the
    // tab's name.
    case Do::Tab:
        ASSERT_EQ(run.Ask("tab " + std::to_string(step.x)), kOk);
        path.front_ = step.x;
        return;
    case Do::Save:
        // Under "Last", which the quit saves over: the start loads it without asking.
        ASSERT_NO_FATAL_FAILURE(SaveWorkspaceAs(run, "Last"));
        path.savedFront_ = path.front_;
        return;
    case Do::Load: {
        // Done once the server has been asked for the workspace and the program has laid it out
        // (its workspace commands open again): a step before then met the load half done, and the
        // tab it put in front as it ended was not the one the step had.
        const auto loads = [&] {
            const std::vector<std::string> lines = run.Transcript();
            // The list text begins with the shorter text, so its lines are in both counts and the
            // difference leaves the other retrievals: 5 lines with 2 for the list give 3.
            return CountLines(lines, "RetrieveObject class 103 object ") - CountLines(lines, kWorkspaceList);
        };
        const size_t before = loads();
        ASSERT_EQ(run.Ask("command " + std::to_string(kLoadWorkspaceCommand)), kOk);
        // Both conditions are needed: a new retrieval shows only that the load has begun, and open
        // workspace commands alone could be the state from before it.
        ASSERT_TRUE(WorkstationRun::WaitUntil([&] {
            return loads() > before && run.Ask("workspacecommands") == std::vector<std::string>{"1"};
        })) << "the workspace loaded: " << ::testing::PrintToString(run.Transcript());
        path.front_ = path.savedFront_;
        return;
    }
    case Do::Restart:
    case Do::ToFloating: {
        // Counted while the old program still runs, as the number that has to come back after the
        // restart.
        const size_t views = run.Views().size();
        if (step.what == Do::ToFloating) {
            ASSERT_NO_FATAL_FAILURE(SwitchModeAndRestart(run, [] {}));
            path.floating_ = true;
        } else {
            ASSERT_NO_FATAL_FAILURE(Quit(run));
            ASSERT_TRUE(run.StartProgram()) << run.ProgramOutput();
            ASSERT_NO_FATAL_FAILURE(LogOnUnderAWindowManager(run));
        }
        // The quit saved "Last" as it was.
        path.savedFront_ = path.front_;
        // The count alone is not enough: each screen must also have been updated at least once, so
        // later steps do not meet screens still without data.
        ASSERT_TRUE(WorkstationRun::WaitUntil([&] {
            const std::vector<ShownView> shown = run.Views();
            return shown.size() == views &&
                   std::all_of(shown.begin(), shown.end(), [](const ShownView& view) { return view.updates > 0; });
        })) << "the screens back from Last: " << ::testing::PrintToString(run.Ask("views"));
        return;
    }
    case Do::Note: {
        const std::optional<Held> held = HeldOf(run, path.ViewOf(step.screen).frame);
        ASSERT_TRUE(held.has_value());
        // The normal place is noted, not the present one, so a note stays comparable while the
        // screen is minimised or maximised.
        path.noted_[step.screen] = held->normal;
        return;
    }
    case Do::ExpectNoted: {
        // A note of the same screen has to come earlier in the path, or there is no place to
        // compare with.
        const XRect noted = path.noted_[step.screen];
        ASSERT_NO_FATAL_FAILURE(path.WaitHeld(
            step.screen, [&](const Held& h) { return h.normal == noted; },
            "at its place " + ::testing::PrintToString(noted)));
        return;
    }
    // Compares only the corner of the normal place; the size is left open.
    case Do::ExpectAt:
        ASSERT_NO_FATAL_FAILURE(path.WaitHeld(
            step.screen, [&](const Held& h) { return h.normal.left == step.x && h.normal.top == step.y; },
            "at " + std::to_string(step.x) + ", " + std::to_string(step.y)));
        return;
    case Do::ExpectMinimised:
        ASSERT_NO_FATAL_FAILURE(path.WaitHeld(step.screen, [](const Held& h) { return h.minimised; }, "minimised"));
        return;
    case Do::ExpectNormal:
        ASSERT_NO_FATAL_FAILURE(
            path.WaitHeld(step.screen, [](const Held& h) { return !h.minimised && !h.maximised; }, "normal"));
        return;
    case Do::ExpectMaximised:
        ASSERT_NO_FATAL_FAILURE(path.WaitHeld(step.screen, [](const Held& h) { return h.maximised; }, "maximised"));
        return;
    case Do::ExpectZoom: {
        const std::string frame = path.ViewOf(step.screen).frame;
        std::vector<int> zoom;
        // The whole reply must be the one number, so an empty or longer reply keeps the wait
        // going. A step x of 50 stands for half size.
        ASSERT_TRUE(WorkstationRun::WaitUntil(
            [&] { return (zoom = AskNumbers(run, "zoom " + frame)) == std::vector<int>{step.x}; }))
            << "screen " << step.screen << " drawn at " << step.x << " hundredths of its size: "
            << ::testing::PrintToString(zoom);
        return;
    }
    }
}

// The profile values go in before the server and the program start, so that the program finds them
// at its first start. The FloatingMode line comes ahead of the section header, which keeps it out
// of WorkspaceSettings; without floating only the zoom preset is added.
void StartUnderTheWindowManager(WorkstationRun& run, const OwnXServer& x, bool floating) {
    ASSERT_NO_FATAL_FAILURE(RunUnderTheWindowManager(run, x));
    // The first zoom preset maximises.
    run.AddProfileValues(std::string(floating ? "\"FloatingMode\"=dword:00000001\n" : "") +
                             "\n[Software\\TheTOVRIK\\MorvelantDesktop\\WorkspaceSettings]\n"
                             "\"ZoomFactor1\"=\"-1.00\"\n",
                         "");
    ASSERT_TRUE(run.StartServer()) << run.ServerOutput();
    ASSERT_TRUE(run.StartProgram()) << run.ProgramOutput();
    ASSERT_NO_FATAL_FAILURE(LogOnUnderAWindowManager(run));
}

} // namespace TheTovrik::e2e::floating

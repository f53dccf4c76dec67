#include "e2e/RandomWalk.h"

#include "app/FrameMetrics.h"
#include "dialogs/LogonLayouts.h"
#include "dialogs/MessageBoxLayout.h"
#include "e2e/E2eSteps.h"
#include "common/BuildPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace TheTovrik::e2e {

namespace fs = std::filesystem;

namespace {

// The program's commands the walk gives, as the menus and toolbars give them.
constexpr int kPrintCommand = 32787;
constexpr int kSendCommand = 32782;
constexpr int kLockImageCommand = 32783;
constexpr int kToggleZoomCommand = 32791;
constexpr int kScaleSizingCommand = 51;
// The options hub's Connection Configuration button.
constexpr int kConnectionConfigurationButton = 4;

constexpr int kEscapeKey = 0x1B;
constexpr int kWalkEnterKey = 0x0D;
constexpr int kTabKey = 0x09;

// The test server's screens, each of version 1 until the server defines it anew.
constexpr int kScreens[] = {42, 43, 44, 45, 46, 47};

// How long the walk waits for a window a step opens before going on without it; not a fault,
// since the program may refuse (no view, a modal window already open, not connected).
constexpr std::chrono::seconds kOpenWait{2};

// Every kind of step and how often it comes, out of the sum of the weights.
struct StepKind {
    const char* name;
    int weight;
};
// clang-format off
constexpr StepKind kKinds[] = {
    // The user.
    {"open", 10}, {"close", 3}, {"move", 2}, {"type", 5}, {"editor", 5}, {"print", 2}, {"send", 2},
    {"lock", 2}, {"zoom", 2}, {"tab", 2}, {"reconnect", 2}, {"quit", 1}, {"poke", 4}, {"key", 4},
    // A screen minimised by its caption's minimise box, or a minimised one restored by its restore box.
    {"minimise", 2},
    // The Open dialog, left open for whatever comes next (a reconnection and its restore).
    {"opendialog", 2},
    // The server.
    {"end", 4}, {"drop", 2}, {"restart", 2}, {"serverrestart", 1}, {"refuse", 2}, {"pend", 3}, {"stale", 2},
    {"create", 2}, {"start", 1}, {"tick", 3}, {"define", 2},
    // Every running image owned by another user, whose edits then go nowhere, or free again.
    {"rival", 1},
    // The next request of whatever kind taken and never answered, the line kept up.
    {"noanswer", 2},
    // The next request answered and the connection closed at once, the answer whole before it.
    {"answerclose", 2},
    // The server down for a few steps and back on the same port, the logon dialog maybe left
    // unanswered for a few more; logons refused or never answered, or a server that never speaks,
    // for a few steps after the connection drops; a flood of updates; full updates no view can
    // apply whole for a few steps.
    {"outage", 2}, {"refuselogon", 1}, {"unanswered", 1}, {"silent", 1}, {"flood", 1}, {"mistype", 2},
    // The quit confirmed as the server stops reading and answering, its connection kept open, or as
    // it drops the connection and the session connects again.
    {"stalledquit", 1}, {"droppedquit", 1},
    // The keyboard of the dialogs: Enter and Escape, Tab round the fields, and input held behind a
    // modal dialog.
    {"dialogkey", 5}, {"dialogtab", 2}, {"behind", 3},
    // Windows reached only the user's way: the status of a print, the image status window from a
    // caption button, a field's context menu and its Copy/Paste Settings, Item Select from Print.
    {"printstatus", 2}, {"imagestatus", 2}, {"copypaste", 2}, {"itemselect", 2},
    // The designer's Move Selection and Default Values on a screen in edit mode.
    {"designer", 2},
};
// clang-format on

// Seconds before a request nobody answers times out.
constexpr const char* kWalkRequestTimeOut = "\"RequestTimeOut\"=dword:00000003\n";
// The server's answer to the Open command: its dialog.
constexpr int kWalkOpenCommand = 57600;
// Steps a spell of the server (an outage, refused or unanswered logons, silence) lasts at most.
constexpr uint32_t kSpellSteps = 5;
// Updates of each image in a flood, at most.
constexpr uint32_t kFloodUpdates = 2000;
// The reason of a refused logon that lets the user try again.
constexpr uint32_t kLogonFailed = 5;
// A quit ends within this whatever the server does (the sanitizers slow the program down).
constexpr std::chrono::seconds kQuitWithin{15};
// The box of a failed workspace save, which a quit must not show.
constexpr const char* kSaveFailedCaption = "Save Workspace Failed";
// The quote screen's volume, a whole number the server sends as a double while a spell lasts:
// the field's full updates cannot be applied as they come.
constexpr int kMistypedField = 13;

bool IsError(const std::vector<std::string>& answer) {
    return answer.empty() || answer[0].starts_with("ERR");
}

bool IsOk(const std::vector<std::string>& answer) {
    return answer == std::vector<std::string>{"OK"};
}

} // namespace

RandomWalk::RandomWalk(WorkstationRun& run, uint64_t seed, Reach reach)
    : run_(run), seed_(seed), reach_(reach), random_(seed), trace_(std::getenv("TOVRIK_WALK_TRACE") != nullptr) {}

std::vector<std::string> RandomWalk::ServerArguments() const {
    return {"--commands", run_.Folder() + "/commands", "--updates",
            std::string(TOVRIK_FIXTURES_DIR) + "/screens/quotes.updates", "--tick-ms", "3600000"};
}

bool RandomWalk::Start(std::string& failure) {
    // A request the server leaves unanswered times out within a few steps.
    run_.AddProfileValues(kWalkRequestTimeOut, "");
    if (!run_.StartServer(ServerArguments())) {
        failure = "the server did not start:\n" + run_.ServerOutput();
        return false;
    }
    if (!run_.StartProgram({"-openScreen", "42:1"})) {
        failure = "the program did not start:\n" + run_.ProgramOutput();
        return false;
    }
    if (!WorkstationRun::WaitUntil([&] {
            AnswerLogon();
            return run_.IsConnected();
        })) {
        failure = "the program did not log on";
        return false;
    }
    return Healthy(failure);
}

std::string RandomWalk::Figures() const {
    std::string text = "seed " + std::to_string(seed_) + ": " + std::to_string(steps_) + " steps;";
    for (const auto& [kind, count] : counts_)
        text += " " + kind + " " + std::to_string(count);
    return text;
}

bool RandomWalk::Walk(int steps, std::string& failure) {
    // TOVRIK_WALK_ONLY=kind,kind walks only those kinds, to try a step over and over.
    std::vector<StepKind> kinds;
    const char* only = std::getenv("TOVRIK_WALK_ONLY");
    const std::string named = "," + std::string(only ? only : "") + ",";
    for (const StepKind& kind : kKinds)
        if (named == ",," || named.find("," + std::string(kind.name) + ",") != std::string::npos)
            kinds.push_back(kind);
    if (kinds.empty()) {
        failure = "TOVRIK_WALK_ONLY names no kind of step";
        return false;
    }
    int total = 0;
    for (const StepKind& kind : kinds)
        total += kind.weight;
    for (int i = 0; i < steps; ++i) {
        int pick = static_cast<int>(Draw() % static_cast<uint32_t>(total));
        const StepKind* kind = kinds.data();
        while (pick >= kind->weight) {
            pick -= kind->weight;
            ++kind;
        }
        ++steps_;
        ++counts_[kind->name];
        std::string why;
        const auto began = std::chrono::steady_clock::now();
        const bool stepped = Step(kind->name, why) && EndSpell(why) && Healthy(why);
        if (trace_)
            std::fprintf(stderr, "walk step %d %s %lld ms, %zu views, %zu windows\n", steps_, kind->name,
                         static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                    std::chrono::steady_clock::now() - began)
                                                    .count()),
                         run_.Views().size(), run_.Windows().size());
        if (!stepped) {
            failure = "step " + std::to_string(steps_) + " (" + kind->name + "): " + why;
            return false;
        }
        AnswerLogon();
    }
    return true;
}

bool RandomWalk::Healthy(std::string& failure) {
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(run_.Folder(), ignored)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with("sanitizer") && !name.ends_with(".crash.log"))
            continue;
        std::string report = ReadWholeFile(entry.path().string());
        // A process that ends cleanly leaves the leak checker's count of suppressed leaks.
        if (name.starts_with("sanitizer") && report.find("ERROR:") == std::string::npos &&
            report.find("runtime error") == std::string::npos && report.find("SUMMARY:") == std::string::npos)
            continue;
        // The report may still be being written: the sanitizer ends the program once it is.
        WorkstationRun::WaitUntil([&] { return !run_.IsProgramRunning(); });
        report = ReadWholeFile(entry.path().string());
        failure = "reported in " + entry.path().string() + ":\n" + report;
        return false;
    }
    if (!run_.IsProgramRunning()) {
        const std::optional<int> code = run_.WaitForProgramExit(std::chrono::milliseconds(0));
        failure = "the program ended by itself (" + (code ? std::to_string(*code) : std::string("?")) + ")";
        return false;
    }
    const std::vector<std::string> status = run_.Status();
    if (IsError(status)) {
        failure = "the program does not answer its control line: " + (status.empty() ? "" : status[0]);
        return false;
    }
    return true;
}

// The logon dialog, told from the options hub, whose buttons share its field ids, by the fields
// of the hub it lacks, and from an on-screen keyboard left open, whose keys and text share them
// too, by its title.
std::string RandomWalk::LogonDialog() {
    static constexpr int kHubOnly[] = {13, 14, 20};
    for (const ShownWindow& window : run_.Windows()) {
        if (!window.enabled || window.title != "Logon")
            continue;
        std::vector<int> ids;
        for (const ShownField& field : run_.Fields(window.hwnd))
            ids.push_back(field.id);
        auto has = [&](int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
        if (has(LogonLayout::kUserName) && has(LogonLayout::kPassword) && has(LogonLayout::kConnect) &&
            has(LogonLayout::kStatusLine) && std::none_of(std::begin(kHubOnly), std::end(kHubOnly), has))
            return window.hwnd;
    }
    return {};
}

void RandomWalk::AnswerLogon() {
    if (unansweredSteps_ > 0)
        return;
    const std::string dialog = LogonDialog();
    if (dialog.empty())
        return;
    run_.TypeIntoField(dialog, LogonLayout::kUserName, "trader");
    run_.TypeIntoField(dialog, LogonLayout::kPassword, "secret");
    // Connect is the dialog's default button.
    if (logons_++ % 2 == 0)
        run_.ClickField(dialog, LogonLayout::kConnect);
    else
        run_.PressKey(dialog, kWalkEnterKey);
    WorkstationRun::WaitUntil([&] { return run_.IsConnected(); }, kOpenWait);
}

int RandomWalk::Version(int screen) const {
    const auto found = versions_.find(screen);
    return found == versions_.end() ? 1 : found->second;
}

std::string RandomWalk::RandomView(bool frame) {
    const uint32_t draw = Draw();
    const std::vector<ShownView> views = run_.Views();
    if (views.empty())
        return {};
    const ShownView& view = views[draw % views.size()];
    return frame ? view.frame : view.hwnd;
}

std::string RandomWalk::RandomWindow() {
    const uint32_t draw = Draw();
    const std::vector<ShownWindow> windows = run_.Windows();
    if (windows.empty())
        return {};
    return windows[draw % windows.size()].hwnd;
}

bool RandomWalk::ServerCommand(const std::string& command, std::string& failure) {
    {
        std::ofstream out(run_.Folder() + "/commands", std::ios::app);
        out << command << "\n";
    }
    ++commandsSent_;
    std::vector<std::string> answers;
    const bool answered = WorkstationRun::WaitUntil([&] {
        answers = Lines(ReadWholeFile(run_.Folder() + "/commands.done"));
        return static_cast<int>(answers.size()) >= commandsSent_;
    });
    if (!answered) {
        failure = "the server did not answer \"" + command + "\"";
        return false;
    }
    if (answers.back().starts_with("ERR")) {
        failure = "the server refused \"" + command + "\": " + answers.back();
        return false;
    }
    return true;
}

bool RandomWalk::BeginSpell(uint32_t draw, const std::vector<std::string>& begin,
                            std::vector<std::string> end, std::string& failure) {
    if (spellSteps_ > 0 || serverDown_)
        return true;
    for (const std::string& command : begin) {
        if (!ServerCommand(command, failure))
            return false;
    }
    spellSteps_ = 1 + static_cast<int>(draw % kSpellSteps);
    spellEnd_ = std::move(end);
    return true;
}

// A spell ends after its steps: the server comes back, or takes logons and speaks again.
bool RandomWalk::EndSpell(std::string& failure) {
    if (unansweredSteps_ > 0)
        --unansweredSteps_;
    if (spellSteps_ == 0 || --spellSteps_ > 0)
        return true;
    if (serverDown_) {
        serverDown_ = false;
        // The logon dialog the outage left is left a while longer, now and then.
        unansweredSteps_ = static_cast<int>(Draw() % 3);
        return StartServerAgain(failure);
    }
    const std::vector<std::string> end = std::move(spellEnd_);
    spellEnd_.clear();
    for (const std::string& command : end) {
        if (!ServerCommand(command, failure))
            return false;
    }
    return true;
}

bool RandomWalk::StartServerAgain(std::string& failure) {
    // The new server reads its commands from the start.
    std::error_code ignored;
    fs::remove(run_.Folder() + "/commands", ignored);
    fs::remove(run_.Folder() + "/commands.done", ignored);
    commandsSent_ = 0;
    versions_.clear();
    // The new server stores nothing of the old one's.
    savedWorkspaces_.clear();
    if (!run_.StartServer(ServerArguments())) {
        failure = "the server did not start again:\n" + run_.ServerOutput();
        return false;
    }
    return true;
}

bool RandomWalk::Step(const std::string& kind, std::string& failure) {
    const uint32_t a = Draw();
    const uint32_t b = Draw();
    const int screen = kScreens[a % std::size(kScreens)];
    // While the server is down only the user acts.
    static constexpr const char* kServerKinds[] = {
        "end",   "drop",   "restart",     "serverrestart", "refuse", "pend",  "stale",  "create",
        "start", "define", "refuselogon", "unanswered",    "silent", "flood", "mistype", "rival",
        "noanswer", "answerclose"};
    if (serverDown_ &&
        std::find(std::begin(kServerKinds), std::end(kServerKinds), kind) != std::end(kServerKinds))
        return true;
    if (kind == "opendialog")
        return OpenDialogAndCancel(kWalkOpenCommand, false) || true;
    if (kind == "dialogkey")
        return DialogKey(failure);
    if (kind == "dialogtab")
        return DialogTab(failure);
    if (kind == "behind")
        return InputBehindADialog(failure);
    if (kind == "printstatus")
        return PrintStatus(failure);
    if (kind == "imagestatus")
        return ImageStatus(failure);
    if (kind == "copypaste")
        return CopyPaste(failure);
    if (kind == "itemselect")
        return ItemSelect(failure);
    if (kind == "designer")
        return Designer(failure);
    if (kind == "outage") {
        if (spellSteps_ > 0)
            return true;
        if (!run_.StopServer()) {
            failure = "the server did not stop cleanly:\n" + run_.ServerOutput();
            return false;
        }
        serverDown_ = true;
        spellSteps_ = 1 + static_cast<int>(b % kSpellSteps);
        return true;
    }
    if (kind == "refuselogon")
        return BeginSpell(b, {"refuse-logons " + std::to_string(kLogonFailed), "drop"}, {"accept-logons"},
                          failure);
    if (kind == "unanswered")
        return BeginSpell(b, {"unanswered-logons " + std::to_string(1 + a % 3), "drop"},
                          {"unanswered-logons 0", "drop"}, failure);
    if (kind == "silent")
        return BeginSpell(b, {"silent on", "drop"}, {"silent off", "drop"}, failure);
    if (kind == "flood")
        return ServerCommand("flood " + std::to_string(1 + b % kFloodUpdates), failure);
    if (kind == "mistype")
        return BeginSpell(b, {"mistype " + std::to_string(kMistypedField)}, {"mistype 0"}, failure);
    if (kind == "open") {
        const std::vector<std::string> answer =
            run_.Ask("open " + std::to_string(screen) + " " + std::to_string(Version(screen)));
        // Nor can a user pick a screen the catalogue does not hold (not yet, or no longer).
        if (!answer.empty() && answer[0].ends_with("is not in the catalogue"))
            return true;
        if (!IsOk(answer)) {
            failure = "open: " + (answer.empty() ? std::string() : answer[0]);
            return false;
        }
        return true;
    }
    if (kind == "close") {
        const std::string frame = RandomView(true);
        if (!frame.empty())
            run_.Ask("closebox " + frame);
        return true;
    }
    if (kind == "move") {
        const std::string frame = RandomView(true);
        if (!frame.empty())
            run_.Ask("move " + frame + " " + std::to_string(a % 400) + " " + std::to_string(b % 300));
        return true;
    }
    if (kind == "type")
        return TypeIntoAField() || true;
    if (kind == "editor")
        return OpenAndDismissEditor() || true;
    if (kind == "print")
        return OpenDialogAndCancel(kPrintCommand, true) || true;
    if (kind == "send")
        return OpenDialogAndCancel(kSendCommand, true) || true;
    if (kind == "lock" || kind == "zoom") {
        const std::string target = RandomView(kind == "lock");
        if (target.empty())
            return true;
        const int command =
            kind == "lock" ? kLockImageCommand : (a % 2 == 0 ? kToggleZoomCommand : kScaleSizingCommand);
        // The scale sizing is the frame's; zoom is the view's.
        const std::string window = command == kScaleSizingCommand ? RandomView(true) : target;
        if (!window.empty())
            run_.Ask("post " + window + " " + std::to_string(command));
        return true;
    }
    if (kind == "tab") {
        run_.Ask("tab " + std::to_string(a % 4));
        return true;
    }
    if (kind == "minimise")
        return MinimiseOrRestore(failure);
    if (kind == "reconnect")
        return reach_ == Reach::AroundOpenFaults || ApplyAndReconnect() || true;
    // A program started again must log on: not while the server is down or refuses.
    if (kind == "quit")
        return serverDown_ || spellSteps_ > 0 || QuitAndStartAgain(QuitWhile::Answering, failure);
    if (kind == "stalledquit")
        return serverDown_ || spellSteps_ > 0 || QuitAndStartAgain(QuitWhile::Stalled, failure);
    if (kind == "droppedquit")
        return serverDown_ || spellSteps_ > 0 || QuitAndStartAgain(QuitWhile::Reconnecting, failure);
    if (kind == "poke") {
        // A click on any field of any window: buttons of message boxes and dialogs included.
        const std::string window = RandomWindow();
        if (window.empty())
            return true;
        const std::vector<ShownField> fields = run_.Fields(window);
        if (fields.empty())
            return true;
        run_.ClickField(window, fields[b % fields.size()].id);
        return true;
    }
    if (kind == "key") {
        static constexpr int kKeys[] = {kEscapeKey, kWalkEnterKey, kTabKey};
        run_.PressKey("focus", kKeys[b % std::size(kKeys)]);
        return true;
    }
    // The server.
    if (kind == "end" || kind == "stale")
        return ServerCommand(kind + " " + std::to_string(b % 16), failure);
    if (kind == "drop" || kind == "refuse" || kind == "pend")
        return ServerCommand(kind, failure);
    if (kind == "noanswer")
        return ServerCommand("unanswered any", failure);
    if (kind == "answerclose")
        return ServerCommand("drop-after-answer", failure);
    if (kind == "rival") {
        rivalOwns_ = !rivalOwns_;
        return ServerCommand(rivalOwns_ ? "owner rival" : "owner -", failure);
    }
    if (kind == "restart") {
        static constexpr const char* kModes[] = {"keep", "forget", "new"};
        return ServerCommand(std::string("restart ") + kModes[b % std::size(kModes)], failure);
    }
    if (kind == "create" || kind == "start")
        return ServerCommand(kind + " " + std::to_string(screen), failure);
    if (kind == "tick") {
        run_.StepServerUpdates();
        return true;
    }
    if (kind == "define") {
        // The new definition reaches the screen's open images when the program restores them
        // after the reconnection the server's restart brings: their field lists are replaced
        // under whatever editor is open on them.
        if (!ServerCommand("define " + std::to_string(screen), failure))
            return false;
        versions_[screen] = Version(screen) + 1;
        return ServerCommand(std::string("restart ") + (b % 2 == 0 ? "keep" : "forget"), failure);
    }
    if (kind == "serverrestart") {
        if (!run_.StopServer()) {
            failure = "the server did not stop cleanly:\n" + run_.ServerOutput();
            return false;
        }
        // A spell of the old server ends with it.
        spellSteps_ = 0;
        spellEnd_.clear();
        return StartServerAgain(failure);
    }
    failure = "no such step";
    return false;
}

std::string RandomWalk::OpenedEditor(const std::string& window, std::chrono::milliseconds wait) {
    std::string editor;
    WorkstationRun::WaitUntil(
        [&] {
            const std::vector<std::string> answer = run_.Ask("editor " + window);
            if (answer.size() != 1 || answer[0] == "0" || answer[0].starts_with("ERR"))
                return false;
            editor = answer[0];
            return true;
        },
        wait);
    return editor;
}

bool RandomWalk::TypeIntoAField() {
    const uint32_t a = Draw();
    const uint32_t b = Draw();
    const std::string view = RandomView(false);
    if (view.empty())
        return false;
    const std::vector<ShownField> fields = run_.Fields(view);
    if (fields.empty())
        return false;
    static constexpr const char* kTexts[] = {"98.5", "1", "abc", "-0.25", "100000000", ""};
    const int id = fields[a % fields.size()].id;
    if (!run_.ClickField(view, id))
        return false;
    const std::string editor = OpenedEditor(view, kOpenWait);
    if (editor.empty())
        return false;
    run_.Ask("type " + editor + " " + kTexts[b % std::size(kTexts)]);
    // Mostly taken with Enter; now and then left open for whatever comes next.
    if (b % 4 != 0 || reach_ == Reach::AroundOpenFaults)
        run_.PressKey(editor, kWalkEnterKey);
    return true;
}

bool RandomWalk::MinimiseOrRestore(std::string& failure) {
    const std::vector<ShownView> views = run_.Views();
    if (views.empty())
        return true;
    const ShownView view = views[Draw() % views.size()];
    const std::string& frame = view.frame;
    const std::vector<int> before = FramePlace(run_, frame);
    // A frame the user cannot see, or one without room for its caption, shows no box to click.
    if (before.size() != 8 || !IsFrameShown(run_, frame) ||
        before[3] - before[1] < FrameMetrics::kCaptionHeight + 2 * FrameMetrics::kFrameBorder)
        return true;
    const bool minimised = IsMinimised(run_, frame);
    // Another window taking the input takes the click; the image's first update, still to come,
    // may bring its window back up.
    if (!MainFrameAlone() || view.updates == 0)
        return ClickMinimiseBox(run_, frame, before[2] - before[0]) || true;
    // An open of the screen, or the server's call for attention, meanwhile brings its window back
    // up: a second click then minimises it again.
    std::vector<int> place;
    bool done = false;
    for (int tries = 0; tries < 2 && !done; ++tries) {
        if (!ClickMinimiseBox(run_, frame, before[2] - before[0]))
            return true;
        done = WorkstationRun::WaitUntil([&] {
            place = FramePlace(run_, frame);
            return place.size() != 8 || IsMinimised(run_, frame) != minimised;
        }, kOpenWait);
    }
    // A box of the session may have come over the main window meanwhile and taken the click.
    if (!done && !MainFrameAlone())
        return true;
    if (!done) {
        failure = std::string("the ") + (minimised ? "restore" : "minimise") + " box of frame " + frame +
                  " changed nothing: " + ::testing::PrintToString(place);
        return false;
    }
    if (place.size() != 8)
        return true;
    Checked(minimised ? "restore box" : "minimise box");
    // The caption bar lies in the image area, at the bottom unless others fill that row.
    const bool bar = place[2] - place[0] == FrameMetrics::kMinimizedWidth &&
                     place[3] - place[1] == FrameMetrics::kCaptionHeight + 2 * FrameMetrics::kFrameBorder &&
                     place[1] >= place[5] && place[3] <= place[7];
    if (!minimised && !bar) {
        failure = "the minimised frame " + frame + " is no caption bar in the image area: " +
                  ::testing::PrintToString(place);
        return false;
    }
    if (minimised)
        return true;
    return ActiveAfterMinimise(frame, failure) && BarsFollowTheArea(failure);
}

bool RandomWalk::ActiveAfterMinimise(const std::string& frame, std::string& failure) {
    const std::vector<std::string> answer = run_.Ask("activeframe");
    std::string active;
    std::string target;
    if (answer.size() == 1)
        std::istringstream(answer[0]) >> active >> target;
    std::vector<std::string> shown;
    for (const ShownView& view : run_.Views()) {
        if (IsFrameShown(run_, view.frame) && !IsMinimised(run_, view.frame))
            shown.push_back(view.frame);
    }
    const bool handedOn = std::find(shown.begin(), shown.end(), active) != shown.end();
    if (active != target || (shown.empty() ? active != frame : !handedOn)) {
        failure = "after the minimise of frame " + frame + " the active screen and the main frame's target are " +
                  ::testing::PrintToString(answer) + ", the shown screens " + ::testing::PrintToString(shown);
        return false;
    }
    Checked(shown.empty() ? "active screen kept by the last minimise" : "active screen handed on by a minimise");
    return true;
}

bool RandomWalk::BarsFollowTheArea(std::string& failure) {
    static constexpr int kSizes[][2] = {{900, 500}, {1000, 700}, {1100, 800}, {700, 450}, {500, 500}};
    const int* size = kSizes[Draw() % std::size(kSizes)];
    struct Bar {
        std::string frame;
        std::vector<int> place;
    };
    const auto bars = [this] {
        std::vector<Bar> found;
        for (const ShownView& view : run_.Views()) {
            if (IsFrameShown(run_, view.frame) && IsMinimised(run_, view.frame)) {
                std::vector<int> place = FramePlace(run_, view.frame);
                if (place.size() == 8)
                    found.push_back({view.frame, place});
            }
        }
        return found;
    };
    const std::vector<Bar> first = bars();
    for (const std::string& request : {std::to_string(size[0]) + " " + std::to_string(size[1]), std::string("max")}) {
        const std::vector<Bar> before = bars();
        if (run_.Ask("size " + request) != std::vector<std::string>{"OK"}) {
            failure = "the main window did not take the size " + request;
            return false;
        }
        if (before.empty())
            continue;
        const std::vector<int> areaBefore(before[0].place.begin() + 4, before[0].place.end());
        // Maximised again, the bars stand as they stood first, those the smaller window moved up
        // back along the bottom.
        const std::vector<Bar>& from = request == "max" && !first.empty() ? first : before;
        const std::vector<int> areaFrom(from[0].place.begin() + 4, from[0].place.end());
        // Inside the area; one of the bottom row that still fits there keeps its place along it.
        const auto along = [&](const std::vector<Bar>& now) {
            for (const Bar& bar : now) {
                const std::vector<int>& p = bar.place;
                if (p[0] < p[4] || p[1] < p[5] || p[2] > p[6] || p[3] > p[7])
                    return false;
                const auto was = std::find_if(from.begin(), from.end(), [&](const Bar& b) { return b.frame == bar.frame; });
                if (was == from.end() || was->place[3] != areaFrom[3])
                    continue;
                const int offset = was->place[0] - areaFrom[0];
                if (p[4] + offset + FrameMetrics::kMinimizedWidth <= p[6] && (p[3] != p[7] || p[0] != p[4] + offset))
                    return false;
            }
            return true;
        };
        std::vector<Bar> after;
        const bool followed = WorkstationRun::WaitUntil([&] {
            after = bars();
            // A workspace still loading, or the server's call for attention, may bring them all
            // back up meanwhile.
            if (after.empty())
                return true;
            const bool resized = !std::equal(areaBefore.begin(), areaBefore.end(), after[0].place.begin() + 4);
            return resized && along(after);
        }, kOpenWait);
        if (!followed) {
            std::string places;
            for (const ShownView& view : run_.Views())
                places += " " + view.frame + ":" + ::testing::PrintToString(run_.Ask("framestate " + view.frame)) +
                          ::testing::PrintToString(FramePlace(run_, view.frame));
            failure = "after the main window's size " + request + " the screens (frame, state, place, area) are" + places +
                      "; before, the area was " + ::testing::PrintToString(areaBefore) + ", the bars were";
            for (const Bar& bar : from)
                failure += " " + bar.frame + ":" + ::testing::PrintToString(bar.place);
            return false;
        }
        Checked("caption bars along the bottom of a resized area");
    }
    return true;
}

bool RandomWalk::OpenAndDismissEditor() {
    const uint32_t a = Draw();
    const uint32_t b = Draw();
    const std::string view = RandomView(false);
    if (view.empty())
        return false;
    const std::vector<ShownField> fields = run_.Fields(view);
    if (fields.empty())
        return false;
    if (!run_.ClickField(view, fields[a % fields.size()].id))
        return false;
    const std::string editor = OpenedEditor(view, kOpenWait);
    if (editor.empty())
        return false;
    // Escape, the close box, a click on another field (focus leaves), or left open.
    switch (reach_ == Reach::AroundOpenFaults ? 0 : b % 4) {
    case 0:
        run_.PressKey(editor, kEscapeKey);
        break;
    case 1:
        run_.Ask("closebox " + editor);
        break;
    case 2:
        run_.ClickField(view, fields[(a + 1) % fields.size()].id);
        break;
    default:
        break;
    }
    return true;
}

bool RandomWalk::OpenDialogAndCancel(int command, bool mayClose) {
    const uint32_t b = Draw();
    std::vector<ShownWindow> before = run_.Windows();
    if (!IsOk(run_.Ask("command " + std::to_string(command))))
        return false;
    std::string dialog;
    WorkstationRun::WaitUntil(
        [&] {
            for (const ShownWindow& window : run_.Windows()) {
                const bool known = std::any_of(before.begin(), before.end(),
                                               [&](const ShownWindow& w) { return w.hwnd == window.hwnd; });
                if (!known && window.enabled) {
                    dialog = window.hwnd;
                    return true;
                }
            }
            return false;
        },
        kOpenWait);
    if (dialog.empty())
        return false;
    // Cancelled at once, or left open for whatever comes next.
    if (!mayClose)
        return true;
    if (b % 3 == 0 || reach_ == Reach::AroundOpenFaults)
        run_.PressKey(dialog, kEscapeKey);
    else if (b % 3 == 1)
        run_.Ask("closebox " + dialog);
    return true;
}

bool RandomWalk::ApplyAndReconnect() {
    if (!IsOk(run_.Ask("command " + std::to_string(kOptionsCommand))))
        return false;
    std::string hub;
    WorkstationRun::WaitUntil(
        [&] {
            hub = WindowWithFields(run_, {kConnectionConfigurationButton, 20});
            return !hub.empty();
        },
        kOpenWait);
    if (hub.empty())
        return false;
    run_.ClickField(hub, kConnectionConfigurationButton);
    std::string settings;
    WorkstationRun::WaitUntil(
        [&] {
            settings = WindowWithFields(
                run_, {ServerConfigLayout::kApplyAndReconnect, ServerConfigLayout::kCancel, ServerConfigLayout::kApply});
            return !settings.empty();
        },
        kOpenWait);
    if (settings.empty()) {
        run_.Ask("closebox " + hub);
        return false;
    }
    run_.ClickField(settings, ServerConfigLayout::kApplyAndReconnect);
    return true;
}

bool RandomWalk::QuitAndStartAgain(QuitWhile server, std::string& failure) {
    // Only from the main window alone: a modal window open holds the Exit command back.
    const std::vector<ShownWindow> windows = run_.Windows();
    const size_t enabled =
        std::count_if(windows.begin(), windows.end(), [](const ShownWindow& w) { return w.enabled; });
    if (enabled != 1)
        return true;
    if (!IsOk(run_.Ask("command " + std::to_string(kExitCommand))))
        return true;
    std::string box;
    WorkstationRun::WaitUntil(
        [&] {
            box = WindowWithFields(run_, {MessageBoxLayout::kText, MessageBoxLayout::kMiddleButton});
            return !box.empty();
        },
        kOpenWait);
    if (box.empty())
        return true;
    const auto isQuestion = [this](const std::string& window) {
        const std::optional<ShownField> text = run_.Field(window, MessageBoxLayout::kText);
        return text && text->text == kQuitQuestion;
    };
    if (!isQuestion(box))
        return true;
    if (server == QuitWhile::Stalled && !ServerCommand("stall on", failure))
        return false;
    if (server == QuitWhile::Reconnecting) {
        if (!ServerCommand("drop", failure))
            return false;
        WorkstationRun::WaitUntil([&] { return !run_.IsConnected(); }, kOpenWait);
    }
    run_.ClickField(box, MessageBoxLayout::kMiddleButton);
    // What the program says on its way out (a workspace it could not save as the connection went,
    // say) waits for the user, who reads it and closes it. A box of the session that came over the
    // question as it was answered took the click: once it is closed the question is answered again.
    // Once the question has gone the user, impatient, chooses Quit again, which asks nothing more.
    const QuitPath again = kQuitPaths[static_cast<size_t>(quits_++) % std::size(kQuitPaths)];
    bool choseAgain = false;
    std::optional<int> code;
    const auto end = std::chrono::steady_clock::now() +
                     (server == QuitWhile::Answering ? std::chrono::milliseconds(WorkstationRun::kWait)
                                                     : std::chrono::milliseconds(kQuitWithin));
    bool saveFailedBox = false;
    std::string askedAgain;
    while (!(code = run_.WaitForProgramExit(std::chrono::milliseconds(500))) &&
           std::chrono::steady_clock::now() < end) {
        if (!choseAgain && !IsShown(box) && MainFrameAlone())
            choseAgain = ChooseQuit(run_, again);
        // A box of the toolkit's own (the session's "unable to connect") stands over the question
        // as well; it has only OK. A screen the walk left in edit mode asks whether to keep its
        // layout as it closes: it is not kept.
        const std::vector<std::string> boxes = run_.Ask("boxes");
        saveFailedBox = saveFailedBox || Contains(boxes, kSaveFailedCaption);
        if (!boxes.empty()) {
            run_.Ask(Contains(boxes, kSaveChangesQuestion) ? "boxbutton No" : "boxbutton OK");
            continue;
        }
        const std::string notice = WindowWithFields(run_, {MessageBoxLayout::kText});
        if (notice.empty())
            continue;
        if (isQuestion(notice) && notice != box && askedAgain.empty())
            askedAgain = std::string("the quit asked again when chosen again by ") + QuitPathName(again);
        if (isQuestion(notice))
            run_.ClickField(notice, MessageBoxLayout::kMiddleButton);
        else
            run_.Ask("closebox " + notice);
    }
    const char* const serverWas = server == QuitWhile::Stalled        ? " (the server had stopped answering)"
                                  : server == QuitWhile::Reconnecting ? " (the session was connecting again)"
                                                                      : "";
    if (!code) {
        // What the exit waits on is in the stacks of the program, still running here.
        failure = std::string("the program did not end after Exit") + serverWas + "; its threads:\n" +
                  run_.ProgramStacks();
        return false;
    }
    if (server == QuitWhile::Stalled && !ServerCommand("stall off", failure))
        return false;
    if (saveFailedBox) {
        failure = std::string("the quit showed the failed save of \"Last\"") + serverWas;
        return false;
    }
    if (!askedAgain.empty()) {
        failure = askedAgain + serverWas;
        return false;
    }
    if (*code != 0) {
        failure = "the program ended with " + std::to_string(*code) + " after Exit:\n" + run_.ProgramOutput();
        return false;
    }
    std::string why;
    // The logon dialog an outage left unanswered went with the old program: the new one is answered.
    unansweredSteps_ = 0;
    copyPasteCells_ = 0;
    if (!run_.StartProgram()) {
        failure = "the program did not start again:\n" + run_.ProgramOutput();
        return false;
    }
    if (!WorkstationRun::WaitUntil([&] {
            AnswerLogon();
            return run_.IsConnected();
        })) {
        failure = "the program did not log on again";
        return false;
    }
    return true;
}

std::vector<uint64_t> WalkSeeds(const std::vector<uint64_t>& fixed) {
    if (const char* seed = std::getenv("TOVRIK_WALK_SEED"); seed && *seed)
        return {std::strtoull(seed, nullptr, 10)};
    return fixed;
}

RandomWalk::Reach WalkReach() {
    const char* safe = std::getenv("TOVRIK_WALK_SAFE");
    return safe && std::string(safe) == "1" ? RandomWalk::Reach::AroundOpenFaults : RandomWalk::Reach::Everything;
}

int WalkSteps(int fallback) {
    if (const char* steps = std::getenv("TOVRIK_WALK_STEPS"); steps && *steps)
        return std::max(1, std::atoi(steps));
    return fallback;
}

} // namespace TheTovrik::e2e

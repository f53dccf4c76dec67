// The walk's steps at the keyboard of the program's dialogs: Enter presses a dialog's default
// button and Escape cancels it, Tab goes round a dialog's fields in the order of its layout's rows
// from the first text field it opens on, and input given to a screen behind a modal dialog is held.

#include "e2e/RandomWalk.h"

#include "app/OptionsDialog.h"
#include "dialogs/LogonLayouts.h"
#include "dialogs/MessageBoxLayout.h"
#include "dialogs/OpenImageLayouts.h"
#include "dialogs/PreferenceLayouts.h"
#include "dialogs/PrintManager.h"
#include "dialogs/WorkspaceLayouts.h"
#include "common/TestOutputFolder.h"
#include "e2e/E2eSteps.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <thread>

namespace TheTovrik::e2e {

namespace {

constexpr int kDialogEscapeKey = 0x1B;
constexpr int kDialogEnterKey = 0x0D;
constexpr int kDialogTabKey = 0x09;
constexpr int kDialogSpaceKey = 0x20;

// The main frame's commands that open the table's dialogs.
constexpr int kLoadWorkspaceCommand = 32777;
constexpr int kSaveWorkspaceCommand = 32804;
constexpr int kViewManagerCommand = 32802;
constexpr int kOptionsHubCommand = 32797;
constexpr int kOpenCommand = 57600;
constexpr int kSendScreensCommand = 32782;
constexpr int kPrintScreensCommand = 32787;
constexpr int kAboutCommand = 57664;

// How long a dialog may take to open or to end on a key; a key it must not end on is given this
// long to do wrong.
constexpr std::chrono::seconds kDialogWait{5};
// A dialog that does not open in this long was held back (not connected, no screen to print).
constexpr std::chrono::seconds kDialogOpenWait{3};
constexpr std::chrono::milliseconds kKeyTime{600};
// A screen that looks the same this long apart changes only by what is done to it: longer than a
// count-down's second.
constexpr std::chrono::milliseconds kSteadyTime{1200};

} // namespace

// What a key must do to a dialog: Enter ends it (its default button) or leaves it open; Escape
// always ends it.
struct RandomWalk::KeyedDialog {
    const char* name;
    int command;
    // The options hub's button that opens it from the hub, 0 when the command opens it itself.
    int hubButton;
    // The Connection Settings' button that opens it from there, 0 when the hub's button does.
    int settingsButton;
    // Null for a dialog of the toolkit's own controls, told by its title.
    const char* layout;
    std::vector<int> ids;
    // Ids of look-alike dialogs it lacks.
    std::vector<int> lacks;
    // The title it is told by: the toolkit's dialog by that alone, a layout's beside its ids where a
    // dialog that comes by itself has those ids too; null for none.
    const char* title;
    // The field the keyboard is on when it opens, 0 for none.
    int firstFocus;
    bool enterEnds;
    enum class Effect { None, Load, Save } effect;
};

namespace {

using Effect = RandomWalk::KeyedDialog::Effect;
namespace Load = LoadWorkspaceLayout;
namespace Save = SaveWorkspaceLayout;
using Hub = OptionsDialog;

// clang-format off
const std::vector<RandomWalk::KeyedDialog>& KeyedDialogs() {
    static const std::vector<RandomWalk::KeyedDialog> dialogs = {
        {"Load Workspace", kLoadWorkspaceCommand, 0, 0, Load::kName, {Load::kWorkspaces, Load::kOk, Load::kCancel},
         {Save::kSaveMode}, nullptr, 0, true, Effect::Load},
        {"Save Workspace", kSaveWorkspaceCommand, 0, 0, Save::kName,
         {Save::kWorkspaceName, Save::kSaveMode, Save::kSelectFromList, Save::kOk}, {}, nullptr, Save::kWorkspaceName,
         true, Effect::Save},
        {"View Manager", kViewManagerCommand, 0, 0, ViewManagerLayout::kName,
         {ViewManagerLayout::kCreateNew, ViewManagerLayout::kNext, ViewManagerLayout::kOk}, {}, nullptr, 0, false,
         Effect::None},
        {"Options", kOptionsHubCommand, 0, 0, Hub::kLayoutName, {Hub::kConnectionConfiguration, Hub::kKeyboard, Hub::kOk},
         {}, nullptr, 0, false, Effect::None},
        {"Open", kOpenCommand, 0, 0, OpenDialogLayout::kName,
         {OpenDialogLayout::kCreateNew, OpenDialogLayout::kCancel, OpenDialogLayout::kCategories}, {}, nullptr, 0,
         false, Effect::None},
        // Nothing is chosen yet: Enter's OK asks for a choice in a box, which takes its own Enter.
        {"Item Select", kSendScreensCommand, 0, 0, ItemSelectLayout::kName,
         {ItemSelectLayout::kMode, ItemSelectLayout::kOk, ItemSelectLayout::kCancel}, {}, nullptr, 0, false,
         Effect::None},
        // No printer here: Enter's OK says so in a box, which takes its own Enter, and Print stays for
        // the choice of another printer or a file. The logon dialog, which comes by itself, has
        // fields of its ids too: the title tells them apart.
        {"Print", kPrintScreensCommand, 0, 0, PrintDialogLayout::kName,
         {PrintDialogLayout::kPrinter, PrintDialogLayout::kSubject, PrintDialogLayout::kOk}, {},
         "Print Dialog", PrintDialogLayout::kSubject, false, Effect::None},
        {"About", kAboutCommand, 0, 0, nullptr, {}, {}, "About", 0, true, Effect::None},
        // The hub's own dialogs, each opened by its button over the hidden hub.
        {"Connection Settings", kOptionsHubCommand, Hub::kConnectionConfiguration, 0, ServerConfigLayout::kName,
         {ServerConfigLayout::kApplyAndReconnect, ServerConfigLayout::kCancel, ServerConfigLayout::kApply}, {},
         nullptr, ServerConfigLayout::kUserName, false, Effect::None},
        {"Zoom Configuration", kOptionsHubCommand, Hub::kZoomConfiguration, 0, ZoomLayout::kName,
         {ZoomLayout::kOk, ZoomLayout::kCancel}, {}, nullptr, 0, true, Effect::None},
        {"Monitor Configuration", kOptionsHubCommand, Hub::kMonitorConfiguration, 0, MonitorLayout::kName,
         {MonitorLayout::kOk, MonitorLayout::kCancel}, {}, nullptr, 0, true, Effect::None},
        {"Currency Configuration", kOptionsHubCommand, Hub::kCurrencyConfiguration, 0, CurrencyLayout::kName,
         {CurrencyLayout::kOk, CurrencyLayout::kCancel}, {}, nullptr, 0, true, Effect::None},
        {"Color Manager", kOptionsHubCommand, Hub::kColorManager, 0, ColorManagerLayout::kName,
         {ColorManagerLayout::kOk, ColorManagerLayout::kCancel}, {}, nullptr, 0, true, Effect::None},
        {"Status Bar Configuration", kOptionsHubCommand, Hub::kStatusBarConfiguration, 0, StatusBarLayout::kName,
         {StatusBarLayout::kOk, StatusBarLayout::kCancel}, {}, nullptr, 0, true, Effect::None},
        {"Application Defaults", kOptionsHubCommand, Hub::kApplicationDefaults, 0, ApplDefaultsLayout::kName,
         {ApplDefaultsLayout::kOk, ApplDefaultsLayout::kCancel}, {}, nullptr, 0, true, Effect::None},
        {"Widget Configuration", kOptionsHubCommand, Hub::kWidgetConfiguration, 0, WidgetLayout::kName,
         {WidgetLayout::kOk, WidgetLayout::kCancel}, {}, nullptr, 0, true, Effect::None},
        {"Workstation Settings", kOptionsHubCommand, Hub::kWorkstationSettings, 0, WorkstationLayout::kName,
         {WorkstationLayout::kOk, WorkstationLayout::kCancel}, {}, nullptr, 0, true, Effect::None},
        // Opened over the hidden Connection Settings; with nothing typed its OK asks for the name in a box.
        {"Change Password", kOptionsHubCommand, Hub::kConnectionConfiguration, ServerConfigLayout::kChangePassword,
         ChangePasswordLayout::kName, {ChangePasswordLayout::kOldPassword, ChangePasswordLayout::kConfirmation,
         ChangePasswordLayout::kOk}, {}, nullptr, ChangePasswordLayout::kUserName, false, Effect::None},
        // The hub ends and the main frame opens it; with nothing chosen its OK is its Cancel.
        {"Workspace Configuration", kOptionsHubCommand, Hub::kWorkspaceConfiguration, 0, WorkspaceConfigLayout::kName,
         {WorkspaceConfigLayout::kWorkspaces, WorkspaceConfigLayout::kOk, WorkspaceConfigLayout::kCancel}, {},
         nullptr, 0, true, Effect::None},
    };
    return dialogs;
}
// clang-format on

const RandomWalk::KeyedDialog& NamedDialog(const std::string& name) {
    const auto& dialogs = KeyedDialogs();
    return *std::find_if(dialogs.begin(), dialogs.end(),
                         [&](const auto& dialog) { return dialog.name == name; });
}

bool HasAnyId(const std::vector<ShownField>& fields, const std::vector<int>& ids) {
    return std::any_of(ids.begin(), ids.end(), [&](int id) {
        return std::any_of(fields.begin(), fields.end(), [&](const ShownField& f) { return f.id == id; });
    });
}

std::string KeyName(int key) {
    return key == kDialogEnterKey    ? "Enter"
           : key == kDialogEscapeKey ? "Escape"
                                     : "key " + std::to_string(key);
}

} // namespace

bool HasIds(const std::vector<ShownField>& fields, const std::vector<int>& ids) {
    return std::all_of(ids.begin(), ids.end(), [&](int id) {
        return std::any_of(fields.begin(), fields.end(), [&](const ShownField& f) { return f.id == id; });
    });
}

bool IsHwndIn(const std::vector<ShownWindow>& windows, const std::string& hwnd) {
    return std::any_of(windows.begin(), windows.end(), [&](const ShownWindow& w) { return w.hwnd == hwnd; });
}

std::string NewWindow(WorkstationRun& run, const std::vector<ShownWindow>& before,
                      const std::function<bool(const ShownWindow&)>& accept) {
    for (const ShownWindow& window : run.Windows()) {
        if (window.enabled && !IsHwndIn(before, window.hwnd) && accept(window))
            return window.hwnd;
    }
    return {};
}

bool RandomWalk::IsShown(const std::string& window) {
    return IsHwndIn(run_.Windows(), window);
}

bool RandomWalk::IsShownEnabled(const std::string& window) {
    const std::vector<ShownWindow> windows = run_.Windows();
    return std::any_of(windows.begin(), windows.end(),
                       [&](const ShownWindow& w) { return w.hwnd == window && w.enabled; });
}

size_t RandomWalk::CountTranscript(const std::string& text) const {
    return CountLines(run_.Transcript(), text);
}

size_t RandomWalk::CountWorkspaceLoads() const {
    // The list of workspaces is asked for as the object of no id.
    const std::vector<std::string> lines = run_.Transcript();
    return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("RetrieveObject") != std::string::npos &&
               line.find("00000000-0000-0000-0000-000000000000") == std::string::npos;
    });
}

std::string RandomWalk::OpenKeyedDialog(const KeyedDialog& dialog) {
    // Only over the main window alone: a dialog already open holds the commands back.
    if (!MainFrameAlone())
        return {};
    // Print and Send do nothing without a screen in front.
    if ((dialog.command == kPrintScreensCommand || dialog.command == kSendScreensCommand) && !ScreenInFront())
        return {};
    const std::vector<ShownWindow> before = run_.Windows();
    if (run_.Ask("command " + std::to_string(dialog.command)) != std::vector<std::string>{"OK"})
        return {};
    const auto isIt = [&](const ShownWindow& window) {
        if (dialog.title && window.title.find(dialog.title) == std::string::npos)
            return false;
        if (!dialog.layout)
            return true;
        const std::vector<ShownField> fields = run_.Fields(window.hwnd);
        return HasIds(fields, dialog.ids) && !HasAnyId(fields, dialog.lacks);
    };
    std::string hub;
    std::string shown;
    std::string other;
    // Another window instead (a box saying there is nothing to load, say): the dialog did not open,
    // and the box goes with Escape.
    const auto instead = [&](const std::vector<ShownWindow>& was) {
        other = NewWindow(run_, was, [&](const ShownWindow& w) {
            return HasIds(run_.Fields(w.hwnd), {MessageBoxLayout::kText});
        });
        if (!other.empty())
            run_.PressKey(other, kDialogEscapeKey);
        return !other.empty();
    };
    WorkstationRun::WaitUntil(
        [&] {
            if (dialog.hubButton == 0) {
                shown = NewWindow(run_, before, isIt);
                return !shown.empty() || instead(before);
            }
            hub = NewWindow(run_, before, [&](const ShownWindow& window) {
                return HasIds(run_.Fields(window.hwnd), {Hub::kConnectionConfiguration, Hub::kOk});
            });
            return !hub.empty();
        },
        kDialogOpenWait);
    if (dialog.hubButton == 0 || hub.empty())
        return shown;
    std::vector<ShownWindow> withHub = run_.Windows();
    run_.ClickField(hub, dialog.hubButton);
    if (dialog.settingsButton != 0) {
        std::string settings;
        WorkstationRun::WaitUntil(
            [&] {
                settings = NewWindow(run_, withHub, [&](const ShownWindow& window) {
                    return HasIds(run_.Fields(window.hwnd),
                                  {ServerConfigLayout::kApplyAndReconnect, ServerConfigLayout::kCancel,
                                   dialog.settingsButton});
                });
                return !settings.empty() || instead(withHub);
            },
            kDialogOpenWait);
        if (settings.empty())
            return {};
        withHub = run_.Windows();
        run_.ClickField(settings, dialog.settingsButton);
    }
    WorkstationRun::WaitUntil(
        [&] {
            shown = NewWindow(run_, withHub, isIt);
            return !shown.empty() || instead(withHub);
        },
        kDialogOpenWait);
    if (shown.empty() && IsShownEnabled(hub))
        run_.PressKey(hub, kDialogEscapeKey);
    return shown;
}

bool RandomWalk::PressOnDialog(const KeyedDialog& dialog, const std::string& window, int key,
                               std::string& failure, bool markedByUser) {
    // A box of the session over the dialog takes the input: nothing the key does then is the
    // dialog's.
    if (!IsShownEnabled(window))
        return true;
    const std::vector<ShownWindow> before = run_.Windows();
    const auto mark = [&] {
        const std::vector<std::string> answer = run_.Ask("focusfield " + window);
        return answer.size() == 1 ? answer[0] : std::string("0");
    };
    const std::string markBefore = dialog.layout ? mark() : "0";
    run_.PressKey(window, key);
    const bool ends = key == kDialogEscapeKey || dialog.enterEnds;
    bool ended = false;
    // Boxes the key opens over the dialog take the same key, and end by it.
    const auto end =
        std::chrono::steady_clock::now() + (ends ? std::chrono::milliseconds(kDialogWait) : kKeyTime);
    while (std::chrono::steady_clock::now() < end) {
        if (!IsShown(window)) {
            ended = true;
            break;
        }
        const std::string box = NewWindow(run_, before, [&](const ShownWindow& w) {
            return HasIds(run_.Fields(w.hwnd), {MessageBoxLayout::kText});
        });
        if (!box.empty()) {
            run_.PressKey(box, key);
            if (!WorkstationRun::WaitUntil([&] { return !IsShown(box); }, kDialogWait)) {
                failure = std::string(dialog.name) + ": a box it opened on " + KeyName(key) +
                          " did not end by the same key";
                return false;
            }
            Checked("a box takes its own " + KeyName(key));
            continue;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (ended == ends) {
        Checked(std::string(dialog.name) + " " + KeyName(key) + (ends ? " ends it" : " leaves it open"));
        return true;
    }
    // Escape takes away a keyboard mark the user put on first; the next one cancels.
    if (key == kDialogEscapeKey && markedByUser && markBefore != "0" && mark() == "0")
        return PressOnDialog(dialog, window, key, failure);
    // Something of the session came over it meanwhile: the key may not have been the dialog's.
    if (!IsShownEnabled(window) && !ended)
        return true;
    failure = std::string(dialog.name) + (ends ? " did not end on " : " ended on ") + KeyName(key);
    return false;
}

std::string RandomWalk::OpenNamedDialog(const std::string& name) {
    return OpenKeyedDialog(NamedDialog(name));
}

bool RandomWalk::PressOnNamedDialog(const std::string& name, const std::string& window, int key,
                                    std::string& failure) {
    return PressOnDialog(NamedDialog(name), window, key, failure);
}

void RandomWalk::SaveTwoWorkspaces() {
    for (const char* name : {"Morning", "Evening"}) {
        if (savedWorkspaces_.contains(name) || serverDown_ || spellSteps_ > 0 || !run_.IsConnected())
            continue;
        const size_t storedBefore = CountTranscript("StoreObject") + CountTranscript("UpdateObject");
        const std::string window = OpenNamedDialog("Save Workspace");
        if (window.empty())
            return;
        // A typed character opens the name's editor, whose Enter takes the name.
        run_.Ask("type " + window + " " + name);
        const std::string editor = OpenedEditor(window, kKeyTime);
        if (!editor.empty()) {
            run_.PressKey(editor, kDialogEnterKey);
            WorkstationRun::WaitUntil(
                [&] { return run_.Ask("editor " + window) == std::vector<std::string>{"0"}; }, kKeyTime);
        }
        std::string ignored;
        PressOnDialog(NamedDialog("Save Workspace"), window, kDialogEnterKey, ignored);
        if (IsShown(window))
            PressOnDialog(NamedDialog("Save Workspace"), window, kDialogEscapeKey, ignored);
        if (WorkstationRun::WaitUntil(
                [&] {
                    return CountTranscript("StoreObject") + CountTranscript("UpdateObject") > storedBefore;
                },
                kDialogWait))
            savedWorkspaces_.insert(name);
    }
}

bool RandomWalk::EscapeTheHubBack(const KeyedDialog& dialog, std::string& failure) {
    // The hub's Workspace Configuration ends the hub itself.
    if (dialog.hubButton == 0 || dialog.hubButton == Hub::kWorkspaceConfiguration)
        return true;
    std::string hub;
    WorkstationRun::WaitUntil(
        [&] {
            hub = WindowWithFields(run_, {Hub::kConnectionConfiguration, Hub::kOk});
            return !hub.empty();
        },
        kDialogWait);
    return hub.empty() || PressOnDialog(NamedDialog("Options"), hub, kDialogEscapeKey, failure);
}

bool RandomWalk::DialogKey(std::string& failure) {
    const uint32_t a = Draw();
    const uint32_t b = Draw();
    const KeyedDialog& dialog = KeyedDialogs()[a % KeyedDialogs().size()];
    const int key = b % 2 == 0 ? kDialogEnterKey : kDialogEscapeKey;
    if (dialog.effect == Effect::Load) {
        TidyUp();
        SaveTwoWorkspaces();
    }
    // A save or load is seen at the server only while the session is up throughout.
    const bool watched = !serverDown_ && spellSteps_ == 0 && run_.IsConnected();
    const size_t retrievedBefore = CountWorkspaceLoads();
    const size_t storedBefore = CountTranscript("StoreObject") + CountTranscript("UpdateObject");
    const std::string window = OpenKeyedDialog(dialog);
    if (window.empty())
        return true;
    if (dialog.layout) {
        const std::vector<std::string> focus = run_.Ask("focusfield " + window);
        if (focus.size() == 1 && !focus[0].starts_with("ERR") &&
            focus[0] != std::to_string(dialog.firstFocus) && IsShownEnabled(window)) {
            failure = std::string(dialog.name) + " opened with the keyboard on field " + focus[0] +
                      ", not on " + std::to_string(dialog.firstFocus);
            return false;
        }
        Checked(std::string(dialog.name) +
                (dialog.firstFocus != 0 ? " opens on its first text field" : " opens with no field marked"));
    }
    // The save's name is typed first now and then, so that the loads have more than one
    // workspace to choose from: a typed character opens the name's editor, whose Enter takes it.
    if (dialog.effect == Effect::Save && key == kDialogEnterKey && b % 3 == 0) {
        static constexpr const char* kNames[] = {"Morning", "Evening", "Desk"};
        run_.Ask("type " + window + " " + kNames[(b / 3) % std::size(kNames)]);
        const std::string editor = OpenedEditor(window, kKeyTime);
        if (!editor.empty()) {
            run_.PressKey(editor, kDialogEnterKey);
            WorkstationRun::WaitUntil(
                [&] { return run_.Ask("editor " + window) == std::vector<std::string>{"0"}; }, kKeyTime);
        }
    }
    if (!PressOnDialog(dialog, window, key, failure))
        return false;
    // Left open by Enter: Escape ends it.
    if (IsShown(window) && !PressOnDialog(dialog, window, kDialogEscapeKey, failure))
        return false;
    if (!EscapeTheHubBack(dialog, failure))
        return false;
    if (!watched)
        return true;
    const bool stillConnected = [&] { return run_.IsConnected() && !serverDown_; }();
    if (dialog.effect == Effect::Load) {
        // The chosen workspace is asked for by Enter, and by Escape not.
        const auto loaded = [&] { return CountWorkspaceLoads() > retrievedBefore; };
        if (key == kDialogEnterKey && !WorkstationRun::WaitUntil(loaded, kDialogWait) && stillConnected) {
            failure = "Load Workspace ended on Enter without loading the workspace";
            return false;
        }
        if (key == kDialogEnterKey && loaded())
            Checked("Load Workspace Enter loads");
        if (key == kDialogEscapeKey) {
            std::this_thread::sleep_for(kKeyTime);
            if (loaded()) {
                failure = "Load Workspace loaded a workspace on Escape";
                return false;
            }
            Checked("Load Workspace Escape loads nothing");
        }
    }
    if (dialog.effect == Effect::Save) {
        // A question whether to replace the stored one may come first; it took the same key.
        const auto stored = [&] {
            return CountTranscript("StoreObject") + CountTranscript("UpdateObject") > storedBefore;
        };
        if (key == kDialogEscapeKey) {
            std::this_thread::sleep_for(kKeyTime);
            if (stored()) {
                failure = "Save Workspace saved on Escape";
                return false;
            }
            Checked("Save Workspace Escape saves nothing");
        }
        if (key == kDialogEnterKey && WorkstationRun::WaitUntil(stored, kDialogWait))
            Checked("Save Workspace Enter saves");
    }
    return true;
}

bool RandomWalk::DialogTab(std::string& failure) {
    const uint32_t a = Draw();
    std::vector<const KeyedDialog*> ofFields;
    for (const KeyedDialog& dialog : KeyedDialogs())
        if (dialog.layout)
            ofFields.push_back(&dialog);
    const KeyedDialog& dialog = *ofFields[a % ofFields.size()];
    if (dialog.effect == Effect::Load) {
        TidyUp();
        SaveTwoWorkspaces();
    }
    const std::string window = OpenKeyedDialog(dialog);
    if (window.empty())
        return true;
    const auto focusOf = [&]() -> std::string {
        const std::vector<std::string> answer = run_.Ask("focusfield " + window);
        return answer.size() == 1 ? answer[0] : "ERR";
    };
    // As the user would: Space shows the keyboard's mark where none is yet.
    if (focusOf() == "0")
        run_.PressKey(window, kDialogSpaceKey);
    std::vector<std::string> stops = run_.Ask("tabstops " + window + " " + dialog.layout);
    std::string at;
    WorkstationRun::WaitUntil([&] { return (at = focusOf()) != "0"; }, kKeyTime);
    if (!stops.empty() && !stops[0].starts_with("ERR") && at != "0" && !at.starts_with("ERR") &&
        IsShownEnabled(window)) {
        const auto first = std::find(stops.begin(), stops.end(), at);
        if (first == stops.end()) {
            failure =
                std::string(dialog.name) + ": the keyboard is on field " + at + ", where Tab never stops";
            return false;
        }
        std::rotate(stops.begin(), first, stops.end());
        std::vector<std::string> seen{at};
        for (size_t k = 1; k <= stops.size(); ++k) {
            const std::string was = seen.back();
            run_.PressKey(window, kDialogTabKey);
            std::string now;
            WorkstationRun::WaitUntil([&] { return (now = focusOf()) != was; }, kKeyTime);
            if (!IsShownEnabled(window))
                break;
            seen.push_back(now);
            const std::string& expected = stops[k % stops.size()];
            if (now != expected) {
                std::string order;
                for (const std::string& id : seen)
                    order += " " + id;
                std::string rows;
                for (const std::string& id : stops)
                    rows += " " + id;
                failure = std::string(dialog.name) + ": Tab went" + order + "; the rows are" + rows;
                return false;
            }
        }
        if (seen.size() == stops.size() + 1)
            Checked(std::string(dialog.name) + " Tab goes round its rows");
    }
    if (IsShown(window) && !PressOnDialog(dialog, window, kDialogEscapeKey, failure, true))
        return false;
    return EscapeTheHubBack(dialog, failure);
}

bool RandomWalk::InputBehindADialog(std::string& failure) {
    const uint32_t a = Draw();
    const uint32_t b = Draw();
    const std::vector<ShownView> views = run_.Views();
    if (views.empty())
        return true;
    const ShownView view = views[a % views.size()];
    const std::vector<ShownField> fields = run_.Fields(view.hwnd);
    // The modal window up already (a dialog or box an earlier step left), else one opened that
    // has no effect of its own: About, or the options hub.
    std::string window;
    std::string name;
    const KeyedDialog* opened = nullptr;
    const std::vector<ShownWindow> windows = run_.Windows();
    const auto main = std::find_if(windows.begin(), windows.end(), IsMainFrame);
    if (main == windows.end())
        return true;
    if (!main->enabled) {
        const auto up =
            std::find_if(windows.begin(), windows.end(), [](const ShownWindow& w) { return w.enabled; });
        if (up == windows.end())
            return true;
        window = up->hwnd;
        name = "\"" + up->title + "\"";
    } else {
        opened = &NamedDialog(b % 2 == 0 ? "About" : "Options");
        window = OpenKeyedDialog(*opened);
        name = opened->name;
    }
    if (window.empty())
        return true;
    const std::string folder = run_.Folder();
    const auto grab = [&](const std::string& picture) {
        const std::string file = folder + "/behind-" + picture + ".png";
        return run_.Ask("grab " + view.hwnd + " " + file) == std::vector<std::string>{"OK"}
                   ? ReadWholeFile(file)
                   : std::string();
    };
    const auto updates = [&] {
        for (const ShownView& shown : run_.Views())
            if (shown.hwnd == view.hwnd)
                return shown.updates;
        return -1;
    };
    const std::vector<std::string> editorBefore = run_.Ask("editor " + view.hwnd);
    const int updatesBefore = updates();
    const std::string first = grab("first");
    std::this_thread::sleep_for(kSteadyTime);
    const std::string second = grab("second");
    // Counted after the steady time: a value an editor sent as the dialog closed it is in by now.
    const size_t sentBefore = CountTranscript("Manual Update");
    // A screen that changes by itself meanwhile (an update, a count-down) cannot show what input did,
    // nor can one the session is still bringing back (its status page, a stale mark).
    const bool live = !serverDown_ && spellSteps_ == 0 && run_.IsConnected() && updatesBefore > 0 &&
                      run_.Ask("stale " + view.frame) == std::vector<std::string>{"0"};
    const bool still = live && !first.empty() && first == second && updates() == updatesBefore;
    // A click the window system hands over activates the screen's window first: the keyboard must
    // go back to the dialog that had it.
    const bool asWindowSystem = b / 2 % 6 == 1;
    const bool dialogActive = asWindowSystem && run_.Ask("active " + window) == std::vector<std::string>{"1"};
    std::string what;
    switch (b / 2 % 6) {
    case 0:
    case 1:
        if (fields.empty())
            return !opened || PressOnDialog(*opened, window, kDialogEscapeKey, failure);
        what = std::string(asWindowSystem ? "a window system's click" : "a click") + " on field " +
               std::to_string(fields[(a / 7) % fields.size()].id);
        run_.ClickField(view.hwnd, fields[(a / 7) % fields.size()].id, asWindowSystem);
        break;
    case 2:
        what = "Enter";
        run_.PressKey(view.hwnd, kDialogEnterKey);
        break;
    case 3:
        what = "Tab";
        run_.PressKey(view.hwnd, kDialogTabKey);
        break;
    case 4:
        what = "Escape";
        run_.PressKey(view.hwnd, kDialogEscapeKey);
        break;
    default:
        what = "typing";
        run_.Ask("type " + view.hwnd + " 1");
        break;
    }
    std::this_thread::sleep_for(kKeyTime);
    // Checked only while the dialog stood over the screen throughout.
    if (!IsShownEnabled(window))
        return true;
    Checked("behind " + what.substr(0, what.find(" on field")));
    if (dialogActive && run_.Ask("active " + window) != std::vector<std::string>{"1"}) {
        failure = what + " on a screen behind " + name + " took the keyboard from it";
        return false;
    }
    if (CountTranscript("Manual Update") != sentBefore) {
        failure = what + " on a screen behind " + name + " sent a value to the server";
        return false;
    }
    // An editor left open may close by itself as the keyboard goes elsewhere: only a new one is
    // the input's.
    const std::vector<std::string> editorAfter = run_.Ask("editor " + view.hwnd);
    // A screen closed meanwhile (by a close box an earlier step gave) shows nothing either way.
    if (editorAfter.size() != 1 || editorAfter[0].starts_with("ERR"))
        return !opened || PressOnDialog(*opened, window, kDialogEscapeKey, failure);
    if (editorBefore == std::vector<std::string>{"0"} && editorAfter != editorBefore) {
        failure = what + " on a screen behind " + name + " opened an editor there (" +
                  (editorAfter.empty() ? std::string() : editorAfter[0]) + ")";
        return false;
    }
    if (still) {
        const std::string after = grab("after");
        if (updates() == updatesBefore && !after.empty()) {
            Checked("behind look");
            if (after != first) {
                // The run's folder goes with it: the pictures are kept where the failure names them.
                const std::string kept =
                    testing::TestOutputFile("tovrik-walk-" + std::to_string(seed_) + "-behind-");
                std::error_code ignored;
                for (const char* picture : {"first", "second", "after"})
                    std::filesystem::copy_file(folder + "/behind-" + picture + ".png",
                                               kept + picture + ".png",
                                               std::filesystem::copy_options::overwrite_existing, ignored);
                failure =
                    what + " on a screen behind " + name + " changed its look (pictures " + kept + "*.png)";
                return false;
            }
        }
    }
    return !opened || PressOnDialog(*opened, window, kDialogEscapeKey, failure);
}

} // namespace TheTovrik::e2e

/*
 * Runs the options hub, a dialog of buttons that either open another modal dialog or end the hub
 * with a result code for its caller. The constructor registers the layout built from kElements and
 * loads its fields by name. OnFieldEvent sorts the button presses, and RunSubDialog looks up the
 * function to run in a table shared by all hubs in the process, which SetSubDialog can change.
 * Around most sub-dialogs the hub hides itself and shows again afterwards.
 */
#include "app/OptionsDialog.h"

#include "app/BaseApp.h"
#include "app/LogDialog.h"
#include "app/FrameCommands.h"
#include "app/MainWindow.h"
#include "app/StatusBarConfigDlg.h"
#include "app/WorkspaceManager.h"
#include "app/WorkspaceSite.h"
#include "app/WorkstationConfigDlg.h"
#include "app/WorkstationSettingsOwner.h"
#include "app/ZoomConfigDialog.h"
#include "controls/LayoutBuilder.h"
#include "dialogs/ApplDefaultsDlg.h"
#include "dialogs/ColorManagerDlg.h"
#include "dialogs/KeyboardDlg.h"
#include "dialogs/MonitorConfigDlg.h"
#include "dialogs/PreferredCurrDialog.h"
#include "dialogs/ServerConfigDlg.h"
#include "dialogs/WidgetConfigDlg.h"
#include "fields/BaseField.h"
#include "fields/FieldType.h"
#include "session/ServerConnection.h"
#include "session/ServerConnectionDirectory.h"
#include "session/ServerImages.h"
#include "session/StockImages.h"

#include <map>
#include <mutex>
#include <utility>

namespace TheTovrik {

namespace {

constexpr int32_t kFontStyleProperty = 15;
constexpr int32_t kBoldStyle = 8;

// One row of the layout: a field's id, type and title, then its position and size.
struct Element {
    int32_t id;
    int32_t type;
    const char* title;
    int left, top, width, height;
};

// A new button needs more than a row here: OnFieldEvent ignores ids it has no case for, and a
// button that opens a dialog also needs an entry in SubDialogs. The group frames use plain numbers
// because nothing below refers to them.
constexpr Element kElements[] = {
    {100, FT_FRAME, "Desktop Settings", 223, 6, 204, 349},
    {101, FT_FRAME, "Connection Settings", 4, 6, 204, 58},
    {102, FT_FRAME, "Application Settings", 5, 69, 204, 58},
    {104, FT_FRAME, "User Settings", 5, 146, 204, 95},
    {103, FT_FRAME, "Information", 5, 258, 204, 96},
    {OptionsDialog::kConnectionConfiguration, FT_PUSHBUTTON, "Connection Configuration", 19, 26, 172, 30},
    {OptionsDialog::kColorManager, FT_PUSHBUTTON, "Color Manager", 19, 89, 172, 30},
    {OptionsDialog::kWorkspaceConfiguration, FT_PUSHBUTTON, "Workspace Configuration", 19, 166, 172, 30},
    {OptionsDialog::kKeyboard, FT_PUSHBUTTON, "Keyboard", 18, 203, 174, 31},
    {OptionsDialog::kLogViewer, FT_PUSHBUTTON, "Log Viewer", 19, 276, 172, 30},
    {OptionsDialog::kVersion, FT_PUSHBUTTON, "Version ", 19, 314, 172, 30},
    {OptionsDialog::kMailConfiguration, FT_PUSHBUTTON, "E-mail Configuration", 237, 27, 172, 30},
    {OptionsDialog::kZoomConfiguration, FT_PUSHBUTTON, "Zoom Configuration", 237, 65, 172, 30},
    {OptionsDialog::kMonitorConfiguration, FT_PUSHBUTTON, "Monitor Configuration", 237, 106, 172, 30},
    {OptionsDialog::kCurrencyConfiguration, FT_PUSHBUTTON, "Currency Configuration", 237, 148, 172, 30},
    {OptionsDialog::kStatusBarConfiguration, FT_PUSHBUTTON, "Status Bar Configuration", 237, 191, 172, 30},
    {OptionsDialog::kApplicationDefaults, FT_PUSHBUTTON, "Application Defaults", 237, 233, 172, 30},
    {OptionsDialog::kWidgetConfiguration, FT_PUSHBUTTON, "Widget Configuration", 237, 275, 172, 30},
    {OptionsDialog::kWorkstationSettings, FT_COMMANDBUTTON, "Workstation Settings", 237, 317, 172, 30},
    {OptionsDialog::kOk, FT_PUSHBUTTON, "%OK", 310, 372, 110, 50},
};

// Called by each constructor, but the layout is built and registered just once per process. If
// building throws, call_once leaves the flag unset and the next hub tries again.
void RegisterLayout() {
    static std::once_flag once;
    std::call_once(once, [] {
        LayoutBuilder layout(LayoutBuilder::kScreenKind, OptionsDialog::kCaption);
        for (const Element& element : kElements) {
            // Title and Int take no element id, so they have to follow the Add of the element they
            // describe.
            layout.Add(element.id, element.type, element.left, element.top, element.width, element.height);
            layout.Title(element.title);
            if (element.type == FT_COMMANDBUTTON)
                layout.Int(kFontStyleProperty, kBoldStyle);
        }
        layout.Register(OptionsDialog::kLayoutName);
    });
}

// The main frame's own run when there is one: Apply & Reconnect then saves "Last" and sets the
// tabs and the next logon up exactly as from the server-settings message.
int RunConnectionSettings(OptionsDialog& hub) {
    // Either the application or its main window may be absent; in both cases the dialog runs
    // directly on the hub's session.
    BaseApp* app = BaseApp::Get();
    if (MainWindow* frame = app ? app->GetMainWindow() : nullptr)
        return frame->RunServerSettings();
    ServerConfigDlg settings(hub.GetSession(), nullptr);
    return settings.DoModal();
}

// The screens to bind come from the session's stock image list once it has one; until then the
// dialog offers the categories without screens.
int RunKeyboard(OptionsDialog&) {
    ServerImages* host = ServerConnectionDirectory::FindImageHost(BaseApp::kDefaultServer);
    KeyboardDlg keyboard(host ? &host->GetStockImages() : nullptr, nullptr, &FrameCommands::Accelerators());
    return keyboard.DoModal();
}

// The workspace manager keeps the program's record; without a main frame (a hub run on its own)
// a record loaded from the profile serves.
class WorkspaceSettingsOwner final : public WorkstationSettingsOwner {
public:
    // Keeps only a reference, so the manager must outlive this adapter. RunSettingsOwnerDialog
    // creates one on the stack for the length of a single dialog run.
    explicit WorkspaceSettingsOwner(WorkspaceManager& manager) : manager_(manager) {}
    const WorkstationSettings& GetSettings() const override { return manager_.GetSettings(); }
    void SaveSettings(const WorkstationSettings& settings) override { manager_.SaveSettings(settings); }

private:
    WorkspaceManager& manager_;
};

// Fits dialogs constructed from a settings owner and a parent window. The owner is declared before
// the dialog in both branches, so it is destroyed after it and the pointer stays valid for the
// dialog's whole life.
template <typename Dialog>
int RunSettingsOwnerDialog(OptionsDialog& hub) {
    if (WorkspaceSite* site = WorkspaceSite::Get()) {
        WorkspaceSettingsOwner owner(site->GetWorkspaceManager());
        Dialog dialog(&owner, &hub);
        return dialog.DoModal();
    }
    OwnedWorkstationSettings owner;
    Dialog dialog(&owner, &hub);
    return dialog.DoModal();
}

// For dialogs that need neither settings nor a parent. The unused hub parameter keeps the
// signature the table expects.
template <typename Dialog>
int RunPlainDialog(OptionsDialog&) {
    Dialog dialog;
    return dialog.DoModal();
}

// The result is more than a formality here: RunSubDialog compares it with kResultDone to decide
// whether the hub ends as well.
int RunWorkstationSettings(OptionsDialog& hub) {
    WorkstationConfigDlg dialog(&hub);
    return dialog.DoModal();
}

// Maps a button id to the function that runs its dialog. The map is built on first use and
// returned by reference, so a change through SetSubDialog applies to every hub, including one
// already open. kMailConfiguration has no entry at the start; its button opens something only once
// SetSubDialog has supplied a function.
std::map<int32_t, OptionsDialog::SubDialog>& SubDialogs() {
    static std::map<int32_t, OptionsDialog::SubDialog> dialogs{
        {OptionsDialog::kZoomConfiguration, &RunSettingsOwnerDialog<ZoomConfigDialog>},
        {OptionsDialog::kCurrencyConfiguration, &RunPlainDialog<PreferredCurrDialog>},
        {OptionsDialog::kConnectionConfiguration, &RunConnectionSettings},
        {OptionsDialog::kMonitorConfiguration, &RunPlainDialog<MonitorConfigDlg>},
        {OptionsDialog::kColorManager, &RunPlainDialog<ColorManagerDlg>},
        {OptionsDialog::kStatusBarConfiguration, &RunSettingsOwnerDialog<StatusBarConfigDlg>},
        {OptionsDialog::kApplicationDefaults, &RunPlainDialog<ApplDefaultsDlg>},
        {OptionsDialog::kWidgetConfiguration, &RunPlainDialog<WidgetConfigDlg>},
        {OptionsDialog::kKeyboard, &RunKeyboard},
        {OptionsDialog::kWorkstationSettings, &RunWorkstationSettings},
    };
    return dialogs;
}

} // namespace

OptionsDialog::OptionsDialog(platform::Window* parent, ServerConnection* session)
    : BaseDialog(parent), session_(session) {
    // The layout has to be registered before LoadFieldList asks for it by name.
    RegisterLayout();
    LoadFieldList(kLayoutName, nullptr);
}

OptionsDialog::~OptionsDialog() = default;

// An empty function removes the entry instead of being stored, so RunSubDialog can call whatever
// it finds without testing it. It also lets a caller put back what GetSubDialog returned earlier,
// even if that was empty because the button had no entry.
void OptionsDialog::SetSubDialog(int32_t button, SubDialog run) {
    if (run)
        SubDialogs()[button] = std::move(run);
    else
        SubDialogs().erase(button);
}

bool OptionsDialog::HasSubDialog(int32_t button) {
    return SubDialogs().contains(button);
}

// Returns a copy, which stays usable after the entry is replaced or erased; an empty function
// means the button has none.
OptionsDialog::SubDialog OptionsDialog::GetSubDialog(int32_t button) {
    const auto found = SubDialogs().find(button);
    return found == SubDialogs().end() ? SubDialog() : found->second;
}

// Four buttons end the hub and the rest go to RunSubDialog, which does nothing for a button
// without an entry. A null field and unknown ids are ignored.
void OptionsDialog::OnFieldEvent(BaseField* field) {
    if (!field)
        return;
    switch (const int32_t id = field->GetId()) {
    case kLogViewer:
        // The hub ends with the same result as for OK, so its caller cannot tell the two apart.
        LogDialog::ShowLog(nullptr);
        EndDialog(kResultDone);
        break;
    case kVersion:
        EndDialog(kResultVersion);
        break;
    // Nothing is opened here: the distinct result code tells whoever ran the hub what was chosen,
    // and acting on it is left to them. kVersion works the same way.
    case kWorkspaceConfiguration:
        EndDialog(kResultWorkspaceConfiguration);
        break;
    case kOk:
        EndDialog(kResultDone);
        break;
    // The one sub-dialog that leaves the hub visible while it runs.
    case kCurrencyConfiguration:
        RunSubDialog(id, false);
        break;
    case kZoomConfiguration:
    case kConnectionConfiguration:
    case kMailConfiguration:
    case kMonitorConfiguration:
    case kColorManager:
    case kStatusBarConfiguration:
    case kApplicationDefaults:
    case kWidgetConfiguration:
    case kKeyboard:
    case kWorkstationSettings:
        RunSubDialog(id, true);
        break;
    default:
        break;
    }
}

// Looks the button up before touching the window, so a button without an entry leaves the hub
// visible and unchanged.
void OptionsDialog::RunSubDialog(int32_t button, bool hide) {
    const auto found = SubDialogs().find(button);
    if (found == SubDialogs().end())
        return;
    // A copy: the dialog run may replace the table's entry.
    const SubDialog run = found->second;
    if (hide)
        ShowWindow(false);
    // The hub stays hidden until the function returns. An entry that returned before its dialog
    // had closed would bring the hub back too early.
    const int result = run(*this);
    // Other dialogs may return the same number with another meaning, so the button is checked too
    // and their results are dropped. When the workstation settings report kResultDone, the hub
    // ends without being shown again first.
    if (button == kWorkstationSettings && result == kResultDone) {
        EndDialog(kResultDone);
        return;
    }
    // Undoes only the hiding done above; with hide false the window's visibility is never touched.
    if (hide)
        ShowWindow(true);
}

} // namespace TheTovrik

/*
 * Decides which stored workspace a save, load, delete or rename applies to and then hands the work
 * to a command. Each flow starts from the site's workspace list and settles on a row, by name, by
 * dialog or by position. The row gives the id to act on and tells whether the entry is shared;
 * shared entries can be loaded but are refused for saving, deleting and renaming. Both saves end
 * in CaptureAndStore, which fills a configuration from the workspace manager and sends it through
 * SaveLinks.
 */
#include "app/WorkspaceFlows.h"

#include "app/PersistentWorkspace.h"
#include "app/PersistentWorkspaceLinks.h"
#include "app/WorkspaceCommands.h"
#include "app/WorkspaceManager.h"
#include "app/WorkspaceSite.h"
#include "app/clsWorkspaceConfiguration.h"
#include "lists/QueryResultList.h"
#include "util/NetworkStream.h"
#include "util/TextCase.h"

#include <memory>
#include <string>

namespace TheTovrik {

namespace {

// The format must contain "%s": without it find returns npos and replace throws std::out_of_range.
// Only the first "%s" is filled, and the name goes in as plain text, so percent signs inside it
// have no effect.
std::string WithName(const char* format, const std::string& name) {
    std::string text = format;
    text.replace(text.find("%s"), 2, name);
    return text;
}

GuidString ParseId(const std::string& text) {
    GuidString id;
    id.SetFromString(text);
    return id;
}

// The links of a save: the stored stream goes out through the save chain.
class SaveLinks final : public PersistentWorkspaceLinks {
public:
    bool ExecuteSaveChain(clsWorkspaceConfiguration& configuration, const GuidString& id,
                          std::unique_ptr<NetworkStream> data) override {
        // The chain copies the bytes into its request; it deletes itself when it ends.
        auto* chain = new SaveWorkspaceCommandChain(configuration, id, *data);
        // The pointer is not used after this call, because the chain may already have ended and
        // deleted itself.
        return chain->Execute();
    }
    // These links serve saves, so applying a configuration reports failure and the mark below does
    // nothing.
    bool ApplyConfiguration(clsWorkspaceConfiguration&) override { return false; }
    void MarkSharedImageUsed() override {}
};

// Captures the open images under the name and starts the save chain.
bool CaptureAndStore(const std::string& name, PersistentWorkspace& workspace) {
    KQRef_Ptr<clsWorkspaceConfiguration> configuration(new clsWorkspaceConfiguration(name));
    // Capture comes first because Write works from the filled configuration. When it fails,
    // nothing is written or stored.
    if (!PersistentWorkspace::Capture(*configuration))
        return false;
    workspace.Write(*configuration);
    return workspace.Store(*configuration);
}

// Returns false in every case, so a save can show the message and give its own result in one
// return statement.
bool RefuseReadOnly(WorkspaceSite& site, const std::string& name) {
    site.ShowWorkspaceBox(WithName(WorkspaceFlows::kReadOnlyText, name), WorkspaceFlows::kSaveErrorCaption);
    return false;
}

} // namespace

bool PersistentWorkspace::Capture(clsWorkspaceConfiguration& configuration) {
    WorkspaceSite* site = WorkspaceSite::Get();
    return site && site->GetWorkspaceManager().CaptureConfiguration(configuration);
}

// Saves without a dialog or a replace question. The given name, or the default one for null,
// counts only during a quiet save; otherwise the workspace is stored as "Last".
bool PersistentWorkspace::SaveAs(const char* name) {
    WorkspaceSite* site = WorkspaceSite::Get();
    if (!site)
        return false;
    const QueryResultList list(site->GetWorkspaceList());
    std::string chosen = name ? name : WorkspaceFlows::kDefaultName;
    if (!site->IsQuietSave())
        chosen = WorkspaceFlows::kLastName;
    SaveLinks links;
    PersistentWorkspace workspace(links);
    if (const int row = FindWorkspaceRow(list, chosen); row >= 0) {
        // Taking over the id of the row with the same name ties the save to that stored workspace.
        // Without a matching row the workspace keeps the id it was constructed with.
        workspace.SetId(ParseId(list.GetId(row)));
        if (list.GetUserId(row) == WorkspaceObject::kSharedUserId)
            return RefuseReadOnly(*site, chosen);
    }
    return CaptureAndStore(chosen, workspace);
}

bool PersistentWorkspace::SaveInteractive(const char* name) {
    WorkspaceSite* site = WorkspaceSite::Get();
    if (!site)
        return false;
    const QueryResultList list(site->GetWorkspaceList());
    std::string chosen = name ? name : WorkspaceFlows::kDefaultName;
    int mode = WorkspaceFlows::kAlwaysReplace;
    if (!site->IsQuietSave()) {
        int dialogMode = WorkspaceFlows::kAlwaysReplace;
        if (!site->RunSaveWorkspaceDialog(site->GetWorkspaceMapping(), chosen, dialogMode)) {
            site->EnableWorkspaceCommands(true);
            return false;
        }
        // "Last" is replaced without a question, whatever its case: "LAST" with dialog mode 2
        // still gives mode 0. Other names keep the mode chosen in the dialog.
        mode = EqualsIgnoringCase(chosen, WorkspaceFlows::kLastName) ? WorkspaceFlows::kAlwaysReplace : dialogMode;
    }
    SaveLinks links;
    PersistentWorkspace workspace(links);
    if (const int row = FindWorkspaceRow(list, chosen); row >= 0) {
        if (mode == WorkspaceFlows::kNeverReplace) {
            // "Never Replace" keeps the stored workspace as it is, and says so.
            site->ShowWorkspaceBox(WithName(WorkspaceFlows::kNotReplacedText, chosen), WorkspaceFlows::kReplaceCaption);
            site->EnableWorkspaceCommands(true);
            return false;
        }
        workspace.SetId(ParseId(list.GetId(row)));
        if (mode == WorkspaceFlows::kAskBeforeReplacing && !site->IsQuietSave() &&
            !site->AskWorkspaceQuestion(WithName(WorkspaceFlows::kReplaceText, chosen),
                                        WorkspaceFlows::kReplaceCaption)) {
            site->EnableWorkspaceCommands(true);
            return false;
        }
        if (list.GetUserId(row) == WorkspaceObject::kSharedUserId)
            return RefuseReadOnly(*site, chosen);
    }
    return CaptureAndStore(chosen, workspace);
}

// A quiet load shows no message or dialog. Each exit before the command enables the workspace
// commands again, so a caller that disabled them is not left with them off.
bool WorkspaceFlows::LoadWorkspace(WorkspaceSite& site) {
    const QueryResultList list(site.GetWorkspaceList());
    const int count = list.GetRowCount();
    int row = -1;
    if (!site.IsQuietLoad()) {
        if (count == 0) {
            // With nothing stored, the start-up images are tried first and the message appears
            // only if they do not open. The result is false either way, as no load command was
            // started.
            if (!site.OpenStartUpImages())
                site.ShowWorkspaceBox(kNoWorkspaceText, kLoadCaption);
            site.EnableWorkspaceCommands(true);
            return false;
        }
        row = 0;
        // A single workspace is taken as row 0 without asking. With more, the dialog writes the
        // user's choice into row.
        if (count > 1 && !site.RunLoadWorkspaceDialog(site.GetWorkspaceMapping(), row)) {
            site.EnableWorkspaceCommands(true);
            return false;
        }
    } else {
        if (count == 0) {
            site.EnableWorkspaceCommands(true);
            return false;
        }
        row = count - 1;
    }
    // The row may come from the dialog, so it is checked before it is used to read the list.
    if (row < 0 || row >= count) {
        site.EnableWorkspaceCommands(true);
        return false;
    }
    const bool shared = list.GetUserId(row) == WorkspaceObject::kSharedUserId;
    auto* command = new LoadWorkspaceCommand(ParseId(list.GetId(row)), shared);
    return command->Execute();
}

void WorkspaceFlows::ConfigureWorkspaces(WorkspaceSite& site) {
    const QueryResultList list(site.GetWorkspaceList());
    std::string mapping;
    for (int row = 0; row < list.GetRowCount(); ++row) {
        const std::string name = TrimWorkspaceName(list.GetName(row));
        if (list.GetUserId(row) == WorkspaceObject::kSharedUserId || name.empty())
            continue;
        // The number after each name is the list row plus one, counted over skipped rows too. With
        // "Day" in row 0, a shared entry in row 1 and "Night" in row 2, the mapping is
        // "Day=1|Night=3", and 0 stays free to mean no selection.
        mapping += (mapping.empty() ? "" : "|") + name + "=" + std::to_string(row + 1);
    }
    int selection = 0;
    std::string newName;
    const int result = site.RunWorkspaceConfigDialog(mapping, selection, newName);
    if ((result != kConfigDelete && result != kConfigRename) || selection == 0)
        return;
    // Undoes the offset of the mapping: selection 3 is row 2.
    const int row = selection - 1;
    if (row < 0 || row >= list.GetRowCount())
        return;
    if (list.GetUserId(row) == WorkspaceObject::kSharedUserId) {
        site.ShowWorkspaceBox(kReadOnlyActionText, kConfigCaption);
        return;
    }
    const GuidString id = ParseId(list.GetId(row));
    if (result == kConfigDelete) {
        (new DeleteWorkspaceCommand(id))->Execute();
        return;
    }
    // The check covers shared rows and the selected row itself, so entering the workspace's
    // present name is also answered as in use.
    for (int other = 0; other < list.GetRowCount(); ++other) {
        if (TrimWorkspaceName(list.GetName(other)) == newName) {
            site.ShowWorkspaceBox(kNameInUseText, kConfigCaption);
            return;
        }
    }
    (new RenameWorkspaceCommand(id, newName))->Execute();
}

} // namespace TheTovrik

#pragma once

#include <string>

namespace TheTovrik {

class ActiveImages;
class AsyncCommand;
class QueryResultList;
class UsedImages;
class WorkspaceImageOpener;
class WorkspaceManager;

// What the workspace commands and flows use of the main frame: its copy of the stored-workspace
// list with the name mapping text, its flags and status line, its boxes and dialogs, and the
// default server's image lists. The main frame registers itself while it exists; commands whose
// reply arrives after it has gone find no site and only finish. GUI thread only.
class WorkspaceSite {
public:
    // Null when no main frame is registered.
    static WorkspaceSite* Get();
    static void Set(WorkspaceSite* site);

    virtual ~WorkspaceSite() = default;

    virtual QueryResultList& GetWorkspaceList() = 0;
    virtual std::string& GetWorkspaceMapping() = 0;
    virtual void SetWorkspaceList(const QueryResultList& list, const std::string& mapping) = 0;
    // A reply to the list request arrived, or the wait for one ended.
    virtual void OnWorkspaceListReceived() = 0;
    // The list request failed without a reply: lost to an outage or never answered, it is asked
    // for again after the next logon; otherwise the wait for it ends as with a reply.
    virtual void OnWorkspaceListFailed(const AsyncCommand& command) = 0;
    virtual void EnableWorkspaceCommands(bool enable) = 0;
    virtual void SetStatusText(const std::string& text) = 0;
    virtual bool IsQuietLoad() const = 0;
    virtual bool IsQuietSave() const = 0;
    virtual bool IsCloseAfterSave() const = 0;
    // WM_CLOSE (0, 1): the frame closes at once.
    virtual void PostCloseAtOnce() = 0;
    // The program's OK box.
    virtual void ShowWorkspaceBox(const std::string& text, const std::string& caption) = 0;
    // The same, shown once the handling in hand has ended: a command's failure comes inside the
    // handling of what failed it (a lost connection's clean-up), which a box would hold up.
    virtual void PostWorkspaceBox(const std::string& text, const std::string& caption) = 0;
    // The program's Yes/No box; true for Yes.
    virtual bool AskWorkspaceQuestion(const std::string& text, const std::string& caption) = 0;
    // Opens the images named in "StartUpImages"; false when that failed.
    virtual bool OpenStartUpImages() = 0;
    // The user the default server's session logged on as.
    virtual std::string GetSessionUserName() = 0;

    // The stored-workspace dialogs; each returns whether the user chose OK.
    virtual bool RunLoadWorkspaceDialog(const std::string& mapping, int& row) = 0;
    virtual bool RunSaveWorkspaceDialog(const std::string& mapping, std::string& name, int& saveMode) = 0;
    // 100 delete, 200 rename, anything else cancelled.
    virtual int RunWorkspaceConfigDialog(const std::string& mapping, int& selection, std::string& newName) = 0;

    virtual WorkspaceManager& GetWorkspaceManager() = 0;
    // Null until the view manager exists.
    virtual WorkspaceImageOpener* GetImageOpener() = 0;
    virtual ActiveImages* GetActiveImages() = 0;
    virtual UsedImages* GetUsedImages() = 0;
    // Handles the messages waiting; with wait, first waits for one. False when a close of the main
    // frame arrived meanwhile: the close has been handed back to the frame and the caller stops.
    virtual bool PumpMessages(bool wait) = 0;
};

} // namespace TheTovrik

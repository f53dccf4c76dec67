#pragma once

#include "net/GuidString.h"
#include "net/PersistentObjectRequestMessage.h"
#include "platform/gui/KQTimer.h"
#include "session/AsyncCommandChain.h"
#include "session/AsyncCommandType.h"
#include "util/RefCounted.h"

#include <cstdint>
#include <memory>
#include <string>

namespace TheTovrik {

class KQStream;
class QueryResultList;
class WorkspaceSite;
class clsWorkspaceConfiguration;
class clsWorkspaceImageConfiguration;

namespace WorkspaceObject {
// Stored workspaces are persistent objects of this type.
inline constexpr uint32_t kObjectType = 103;
inline constexpr int32_t kListMode = -1;
inline constexpr int32_t kObjectMode = 1;
// A row with this user id is a read-only workspace.
inline constexpr int32_t kSharedUserId = 0;
// The user id of a workspace saved under a new name.
inline constexpr int32_t kNewWorkspaceUserId = 100;
} // namespace WorkspaceObject

// The name mapping text of a workspace list: "name=row" for each row with a name (leading white
// space removed), joined by "|"; the value is the row's index in the list.
std::string BuildWorkspaceMapping(const QueryResultList& list);
// The name with its leading white space removed.
std::string TrimWorkspaceName(const std::string& name);
// The first row whose trimmed name equals the name ignoring case (empty names skipped); -1.
int FindWorkspaceRow(const QueryResultList& list, const std::string& name);

// A request about one stored workspace: it owns its persistent-object request.
class WorkspaceCommand : public AsyncCommandType<PersistentObjectRequestMessage> {
public:
    WorkspaceCommand(const GuidString& id, int32_t operation, int32_t mode);

    bool Execute() override;
    PersistentObjectRequestMessage& GetRequest() { return *request_; }

protected:
    // A refusal without a readable text reads "no error details".
    void TakeFailure(MessageObject& reply) override;

private:
    std::unique_ptr<PersistentObjectRequestMessage> request_;
};

// Fetches the list of stored workspaces into the main frame's list and mapping text.
class GetWorkspaceListCommand final : public WorkspaceCommand {
public:
    GetWorkspaceListCommand(QueryResultList& list, std::string& mapping);

    std::string GetName() override { return "Get workspace list command"; }
    void OnResponse(MessageObject* reply) override;
    void OnSucceeded(MessageObject* reply) override;
    void OnFailed(MessageObject* reply) override;

private:
    void TakeList(PersistentObjectRequestMessage& reply);

    QueryResultList& list_;
    std::string& mapping_;
};

// Fetches one workspace, lays its tabs out and opens its images.
class LoadWorkspaceCommand final : public WorkspaceCommand {
public:
    static constexpr const char* kNoErrorDetails = "No Error Details";
    static constexpr const char* kNoRowsText = "No Rows Matched Query Parameters";
    static constexpr const char* kNoWorkspaceText = "No Workspace To Load";
    static constexpr const char* kUnexpectedText = "Unexpected Message Type";
    static constexpr const char* kFailedCaption = "Load Workspace Failed";
    // Profile value: a load first waits for the list of running images.
    static constexpr const char* kCheckActiveListEntry = "CheckActiveList";
    // Ticks of 100 ms before the load completes.
    static constexpr int kSettleTicks = 20;

    LoadWorkspaceCommand(const GuidString& id, bool shared);
    // When the profile asks for it, waits until the server's running images are listed, so that
    // the windows opened next attach to them. False when the main frame began to close meanwhile.
    static bool WaitForActiveImages(WorkspaceSite& site);
    ~LoadWorkspaceCommand() override;

    std::string GetName() override { return "Load workspace command"; }
    bool Execute() override;
    void OnResponse(MessageObject* reply) override;
    void OnSucceeded(MessageObject* reply) override;
    void OnFailed(MessageObject* reply) override;

    clsWorkspaceConfiguration* GetConfiguration() const { return configuration_.Raw(); }
    bool IsSettling() const { return timer_.IsRunning(); }
    // The settle time is over: the images that could not be restored are reported and the
    // command completes.
    void OnSettled();
    // The main frame has gone: loads still settling end without reporting, so that nothing of
    // theirs reaches a frame made later.
    static void EndSettlingLoads();

protected:
    // "No Error Details" for a refusal without a text; the server's "no rows" is "No Workspace To
    // Load".
    void TakeFailure(MessageObject& reply) override;

private:
    void OnCompleted(AsyncCommand* command);
    void ShowFailure();
    // False when the load stopped because the main frame is closing.
    bool OpenImages();
    bool ReattachImage(clsWorkspaceImageConfiguration& image, int tabIndex);

    KQTimerAdaptor<LoadWorkspaceCommand> timer_{*this, &LoadWorkspaceCommand::OnSettled};
    KQRef_Ptr<clsWorkspaceConfiguration> configuration_;
    bool shared_;
};

// Stores a workspace under its id and name.
class SaveWorkspaceCommand final : public WorkspaceCommand {
public:
    SaveWorkspaceCommand(const GuidString& id, KQStream& data, const std::string& name);

    std::string GetName() override { return "Save workspace command"; }
    void OnSucceeded(MessageObject* reply) override;
};

class RenameWorkspaceCommand final : public WorkspaceCommand {
public:
    RenameWorkspaceCommand(const GuidString& id, const std::string& newName);

    std::string GetName() override { return "Rename workspace command"; }
    void OnSucceeded(MessageObject* reply) override;
};

class DeleteWorkspaceCommand final : public WorkspaceCommand {
public:
    explicit DeleteWorkspaceCommand(const GuidString& id);

    std::string GetName() override { return "Delete workspace command"; }
    void OnSucceeded(MessageObject* reply) override;
};

// The save as a chain of one step, with the status line, the workspace commands disabled while
// it runs, and the close after saving.
class SaveWorkspaceCommandChain final : public AsyncCommandChain {
public:
    static constexpr const char* kSavingText = "Saving Workspace";
    static constexpr const char* kSavedText = "Save workspace succeeded";
    static constexpr const char* kFailedCaption = "Save Workspace Failed";

    SaveWorkspaceCommandChain(clsWorkspaceConfiguration& configuration, const GuidString& id, KQStream& data);

    std::string GetName() override { return "Save Workspace Command Chain"; }
    bool Execute() override;
    void OnSucceeded(MessageObject* reply) override;
    void OnFailed(MessageObject* reply) override;

private:
    std::string name_;
};

} // namespace TheTovrik

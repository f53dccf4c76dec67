#pragma once

#include "net/GuidString.h"
#include "net/PersistentObjectRequestMessage.h"
#include "session/AsyncCommandChain.h"
#include "session/AsyncCommandType.h"
#include "session/CreateImageCommand.h"

#include <cstdint>
#include <string>

namespace TheTovrik {

class KQInterface;

// Makes the screen's definition available from the interface cache or the screen folder; sends
// nothing. Succeeds when it found one, fails otherwise, and always completes at once so that the
// chain's notification decides.
class LoadScreenInterfaceCommand final : public AsyncCommandType<PersistentObjectRequestMessage> {
public:
    static constexpr const char* kName = "Load Screen Definition";
    // The folder of the screen files: profile section and entry.
    static constexpr const char* kPathsSection = "Paths";
    static constexpr const char* kScreenFolderEntry = "sif";

    LoadScreenInterfaceCommand(std::unique_ptr<CommandNotification> notification, int32_t screenId,
                               int32_t version, const ServerKey& key);

    bool Execute() override;
    std::string GetName() override { return kName; }
    KQInterface* GetInterface() const { return interface_; }

private:
    int32_t screenId_;
    int32_t version_;
    KQInterface* interface_ = nullptr;
};

// Opens an image in a view: loads its definition, then creates the image on the server or opens
// one that runs there. Keeps the view's used-image state in step and closes an image again that
// was made for a view that went away meanwhile.
class OpenImageCommandChain : public AsyncCommandChain {
public:
    static constexpr const char* kName = "Create/Open Application Command Chain";

    OpenImageCommandChain(bool openExisting, ImageUI* owner, const GuidString& imageGuid,
                          const ImageParameters& parameters, bool loadDefinition, const ServerKey& key);
    // A chain dropped before its image step answered (a disconnect, a cancel) takes a view that
    // was released meanwhile out of the registry: nothing else would.
    ~OpenImageCommandChain() override;

    std::string GetName() override { return kName; }
    void OnSucceeded(MessageObject* reply) override;
    void OnFailed(MessageObject* reply) override;
    void SetQuietOnConnectionLoss(bool quiet) override { quiet_ = quiet; }
    void SetCallerFlag(bool flag) override { callerFlag_ = flag; }

    virtual void OnInterfaceLoaded(AsyncCommand* step);
    void OnCreateStepDone(AsyncCommand* step);
    void OnOpenStepDone(AsyncCommand* step);

    const GuidString& GetImageGuid() const { return imageGuid_; }
    bool IsConnectionLost() const { return connectionLost_; }

protected:
    // A chain without steps yet, whose image GUID starts new.
    OpenImageCommandChain(ImageUI* owner, const ServerKey& key, const ImageParameters& parameters);
    // Adds the load step when asked to.
    void AddLoadStep(bool loadDefinition, int32_t version);
    // The open or create step has finished; false when the chain is done with its owner.
    bool OnImageStepDone(AsyncCommand* step, const GuidString& stepGuid, bool createInstead);

    int32_t screenId_;
    GuidString imageGuid_;
    std::string name_;
    bool quiet_ = false;
    bool connectionLost_ = false;
    bool callerFlag_ = false;
};

// Restores an image after a reconnection: loads its definition, then asks the server to restore
// it with the values of the view (300 seconds before the request lapses).
class RestoreImageCommandChain final : public OpenImageCommandChain {
public:
    static constexpr const char* kName = "Restore Application Command Chain";
    static constexpr int32_t kRestoreTimeout = 300;

    // The seconds a restore request waits from now on; only the test control changes it, so that
    // a test of the lapse does not wait five minutes.
    static void SetRestoreTimeout(int32_t seconds);

    RestoreImageCommandChain(ImageUI* owner, const GuidString& restoreGuid, const ImageParameters& parameters,
                             bool loadDefinition, const ServerKey& key);

    std::string GetName() override { return kName; }
    void OnFailed(MessageObject* reply) override;
    void OnRestoreStepDone(AsyncCommand* step);
};

} // namespace TheTovrik

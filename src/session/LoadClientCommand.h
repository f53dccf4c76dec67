#pragma once

#include "net/GuidString.h"
#include "net/PersistentObjectRequestMessage.h"
#include "session/AsyncCommandType.h"

#include <cstdint>
#include <memory>
#include <string>

namespace TheTovrik {

class ClientDownload;

// A request for one persistent object of the installer; a refusal without a text reads "No Error
// Details", as for the version request.
class InstallerObjectCommand : public AsyncCommandType<PersistentObjectRequestMessage> {
public:
    static constexpr uint32_t kObjectClass = 200;
    static constexpr const char* kNoErrorDetailsText = "No Error Details";

    InstallerObjectCommand(const GuidString& object, std::shared_ptr<ClientDownload> download, const ServerKey& key);

    bool Execute() override;
    void OnFailed(MessageObject* reply) override;

protected:
    void TakeFailure(MessageObject& reply) override;
    ClientDownload& GetDownload() { return *download_; }
    const std::shared_ptr<ClientDownload>& GetDownloadPtr() const { return download_; }
    // The object's data.
    static NetworkStream* DataOf(MessageObject* reply);

private:
    std::unique_ptr<PersistentObjectRequestMessage> request_;
    std::shared_ptr<ClientDownload> download_;
};

// Fetches the installer's header object, which gives the part count, then the first part.
class LoadClientCommandChain final : public InstallerObjectCommand {
public:
    static constexpr const char* kName = "Load client command chain";

    LoadClientCommandChain(const GuidString& installer, std::shared_ptr<ClientDownload> download,
                           const ServerKey& key);

    std::string GetName() override { return kName; }
    void OnSucceeded(MessageObject* reply) override;
};

// Fetches part k of the installer and, after it, part k + 1.
class LoadClientCommand final : public InstallerObjectCommand {
public:
    static constexpr const char* kName = "Load workstation command";

    LoadClientCommand(std::shared_ptr<ClientDownload> download, int32_t part, const ServerKey& key);

    std::string GetName() override { return kName; }
    void OnSucceeded(MessageObject* reply) override;

private:
    int32_t part_;
};

} // namespace TheTovrik

#pragma once

#include "net/GuidString.h"
#include "session/ClientObjectCommand.h"

#include <cstdint>
#include <memory>
#include <string>

namespace TheTovrik {

class ClientDownload;

// A request for one object of the installer, reporting to the download it serves.
class InstallerObjectCommand : public ClientObjectCommand {
public:
    InstallerObjectCommand(const GuidString& object, std::shared_ptr<ClientDownload> download, const ServerKey& key);

    void OnFailed(MessageObject* reply) override;

protected:
    ClientDownload& GetDownload() { return *download_; }
    const std::shared_ptr<ClientDownload>& GetDownloadPtr() const { return download_; }

private:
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

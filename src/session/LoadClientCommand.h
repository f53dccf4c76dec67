#pragma once

#include "net/GuidString.h"
#include "session/ClientObjectCommand.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace TheTovrik {

// What the installer's commands report to: the download they serve (ClientDownload).
class InstallerDownload {
public:
    static constexpr const char* kDownloadFailedText = "Downloading Client has failed";

    // The part object of part k: the installer's GUID with its first field increased by k.
    static GuidString PartGuid(const GuidString& installer, int32_t part);

    virtual const GuidString& GetInstaller() const = 0;
    // False, with the download ended, when the count is refused.
    virtual bool OnHeader(int32_t partCount) = 0;
    // Writes part k; true when the next part is to be requested.
    virtual bool OnPart(int32_t part, const uint8_t* data, size_t length) = 0;
    virtual void OnFailed(std::string errorText) = 0;

protected:
    ~InstallerDownload() = default;
};

// A request for one object of the installer, reporting to the download it serves.
class InstallerObjectCommand : public ClientObjectCommand {
public:
    InstallerObjectCommand(const GuidString& object, std::shared_ptr<InstallerDownload> download,
                           const ServerKey& key);

    void OnFailed(MessageObject* reply) override;

protected:
    InstallerDownload& GetDownload() { return *download_; }
    const std::shared_ptr<InstallerDownload>& GetDownloadPtr() const { return download_; }

private:
    std::shared_ptr<InstallerDownload> download_;
};

// Fetches the installer's header object, which gives the part count, then the first part.
class LoadClientCommandChain final : public InstallerObjectCommand {
public:
    static constexpr const char* kName = "Load client command chain";

    LoadClientCommandChain(const GuidString& installer, std::shared_ptr<InstallerDownload> download,
                           const ServerKey& key);

    std::string GetName() override { return kName; }
    void OnSucceeded(MessageObject* reply) override;
};

// Fetches part k of the installer and, after it, part k + 1.
class LoadClientCommand final : public InstallerObjectCommand {
public:
    static constexpr const char* kName = "Load workstation command";

    LoadClientCommand(std::shared_ptr<InstallerDownload> download, int32_t part, const ServerKey& key);

    std::string GetName() override { return kName; }
    void OnSucceeded(MessageObject* reply) override;

private:
    int32_t part_;
};

} // namespace TheTovrik

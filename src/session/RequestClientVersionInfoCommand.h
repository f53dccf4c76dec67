#pragma once

#include "net/GuidString.h"
#include "session/ClientObjectCommand.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace TheTovrik {

// Fetches the client versions the server accepts for this application and compares them with
// the workstation's own.
class RequestClientVersionInfoCommand final : public ClientObjectCommand {
public:
    static constexpr const char* kName = "Request Client Version Info";
    static constexpr const char* kDevelopment = "DEVELOPMENT";
    // Bytes of the reply's data in front of the version text.
    static constexpr int32_t kDataPrefixLength = 4;

    enum Comparison : int {
        kCurrent = 0,
        kNotAccepted = 1,
        kAcceptedNotNewest = 2,
    };

    RequestClientVersionInfoCommand(const GuidString& applicationGuid, const ServerKey& key);

    std::string GetName() override { return kName; }
    // Reads the accepted versions, then completes as any command.
    void OnSucceeded(MessageObject* reply) override;

    // kCurrent: the server's first entry is "DEVELOPMENT" or an own version; kAcceptedNotNewest:
    // one is found further down; kNotAccepted: none is. newest: the server's first entry that is
    // not "DEVELOPMENT"; own: the first own version.
    int CompareVersions(const std::vector<std::string>& ownVersions, std::string& newest,
                        std::string& own) const;

    const std::vector<std::string>& GetVersions() const { return versions_; }
    void SetVersions(std::vector<std::string> versions) { versions_ = std::move(versions); }

private:
    GuidString applicationGuid_;
    std::vector<std::string> versions_;
};

} // namespace TheTovrik

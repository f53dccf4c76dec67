#pragma once

#include "platform/RegistryCodes.h"

#include <optional>
#include <string>
#include <string_view>

namespace TheTovrik {

// Where a server bank lives in the settings, for the session that reads it and the settings
// dialogs that edit it: bank n is the profile section "Server Bank<n>", server k of it the
// section "Server Bank<n>\Server<k>".
class ServerBankKeys {
public:
    static constexpr const char* kSelectedBank = "Server Bank";
    static constexpr const char* kUseSecureConnection = "Use Secure Connection";
    // Bank and server keys.
    static constexpr const char* kName = "Name";
    // Bank keys.
    static constexpr const char* kUseHttpTunnel = "Use HTTP Tunnel";
    // Server keys, all texts.
    static constexpr const char* kPort = "Port";
    static constexpr const char* kRetry = "Retry";
    static constexpr const char* kRetryDelay = "RetryDelay";
    static constexpr const char* kUrlString = "UrlString";

    ServerBankKeys() = delete;

    static std::string BankSection(int bank);
    static std::string ServerSection(int bank, int server);
    static bool SectionExists(platform::RegKey root, std::string_view section);
    // The root that holds the bank's key: the current user's when it has one, else the machine's.
    static std::optional<platform::RegKey> FindBankRoot(int bank);
};

} // namespace TheTovrik

#pragma once

#include "dialogs/ServerBank.h"
#include "platform/RegistryCodes.h"
#include "session/ServerBankKeys.h"
#include "util/PasswordDigest.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TheTovrik {

// Where the server banks, the chosen bank and the logon choices live in the settings, for every
// reader and writer of them. The application section is the profile key itself; bank n is its
// sub key "Server Bank<n>", and server k of a bank the bank's sub key "Server<k>". Both run
// from 0 without gaps and a reader stops at the first missing number.
//
// Values are read through the profile (the current user's value, else the machine's), but the
// bank list and a bank's servers come as a whole from one root: the current user's as soon as
// it has the key, else the machine's. Writes go to the current user. Password digests are
// secrets and never reach the settings files.
class ServerBankRegistry {
public:
    static constexpr int kMaxServers = 10;
    static constexpr int kDefaultPort = 8200;
    static constexpr int kDefaultRetry = 1;
    // Stored digests longer than this are not taken.
    static constexpr size_t kMaxDigestSize = 128;

    // Application section.
    static constexpr const char* kSelectedBank = ServerBankKeys::kSelectedBank;
    static constexpr const char* kAutoLogon = "AutoLogon";
    static constexpr const char* kUseSecureConnection = ServerBankKeys::kUseSecureConnection;
    // Application section and bank keys.
    static constexpr const char* kLogonName = "LogonName";
    static constexpr const char* kLogonPassword = "LogonPassword";
    // Bank and server keys.
    static constexpr const char* kName = ServerBankKeys::kName;
    // Bank keys.
    static constexpr const char* kUseHttpTunnel = ServerBankKeys::kUseHttpTunnel;
    // Server keys, all texts.
    static constexpr const char* kPort = ServerBankKeys::kPort;
    static constexpr const char* kRetry = ServerBankKeys::kRetry;
    static constexpr const char* kRetryDelay = ServerBankKeys::kRetryDelay;
    static constexpr const char* kUrlString = ServerBankKeys::kUrlString;

    ServerBankRegistry() = delete;

    // "Server Bank<bank>" and "Server Bank<bank>\Server<server>", as profile sections.
    static std::string BankSection(int bank);
    static std::string ServerSection(int bank, int server);

    // The root that holds the bank's key: the current user's when it has one, else the machine's.
    static std::optional<platform::RegKey> FindBankRoot(int bank);
    // The names of the banks by number; from the machine only when the current user has no bank 0.
    static std::vector<std::string> EnumerateBanks();
    // The bank selectors' list text: bank 0's name, then "|" and each later name that is not
    // empty.
    static std::string BankListText(const std::vector<std::string>& banks);
    // The bank with its servers; false, leaving the record as it was, when neither root has it.
    static bool ReadBank(int bank, ServerBank& result);
    // The bank's user name, else the application section's.
    static std::string ReadLogonName(int bank);

    // From the current user's bank when that key exists, else from the machine's; nothing for a
    // missing, empty or oversized value.
    static std::optional<PasswordDigest> ReadPasswordDigest(int bank);
    // Only into a bank key the current user already has; false, storing nothing, otherwise.
    static bool WritePasswordDigest(int bank, const PasswordDigest& digest);

    static bool WriteBankName(int bank, std::string_view name);
    static bool WriteLogonName(int bank, std::string_view name);
    static bool WriteUseHttpTunnel(int bank, bool use);
    // Named rows become servers 0, 1, ... in order; a row without a name is skipped and the key
    // at the next free number removed, so that no stale server follows the written ones. A named
    // row without a port is stored with the default port.
    static bool WriteServers(int bank, const std::vector<ServerRow>& rows);

    static int GetSelectedBank();
    static bool SetSelectedBank(int bank);
    static bool GetAutoLogon();
    static bool SetAutoLogon(bool on);
    static std::string GetLogonName();
    static bool SetLogonName(std::string_view name);
    // The digest used when a bank has none; it is only read here.
    static std::optional<PasswordDigest> GetLogonPassword();
    static bool GetUseSecureConnection();

private:
    static bool DeleteServerKey(int bank, int server);
};

} // namespace TheTovrik

/*
 * Reads and writes the server banks and logon choices through the profile functions, and asks the
 * settings store directly only where a key must be deleted. Readers first find the root that holds
 * a bank, then count its sub keys upward from 0 until one is missing, so the writers must leave no
 * gaps in the numbers. Numbers kept as text and password digests pass through small converters
 * that turn unusable values into nothing. An empty section name means the application section.
 */
#include "dialogs/ServerBankRegistry.h"

#include "platform/SettingsAccess.h"
#include "platform/SettingsStore.h"
#include "util/Profile.h"
#include "util/ProfileSecret.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <span>

namespace TheTovrik {

namespace {

using platform::RegKey;
namespace RegAccess = platform::RegAccess;
namespace RegStatus = platform::RegStatus;

std::string KeyPath(std::string_view section) {
    return GetProfileKeyPath() + "\\" + std::string(section);
}

bool KeyExists(RegKey root, std::string_view section) {
    return ServerBankKeys::SectionExists(root, section);
}

// The leading decimal number of a stored text, as the settings have always been read; nothing
// when the text does not start with one.
std::optional<int> LeadingNumber(const std::string& text) {
    // from_chars accepts neither leading blanks nor a plus sign, so both are skipped by hand. "
    // +82x" gives 82, since parsing stops at the x; blank text, or a number too large for an int,
    // gives nothing.
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    if (at < text.size() && text[at] == '+')
        ++at;
    int value = 0;
    auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
    if (error != std::errc())
        return std::nullopt;
    return value;
}

// A missing, empty or oversized value all read as no password, so callers have a single case to
// test. Exactly 128 bytes are still taken.
std::optional<PasswordDigest> DigestOf(const std::optional<std::string>& stored) {
    if (!stored || stored->empty() || stored->size() > ServerBankRegistry::kMaxDigestSize)
        return std::nullopt;
    return PasswordDigest(reinterpret_cast<const uint8_t*>(stored->data()), stored->size());
}

ServerRow ReadServer(int bank, int server) {
    const std::string section = ServerBankRegistry::ServerSection(bank, server);
    ServerRow row;
    row.Name = GetProfileString(section, ServerBankRegistry::kName);
    row.Port = LeadingNumber(GetProfileString(section, ServerBankRegistry::kPort));
    // A retry text that is missing or not a number becomes 1, while such a port stays unset so
    // that the dialog can show it blank.
    row.Retry = LeadingNumber(GetProfileString(section, ServerBankRegistry::kRetry))
                    .value_or(ServerBankRegistry::kDefaultRetry);
    return row;
}

} // namespace

std::string ServerBankRegistry::BankSection(int bank) {
    return ServerBankKeys::BankSection(bank);
}

std::string ServerBankRegistry::ServerSection(int bank, int server) {
    return ServerBankKeys::ServerSection(bank, server);
}

std::optional<RegKey> ServerBankRegistry::FindBankRoot(int bank) {
    return ServerBankKeys::FindBankRoot(bank);
}

std::string ServerBankRegistry::BankListText(const std::vector<std::string>& banks) {
    std::string text;
    for (size_t i = 0; i < banks.size(); ++i) {
        // The first name is assigned even when empty, so {"", "B"} gives "|B", while {"A", "",
        // "C"} gives "A|C".
        if (i == 0)
            text = banks[i];
        else if (!banks[i].empty())
            text += "|" + banks[i];
    }
    return text;
}

std::vector<std::string> ServerBankRegistry::EnumerateBanks() {
    std::vector<std::string> names;
    const std::optional<RegKey> root = FindBankRoot(0);
    if (!root)
        return names;
    // The root found for bank 0 is used for the whole count, so banks of the two roots are never
    // mixed in one list. A gap ends the list: with banks 0, 1 and 3 only two names come back.
    for (int bank = 0; KeyExists(*root, BankSection(bank)); ++bank)
        names.push_back(GetProfileString(BankSection(bank), kName));
    return names;
}

bool ServerBankRegistry::ReadBank(int bank, ServerBank& result) {
    const std::optional<RegKey> root = FindBankRoot(bank);
    if (!root)
        return false;
    const std::string section = BankSection(bank);
    // The bank is gathered in a local record and moved out at the end, so a failed read leaves the
    // caller's record alone.
    ServerBank read;
    read.Name = GetProfileString(section, kName);
    read.LogonName = GetProfileString(section, kLogonName);
    read.LogonPassword = ReadPasswordDigest(bank);
    read.UseHttpTunnel = GetProfileInt(section, kUseHttpTunnel, 0) != 0;
    // The limit is tested before the key, so an eleventh server is not even looked up.
    for (int server = 0; server < kMaxServers && KeyExists(*root, ServerSection(bank, server)); ++server)
        read.Servers.push_back(ReadServer(bank, server));
    result = std::move(read);
    return true;
}

std::string ServerBankRegistry::ReadLogonName(int bank) {
    std::string name = GetProfileString(BankSection(bank), kLogonName);
    return name.empty() ? GetLogonName() : name;
}

std::optional<PasswordDigest> ServerBankRegistry::ReadPasswordDigest(int bank) {
    const std::optional<RegKey> root = FindBankRoot(bank);
    if (!root)
        return std::nullopt;
    const std::string section = BankSection(bank);
    // The secret comes from the very root that holds the bank, so a user's bank without a password
    // does not pick up the machine's.
    return DigestOf(*root == platform::kHKeyCurrentUser ? GetUserProfileSecret(section, kLogonPassword)
                                                        : GetMachineProfileSecret(section, kLogonPassword));
}

bool ServerBankRegistry::WritePasswordDigest(int bank, const PasswordDigest& digest) {
    const std::string section = BankSection(bank);
    // The check comes first because a write would go to the current user, who may have no such
    // bank while the machine does.
    if (!KeyExists(platform::kHKeyCurrentUser, section))
        return false;
    const auto* bytes = reinterpret_cast<const char*>(digest.GetDigest());
    return WriteProfileSecret(section, kLogonPassword,
                              std::string_view(bytes ? bytes : "", digest.GetLength()));
}

bool ServerBankRegistry::WriteBankName(int bank, std::string_view name) {
    return WriteProfileString(BankSection(bank), kName, std::string(name).c_str());
}

bool ServerBankRegistry::WriteLogonName(int bank, std::string_view name) {
    return WriteProfileString(BankSection(bank), kLogonName, std::string(name).c_str());
}

bool ServerBankRegistry::WriteUseHttpTunnel(int bank, bool use) {
    return WriteProfileInt(BankSection(bank), kUseHttpTunnel, use ? 1 : 0);
}

// With rows A, unnamed, B over stored servers 0 to 2, A becomes Server0, the unnamed row deletes
// Server1, B is written as Server1, and the last line deletes Server2. Keys past that gap are out
// of a reader's reach. Each call stands left of "&& written", so one failure does not keep the
// remaining rows from being stored, yet the result still reports it.
bool ServerBankRegistry::WriteServers(int bank, const std::vector<ServerRow>& rows) {
    bool written = true;
    int next = 0;
    // The settings dialog has ten rows and readers stop at ten: rows beyond them are not stored.
    const size_t kept = std::min(rows.size(), static_cast<size_t>(kMaxServers));
    for (const ServerRow& row : std::span(rows).first(kept)) {
        if (row.Name.empty()) {
            written = DeleteServerKey(bank, next) && written;
            continue;
        }
        const std::string section = ServerSection(bank, next++);
        written = WriteProfileString(section, kName, row.Name.c_str()) && written;
        written =
            WriteProfileString(section, kPort, std::to_string(row.Port.value_or(kDefaultPort)).c_str()) &&
            written;
        written = WriteProfileString(section, kRetry, std::to_string(row.Retry).c_str()) && written;
    }
    // Without an unnamed row after the last named one, an older server could follow it.
    return DeleteServerKey(bank, next) && written;
}

// Only the current user's key is touched. A bank key that cannot be opened counts as nothing to
// delete, and so does a server key that is not there, which is the usual case after the last row.
bool ServerBankRegistry::DeleteServerKey(int bank, int server) {
    platform::SettingsStore& store = platform::SettingsStore::Instance();
    platform::OpenedKey key;
    if (store.OpenKey(platform::kHKeyCurrentUser, KeyPath(BankSection(bank)), RegAccess::AllAccess,
                      key.Handle()) != RegStatus::Success)
        return true;
    const long status = store.DeleteKey(key.Handle(), "Server" + std::to_string(server));
    return status == RegStatus::Success || status == RegStatus::FileNotFound;
}

int ServerBankRegistry::GetSelectedBank() {
    return GetProfileInt("", kSelectedBank, 0);
}

bool ServerBankRegistry::SetSelectedBank(int bank) {
    return WriteProfileInt("", kSelectedBank, bank);
}

// A missing value reads as off.
bool ServerBankRegistry::GetAutoLogon() {
    return GetProfileInt("", kAutoLogon, 0) != 0;
}

bool ServerBankRegistry::SetAutoLogon(bool on) {
    return WriteProfileInt("", kAutoLogon, on ? 1 : 0);
}

std::string ServerBankRegistry::GetLogonName() {
    return GetProfileString("", kLogonName);
}

bool ServerBankRegistry::SetLogonName(std::string_view name) {
    return WriteProfileString("", kLogonName, std::string(name).c_str());
}

// This goes through the same size check as a bank's digest.
std::optional<PasswordDigest> ServerBankRegistry::GetLogonPassword() {
    return DigestOf(GetProfileSecret("", kLogonPassword));
}

bool ServerBankRegistry::GetUseSecureConnection() {
    return GetProfileInt("", kUseSecureConnection, 0) != 0;
}

} // namespace TheTovrik

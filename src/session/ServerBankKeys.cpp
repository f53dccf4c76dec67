/*
 * Builds the section names of server banks and their servers, and finds the settings root that
 * holds a bank. FindBankRoot probes the roots in order with SectionExists, which puts the
 * profile's key path in front of the section name.
 */
#include "session/ServerBankKeys.h"

#include "platform/SettingsAccess.h"
#include "platform/SettingsStore.h"
#include "util/Profile.h"

namespace TheTovrik {

std::string ServerBankKeys::BankSection(int bank) {
    return kSelectedBank + std::to_string(bank);
}

std::string ServerBankKeys::ServerSection(int bank, int server) {
    return BankSection(bank) + "\\Server" + std::to_string(server);
}

bool ServerBankKeys::SectionExists(platform::RegKey root, std::string_view section) {
    // Any status but Success, a refused read included, counts as no section.
    platform::OpenedKey key;
    return platform::SettingsStore::Instance().OpenKey(
               root, GetProfileKeyPath() + "\\" + std::string(section), platform::RegAccess::Read,
               key.Handle()) == platform::RegStatus::Success;
}

std::optional<platform::RegKey> ServerBankKeys::FindBankRoot(int bank) {
    for (platform::RegKey root : {platform::kHKeyCurrentUser, platform::kHKeyLocalMachine}) {
        if (SectionExists(root, BankSection(bank)))
            return root;
    }
    return std::nullopt;
}

} // namespace TheTovrik

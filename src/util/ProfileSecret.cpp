/*
 * Keeps the user's secret values in the secret store, each under a name built from the profile
 * path, section and entry. Reads try that store first and then the machine's settings; writes and
 * deletions reach the store only. Since names contain the current profile path, SetRegistryKey
 * must run before secrets are looked up or stored.
 */
#include "util/ProfileSecret.h"

#include "platform/RegistryCodes.h"
#include "platform/SecretStore.h"
#include "platform/SettingsAccess.h"
#include "platform/SettingsKey.h"
#include "util/Profile.h"
#include "util/SettingsReporter.h"

namespace TheTovrik {

namespace {

std::string SecretSectionPath(std::string_view section) {
    std::string path = GetProfileKeyPath();
    if (!section.empty()) {
        path += '\\';
        path += section;
    }
    return path;
}

} // namespace

std::string GetProfileSecretName(std::string_view section, std::string_view entry) {
    std::string name = SecretSectionPath(section);
    name += '\\';
    name += entry;
    // Folding here gives store, lookup and removal the same name for "Net\Key" and "net\key".
    return platform::FoldName(name);
}

std::optional<std::string> GetUserProfileSecret(std::string_view section, std::string_view entry) {
    RouteSettingsReportsToLog();
    return platform::SecretStore::Instance().Lookup(GetProfileSecretName(section, entry));
}

std::optional<std::string> GetMachineProfileSecret(std::string_view section, std::string_view entry) {
    RouteSettingsReportsToLog();
    std::optional<platform::SettingsValue> value =
        platform::QuerySetting(platform::kHKeyLocalMachine, SecretSectionPath(section), entry);
    if (!value)
        return std::nullopt;
    return platform::IsTextValue(*value) ? platform::TextOf(*value) : value->data;
}

std::optional<std::string> GetProfileSecret(std::string_view section, std::string_view entry) {
    // Tests for presence, not content: an empty secret of the user still hides the machine's
    // value.
    if (std::optional<std::string> secret = GetUserProfileSecret(section, entry))
        return secret;
    return GetMachineProfileSecret(section, entry);
}

bool WriteProfileSecret(std::string_view section, std::string_view entry, std::string_view secret) {
    RouteSettingsReportsToLog();
    return platform::SecretStore::Instance().Store(GetProfileSecretName(section, entry), secret);
}

bool DeleteProfileSecret(std::string_view section, std::string_view entry) {
    RouteSettingsReportsToLog();
    // The machine's value is not touched, so GetProfileSecret may still return one afterwards.
    return platform::SecretStore::Instance().Remove(GetProfileSecretName(section, entry));
}

} // namespace TheTovrik

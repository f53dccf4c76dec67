#pragma once

#include "../platform/SettingsTestFolder.h"

#include <cstdlib>

namespace TheTovrik::testing {

// Settings roots in a temporary folder; secrets in the encrypted file beside the user settings,
// never in a desktop keyring.
class ServerBankTestFolder {
public:
    // The secret store picks its backend at its first use, which comes after this.
    ServerBankTestFolder() { ::unsetenv("DBUS_SESSION_BUS_ADDRESS"); }

    const std::string& Folder() const { return folder_.Folder(); }
    std::string UserText() const { return platform::testing::SettingsTestFolder::Read(folder_.UserFile()); }
    void WriteMachine(const std::string& text) const {
        platform::testing::SettingsTestFolder::Write(folder_.MachineFile(), "REGEDIT4\n" + text);
        platform::SettingsStore::Instance().Reopen();
    }
    void WriteUser(const std::string& text) const {
        platform::testing::SettingsTestFolder::Write(folder_.UserFile(), "REGEDIT4\n" + text);
        platform::SettingsStore::Instance().Reopen();
    }

private:
    platform::testing::SettingsTestFolder folder_;
};

} // namespace TheTovrik::testing

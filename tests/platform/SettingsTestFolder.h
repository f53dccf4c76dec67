/*
 * Gives a test its own settings files. The environment variables must be set before the two stores
 * are reopened, because the stores learn their paths from them. A test then works through the
 * stores, or reads and plants file contents directly with the static helpers.
 */
#pragma once

#include "platform/SecretStore.h"
#include "platform/SettingsStore.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace TheTovrik::platform::testing {

// A temporary folder holding both settings roots, named to the stores through the environment;
// the process's settings and secret stores are reopened on it.
class SettingsTestFolder {
public:
    SettingsTestFolder() {
        // A writable array, since mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/tovrik-settings-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        // The config folder does not exist yet at this point.
        user_ = folder_ + "/config/user.reg";
        machine_ = folder_ + "/machine.reg";
        ::setenv("TOVRIK_USER_SETTINGS", user_.c_str(), 1);
        ::setenv("TOVRIK_MACHINE_SETTINGS", machine_.c_str(), 1);
        SettingsStore::Instance().Reopen();
        SecretStore::Instance().Reopen();
    }
    ~SettingsTestFolder() {
        // With an error code passed in, a failed removal does not throw out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    SettingsTestFolder(const SettingsTestFolder&) = delete;
    SettingsTestFolder& operator=(const SettingsTestFolder&) = delete;

    const std::string& Folder() const { return folder_; }
    const std::string& UserFile() const { return user_; }
    const std::string& MachineFile() const { return machine_; }

    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        // A file that cannot be opened reads as empty text, the same as an empty file.
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void Write(const std::string& path, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The temporary stream is closed at the end of this statement, so the text is written out
        // before the method returns.
        std::ofstream(path, std::ios::binary) << text;
    }

private:
    std::string folder_;
    std::string user_;
    std::string machine_;
};

} // namespace TheTovrik::platform::testing

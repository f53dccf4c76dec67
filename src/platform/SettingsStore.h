#pragma once

#include "platform/RegistryCodes.h"
#include "platform/ReportChannel.h"
#include "platform/SettingsFile.h"
#include "platform/SettingsKey.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace TheTovrik::platform {

// The settings store that stands in for the registry: the root "current user" in the user's
// settings file (mode 0600) and the root "local machine" in the machine file, which the program
// only reads. Keys are opened as handles and values read and written through them with the
// registry's calling conventions and status codes, so the settings code above keeps its shape.
//
// Names of keys and values compare without regard to case. A handle names its key by path: when
// the key is deleted under it, calls through it answer KeyDeleted until it is opened again.
// A key of the machine root opened for writing is given as a read-only handle: reads through it
// work, writes answer AccessDenied.
class SettingsStore {
public:
    // The process's store, on the locations named by the environment when first used.
    static SettingsStore& Instance();

    SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Takes the locations from the environment again and closes every handle (start-up, tests).
    void Reopen();
    std::string UserPath() const;
    std::string MachinePath() const;

    long CreateKey(RegKey parent, std::string_view subKey, uint32_t access, RegKey& result,
                   bool* created = nullptr);
    long OpenKey(RegKey parent, std::string_view subKey, uint32_t access, RegKey& result);
    // A second handle on the same key; a predefined root is returned as it is.
    long DuplicateKey(RegKey key, RegKey& result);
    long CloseKey(RegKey key);
    // Deletes a key that has no sub keys.
    long DeleteKey(RegKey parent, std::string_view subKey);
    long EnumKey(RegKey key, uint32_t index, std::string& name);

    // As the registry's query: data may be null to learn the size; a buffer too small gives
    // MoreData with *size set to the size needed.
    long QueryValue(RegKey key, std::string_view name, uint32_t* type, uint8_t* data, uint32_t* size);
    long QueryValue(RegKey key, std::string_view name, SettingsValue& value);
    long SetValue(RegKey key, std::string_view name, uint32_t type, const void* data, uint32_t size);
    long DeleteValue(RegKey key, std::string_view name);
    // The value set in the key under parent, the key made when missing, in one write of the file.
    long SetValueCreating(RegKey parent, std::string_view subKey, std::string_view name, uint32_t type,
                          const void* data, uint32_t size);

    // What the user is to be told about the user settings file (a damaged file set aside and what
    // of it was kept), once; empty when there is nothing to tell.
    std::string TakeUserNotice();

    // Where damaged and unwritable files are reported; standard error until set. It is called
    // with no lock of the store held.
    void SetReporter(std::function<void(const std::string&)> reporter);
    // Runs inside every store of the user file, before it is put in place (tests).
    void SetBeforeCommitHook(std::function<void()> hook);

private:
    struct Handle {
        SettingsFile* file = nullptr;
        std::vector<std::string> path;
        bool writable = false;
    };

    long Resolve(RegKey key, Handle& handle) const;
    long OpenLocked(RegKey parent, std::string_view subKey, uint32_t access, RegKey& result,
                    std::vector<std::string>& reports);
    long DeleteKeyLocked(RegKey parent, std::string_view subKey, std::vector<std::string>& reports);
    RegKey AddHandle(Handle handle);
    // Applies a change to the key behind a writable handle and stores the file.
    long ModifyKey(RegKey key, const std::function<long(SettingsKey&)>& change);
    void Report(std::vector<std::string>& reports);

    mutable std::mutex mutex_;
    std::unique_ptr<SettingsFile> user_;
    std::unique_ptr<SettingsFile> machine_;
    std::map<RegKey, Handle> handles_;
    RegKey nextHandle_ = 1;
    ReportChannel reports_;
    std::function<void()> beforeCommit_;
};

} // namespace TheTovrik::platform

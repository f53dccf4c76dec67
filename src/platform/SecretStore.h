#pragma once

#include "platform/ReportChannel.h"
#include "platform/SecretBackend.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace TheTovrik::platform {

// Values that must never be readable in the settings files (password digests, proxy passwords):
// kept by the desktop's Secret Service when one answers, otherwise in secrets.bin beside the
// user settings, encrypted with the per-user key in secret.key (both mode 0600).
class SecretStore {
public:
    enum class Backend { Automatic, EncryptedFile };

    static SecretStore& Instance();

    explicit SecretStore(Backend backend = Backend::Automatic);
    SecretStore(const SecretStore&) = delete;
    SecretStore& operator=(const SecretStore&) = delete;
    ~SecretStore();

    // Chooses the backend and the file locations again at the next use (start-up, tests).
    void Reopen();

    bool Store(std::string_view name, std::string_view secret);
    std::optional<std::string> Lookup(std::string_view name);
    bool Remove(std::string_view name);
    // "Secret Service" or "encrypted file".
    std::string BackendName();

    // Where problems are reported; standard error until set. Called with no lock held.
    void SetReporter(std::function<void(const std::string&)> reporter);

    static std::string SecretFilePath();
    static std::string KeyFilePath();

private:
    SecretBackend& Chosen();
    void Report(std::vector<std::string>& reports);

    std::mutex mutex_;
    Backend preference_;
    std::unique_ptr<SecretBackend> backend_;
    ReportChannel reports_;
};

} // namespace TheTovrik::platform

/*
 * Hands secret requests to one backend, picked on first use and then kept: the desktop's Secret
 * Service if it answers, otherwise the encrypted file. One mutex covers both the choice and the
 * call into the backend. Problems are collected in a local list meanwhile and delivered once the
 * mutex is released.
 */
#include "platform/SecretStore.h"

#include "platform/Paths.h"
#include "platform/SecretFile.h"
#include "platform/SecretService.h"

#include <unistd.h>

namespace TheTovrik::platform {

namespace {

std::unique_ptr<SecretBackend> ConnectSecretService() {
#ifdef TOVRIK_HAVE_LIBSECRET
    return SecretService::Connect();
#else
    return nullptr;
#endif
}

} // namespace

SecretStore& SecretStore::Instance() {
    // Never destroyed: worker threads may still use it while the process exits.
    static auto* store = new SecretStore;
    return *store;
}

SecretStore::SecretStore(Backend backend) : preference_(backend), reports_("Secrets: ") {}

SecretStore::~SecretStore() = default;

std::string SecretStore::SecretFilePath() {
    return ParentFolder(UserSettingsPath()) + "/secrets.bin";
}

std::string SecretStore::KeyFilePath() {
    return ParentFolder(UserSettingsPath()) + "/secret.key";
}

void SecretStore::Reopen() {
    std::lock_guard lock(mutex_);
    backend_.reset();
}

// The caller must hold mutex_, and the reference is good only until Reopen. A null from
// ConnectSecretService falls through to the file, and that choice sticks: a service that starts
// later is not tried until Reopen.
SecretBackend& SecretStore::Chosen() {
    if (!backend_ && preference_ == Backend::Automatic)
        backend_ = ConnectSecretService();
    if (!backend_)
        backend_ = std::make_unique<SecretFile>(SecretFilePath(), KeyFilePath());
    return *backend_;
}

void SecretStore::SetReporter(std::function<void(const std::string&)> reporter) {
    reports_.SetReporter(std::move(reporter));
}

// Call this without mutex_, which is not recursive: a reporter that asks the store for a secret
// would otherwise deadlock.
void SecretStore::Report(std::vector<std::string>& reports) {
    reports_.Deliver(reports);
}

bool SecretStore::Store(std::string_view name, std::string_view secret) {
    std::vector<std::string> reports;
    bool stored;
    {
        std::lock_guard lock(mutex_);
        stored = Chosen().Store(name, secret, reports);
    }
    Report(reports);
    return stored;
}

std::optional<std::string> SecretStore::Lookup(std::string_view name) {
    std::vector<std::string> reports;
    std::optional<std::string> secret;
    {
        std::lock_guard lock(mutex_);
        secret = Chosen().Lookup(name, reports);
    }
    Report(reports);
    return secret;
}

bool SecretStore::Remove(std::string_view name) {
    std::vector<std::string> reports;
    bool removed;
    {
        std::lock_guard lock(mutex_);
        removed = Chosen().Remove(name, reports);
    }
    Report(reports);
    return removed;
}

// Makes the choice if none stands yet, so asking for the name can already connect to the Secret
// Service.
std::string SecretStore::BackendName() {
    std::lock_guard lock(mutex_);
    return Chosen().Name();
}

} // namespace TheTovrik::platform

#pragma once

#include "platform/SecretBackend.h"

#include <memory>

namespace TheTovrik::platform {

// Secrets kept by the desktop's Secret Service (through libsecret), each under the attribute
// "name" of our own schema, as hex text so that any bytes survive.
class SecretService : public SecretBackend {
public:
    // A connection when a Secret Service answers on the session bus, otherwise null.
    static std::unique_ptr<SecretService> Connect();

    const char* Name() const override { return "Secret Service"; }
    bool Store(std::string_view name, std::string_view secret, std::vector<std::string>& reports) override;
    std::optional<std::string> Lookup(std::string_view name, std::vector<std::string>& reports) override;
    bool Remove(std::string_view name, std::vector<std::string>& reports) override;

private:
    SecretService() = default;
};

} // namespace TheTovrik::platform

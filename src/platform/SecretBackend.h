#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TheTovrik::platform {

// Where the secret store keeps its values. Problems are appended to reports, to be reported by
// the caller with no lock held.
class SecretBackend {
public:
    virtual ~SecretBackend() = default;
    virtual const char* Name() const = 0;
    virtual bool Store(std::string_view name, std::string_view secret, std::vector<std::string>& reports) = 0;
    virtual std::optional<std::string> Lookup(std::string_view name, std::vector<std::string>& reports) = 0;
    virtual bool Remove(std::string_view name, std::vector<std::string>& reports) = 0;
};

} // namespace TheTovrik::platform

#pragma once

#include "util/PasswordDigest.h"

#include <optional>
#include <string>
#include <vector>

namespace TheTovrik {

// One server of a bank, as the connection settings show it.
struct ServerRow {
    std::string Name;
    // Unset while the stored port text is blank.
    std::optional<int> Port;
    int Retry = 1;
};

// A server bank as the settings keep it.
struct ServerBank {
    std::string Name;
    std::string LogonName;
    std::optional<PasswordDigest> LogonPassword;
    bool UseHttpTunnel = false;
    std::vector<ServerRow> Servers;
};

} // namespace TheTovrik

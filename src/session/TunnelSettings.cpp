/*
 * Loads and stores the tunnel settings through the profile, the proxy password through its
 * separate secret functions.
 */
#include "session/TunnelSettings.h"

#include "util/Profile.h"
#include "util/ProfileSecret.h"

namespace TheTovrik {

TunnelSettings TunnelSettings::Read() {
    TunnelSettings settings;
    settings.Url = GetProfileString("", kUrl, kDefaultUrl);
    settings.ProxyServerName = GetProfileString("", kProxyServerName);
    settings.ProxyServerPort = GetProfileInt("", kProxyServerPort, kDefaultProxyServerPort);
    settings.ProxyUserName = GetProfileString("", kProxyUserName);
    // A password that cannot be had reads as empty.
    settings.ProxyPassword = GetProfileSecret("", kProxyPassword).value_or("");
    return settings;
}

bool TunnelSettings::Write() const {
    bool written = WriteProfileString("", kUrl, Url.c_str());
    // The call stands to the left of &&, so a value is still written after an earlier one failed;
    // true means that all five were written.
    written = WriteProfileString("", kProxyServerName, ProxyServerName.c_str()) && written;
    written = WriteProfileInt("", kProxyServerPort, ProxyServerPort) && written;
    written = WriteProfileString("", kProxyUserName, ProxyUserName.c_str()) && written;
    return WriteProfileSecret("", kProxyPassword, ProxyPassword) && written;
}

} // namespace TheTovrik

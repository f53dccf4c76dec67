#pragma once

#include <string>

namespace TheTovrik {

// The HTTP tunnel and its proxy, kept in the application section. The proxy password is a
// secret and never reaches the settings files.
struct TunnelSettings {
    static constexpr const char* kUrl = "HTTPT URL";
    static constexpr const char* kProxyServerName = "HTTPT Proxy Server Name";
    static constexpr const char* kProxyServerPort = "HTTPT Proxy Server Port";
    static constexpr const char* kProxyUserName = "HTTPT Proxy User Name";
    static constexpr const char* kProxyPassword = "HTTPT Proxy Password";
    // The tunnel service's own password (the user is the tunnel URL's); a secret too.
    static constexpr const char* kTunnelPassword = "HTTPT Password";
    static constexpr const char* kDefaultUrl = "http://localhost/httptunnelserver/tunnel";
    static constexpr int kDefaultProxyServerPort = 8080;

    // Every value, or its default.
    static TunnelSettings Read();
    bool Write() const;

    std::string Url = kDefaultUrl;
    // Empty: the system's proxy applies.
    std::string ProxyServerName;
    int ProxyServerPort = kDefaultProxyServerPort;
    std::string ProxyUserName;
    std::string ProxyPassword;
};

} // namespace TheTovrik

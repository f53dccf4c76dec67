#pragma once

#include "views/ModalDialog.h"

#include <string>

namespace TheTovrik {

// Asks for the user name and password the HTTP tunnel's proxy, or the tunnel service itself, wants
// before it lets a request through. The password is typed hidden.
class ProxyCredentialsDlg : public ModalDialog {
public:
    static constexpr int IDD = 110;
    static constexpr int kUserName = 1001;
    static constexpr int kPassword = 1002;
    static constexpr int kPrompt = 1000;
    static constexpr const char* kCaption = "Proxy Authentication";
    static constexpr const char* kPromptText = "The proxy server of the HTTP tunnel needs your user name and password.";
    static constexpr const char* kServiceCaption = "HTTP Tunnel Authentication";
    static constexpr const char* kServicePromptText = "The HTTP tunnel service needs your user name and password.";

    // proxy false: the tunnel service asks, and the dialog says so.
    explicit ProxyCredentialsDlg(bool proxy = true) : proxy_(proxy) {}

    static const platform::DialogTemplate& Template();

    int GetTemplateId() const override { return IDD; }
    std::string_view GetCaption() const override { return proxy_ ? kCaption : kServiceCaption; }
    const platform::DialogTemplate& GetTemplate() const override;

    // Shows the dialog on the user name it had; false when the user cancels.
    static bool Ask(std::string& user, std::string& password, bool proxy = true);

private:
    bool proxy_;
};

} // namespace TheTovrik

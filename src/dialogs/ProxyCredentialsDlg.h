#pragma once

#include "views/ModalDialog.h"

#include <string>

namespace TheTovrik {

// Asks for the user name and password the HTTP tunnel's proxy wants before it lets a request
// through. The password is typed hidden.
class ProxyCredentialsDlg : public ModalDialog {
public:
    static constexpr int IDD = 110;
    static constexpr int kUserName = 1001;
    static constexpr int kPassword = 1002;
    static constexpr const char* kCaption = "Proxy Authentication";

    static const platform::DialogTemplate& Template();

    int GetTemplateId() const override { return IDD; }
    std::string_view GetCaption() const override { return kCaption; }
    const platform::DialogTemplate& GetTemplate() const override { return Template(); }

    // Shows the dialog on the user name it had; false when the user cancels.
    static bool Ask(std::string& user, std::string& password);
};

} // namespace TheTovrik

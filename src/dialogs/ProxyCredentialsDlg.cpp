/*
 * Lays out the HTTP tunnel's two credential dialogs at compile time and runs them modally. One
 * builder makes the controls and one the template for both wordings, and the flag given to the
 * constructor picks the finished template. Ask is the way in: it fills in the user name, runs the
 * dialog and reads the fields back only after OK.
 */
#include "dialogs/ProxyCredentialsDlg.h"

#include <array>
#include <span>

namespace TheTovrik {

namespace {

using namespace platform::DialogStyle;

constexpr int kPromptId = -1;

// The proxy's and the tunnel service's dialogs differ only in the caption and what the first line says.
constexpr std::array<platform::DialogControl, 7> ControlsSaying(const char* prompt) {
    // The controls end 7 units inside the 214 by 89 box of TemplateOf: the edits at 60 + 147 =
    // 207, Cancel at 157 + 50 = 207, the buttons at 68 + 14 = 82. Another row needs a taller box
    // there.
    return {{
        {ProxyCredentialsDlg::kPrompt, "static", prompt, 7, 7, 200, 18, SS_NOPREFIX},
        {kPromptId, "static", "User name:", 7, 32, 50, 8, SS_NOPREFIX},
        {ProxyCredentialsDlg::kUserName, "edit", "", 60, 30, 147, 12, ES_AUTOHSCROLL | WS_TABSTOP},
        {kPromptId, "static", "Password:", 7, 50, 50, 8, SS_NOPREFIX},
        {ProxyCredentialsDlg::kPassword, "edit", "", 60, 48, 147, 12,
         ES_AUTOHSCROLL | ES_PASSWORD | WS_TABSTOP},
        {ModalDialog::IDOK, "button", "OK", 100, 68, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
        {ModalDialog::IDCANCEL, "button", "Cancel", 157, 68, 50, 14, WS_TABSTOP},
    }};
}

constexpr platform::DialogTemplate TemplateOf(const char* caption,
                                              std::span<const platform::DialogControl> controls) {
    return {caption, "MS Sans Serif", 8, 214, 89, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
            controls};
}

// The templates are built on a span, which does not own its elements, so these arrays must live as
// long as the templates.
constexpr auto kProxyControls = ControlsSaying(ProxyCredentialsDlg::kPromptText);
constexpr auto kServiceControls = ControlsSaying(ProxyCredentialsDlg::kServicePromptText);
constexpr platform::DialogTemplate kProxyTemplate = TemplateOf(ProxyCredentialsDlg::kCaption, kProxyControls);
constexpr platform::DialogTemplate kServiceTemplate =
    TemplateOf(ProxyCredentialsDlg::kServiceCaption, kServiceControls);

} // namespace

const platform::DialogTemplate& ProxyCredentialsDlg::Template() {
    return kProxyTemplate;
}

const platform::DialogTemplate& ProxyCredentialsDlg::GetTemplate() const {
    return proxy_ ? kProxyTemplate : kServiceTemplate;
}

// On cancel both strings keep the caller's values. The password passed in is not put into its
// field.
bool ProxyCredentialsDlg::Ask(std::string& user, std::string& password, bool proxy) {
    ProxyCredentialsDlg dialog(proxy);
    dialog.SetItemText(kUserName, user);
    if (dialog.DoModal() != IDOK)
        return false;
    user = dialog.GetItemText(kUserName);
    password = dialog.GetItemText(kPassword);
    return true;
}

} // namespace TheTovrik

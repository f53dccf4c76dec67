/*
 * Three independent user commands, each of which holds its caller while its modal boxes are up.
 * The web page and help commands test their target first, then hand it to the desktop, and a
 * failure of either step ends in a box. The options command acts on the hub's result and returns
 * it.
 */
#include "app/MainFrame.h"

#include "app/CSplashWnd.h"
#include "app/MailConfigDlg.h"
#include "app/OptionsDialog.h"
#include "app/WorkspaceFlows.h"
#include "app/WorkspaceManager.h"
#include "dialogs/KQ_MsgBox.h"
#include "platform/Paths.h"
#include "platform/gui/DesktopOpener.h"
#include "util/Profile.h"

#include <filesystem>
#include <string>

namespace TheTovrik {

// The main frame's own dialogs and pages: the options hub, the help file and the web page.

void MainFrame::OpenWebPage() {
    const std::string address = GetProfileString("", kWebPageUrlValue, "");
    // A profile without the value yields the empty default, which takes the same path as a
    // malformed address.
    if (!platform::IsWebAddress(address)) {
        KQ_MsgBox box(kNoWebPageText, kWebPageCaption, this);
        box.DoModal();
    } else if (!platform::OpenWebAddress(address)) {
        KQ_MsgBox box(kWebPageFailedText + address, kWebPageCaption, this);
        box.DoModal();
    }
}

int MainFrame::RunOptions() {
    // Registered on the class, not on a hub object, so it has to be in place before the hub runs.
    OptionsDialog::SetSubDialog(OptionsDialog::kMailConfiguration, [this](OptionsDialog&) {
        return RunMailConfiguration(GetWorkspaceManager());
    });
    OptionsDialog hub(this, serverConnection_.Get());
    const int result = hub.DoModal();
    // The follow-up starts only after the hub's modal loop has ended; any other result needs
    // nothing more here.
    if (result == OptionsDialog::kResultVersion)
        CSplashWnd::ShowSplashScreen(this);
    else if (result == OptionsDialog::kResultWorkspaceConfiguration)
        WorkspaceFlows::ConfigureWorkspaces(*this);
    return result;
}

void MainFrame::ShowHelp() {
    static constexpr const char* kCaption = "Tovrik Help";
    const std::string path = platform::DataFolder() + "/" + kHelpFile;
    std::error_code error;
    // With the error code argument a path that can't be examined gives false instead of throwing,
    // and so ends in this notice too.
    if (!std::filesystem::is_regular_file(path, error)) {
        ShowNotice("Tovrik Help file does not exist on path!", kCaption);
        return;
    }
    if (!platform::OpenWithDesktop(path))
        ShowNotice("Html help Open Failed(HtmlHelp())! Error while Opening help File.", kCaption);
}

} // namespace TheTovrik

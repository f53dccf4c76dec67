#include "app/MainFrame.h"

#include "app/ApplicationOpenImageServices.h"
#include "app/ApplicationViewShell.h"
#include "app/BaseImageDoc.h"
#include "app/TovrikApp.h"
#include "app/TovrikViewManager.h"
#include "dialogs/OpenDialog.h"
#include "dialogs/ShortcutMap.h"
#include "platform/gui/GuiApplication.h"
#include "platform/gui/KeyState.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/WindowStacking.h"
#include "session/ActiveImages.h"
#include "session/BaseViewManager.h"
#include "session/ServerConnectionDirectory.h"
#include "session/ServerImages.h"
#include "session/StockImages.h"
#include "session/UsedImages.h"
#include "util/Profile.h"
#include "views/ImageUI.h"

#include <utility>
#include <vector>

namespace TheTovrik {

// The main frame's commands that open and close screens: Open, the administrative Close, and
// the keys bound to screens.

using platform::UINT;

bool MainFrame::OpenShortcutScreen(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) {
    TovrikApp* app = TovrikApp::Get();
    const std::string key = GetShortcutKeyText(message, wParam, lParam);
    if (!app || key.empty() || app->HasOpenPopupWidget())
        return false;
    const auto bound = GetShortcutMap().find(key);
    BaseViewManager* views = app->GetViewManager(BaseApp::kDefaultServer);
    if (bound != GetShortcutMap().end() && views)
        views->OpenStockImage(bound->second.ScreenId, bound->second.Version, 0, 0, true, nullptr, "");
    return false;
}

namespace {

// Lets the frames of what was just opened come up before the next one.
void ProcessWaitingMessages() {
    if (platform::GuiApplication::IsInitialised())
        platform::GuiApplication::ProcessPendingMessages();
}

} // namespace

bool MainFrame::CloseAllUsedImages() {
    if (GetProfileInt("", "Administrative", 0) == 0 || !platform::IsKeyDown(platform::VK_SHIFT) ||
        !platform::IsKeyDown(platform::VK_MENU))
        return false;
    ServerImages* host = ServerConnectionDirectory::FindImageHost(BaseApp::kDefaultServer);
    if (!host)
        return true;
    std::vector<ImageUI*> views;
    host->GetUsedImages().CollectImages(views, ~0);
    for (auto view = views.rbegin(); view != views.rend(); ++view) {
        // Closing one image may have taken others with it.
        if (host->GetUsedImages().GetImageState(*view) != 0)
            (*view)->CloseView();
    }
    return true;
}

void MainFrame::OnFileOpen(bool fromTray) {
    TovrikApp* app = TovrikApp::Get();
    if (!app || !app->IsServerConnected())
        return;
    // The application's own manager: the one filed for the server may be a restore's, which ends
    // with its restore while the dialog, or the loops below, still run.
    TovrikViewManager* manager = app->GetTovrikViewManager();
    ServerImages* host = ServerConnectionDirectory::FindImageHost(BaseApp::kDefaultServer);
    const bool administrative = GetProfileInt("", "Administrative", 0) != 0;
    const bool alt = platform::IsKeyDown(platform::VK_MENU);
    if (administrative && alt && manager && host && platform::IsKeyDown(platform::VK_SHIFT)) {
        StockImages& stock = host->GetStockImages();
        for (int row = 0; row < stock.GetRowCount(); ++row) {
            manager->OpenStockImage(stock.GetInt(row, stock.ScreenIdColumn()), stock.GetInt(row, stock.VersionColumn()),
                                    0, 0, true, nullptr, "");
            ProcessWaitingMessages();
        }
        return;
    }
    if (administrative && alt && manager && host && platform::IsKeyDown(platform::VK_CONTROL)) {
        ActiveImages& active = host->GetActiveImages();
        for (int row = 0; row < active.GetRowCount(); ++row) {
            manager->ActivateImageByGuid(active.GetRowGuid(row), true);
            ProcessWaitingMessages();
        }
        return;
    }
    if (fromTray && openDialog_) {
        platform::BringWindowToTop(*openDialog_);
        return;
    }
    ApplicationOpenImageServices services(manager, app->GetViewShell());
    int result = platform::IDCANCEL;
    {
        OpenDialog dialog(services, this);
        const platform::Guarded<platform::Window> outer = std::exchange(openDialog_, &dialog);
        result = dialog.DoModal();
        openDialog_ = outer;
    }
    // Other programs' documents have no object server here: opening one reports the failure.
    if (result == OpenDialog::kOtherDocumentResult)
        BaseImageDoc().OnOpenDocument({});
}

} // namespace TheTovrik

#include "app/AppImageViewServices.h"

#include "app/BaseApp.h"
#include "app/MainWindow.h"
#include "app/TovrikViewManager.h"
#include "dialogs/KQ_MsgBox.h"
#include "lists/StringMapping.h"
#include "platform/gui/MessageBox.h"
#include "util/Logger.h"

namespace TheTovrik {

namespace {

BaseViewManager* ApplicationViewManager() {
    BaseApp* app = BaseApp::Get();
    return app ? app->GetViewManager(BaseApp::kDefaultServer) : nullptr;
}

} // namespace

bool AppImageViewServices::OpenImageWithValues(int32_t screenId, int32_t version, const std::string& values) {
    BaseViewManager* manager = ApplicationViewManager();
    return manager && manager->OpenImageWithValues(screenId, version, StringMapping(values.c_str()), true);
}

bool AppImageViewServices::OpenStockImage(int32_t screenId, int32_t version, const std::string& values) {
    // The values name the new image; its fields start as the server makes them.
    BaseViewManager* manager = ApplicationViewManager();
    return manager && manager->OpenStockImage(screenId, version, 0, 0, true, values.c_str(), std::string());
}

void AppImageViewServices::ShowMessage(const std::string& text, const std::string& caption,
                                       platform::Window* parent) {
    // Once the user has chosen to go, a screen's failed request (one that timed out while the
    // quit waits for the save) is no longer theirs to read: a box then would stand over the
    // program's end.
    BaseApp* app = BaseApp::Get();
    if (MainWindow* main = app ? app->GetMainWindow() : nullptr; main && main->IsQuitting()) {
        KQ_LOG(LogId::Information, "Box not shown while quitting: " + caption + ": " + text);
        return;
    }
    KQ_MsgBox box(text, caption, parent);
    box.DoModal();
}

bool AppImageViewServices::AskYesNo(const std::string& text, const std::string& caption, platform::Window* parent) {
    KQ_MsgBox box(text, caption, true, true, false, false, parent);
    return box.DoModal() == platform::IDYES;
}

} // namespace TheTovrik

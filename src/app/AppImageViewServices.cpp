#include "app/AppImageViewServices.h"

#include "app/ScreenOpener.h"
#include "app/MainFrame.h"
#include "app/TovrikApp.h"
#include "dialogs/KQ_MsgBox.h"

namespace TheTovrik {

bool AppImageViewServices::OpenImageWithValues(int32_t screenId, int32_t version, const std::string& values) {
    return OpenStockImage(screenId, version, values);
}

bool AppImageViewServices::OpenStockImage(int32_t screenId, int32_t version, const std::string& values) {
    TovrikApp* app = TovrikApp::Get();
    if (!app)
        return false;
    return OpenScreenImage(app->GetImageTemplate(), app->GetFrame(), ScreenRequest{screenId, version}, values) !=
           nullptr;
}

void AppImageViewServices::ShowMessage(const std::string& text, const std::string& caption,
                                       platform::Window* parent) {
    KQ_MsgBox box(text, caption, parent);
    box.DoModal();
}

} // namespace TheTovrik

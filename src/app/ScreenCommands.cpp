#include "app/ScreenCommands.h"

#include "app/ImageChildFrame.h"
#include "app/BaseApp.h"
#include "app/MailManager.h"
#include "dialogs/PrintManager.h"
#include "session/ImageHost.h"
#include "session/ServerConnection.h"
#include "session/ServerConnectionDirectory.h"
#include "views/BaseImageView.h"
#include "views/SelectionItemViewContainer.h"

namespace TheTovrik {

namespace {

// The page header when the subject is left empty.
constexpr const char* kPrintTitle = "The Tovrik Apps Desktop";

} // namespace

std::vector<BaseImageView*> CurrentImageViews(const platform::Window& mainFrame) {
    std::vector<BaseImageView*> views;
    for (ImageChildFrame* frame : ImageChildFrame::AllFrames()) {
        if (frame->GetParent() != &mainFrame || !frame->IsWindowVisible() || frame->IsIconic())
            continue;
        if (auto* view = dynamic_cast<BaseImageView*>(frame->GetView()))
            views.push_back(view);
    }
    return views;
}

void SendScreens(const platform::Window& mainFrame, const WorkstationSettings& settings) {
    // Sending and copying work while mail support is switched off.
    MailManager* mail = MailManager::GetInstance(true, true, settings);
    if (!mail)
        return;
    const SelectionItemViewContainer views(CurrentImageViews(mainFrame), true);
    mail->SendImages(views);
}

void OpenMailProgram(const WorkstationSettings& settings) {
    if (MailManager* mail = MailManager::GetInstance(true, false, settings))
        mail->OpenMailClient();
}

void PrintScreens(const platform::Window& mainFrame) {
    std::string user;
    if (ImageHost* host = ServerConnectionDirectory::FindImageHost(BaseApp::kDefaultServer)) {
        if (ServerConnection* connection = host->GetConnection())
            user = connection->GetUserName();
    }
    PrintManager printing(CurrentImageViews(mainFrame), user, kPrintTitle);
    printing.Print();
}

} // namespace TheTovrik

#include "session/ServerConversationRestore.h"

#include "session/ImageHost.h"
#include "session/ServerConnection.h"
#include "session/ServerConnectionDirectory.h"
#include "session/SessionWindow.h"
#include "util/KQException.h"
#include "util/Logger.h"
#include "views/ImageUI.h"

#include <exception>

namespace TheTovrik {

namespace {

ServerConversationRestore* current = nullptr;

constexpr const ServerKey& kServer = ImageHost::kApplicationServer;

ImageHost* DefaultHost() {
    return ServerConnectionDirectory::FindImageHost(kServer);
}

} // namespace

bool ServerConversationRestore::Start() {
    Discard();
    current = new ServerConversationRestore();
    if (current->Prepare())
        return true;
    Discard();
    return false;
}

bool ServerConversationRestore::Resume() {
    if (!current)
        return false;
    current->started_ = false;
    current->waitedTicks_ = 0;
    current->KQTimer::Start(kInterval, false);
    return true;
}

bool ServerConversationRestore::Pause() {
    if (!current)
        return false;
    current->Stop();
    return true;
}

void ServerConversationRestore::Discard() {
    if (!current)
        return;
    ServerConversationRestore* restore = current;
    current = nullptr;
    restore->Stop();
    delete restore;
}

ServerConversationRestore* ServerConversationRestore::GetCurrent() {
    return current;
}

ServerConversationRestore::~ServerConversationRestore() {
    if (current == this)
        current = nullptr;
    if (restoreManager_ && ServerConnectionDirectory::FindViewManager(kServer) == restoreManager_.get())
        ServerConnectionDirectory::StoreViewManager(previousManager_, kServer);
}

bool ServerConversationRestore::Prepare() {
    ImageHost* host = DefaultHost();
    if (!host)
        return false;
    std::vector<ImageUI*> views;
    host->GetUsedImages().CollectImages(views,
                                        UsedImages::kRegistered | UsedImages::kOpening | UsedImages::kActive);
    host->GetUsedImages().CollectWaitingForRestore(views);
    if (views.empty())
        return false;
    restoreManager_ = std::make_unique<ViewRestoreManager>(std::move(views), kServer);
    previousManager_ = ServerConnectionDirectory::FindViewManager(kServer);
    ServerConnectionDirectory::StoreViewManager(restoreManager_.get(), kServer);
    return true;
}

bool ServerConversationRestore::BeginRestore() {
    if (ImageHost* host = DefaultHost())
        host->GetUsedImages().RemoveAll();
    restoreManager_->RestoreViews();
    return true;
}

void ServerConversationRestore::OnTimer() {
    CheckProgress();
}

bool ServerConversationRestore::ListsArrived() {
    ImageHost* host = DefaultHost();
    if (!host || host->GetStockImages().GetRowCount() == 0)
        return false;
    // An empty active list is a list too: every image may have died with the server.
    return host->GetActiveImages().IsReceived() || ++waitedTicks_ >= kActiveListWaitTicks;
}

void ServerConversationRestore::CheckProgress() {
    try {
        if (!started_) {
            if (ListsArrived()) {
                started_ = true;
                BeginRestore();
            }
            return;
        }
        ImageHost* host = DefaultHost();
        std::vector<ImageUI*> views;
        restoreManager_->CopyViewList(views);
        for (ImageUI* view : views) {
            const int state = host ? host->GetUsedImages().GetImageState(view) : 0;
            if (state == 0 || state == UsedImages::kOpening) {
                KQ_LOG(LogId::MessagingTrace, kNotHandledPrefix + view->GetTitle() + kNotHandledSuffix);
                KQ_LOG(LogId::MessagingTrace, kNotAllHandled);
                return;
            }
        }
        Stop();
        Report();
        End();
    } catch (const std::exception& e) {
        KQ_LOG(LogId::MessagingTrace, std::string("Unhandled exception ") + e.what());
        End();
    } catch (const KQException& e) {
        KQ_LOG(LogId::MessagingTrace, "Unhandled exception " + FormatCaughtException(e));
        End();
    } catch (...) {
        KQ_LOG(LogId::MessagingTrace, "Unhandled exception ");
        End();
    }
}

void ServerConversationRestore::Report() {
    ImageHost* host = DefaultHost();
    ServerConnection* connection = host ? host->GetConnection() : nullptr;
    if (!connection)
        return;
    const std::string hostName = ServerHostName(connection);
    std::vector<ViewRestoreManager::FAILED_DATA> failures;
    if (!restoreManager_->CollectRestoreData(failures)) {
        connection->NotifyText(SessionNotice::kStatusText, SessionNotice::kTextAttempt,
                               FillPlaceholder(kAllRestoredFormat, hostName), false);
        return;
    }
    std::string text = FillPlaceholder(kFailuresHeading, hostName);
    for (const ViewRestoreManager::FAILED_DATA& failure : failures) {
        text += "\n" + failure.name + failure.text;
        if (ImageUI* view = host->GetUsedImages().FindImageUI(failure.imageGuid))
            view->CloseView();
    }
    text += "\n";
    text += BaseViewManager::kRestoreErrorLine;
    connection->NotifySend(SessionNotice::kMessageBox, reinterpret_cast<uintptr_t>(&text), 0);
}

void ServerConversationRestore::End() {
    Stop();
    if (current == this)
        current = nullptr;
    delete this;
}

} // namespace TheTovrik

#include "session/ServerConversationRestore.h"

#include "session/ActiveImages.h"
#include "session/CommandConnection.h"
#include "session/ServerConnectionDirectory.h"
#include "session/ServerImages.h"
#include "session/SessionWindow.h"
#include "session/StockImages.h"
#include "session/UsedImages.h"
#include "util/KQException.h"
#include "util/Logger.h"
#include "views/ImageUI.h"

#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace TheTovrik {

namespace {

ServerConversationRestore* current = nullptr;

constexpr const ServerKey& kServer = ServerImages::kApplicationServer;

ServerImages* DefaultHost() {
    return ServerConnectionDirectory::FindImageHost(kServer);
}

// The server's stock list has rows and its active list came, or was waited for long enough.
bool ListsArrived(ServerImages* host, int& waitedTicks) {
    if (!host || host->GetStockImages().GetRowCount() == 0)
        return false;
    // An empty active list is a list too: every image may have died with the server.
    return host->GetActiveImages().IsReceived() || ++waitedTicks >= ServerConversationRestore::kActiveListWaitTicks;
}

// Every view of the restore is known and none is still opening; the first that is not is logged.
bool AllViewsHandled(ServerImages* host, ViewRestoreManager& manager) {
    std::vector<ImageUI*> views;
    manager.CopyViewList(views);
    for (ImageUI* view : views) {
        const int state = host ? host->GetUsedImages().GetImageState(view) : 0;
        if (state == 0 || state == UsedImages::kOpening) {
            KQ_LOG(LogId::MessagingTrace,
                   ServerConversationRestore::kNotHandledPrefix + view->GetTitle() +
                       ServerConversationRestore::kNotHandledSuffix);
            KQ_LOG(LogId::MessagingTrace, ServerConversationRestore::kNotAllHandled);
            return false;
        }
    }
    return true;
}

// The views a lost session leaves to bring back. A view released while its image was opening has
// been closed by the user: its entry only waits for the open to answer, and it never comes back.
std::vector<ImageUI*> ViewsToRestore(UsedImages& used) {
    std::vector<ImageUI*> views;
    used.CollectImages(views, UsedImages::kRegistered | UsedImages::kOpening | UsedImages::kActive);
    used.CollectWaitingForRestore(views);
    std::erase_if(views, [&used](const ImageUI* view) { return used.IsReleasedWhileOpening(view); });
    return views;
}

// Only the views the restore brings back are taken off the registry: a screen opened on the new
// session while the restore waited for the lists (the logon's workspace load, the user) is live
// already, and dropped it would show the server's last values for ever and refuse every edit.
void BeginRestoreOf(ServerImages* host, ViewRestoreManager& manager) {
    if (host) {
        std::vector<ImageUI*> views;
        manager.CopyViewList(views);
        UsedImages& used = host->GetUsedImages();
        for (const ImageUI* view : views) {
            used.RemoveImageUI(view);
            used.ForgetImageUI(view);
        }
    }
    manager.RestoreViews();
}

// What the user is told of the restore: that everything came back goes to the status line at
// once; what could not be restored comes back as the text of a box, empty when nothing failed.
// Nothing without a session.
std::string RestoreFailures(ServerImages* host, ViewRestoreManager& manager) {
    CommandConnection* connection = host ? host->GetCommandConnection() : nullptr;
    if (!connection)
        return {};
    const std::string hostName = ServerHostName(connection);
    std::vector<ViewRestoreManager::FAILED_DATA> failures;
    if (!manager.CollectRestoreData(failures)) {
        connection->NotifyText(SessionNotice::kStatusText, SessionNotice::kTextAttempt,
                               FillPlaceholder(ServerConversationRestore::kAllRestoredFormat, hostName), false);
        return {};
    }
    std::string text = FillPlaceholder(ServerConversationRestore::kFailuresHeading, hostName);
    for (const ViewRestoreManager::FAILED_DATA& failure : failures) {
        text += "\n" + failure.name + failure.text;
        // Its own view, not any of the image: another view of it may be live again. One that
        // went away meanwhile is not closed twice. One that shows the requests of its failed
        // chain would keep them up a while before it closed: the box says what they say, so it
        // goes now.
        ImageUI* view = failure.view.Get();
        if (view && host->GetUsedImages().GetImageState(view) != 0) {
            view->SetStatusShown(false);
            view->CloseView();
        }
    }
    text += "\n";
    text += BaseViewManager::kRestoreErrorLine;
    return text;
}

// The box runs a loop of its own, in which the program may end and take the restore with it: it
// is shown from a copy of its text, once the restore that made it is done with.
void ShowRestoreFailures(ServerImages* host, std::string text) {
    CommandConnection* connection = host ? host->GetCommandConnection() : nullptr;
    if (connection && !text.empty())
        connection->NotifyBox(text, 0);
}

// Runs one step; an exception escaping it is logged. False when one did.
template <class Step> bool Guarded(Step step) {
    try {
        step();
        return true;
    } catch (const std::exception& e) {
        KQ_LOG(LogId::MessagingTrace, std::string("Unhandled exception ") + e.what());
    } catch (const KQException& e) {
        KQ_LOG(LogId::MessagingTrace, "Unhandled exception " + FormatCaughtException(e));
    } catch (...) {
        KQ_LOG(LogId::MessagingTrace, "Unhandled exception ");
    }
    return false;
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
    // Screens opened on the session that has just gone come back with the others.
    if (ServerImages* host = DefaultHost(); host && current->restoreManager_)
        current->restoreManager_->AddViews(ViewsToRestore(host->GetUsedImages()));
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

void ServerConversationRestore::TellIfAnswered() {
    // Not yet started, a step would begin the restore on a session that is about to go.
    if (current && current->started_)
        current->CheckProgress();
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
    ServerImages* host = DefaultHost();
    if (!host)
        return false;
    const std::vector<ImageUI*> views = ViewsToRestore(host->GetUsedImages());
    if (views.empty())
        return false;
    restoreManager_ = std::make_unique<ViewRestoreManager>(views, kServer);
    previousManager_ = ServerConnectionDirectory::FindViewManager(kServer);
    restoreManager_->SetOpener(previousManager_);
    ServerConnectionDirectory::StoreViewManager(restoreManager_.get(), kServer);
    return true;
}

bool ServerConversationRestore::BeginRestore() {
    BeginRestoreOf(DefaultHost(), *restoreManager_);
    return true;
}

void ServerConversationRestore::OnTimer() {
    CheckProgress();
}

void ServerConversationRestore::CheckProgress() {
    bool done = false;
    std::string failures;
    const bool clean = Guarded([&] {
        if (!started_) {
            if (ListsArrived(DefaultHost(), waitedTicks_)) {
                started_ = true;
                BeginRestore();
            }
            return;
        }
        if (!AllViewsHandled(DefaultHost(), *restoreManager_))
            return;
        Stop();
        failures = RestoreFailures(DefaultHost(), *restoreManager_);
        done = true;
    });
    if (!done && clean)
        return;
    End();
    Guarded([&failures] { ShowRestoreFailures(DefaultHost(), std::move(failures)); });
}

void ServerConversationRestore::End() {
    Stop();
    if (current == this)
        current = nullptr;
    delete this;
}

MultiServerConversationRestore::~MultiServerConversationRestore() {
    ViewRestoreManager* manager = CurrentManager();
    if (manager && ServerConnectionDirectory::FindViewManager(currentKey_) == manager)
        ServerConnectionDirectory::StoreViewManager(nullptr, currentKey_);
}

ViewRestoreManager* MultiServerConversationRestore::CurrentManager() const {
    const auto found = managers_.find(currentKey_);
    return found == managers_.end() ? nullptr : found->second;
}

void MultiServerConversationRestore::Resume() {
    started_ = false;
    waitedTicks_ = 0;
    timer_.Start(ServerConversationRestore::kInterval, false);
}

void MultiServerConversationRestore::CheckProgress() {
    ViewRestoreManager* manager = CurrentManager();
    if (!manager)
        return;
    ServerImages* host = ServerConnectionDirectory::FindImageHost(currentKey_);
    std::string failures;
    Guarded([&] {
        if (!started_) {
            if (ListsArrived(host, waitedTicks_)) {
                started_ = true;
                BeginRestoreOf(host, *manager);
            }
            return;
        }
        if (!AllViewsHandled(host, *manager))
            return;
        timer_.Stop();
        failures = RestoreFailures(host, *manager);
    });
    Guarded([&] { ShowRestoreFailures(host, std::move(failures)); });
}

} // namespace TheTovrik

/*
 * Attaches a list of views to images on the server again. RestoreViews walks the list, and
 * RestoreView registers a view, settles its screen version and starts a command chain that either
 * joins a running image or opens a new one. Views that could not be restored are gathered in
 * failedRestores_, by RestoreView when the screen is gone and by ForgetView when a view leaves
 * unopened; CollectRestoreData adds those still waiting to close. lock_ covers both lists and
 * stays held while the chains are started.
 */
#include "session/ViewRestoreManager.h"

#include "session/ActiveImages.h"
#include "session/ImageCommandChains.h"
#include "session/ServerImages.h"
#include "session/StockImages.h"
#include "session/UsedImages.h"
#include "views/ImageUI.h"

#include <algorithm>
#include <cstdio>

namespace TheTovrik {

ViewRestoreManager::ViewRestoreManager(const std::vector<ImageUI*>& views, const ServerKey& key)
    : BaseViewManager(key) {
    std::lock_guard guard(lock_);
    views_.assign(views.begin(), views.end());
}

// This and the next two requests are passed on to opener_; without one they fail.
bool ViewRestoreManager::OpenStockImage(int screenId, int version, int firstParameter, int secondParameter,
                                        bool show, const char* name, const std::string& values) {
    return opener_ && opener_->OpenStockImage(screenId, version, firstParameter, secondParameter, show, name, values);
}

bool ViewRestoreManager::OpenImageWithValues(int screenId, int version, const StringMapping& values, bool show) {
    return opener_ && opener_->OpenImageWithValues(screenId, version, values, show);
}

bool ViewRestoreManager::ActivateImageByGuid(const GuidString& image, bool show) {
    return opener_ && opener_->ActivateImageByGuid(image, show);
}

// True means that a chain was started for each view tried, not that the images are open: later
// failures show in CollectRestoreData. Without an image host nothing is tried.
bool ViewRestoreManager::RestoreViews() {
    std::lock_guard guard(lock_);
    failedRestores_.clear();
    ServerImages* host = GetImageHost();
    if (!host)
        return false;
    bool allFound = true;
    // A copy: a view whose chain fails at once leaves the list meanwhile, and may take others
    // with it.
    const std::vector<RESTORE_DATA> views = views_;
    for (const RESTORE_DATA& handle : views) {
        ImageUI* view = handle.Get();
        // An earlier chain in this loop may have taken the view off the list, so the copy is
        // checked against views_.
        if (view && IsListed(view) && !RestoreView(*host, view))
            allFound = false;
    }
    return allFound;
}

// False only when the server no longer offers the screen in any version. loadDefinition becomes
// true when the view had its status shown or must change to another version.
bool ViewRestoreManager::RestoreView(ServerImages& host, ImageUI* view) {
    bool loadDefinition = false;
    if (view->IsStatusShown()) {
        view->SetStatusShown(false);
        loadDefinition = true;
    }
    // SetImageState below changes nothing for an unregistered view, so the registration comes
    // first.
    host.AddImageUI(view);
    const int32_t screenId = view->GetScreenId();
    StockImages& stock = host.GetStockImages();
    // The view's exact version is no longer offered: a view at version 3 moves to the latest row,
    // say 5, and takes that row's close behaviour and a fresh definition.
    if (stock.FindRowBySidVersion(screenId, view->GetVersion()) < 0) {
        const int latest = stock.FindLatestVersionRow(screenId);
        if (latest < 0) {
            char text[64];
            std::snprintf(text, sizeof text, kScreenGoneFormat, screenId);
            // Recorded with the view's pointer, by which CollectRestoreData recognises the failure
            // and does not list it twice.
            failedRestores_.push_back({view->GetTitle(), view->GetImageGuid(), text, view});
            view->SetFailureText(text);
            return false;
        }
        view->SetVersion(stock.GetInt(latest, stock.VersionColumn()));
        view->SetHideOnClose(stock.GetInt(latest, stock.LifeCycleFlagsColumn()) != 0);
        loadDefinition = true;
    }
    ActiveImages& active = host.GetActiveImages();
    // Its own image still runs; or another of the screen and information that may be shared.
    int row = active.FindRowByGuid(view->GetImageGuid());
    // The view's own image is taken without further question; one found by screen and information
    // counts only with the shared flag, otherwise the view would join an image not meant for
    // sharing.
    if (row < 0) {
        row = active.FindBySidAndInformation(screenId, view->GetText() ? view->GetText() : "");
        if (row >= 0 && (active.GetInt(row, active.ServerFlagsColumn()) & kSharedImageFlag) == 0)
            row = -1;
    }
    ImageParameters parameters;
    OpenImageCommandChain* chain;
    if (row < 0) {
        parameters.screenId = screenId;
        parameters.version = view->GetVersion();
        chain = new RestoreImageCommandChain(view, view->GetImageGuid(), parameters, loadDefinition,
                                             GetServerKey());
    } else {
        const GuidString image = active.GetRowGuid(row);
        parameters.screenId = active.GetInt(row, active.ScreenIdColumn());
        parameters.version = active.GetInt(row, active.VersionColumn());
        // The running image decides: its screen, version and close behaviour replace what the view
        // had, including a version just chosen from the stock.
        view->SetImage(parameters.screenId, &image.GetGuid());
        view->SetVersion(parameters.version);
        view->SetHideOnClose(active.GetInt(row, active.LifeCycleFlagsColumn()) != 0);
        chain = new OpenImageCommandChain(true, view, image, parameters, loadDefinition, GetServerKey());
    }
    chain->SetQuietOnConnectionLoss(true);
    // Opening before Execute: a chain that ends at once moves the view on itself.
    host.GetUsedImages().SetImageState(view, UsedImages::kOpening);
    chain->Execute();
    return true;
}

// ForgetView goes first, because it reads the view's state in UsedImages and records a failure
// only while that is still kRegistered.
void ViewRestoreManager::ReleaseImage(ImageUI* view) {
    ForgetView(view);
    BaseViewManager::ReleaseImage(view);
}

bool ViewRestoreManager::IsListed(const ImageUI* view) const {
    return std::any_of(views_.begin(), views_.end(), [view](const RESTORE_DATA& listed) { return listed == view; });
}

void ViewRestoreManager::ForgetView(ImageUI* view) {
    std::lock_guard guard(lock_);
    const auto found =
        std::find_if(views_.rbegin(), views_.rend(), [view](const RESTORE_DATA& listed) { return listed == view; });
    if (found == views_.rend())
        return;
    ServerImages* host = GetImageHost();
    // RestoreView sets kOpening before it starts a chain, so a view at kRegistered has no image
    // open or opening. A view in another state leaves the list without a failure.
    if (host && host->GetUsedImages().GetImageState(view) == UsedImages::kRegistered)
        failedRestores_.push_back({view->GetTitle(), view->GetImageGuid(), view->GetFailureText(), view});
    views_.erase(std::next(found).base());
}

bool ViewRestoreManager::CollectRestoreData(std::vector<FAILED_DATA>& out) {
    std::lock_guard guard(lock_);
    // Replaces what the caller had in out. Without an image host the recorded failures are the
    // whole answer.
    out = failedRestores_;
    ServerImages* host = GetImageHost();
    for (const RESTORE_DATA& handle : views_) {
        ImageUI* view = handle.Get();
        if (!view || !host || host->GetUsedImages().GetImageState(view) != UsedImages::kRegistered)
            continue;
        // A view whose chain failed keeps its failure text, and closes only once it has shown the
        // chain's requests: it is told now with that text, unless it is among the failures already.
        if (std::none_of(failedRestores_.begin(), failedRestores_.end(),
                         [view](const FAILED_DATA& failure) { return failure.view == view; }))
            out.push_back({view->GetTitle(), view->GetImageGuid(), view->GetFailureText(), view});
    }
    return !out.empty();
}

void ViewRestoreManager::AddViews(const std::vector<ImageUI*>& views) {
    std::lock_guard guard(lock_);
    for (ImageUI* view : views) {
        // Views added earlier in this loop count as listed too, so a view given twice is entered
        // once.
        if (!IsListed(view))
            views_.emplace_back(view);
    }
}

void ViewRestoreManager::CopyViewList(std::vector<ImageUI*>& out) {
    std::lock_guard guard(lock_);
    out.clear();
    // Views that have gone keep their place in views_ but are left out of the copy.
    for (const RESTORE_DATA& view : views_) {
        if (view)
            out.push_back(view.Get());
    }
}

} // namespace TheTovrik

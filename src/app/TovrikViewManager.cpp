/*
 * Opens image views for screens of the stock list, for images already running and for workspace
 * records. The direct opens share a path: find the version and its life cycle, have
 * FindImageDocument make a view from a shell template, register it in PrepareView, set image and
 * version, then start the request. Registration must come before the start, because a view that
 * closed itself during a failing start is recognised by its missing registration.
 * OpenConfiguredImage registers the view itself, with its tab and record, and runs a command chain
 * instead; a screen without any stock row is reported as a failed image.
 */
#include "app/TovrikViewManager.h"

#include "app/ImageViewShell.h"
#include "app/clsWorkspaceImageConfiguration.h"
#include "lists/StringMapping.h"
#include "platform/gui/Window.h"
#include "session/ActiveImages.h"
#include "session/ImageCommandChains.h"
#include "session/ServerImages.h"
#include "session/StockImages.h"
#include "session/UsedImages.h"
#include "views/ImageUI.h"
#include "views/ImageViewFrame.h"

#include <cstdio>

namespace TheTovrik {

namespace {

// Given to SetImage for a view that is about to open a new image and so has no GUID of its own
// yet.
const GuidString kNoImage{0};

// A view that went away inside a call (a chain that failed at once) is no longer registered.
bool IsRegistered(ServerImages& host, ImageUI* view) {
    return host.GetUsedImages().GetImageState(view) != 0;
}

ImageParameters ParametersOf(int32_t screenId, int32_t version, const std::string& name) {
    ImageParameters parameters;
    parameters.screenId = screenId;
    parameters.version = version;
    parameters.name = name;
    return parameters;
}

} // namespace

TovrikViewManager::TovrikViewManager(ImageViewShell& shell)
    : BaseViewManager(ServerImages::kApplicationServer), shell_(shell) {}

// version is both input and output: callers must use the settled value for everything that
// follows.
int32_t TovrikViewManager::SettleVersion(ServerImages& host, int screenId, int& version) {
    StockImages& stock = host.GetStockImages();
    const int row = version == -1 ? stock.FindLatestVersionRow(screenId) : stock.FindRowBySidVersion(screenId, version);
    // An explicit version without a row stays as passed; FindImageDocument looks the same pair up
    // again and ends the open with null.
    if (row < 0)
        return 0;
    version = stock.GetInt(row, stock.VersionColumn());
    return stock.GetInt(row, stock.LifeCycleFlagsColumn());
}

ImageUI* TovrikViewManager::FindImageDocument(int screenId, int version, bool show) {
    ServerImages* host = GetImageHost();
    if (!host)
        return nullptr;
    StockImages& stock = host->GetStockImages();
    const int row = stock.FindRowBySidVersion(screenId, version);
    if (row < 0)
        return nullptr;
    const std::string name = stock.GetString(row, stock.ScreenNameColumn());
    const int32_t rights = stock.GetInt(row, stock.UserRightsColumn());
    int chosen = -1;
    int free = -1;
    // A template already bound to the screen wins, otherwise the first one bound to 0 is taken.
    // With bindings 0, 7, 0, screen 7 gets index 1 and screen 9 gets index 0.
    for (int index = 0; index < shell_.GetTemplateCount() && chosen < 0; ++index) {
        const int bound = shell_.GetBoundScreenId(index);
        if (bound == screenId)
            chosen = index;
        else if (bound == 0 && free < 0)
            free = index;
    }
    // Remembers that the binding made below is only a loan, to be undone after the document is
    // open.
    const bool bindFree = chosen < 0;
    if (bindFree)
        chosen = free;
    if (chosen < 0)
        return nullptr;
    if (bindFree)
        shell_.SetBoundScreenId(chosen, screenId);
    ImageUI* view = shell_.OpenDocument(chosen, name, show);
    // Released whether or not a view came out; otherwise the template would stay tied to this
    // screen and be lost to others.
    if (bindFree)
        shell_.SetBoundScreenId(chosen, 0);
    // The two right bits are tested separately: 0x100 gives lockable only, 0x300 gives both.
    if (view)
        shell_.SetLockOptions(view, (rights & kLockableRight) != 0, (rights & kForceLockRight) != 0);
    return view;
}

void TovrikViewManager::PrepareView(ServerImages& host, ImageUI* view, int32_t lifeCycle) {
    shell_.HideFrame(view);
    // Any non-zero life cycle makes the view hide on close.
    view->SetHideOnClose(lifeCycle != 0);
    // No tab and no record are given here; OpenConfiguredImage passes both and therefore does not
    // use this method.
    shell_.AddImageWindow(view, -1, nullptr);
    host.AddImageUI(view);
}

bool TovrikViewManager::StartOrClose(ServerImages& host, ImageUI* view, bool started) {
    if (started)
        return true;
    // A failed start may already have closed the view, so it is touched again only while it is
    // still registered.
    if (IsRegistered(host, view))
        view->CloseView();
    return false;
}

bool TovrikViewManager::OpenStockImage(int screenId, int version, int firstParameter, int requestFlags, bool show,
                                       const char* name, const std::string& values) {
    ServerImages* host = GetImageHost();
    if (!host)
        return false;
    // Comes before the view is made, because it may replace version -1 with a real number that the
    // lookup needs.
    const int32_t lifeCycle = SettleVersion(*host, screenId, version);
    ImageUI* view = FindImageDocument(screenId, version, show);
    if (!view)
        return false;
    PrepareView(*host, view, lifeCycle);
    view->SetRequestFlags(requestFlags);
    view->SetImage(screenId, &kNoImage.GetGuid());
    view->SetVersion(version);
    // Only a null name falls back to the default; an empty one is used as it is.
    ImageParameters parameters = ParametersOf(screenId, version, name ? name : defaultImageName_);
    parameters.firstParameter = firstParameter;
    parameters.values = values;
    return StartOrClose(*host, view, host->OpenNewImage(view, parameters));
}

// Tries three things in order: a window already showing these values, a running image of the same
// screen and version if no values are given, and last a new image.
bool TovrikViewManager::OpenImageWithValues(int screenId, int version, const StringMapping& values, bool show) {
    ServerImages* host = GetImageHost();
    if (!host)
        return false;
    GuidString reused;
    const int32_t lifeCycle = SettleVersion(*host, screenId, version);
    // The calls below work on a copy, so the caller's mapping stays untouched.
    StringMapping mapping(values);
    // A match is restored and ends the call whatever show says.
    if (ImageUI* shown = shell_.FindWindowByFieldValues(screenId, mapping)) {
        shell_.RestoreImageWindow(shown);
        return true;
    }
    bool reuse = false;
    // With preset values no running image is taken over, since this search compares only screen
    // and version.
    if (mapping.GetRowCount() == 0) {
        ActiveImages& active = host->GetActiveImages();
        // Not one the program has just closed (a workspace load closing the screen): the server
        // ends it as it takes the close, and a view opened on it would never be updated.
        for (int row = 0; row < active.GetRowCount() && !reuse; ++row) {
            if (active.GetInt(row, active.ScreenIdColumn()) == screenId &&
                active.GetInt(row, active.VersionColumn()) == version && !host->IsClosing(active.GetRowGuid(row))) {
                reused = active.GetRowGuid(row);
                reuse = true;
            }
        }
    }
    ImageUI* view = FindImageDocument(screenId, version, show);
    if (!view)
        return false;
    PrepareView(*host, view, lifeCycle);
    view->SetRequestFlags(kValuesRequestFlags);
    view->SetVersion(version);
    // Joining a running image needs its GUID on the view as well as in the request; a new image
    // starts with kNoImage.
    if (reuse) {
        view->SetImage(screenId, &reused.GetGuid());
        view->SetImageGuid(&reused.GetGuid());
        return StartOrClose(*host, view, host->OpenImageFromList(view, reused));
    }
    view->SetImage(screenId, &kNoImage.GetGuid());
    std::string text;
    // The values travel as text in the name parameter, whereas OpenStockImage fills the separate
    // values member.
    mapping.GetText(text);
    return StartOrClose(*host, view, host->OpenNewImage(view, ParametersOf(screenId, version, text)));
}

bool TovrikViewManager::ActivateImageByGuid(const GuidString& image, bool show) {
    ServerImages* host = GetImageHost();
    if (!host)
        return false;
    ActiveImages& active = host->GetActiveImages();
    const int row = active.FindRowByGuid(image);
    if (row < 0)
        return false;
    const int32_t screenId = active.GetInt(row, active.ScreenIdColumn());
    int version = active.GetInt(row, active.VersionColumn());
    // An image that already has a window is brought up again instead of getting a second view.
    if (ImageUI* shown = shell_.FindWindowByImageGuid(image)) {
        shell_.RestoreImageWindow(shown);
        return true;
    }
    ImageUI* view = FindImageDocument(screenId, version, show);
    if (!view)
        return false;
    // The version comes from the running image and its stock row was just found, so this call
    // serves only to get the life-cycle flags.
    PrepareView(*host, view, SettleVersion(*host, screenId, version));
    view->SetImage(screenId, &image.GetGuid());
    view->SetVersion(version);
    view->SetImageGuid(&image.GetGuid());
    return StartOrClose(*host, view, host->OpenImageFromList(view, image));
}

bool TovrikViewManager::OpenConfiguredImage(clsWorkspaceImageConfiguration* configuration, int tab, bool restore) {
    ServerImages* host = GetImageHost();
    if (!host || !configuration)
        return false;
    StockImages& stock = host->GetStockImages();
    const int32_t screenId = configuration->ScreenId;
    int row = stock.FindRowBySidVersion(screenId, configuration->Version);
    if (row < 0) {
        // When the stored version is gone the latest one takes its place, and the record is
        // changed to match so that it names the version really opened. Without any version the
        // image goes to the failed list.
        row = stock.FindLatestVersionRow(screenId);
        if (row < 0) {
            AddMissingImage(configuration);
            return false;
        }
        configuration->Version = stock.GetInt(row, stock.VersionColumn());
    }
    const int32_t version = configuration->Version;
    ImageUI* view = FindImageDocument(screenId, version, false);
    if (!view)
        return false;
    shell_.AddImageWindow(view, tab, configuration);
    host->AddImageUI(view);
    OpenImageCommandChain* chain = nullptr;
    bool writeBack = true;
    // Chooses between three starts. A restore without kOpenOnlyFlag opens by the record's GUID;
    // otherwise a GUID missing from the active list gets a restore chain, and one found there is
    // opened as the running image.
    if (restore && (stock.GetInt(row, stock.ServerFlagsColumn()) & kOpenOnlyFlag) == 0) {
        view->SetImage(screenId, &configuration->ImageId.GetGuid());
        view->SetVersion(version);
        chain = new OpenImageCommandChain(false, view, configuration->ImageId,
                                          ParametersOf(screenId, version, defaultImageName_), true, GetServerKey());
    } else {
        if (restore && stock.GetInt(row, stock.LifeCycleFlagsColumn()) == 1)
            view->SetHideOnClose(true);
        ActiveImages& active = host->GetActiveImages();
        const int running = active.FindRowByGuid(configuration->ImageId);
        if (running < 0) {
            view->SetImage(screenId, &configuration->ImageId.GetGuid());
            view->SetVersion(version);
            chain = new RestoreImageCommandChain(view, configuration->ImageId,
                                                 ParametersOf(screenId, version, defaultImageName_), true,
                                                 GetServerKey());
            // The restore chain is given the record's own GUID, and the record keeps it: nothing
            // is copied back from the view.
            writeBack = false;
        } else {
            const GuidString image = active.GetRowGuid(running);
            // Screen and version are taken from the running image's row, not from the record,
            // which may name others.
            const ImageParameters parameters =
                ParametersOf(active.GetInt(running, active.ScreenIdColumn()),
                             active.GetInt(running, active.VersionColumn()), defaultImageName_);
            view->SetImage(parameters.screenId, &image.GetGuid());
            view->SetVersion(parameters.version);
            chain = new OpenImageCommandChain(true, view, image, parameters, true, GetServerKey());
        }
    }
    // Opening before Execute: a chain that ends at once moves the view on itself.
    host->GetUsedImages().SetImageState(view, UsedImages::kOpening);
    chain->Execute();
    // Execute can close the view at once, so its GUID is read only while it is still registered.
    // The result is true once a chain has run, even if that chain failed.
    if (writeBack && IsRegistered(*host, view))
        configuration->ImageId = view->GetImageGuid();
    return true;
}

bool TovrikViewManager::PlaceActiveImage(const std::string& path, const platform::POINT& position,
                                         const platform::SIZE& size) {
    platform::Window* frame = shell_.OpenDocumentFile(path);
    if (!frame)
        return false;
    // Position and size become edges: 100,50 with 300 by 200 gives 100,50,400,250.
    const platform::RECT place{position.x, position.y, position.x + size.cx, position.y + size.cy};
    const auto* imageFrame = dynamic_cast<const ImageViewFrame*>(frame);
    // An ImageViewFrame converts the stored place to its own rectangle first; any other frame
    // takes it unchanged.
    frame->MoveWindow(imageFrame ? imageFrame->FromStoredPlace(place) : place);
    frame->Invalidate();
    return true;
}

void TovrikViewManager::AddMissingImage(clsWorkspaceImageConfiguration* configuration) {
    FailedImage image;
    image.imageGuid = configuration->ImageId;
    ServerImages* host = GetImageHost();
    // Without a host the row is -1, so the entry is still made, with a name built from the two
    // numbers.
    const int row = host ? host->GetStockImages().FindRowBySidVersion(configuration->ScreenId, configuration->Version)
                         : -1;
    if (row >= 0) {
        image.name = host->GetStockImages().GetString(row, host->GetStockImages().ScreenNameColumn());
    } else {
        char name[64];
        // snprintf cuts the name to 63 characters and the terminator if it would be longer.
        std::snprintf(name, sizeof name, kMissingScreenFormat, configuration->ScreenId, configuration->Version);
        image.name = name;
    }
    image.reason = kDoesNotExist;
    AppendFailedImage(std::move(image));
}

} // namespace TheTovrik

/*
 * Shows one server image inside a frame window: it builds the fields from a screen definition,
 * places and sizes the frame, applies full and incremental updates, and tells the user about
 * ownership, errors and stale data. The fields must be built before updates can fill them, and the
 * first full update afterwards restores their states and any configured size. Message boxes and
 * status texts travel through posted window messages, so they run outside the call that raised
 * them. Closing does its work once, whether the window's destruction or the destructor gets there
 * first, and hands the image back to the services.
 */
#include "views/TovrikView.h"

#include "controls/GridField.h"
#include "fields/BaseField.h"
#include "fields/DynamicPopupButtonField.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "interface/KQInterface.h"
#include "lists/StringMapping.h"
#include "net/ImageUpdateMessage.h"
#include "peers/FieldNetworkIOPeerList.h"
#include "peers/FieldViewActionPeerList.h"
#include "platform/gui/ColorManager.h"
#include "platform/gui/DC.h"
#include "platform/gui/FrameWnd.h"
#include "util/Logger.h"
#include "views/BaseFrame.h"
#include "views/ImageViewFrame.h"
#include "views/ImageViewServices.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <strings.h>

namespace TheTovrik {

using platform::DC;
using platform::RECT;
using platform::SIZE;

namespace {

// "Screen Background1" to "Screen Background8" of the colour table.
constexpr int kScreenBackgroundBase = 71;
constexpr int kScreenBackgroundCount = 8;
constexpr int kScrollBarSize = 16;

// Compares without regard to case. The sizes are compared first because strncasecmp looks at no
// more than the given count: without that test "bob" would match "Bobby".
bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// Host "AB" and instance 12 give "AB:12".
std::string ImageCaption(const ImageViewServices::ActiveImageRow& row) {
    return row.hostAbbreviation + ":" + std::to_string(row.instanceId);
}

// A field of the list whose State the server set to 3 to ask for the field's side effect; the
// state goes back to normal.
BaseField* TakeSignal(FieldList* fields, int32_t id) {
    // Null means there is nothing to do: no list, no such field, or a field in another state.
    // Resetting the state consumes the signal, so a later update does not act on it again.
    BaseField* field = fields ? fields->FindField(id) : nullptr;
    if (!field || field->GetState() != BaseField::kStateError)
        return nullptr;
    field->SetState(BaseField::kStateNormal);
    return field;
}

} // namespace

TovrikView::TovrikView() : GridFieldNotifications(nullptr) {
    EnableToolTips();
}

TovrikView::~TovrikView() {
    // The window goes while this class is still whole, so its destruction runs our own part.
    DestroyWindow();
    // Does nothing when OnDestroy has already run it; it still counts for a view that had no
    // window to destroy.
    Closing();
}

// ---- Building the fields ----

void TovrikView::SetScreenDefinition(const KQInterface* definition, const FieldList* fields) {
    // Makes the next full update count as the first one, which resets the field states and may
    // restore the configured size.
    firstUpdatePending_ = true;
    // A status list that was taken down already goes; the image is dropped below.
    if (!statusShown_ && GetDisplayFieldList() && GetDisplayFieldList() != GetImageFields())
        TakeDisplayFieldList(nullptr);
    // The view lets go of the list before the image that owns those fields is dropped.
    SetFieldList(nullptr);
    DropImage();
    // Without a definition, or when building fails, the view stays without image fields. A waiting
    // configuration keeps its flag, which Closing later reads to tell a failed image.
    if (!definition || !BuildImage(*definition, fields)) {
        Invalidate(true);
        return;
    }
    GetNetworkPeers()->SetMarkSentChanges(true);
    // Runs before CreateControls, so the fields the user has no right to are already disabled when
    // the controls are made.
    ApplyUserRights();
    // Kept in a local because the flag is cleared at once, while the answer is needed twice more
    // below.
    const bool configured = configurationWaiting_;
    if (configured) {
        configurationWaiting_ = false;
        configurationApplied_ = true;
        configuredPlacement_ = TakeWaitingConfiguration();
    }
    // A status list on display keeps its place; the image is built behind it.
    if (!statusShown_)
        DisplayImage();
    CreateControls();
    FieldList* built = GetImageFields();
    SetFieldList(built);
    for (int i = 0; i < built->GetFieldCount(); ++i)
        if (auto* grid = dynamic_cast<GridField*>(built->GetFieldAt(i)))
            grid->Grid().SetGridContainer(this);
    if (configured)
        PlaceFrame(configuredPlacement_);
    else
        FitFrameToImage(0);
    if (ImageViewFrame* frame = GetImageFrame(); frame && built->FindField(kCaptionField))
        frame->CreateCaptionManager(reinterpret_cast<uintptr_t>(built->FindField(kCaptionField)));
    // The caption's buttons widen the frame's smallest width, which a preset's zoom may meet.
    if (configured)
        FollowZoomPreset();
    // The fields stay blank until the first full update gives each the state its definition names.
    SetAllFieldsState(BaseField::kStateBlank);
    Invalidate(true);
}

// Disables the fields whose required rights the user lacks. The change goes into the definition as
// well as into the field, so that both agree. Needs built image fields, and does nothing when the
// stock image is unknown.
void TovrikView::ApplyUserRights() {
    ImageViewServices* services = Services();
    ImageViewServices::StockImageRow stock;
    if (!services || !services->FindStockImage(screenId_, version_, stock))
        return;
    // The user's rights are the three bits 14 to 16: a value of 0x14000 shifts down to 5.
    const int32_t rights = (stock.userRights >> 14) & 7;
    auto* definition = const_cast<KQInterface*>(GetDefinition());
    FieldList* fields = GetImageFields();
    for (int i = 0; i < fields->GetFieldCount(); ++i) {
        BaseField* field = fields->GetFieldAt(i);
        int32_t value = 0;
        // A field without the rights property is open to everybody.
        if (!definition->GetInt(field->GetId(), kRightsProperty, &value))
            continue;
        const int32_t required = (value >> 3) & 7;
        // All required bits must be held. Required 5 with rights 4 leaves 5 & ~4 = 1, so the field
        // is disabled; required 4 with rights 5 leaves 0 and passes. Fields already disabled are
        // skipped, so their height is not reduced.
        if ((required & ~rights) == 0 || !field->IsEnabled())
            continue;
        definition->SetInt(field->GetId(), kHeightProperty, field->GetHeight() - 2);
        field->SetEnabled(false);
        definition->SetInt(field->GetId(), kEnabledProperty, 0);
    }
}

// Sets the scroll range to the zoomed image and, when capHeight is not 0, shortens a frame that
// would be too tall. Frames with the display flag, or views without an image frame, are left to
// the base class, which gets 0 whatever the caller asked.
void TovrikView::FitFrameToImage(int capHeight) {
    if (editMode_)
        return;
    ImageViewFrame* imageFrame = GetImageFrame();
    if (!imageFrame || imageFrame->GetDisplayFlag()) {
        BaseView::FitFrameToImage(0);
        return;
    }
    FieldList* shown = GetDisplayFieldList();
    platform::FrameWnd* frame = platform::FrameWnd::GetParentFrame(*this);
    if (!shown || !frame)
        return;
    SIZE extent = shown->GetExtent();
    // Only an extent of zero both ways counts as empty; a list with just one zero side keeps it.
    if (extent.cx == 0 && extent.cy == 0)
        extent = kEmptyImageSize;
    const SIZE image = shown->ScaleToDevice(extent);
    SIZE size = image;
    // An iconic frame's window rectangle says nothing about its usual size, so the normal one is
    // measured instead.
    const RECT frameRect = frame->IsIconic() ? frame->GetNormalWindowRect() : frame->GetWindowRect();
    const RECT client = GetClientRect();
    // Adds what the frame takes around the client area. With a frame of 410 by 330, a client of
    // 400 by 300 and an image of 600 by 500, the size becomes 610 by 530.
    size.cx += frameRect.Width() - client.Width();
    size.cy += frameRect.Height() - client.Height();
    // A bar on one side takes room from the other, so the width is raised before it is tested. In
    // the example above, 530 > 300 makes the width 626, and 626 > 400 makes the height 546.
    if (size.cy > client.Height())
        size.cx += kScrollBarSize;
    if (size.cx > client.Width())
        size.cy += kScrollBarSize;
    // The scroll range is the image itself: the frame's surroundings are no part of what scrolls.
    SetScrollSizes(platform::MM_ANISOTROPIC, image);
    // Only the height is cut: position and width stay as they are. An iconic frame is not moved.
    if (capHeight && size.cy > kMaxFittedHeight && !frame->IsIconic()) {
        // Of a maximised frame, the place it is restored to.
        const RECT place = frame->IsZoomed() ? frame->GetNormalWindowRect() : frameRect;
        frame->MoveWindow(RECT{place.left, place.top, place.right, place.top + kMaxFittedHeight});
    }
}

void TovrikView::OnDraw(DC& dc) {
    BaseView::OnDraw(dc);
    if (editMode_) {
        if (OnUpdateEditTabOrder())
            PaintTabOrder(&dc);
        else if (!dc.IsPrinting())
            PaintSelectionHandles(&dc);
    }
    if (GetDisplayFieldList())
        return;
    // Still opening: the screen's own background.
    RECT box = dc.GetClipBox();
    // One unit more on each side, so the fill covers the edges of the clip box.
    box = RECT{box.left - 1, box.top - 1, box.right + 1, box.bottom + 1};
    // The remainder is taken twice because C++ keeps the sign of a negative id: -3 % 8 is -3, plus
    // 8 is 5, and entry 76 results. Id 10 gives 2 and entry 73. The entry thus stays within 71 to
    // 78.
    const int entry = kScreenBackgroundBase + ((screenId_ % kScreenBackgroundCount) + kScreenBackgroundCount) %
                                                  kScreenBackgroundCount;
    dc.SetBkColor(ColorManager::Instance().GetColor(entry));
    dc.ExtTextOut(0, 0, platform::ETO_OPAQUE, &box, "");
}

// Joins the stored corner and size into a rectangle; an image frame then converts it from its
// stored form, and without one it is used as it is.
RECT TovrikView::StoredFrameRect(platform::POINT position, SIZE size) const {
    const RECT stored{position.x, position.y, position.x + size.cx, position.y + size.cy};
    const ImageViewFrame* imageFrame = GetImageFrame();
    return imageFrame ? imageFrame->FromStoredPlace(stored) : stored;
}

// Moves the frame to a stored placement. The order matters: move first, then zoom, then scroll
// sizes, and minimize last, so that the normal place is set before the frame becomes an icon.
void TovrikView::PlaceFrame(const FramePlacement& placement) {
    ImageViewFrame* imageFrame = GetImageFrame();
    // A size counts only when both sides are positive. Otherwise the frame is fitted to the image,
    // and its present size is used with the stored position.
    const bool sized = placement.size.cx > 0 && placement.size.cy > 0;
    if (sized && imageFrame)
        imageFrame->SetDisplayFlag(false);
    else
        FitFrameToImage(0);
    platform::FrameWnd* frame = platform::FrameWnd::GetParentFrame(*this);
    if (!frame)
        return;
    // The normal rectangle is read after the fitting above, so it already holds the fitted size.
    const RECT now = frame->GetNormalWindowRect();
    const SIZE size = sized ? placement.size : SIZE{now.Width(), now.Height()};
    frame->MoveWindow(StoredFrameRect(placement.position, size));
    // Sizing the view zooms the image to its width: the record's zoom is the one the user had.
    if (placement.zoom > 0 && GetImageFields())
        GetImageFields()->SetZoom(placement.zoom);
    // The scroll sizes follow the frame's new size; a scale-mode frame takes the size of its zoom
    // at once, or the size it had would zoom the image back as the window system reports it.
    if (sized || placement.zoom > 0)
        FitFrameToImage(0);
    if (placement.minimized) {
        if (imageFrame)
            imageFrame->SetMinimizedPlace(placement.minimizedPosition);
        frame->SetMinimized();
    }
}

// Places a frame whose fields already exist. The flags are set again so that the next full update
// restores this placement's size and keeps its colours, as after a fresh build.
void TovrikView::PlaceReconfiguredFrame(const FramePlacement& placement) {
    firstUpdatePending_ = true;
    configurationApplied_ = true;
    configuredPlacement_ = placement;
    PlaceFrame(placement);
    FollowZoomPreset();
}

// Puts back the configured zoom and size after the first full update has refitted the frame. It
// must run before OnFullUpdate clears firstUpdatePending_; later updates leave the frame to the
// user.
void TovrikView::RestoreConfiguredSize() {
    ImageViewFrame* imageFrame = GetImageFrame();
    const FramePlacement& placement = configuredPlacement_;
    if (!firstUpdatePending_ || !configurationApplied_ || !imageFrame || imageFrame->GetDisplayFlag() ||
        placement.size.cx <= 0 || placement.size.cy <= 0)
        return;
    if (placement.zoom > 0)
        GetImageFields()->SetZoom(placement.zoom);
    if (platform::FrameWnd* frame = platform::FrameWnd::GetParentFrame(*this))
        frame->MoveWindow(StoredFrameRect(placement.position, placement.size));
    FitFrameToImage(0);
}

// True when each row names a field id whose integer value equals the row's value. With image
// fields present, a mapping without rows matches.
bool TovrikView::MatchesFieldValues(const StringMapping& values) const {
    const FieldList* fields = GetImageFields();
    if (!fields)
        return false;
    for (int row = 0; row < values.GetRowCount(); ++row) {
        const std::string* name = values.GetShortName(row);
        char* end = nullptr;
        const long id = name ? std::strtol(name->c_str(), &end, 10) : 0;
        // The whole name must be a number: "12" passes, while "12a" stops at the "a" and fails.
        // The empty name needs its own test, because strtol leaves end at the terminator there and
        // it would pass as id 0. end is set whenever name is not null, so the order of the tests
        // matters.
        if (!name || name->empty() || *end != '\0')
            return false;
        const BaseField* field = fields->FindField(static_cast<int32_t>(id));
        if (!field || field->GetIntValue() != values.GetValue(row))
            return false;
    }
    return true;
}

// ---- Identity and captions ----

bool TovrikView::ReadOwnership() {
    // Works out owned and locked from the active image row. When the image is not listed, the
    // flags and the version stay as they were.
    ImageViewServices* services = Services();
    ImageViewServices::ActiveImageRow row;
    if (!services || !services->FindActiveImage(imageGuid_, row))
        return false;
    const bool mine = SameName(row.ownerName, services->GetUserName());
    // Locked means that somebody else holds the image; one without an owner is not locked.
    SetLocked(!row.ownerName.empty() && !mine);
    SetOwned(mine);
    version_ = row.version;
    return true;
}

void TovrikView::SetImage(int screenId, const platform::GUID* imageGuid) {
    screenId_ = screenId;
    SetImageGuid(imageGuid);
    // Must come before RefreshCaption, which takes the title's prefix from the ownership flags set
    // here.
    ReadOwnership();
    RefreshCaption();
}

// The argument is not used: the view reads its own image's row again, whichever image the news was
// about.
void TovrikView::OnOwnerChanged(const GuidString&) {
    ReadOwnership();
    RefreshCaption();
}

void TovrikView::RefreshCaption() {
    ImageViewServices* services = Services();
    ImageViewServices::ActiveImageRow row;
    if (!services || !services->FindActiveImage(imageGuid_, row))
        return;
    // Set before the stock lookup, so the information text is refreshed even when the title cannot
    // be built.
    text_ = row.information;
    ImageViewServices::StockImageRow stock;
    if (!services->FindStockImage(screenId_, row.version, stock))
        return;
    // An image owned here reads "(+) Name AB:12", one locked by ann "(ann) Name AB:12", and a free
    // one has no prefix.
    std::string title;
    if (BaseView::IsOwned())
        title = "(+) ";
    else if (BaseView::IsLocked())
        title = "(" + row.ownerName + ") ";
    SetTitleText(title + stock.screenName + " " + ImageCaption(row));
}

// Builds a title from the host name and instance passed in, so it does not need an active image
// row yet.
void TovrikView::ShowPendingTitle(int instance, std::string hostName) {
    ImageViewServices* services = Services();
    if (!services)
        return;
    const std::string text = " " + services->GetHostAbbreviation(hostName) + ":" + std::to_string(instance);
    ImageViewServices::StockImageRow stock;
    if (services->FindStockImage(screenId_, version_, stock))
        SetTitleText(stock.screenName + " " + text);
}

// ---- Updates ----

void TovrikView::OnFullUpdate(ImageUpdateMessage* update) {
    // A full update replaces the image's values. Edit mode ignores it, and so does a message whose
    // sequence cannot be read.
    int32_t sequence = 0;
    int32_t stamp = 0;
    if (editMode_ || !ReadSequence(update, sequence, stamp))
        return;
    // With sequence 7 applied, another 7 is a repeat and is skipped unless a full update was asked
    // for. Sequence 0 is never taken as a repeat.
    if (!fullUpdateRequested_ && sequence != 0 && sequence == updateSequence_)
        return;
    // Kept so that an update of which nothing applied can be undone below.
    const int32_t previousSequence = updateSequence_;
    const int32_t previousStamp = updateStamp_;
    updateSequence_ = sequence;
    updateStamp_ = stamp;
    fullUpdateRequested_ = false;
    FieldList* fields = GetImageFields();
    // Every field may change: the view is painted once afterwards rather than field by field.
    const bool redraw = fields && fields->SetRedraw(false);
    // Ends the blank state set while building. This comes before the load, so that states the
    // update brings are not overwritten.
    if (firstUpdatePending_ && fields) {
        for (int i = 0; i < fields->GetFieldCount(); ++i) {
            BaseField* field = fields->GetFieldAt(i);
            field->SetState(GetDefinition()->GetIntOr(field->GetId(), kStateProperty, BaseField::kStateNormal));
        }
    }
    // The screen's own colours must not replace those a workspace record gave.
    const int background = fields ? fields->GetBackgroundColorIndex() : 0;
    const int foreground = fields ? fields->GetForegroundColorIndex() : 0;
    const int dataBackground = fields ? fields->GetBackColor() : 0;
    const int dataNormal = fields ? fields->GetForeColor() : 0;
    const bool loaded = GetNetworkPeers() && LoadFullImage(update);
    // Loaded and refused are separate answers: a load may fail for some records and still have
    // applied others, and that case goes on below.
    const bool refused = GetNetworkPeers() && GetNetworkPeers()->LastLoadFailed();
    if (refused && GetNetworkPeers()->FaultAppliedNothing()) {
        // Nothing of it applied: the sequence stays as it was, and the image shows stale until a
        // full update asked for again applies.
        updateSequence_ = previousSequence;
        updateStamp_ = previousStamp;
        if (fields)
            fields->SetRedraw(redraw);
        LogRefusedUpdate("full");
        MarkRefusedUpdate();
        OnFullUpdateArrived(false);
        return;
    }
    if (loaded) {
        ApplySavedEditCopy();
        // The base class refits the frame when the peers report a change, so the configured size
        // has to be put back right after it.
        if (actionPeers_ && actionPeers_->UpdateAll(true)) {
            BaseView::FitFrameToImage(0);
            RestoreConfiguredSize();
        }
        // The image's layout came again with the values: the windows went to unzoomed places.
        KeepControlsAtZoom();
        UpdateCaptionData();
        ApplyFrameModeField();
        if (configurationApplied_) {
            fields->SetBackgroundColorIndex(background);
            fields->SetForegroundColorIndex(foreground);
            fields->SetBackColor(dataBackground);
            fields->SetForeColor(dataNormal);
        }
    }
    if (fields) {
        // Gives back the earlier redraw setting rather than simply true, so a caller that had
        // switched drawing off keeps it off.
        fields->SetRedraw(redraw);
        Invalidate(true);
    }
    upToDate_ = true;
    firstUpdatePending_ = false;
    if (refused) {
        // The records that decoded are shown and followed; the image stays marked stale until a
        // full update applies whole.
        LogRefusedUpdate("full");
        MarkRefusedUpdate();
        OnFullUpdateArrived(false);
        return;
    }
    // Reached only by an update that applied without refusal. The mark is removed if an earlier
    // refusal or the frame itself still shows it.
    if (ImageViewFrame* frame = GetImageFrame(); refusedUpdate_ || (frame && frame->GetStaleMark()))
        ClearStaleMark();
    refusedUpdate_ = false;
    OnFullUpdateArrived(true);
}

void TovrikView::OnIncrementalUpdate(ImageUpdateMessage* update) {
    if (editMode_ || !ApplyIncrementalUpdate(update))
        return;
    // Taken before the action peers run, so that the controls they move can be told from those
    // that stayed.
    const std::vector<RECT> controls = ZoomedControlFieldRects();
    if (actionPeers_ && actionPeers_->UpdateAll(true))
        FitFrameToImage(0);
    KeepMovedControlsAtZoom(controls);
    if (GetNetworkPeers()->IsCaptionReceived())
        UpdateCaptionData();
    // The changed fields repaint themselves.
    ApplySpecialFields();
}

// Hands the received caption data to the frame. The field's address serves as the key, the same
// one given to CreateCaptionManager. The received flag is cleared only when the image has a
// caption field.
void TovrikView::UpdateCaptionData() {
    BaseField* caption = GetImageFields()->FindField(kCaptionField);
    if (!caption)
        return;
    if (ImageViewFrame* frame = GetImageFrame())
        frame->SetCaptionButtonValue(reinterpret_cast<uintptr_t>(caption), GetNetworkPeers()->GetCurrentData());
    GetNetworkPeers()->SetCaptionReceived(false);
}

void TovrikView::ApplyFrameModeField() {
    if (!TakeSignal(GetImageFields(), kFrameModeField))
        return;
    ImageViewFrame* frame = GetImageFrame();
    // When frameModeChanged_ is set, the present mode is kept. Otherwise the display flag goes on
    // for an image no taller than kMaxFittedHeight, and off for a taller one.
    if (frame && !frameModeChanged_)
        frame->SetDisplayFlag(GetImageFields()->GetExtent().cy <= kMaxFittedHeight);
    // The 1 asks for the height cap, unlike the other fits in this class.
    FitFrameToImage(1);
}

void TovrikView::ApplySpecialFields() {
    FieldList* fields = GetImageFields();
    if (BaseField* title = TakeSignal(fields, kTitleField)) {
        const std::string text = title->GetText();
        // An empty title gives the image its usual caption back; any other text replaces it and
        // draws attention to the frame.
        if (text.empty()) {
            RefreshCaption();
        } else {
            SetTitleText(text);
            if (ImageViewFrame* frame = GetImageFrame())
                frame->BringToAttention();
        }
    }
    ApplyFrameModeField();
    if (BaseField* message = TakeSignal(fields, kMessageField)) {
        const std::string text = message->GetText();
        // The signal has been consumed by now, so an empty message passes without a box.
        if (!text.empty())
            PostClientCommand(text.c_str(), title_.c_str());
    }
    OpenPendingPopup();
}

void TovrikView::OpenPendingPopup() {
    if (pendingPopupId_ == 0)
        return;
    auto* popup = dynamic_cast<DynamicPopupButtonField*>(GetImageFields()->FindField(pendingPopupId_));
    // Cancelled on the server's side: the button waits for the next answer.
    if (popup && popup->GetPopupState() == DynamicPopupButtonField::kCancelled)
        return;
    // Cleared before the popup opens, so a call arriving meanwhile does not open it twice. An id
    // whose field is missing or no popup button is forgotten as well.
    pendingPopupId_ = 0;
    if (popup)
        popup->ShowPopup();
}

// ---- Stale images ----

void TovrikView::SetStale(bool stale) {
    stale_ = stale;
    // A revived image that still waits for a full update to apply whole keeps its mark.
    if (ImageViewFrame* frame = GetImageFrame())
        frame->SetStaleMark(stale || refusedUpdate_);
}

void TovrikView::MarkRefusedUpdate() {
    // Remembered even without a frame; SetStale uses it to keep the mark until a full update
    // applies whole.
    refusedUpdate_ = true;
    if (ImageViewFrame* frame = GetImageFrame(); frame && GetImageFields())
        frame->SetStaleMark(true);
}

void TovrikView::MarkStaleAndResetSequence() {
    // With the held sequence at 0, the repeat test in OnFullUpdate cannot match, so the next full
    // update is accepted whatever its number.
    updateSequence_ = 0;
    updateStamp_ = 0;
    // A new connection asks afresh.
    ResetFullUpdateRequests();
    if (!GetImageFields())
        return;
    if (ImageViewFrame* frame = GetImageFrame())
        frame->SetStaleMark(true);
}

void TovrikView::ClearStaleMark() {
    if (!GetImageFields())
        return;
    if (ImageViewFrame* frame = GetImageFrame())
        frame->SetStaleMark(false);
}

// ---- Requests and messages ----

bool TovrikView::HasOpenPopupEditor() const {
    // While a field's widget is active, message boxes are put off.
    FieldList* shown = GetDisplayFieldList();
    return shown && shown->GetActiveWidget();
}

// Stores the text and posts the box. Null for either argument counts as an empty string.
void TovrikView::PostClientCommand(const char* text, const char* caption) {
    const std::string newText = text ? text : "";
    const std::string newTitle = caption ? caption : "";
    // Only a box that is posted and not yet handled counts here; one already on screen is caught
    // in ShowMessageNow.
    if (messagePosted_ && newText == messageText_ && newTitle == messageTitle_) {
        KQ_LOG(LogId::Information, "Message box dropped: the same text is about to be shown for image " +
                                       imageGuid_.GetText() + " (\"" + newTitle + "\")");
        return;
    }
    messageText_ = newText;
    messageTitle_ = newTitle;
    messagePosted_ = true;
    PostMessage(kDeferredMessageBox, 0);
}

void TovrikView::ShowMessage(bool thenFullUpdate) {
    // The box runs a loop of its own, in which the view may end (its image ended, the program
    // quit): it is shown from a message of the view's own, never inside the chain of field,
    // command and view calls that brought the news and would go on in a view that is gone.
    PostMessage(kDeferredMessageBox, thenFullUpdate ? 1 : 0);
}

void TovrikView::ShowMessageNow(bool thenFullUpdate) {
    ImageViewServices* services = Services();
    // The handle is copied because the view may be gone after the box, and then no member may be
    // read.
    const platform::HWND self = GetSafeHwnd();
    // A copy, title first: new messages may change the members while the box is up, and the same
    // pair is needed to remove the entry afterwards.
    const std::pair<std::string, std::string> box{messageTitle_, messageText_};
    if (std::find(openMessages_.begin(), openMessages_.end(), box) != openMessages_.end()) {
        // A box is a modal loop: a flood of the same text would stack one on another.
        KQ_LOG(LogId::Information, "Message box dropped: the same text is shown for image " +
                                       imageGuid_.GetText() + " (\"" + messageTitle_ + "\")");
    } else if (services) {
        openMessages_.push_back(box);
        services->ShowMessage(box.second, box.first, this);
        // The view may have gone while its box was up.
        if (!platform::Window::IsWindow(self))
            return;
        // Searched for again because boxes opened meanwhile may have added or removed entries,
        // which moves positions in the vector.
        openMessages_.erase(std::find(openMessages_.begin(), openMessages_.end(), box));
    }
    // Without services no box appears, yet a full update that was asked for is still requested.
    if (!thenFullUpdate || !platform::Window::IsWindow(self))
        return;
    // The rejected edit gives way to the server's values.
    RequestFullUpdateOnce();
}

void TovrikView::OnUpdateRequestDone(AsyncCommand* command) {
    ImageViewServices* services = Services();
    if (!services)
        return;
    const ImageViewServices::CommandOutcome outcome = services->GetOutcome(command);
    // Anything but success is shown, and the full update that follows the box replaces the user's
    // rejected values.
    if (outcome.state == kStatusSucceeded)
        return;
    messageText_ = outcome.errorText;
    messageTitle_ = kUpdateRequestTitle;
    ShowMessage(true);
}

void TovrikView::OnTakeOwnershipDone(AsyncCommand* command) {
    // Counted down first, on success and failure alike, so a finished request does not stay open.
    CountOwnershipRequest(false);
    ImageViewServices* services = Services();
    const ImageViewServices::CommandOutcome outcome =
        services ? services->GetOutcome(command) : ImageViewServices::CommandOutcome{};
    if (outcome.state == kStatusSucceeded) {
        ForceOwned(true);
    } else {
        messageText_ = outcome.errorText;
        messageTitle_ = kOwnershipRequestTitle;
        ShowMessage(false);
    }
    // Renews the title after either result, since its prefix depends on the ownership flags.
    RefreshCaption();
}

void TovrikView::OnReleaseOwnershipDone(AsyncCommand* command) {
    CountReleaseRequest(false);
    ImageViewServices* services = Services();
    const ImageViewServices::CommandOutcome outcome =
        services ? services->GetOutcome(command) : ImageViewServices::CommandOutcome{};
    // Unlike taking ownership, only an outright failure keeps it; any other state counts as
    // released.
    if (outcome.state == kStatusFailed) {
        messageText_ = outcome.errorText;
        messageTitle_ = kOwnershipReleaseTitle;
        ShowMessage(false);
    } else {
        ForceOwned(false);
    }
    RefreshCaption();
}

// ---- Status lists ----

void TovrikView::ShowInterfaceLoadStatus() {
    // The display flag is set before the list is shown, so that fitting the frame goes the base
    // class's way.
    if (ImageViewFrame* frame = GetImageFrame())
        frame->SetDisplayFlag(true);
    ShowStatusList(BuildInterfaceLoadList());
}

void TovrikView::ShowRequestStatus(int count) {
    if (ImageViewFrame* frame = GetImageFrame())
        frame->SetDisplayFlag(true);
    ShowStatusList(BuildRequestStatusList(count));
}

void TovrikView::SetRequestName(int row, const char* name) {
    if (!statusShown_)
        return;
    // Row 0 is the field right after kStatusTitleField, row 1 the next one, and so on. A row
    // without a field is ignored.
    if (BaseField* field = GetFieldById(kStatusTitleField + 1 + row))
        field->SetStringValue(name ? name : "");
}

void TovrikView::SetRequestStatus(int row, int status, const char* message) {
    if (!statusShown_)
        return;
    if (BaseField* field = GetFieldById(kStatusListField + 1 + row))
        field->SetIntValue(status);
    // A null message leaves the line as it is, while an empty one clears it.
    if (BaseField* line = GetFieldById(kStatusMessageField); line && message)
        line->SetTitle(message);
}

void TovrikView::EndRequestStatus(int result, const char* message) {
    // The list stays until the view closes, so that the user can read it.
    if (!statusShown_ || result == kStatusSucceeded)
        return;
    if (BaseField* line = GetFieldById(kStatusMessageField); line && message)
        line->SetTitle(message);
    if (BaseField* button = GetFieldById(kStatusButtonField))
        button->SetTitle(kCloseText);
}

// ---- Field events ----

void TovrikView::OnFieldEvent(BaseField* field) {
    // A status list has only its button to react to; its events do not reach the image's own
    // handling.
    if (statusShown_) {
        if (field && field->GetId() == kStatusButtonField)
            if (platform::FrameWnd* frame = platform::FrameWnd::GetParentFrame(*this))
                frame->PostMessage(platform::WM_CLOSE);
        return;
    }
    BaseImageView::OnFieldEvent(field);
}

void TovrikView::PostStatusFieldText(const std::string& text) {
    // Queued before posting, so the text is there when the message arrives. The message itself
    // carries no data.
    pendingStatusTexts_.push_back(text);
    PostMessage(kStatusFieldText);
}

// ---- Commands of command lists ----

void TovrikView::ShowCommandError(const std::string& text) {
    if (ImageViewServices* services = Services())
        services->ShowMessage(text, kCommandErrorTitle, this);
}

// Runs a command given as rows: 0 holds the command, 1 the screen id, 2 the version, and the rows
// from 3 on hold the values to pass along.
void TovrikView::ExecuteCommand(const StringMapping& rows) {
    constexpr int kFirstValueRow = 3;
    // At least four rows are needed, so a command without a single value does nothing.
    if (rows.GetRowCount() <= kFirstValueRow)
        return;
    const auto shortName = [&rows](int row) {
        const std::string* text = rows.GetShortName(row);
        return text ? *text : std::string();
    };
    const std::string command = shortName(0);
    // Text that is not a number reads as 0, which the checks below treat as no valid screen id.
    const auto screenId = static_cast<int32_t>(std::strtol(shortName(1).c_str(), nullptr, 10));
    const auto version = static_cast<int32_t>(std::strtol(shortName(2).c_str(), nullptr, 10));
    std::string values;
    // Rows "5" with value 1 and "8" with value 20 give "5=1|8=20"; the separator is left out
    // before the first.
    for (int row = kFirstValueRow; row < rows.GetRowCount(); ++row)
        values += (row == kFirstValueRow ? "" : "|") + shortName(row) + "=" + std::to_string(rows.GetValue(row));
    const auto describe = [&](const char* text) {
        char line[160];
        // The size given to snprintf cuts a longer line short instead of writing past the buffer.
        std::snprintf(line, sizeof line, "%s sid: %d, version: %d", text, screenId, version);
        return std::string(line);
    };
    ImageViewServices* services = Services();
    if (command == kOpenAppCommand) {
        if (screenId > 0 && (!services || !services->OpenImageWithValues(screenId, version, values)))
            ShowCommandError(describe("Failed to Open or Create Application."));
    } else if (command == kCreateAppCommand) {
        // Ids below 1 are turned down before the services are asked, with a message of their own.
        if (screenId < 1)
            ShowCommandError(describe("Invalid sid or version."));
        else if (!services || !services->OpenStockImage(screenId, version, values))
            ShowCommandError(describe("Failed to Create Application."));
    } else {
        ShowCommandError("Invalid Command: " + command);
    }
}

// ---- Closing ----

void TovrikView::CloseView() {
    // The open editor is closed first, before the frame is told to go.
    if (FieldList* shown = GetDisplayFieldList())
        shown->CloseActiveWidget(false);
    if (statusShown_) {
        // A second call while the timer runs must not start the delay over. Without a status list
        // the close is posted at once.
        if (!closeTimer_.IsRunning())
            closeTimer_.Start(kCloseDelayTicks, true);
        return;
    }
    OnCloseTimer();
}

void TovrikView::OnCloseTimer() {
    // Posted rather than carried out here, so the caller's work ends before the frame closes.
    if (platform::FrameWnd* frame = platform::FrameWnd::GetParentFrame(*this))
        frame->PostMessage(platform::WM_CLOSE);
}

void TovrikView::OnInitialUpdate() {
    initialUpdateDone_ = true;
    BaseImageView::OnInitialUpdate();
}

void TovrikView::OnDestroy() {
    // Comes before the base class's part, while the view can still reach its frame and services.
    Closing();
    BaseImageView::OnDestroy();
}

void TovrikView::Closing() {
    // OnDestroy and the destructor both lead here; without this guard the image would be released
    // twice.
    if (closed_)
        return;
    closed_ = true;
    closeTimer_.Stop();
    // The Lock Image button does not stay checked for an image that is gone.
    if (IsOwned() || IsLocked()) {
        if (BaseFrame* main = GetBaseFrame())
            main->SetToolbarButtonStyle(BaseFrame::ID_LOCK_IMAGE, BaseFrame::kButtonStyleCheckBox);
    }
    ImageViewServices* services = Services();
    if (!services)
        return;
    services->ForgetImageUI(this);
    if (statusShown_) {
        // The flag is cleared once the screen is built, so if it is still set the configured image
        // never opened, and it is recorded as failed before its entry is dropped.
        if (configurationWaiting_)
            services->AddFailedImage(this);
        services->DropImageUI(this);
    } else {
        services->ReleaseImage(this);
    }
}

// ---- Messages ----

platform::LRESULT TovrikView::WindowProc(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) {
    if (message == kDeferredMessageBox) {
        // Cleared before the box opens, so that the same text can be posted again from now on.
        messagePosted_ = false;
        if (HasOpenPopupEditor()) {
            // The box waits until the editor has gone.
            deferredFullUpdate_ = deferredFullUpdate_ || wParam != 0;
            if (!messageTimer_.IsRunning())
                messageTimer_.Start(1, false);
            return 0;
        }
        ShowMessageNow(wParam != 0);
        return 0;
    }
    if (message == kStatusFieldText) {
        ApplyStatusFieldTexts();
        return 0;
    }
    return BaseImageView::WindowProc(message, wParam, lParam);
}

void TovrikView::OnMessageTimer() {
    if (HasOpenPopupEditor())
        return;
    // Stopped before the box, whose own message loop would otherwise let the timer fire again.
    messageTimer_.Stop();
    const bool thenFullUpdate = deferredFullUpdate_;
    // Cleared before the box opens, so a request put off while it is up is not lost.
    deferredFullUpdate_ = false;
    ShowMessageNow(thenFullUpdate);
}

void TovrikView::ApplyStatusFieldTexts() {
    std::vector<std::string> texts;
    // Swapped out first: handling a text may queue more, which would disturb the loop. Those wait
    // for their own message.
    texts.swap(pendingStatusTexts_);
    for (const std::string& text : texts) {
        // Looked up for each text, because the event raised for the one before may have changed
        // the image's fields. Without the field the remaining texts are dropped.
        BaseField* field = GetImageFields() ? GetImageFields()->FindField(kStatusTextField) : nullptr;
        if (!field)
            return;
        field->SetStringValue(text.c_str());
        // Set after the value, so an empty text ends in the blank state, and before the event, so
        // handlers see the final state.
        if (text.empty())
            field->SetState(BaseField::kStateBlank);
        OnFieldEvent(field);
    }
}

} // namespace TheTovrik

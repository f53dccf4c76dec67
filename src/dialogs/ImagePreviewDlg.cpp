/*
 * Shows a screen in a dialog before it is opened. Setup builds the preview and, when that yields
 * fields, makes a private copy of the definition, builds the peers and attaches to the image if it
 * runs; otherwise it sends the server a request for the interface file. The server side answers
 * through the ImageUI overrides: SetScreenDefinition replaces the shown fields, and OnFullUpdate
 * writes live values into them and then detaches. imageFields_ only points at the list on show,
 * while preview_, deliveredFields_ and requestFields_ own the lists. showingRequests_ tells
 * whether the request status list has taken the screen's place.
 */
#include "dialogs/ImagePreviewDlg.h"

#include "controls/LayoutBuilder.h"
#include "dialogs/ImagePreview.h"
#include "dialogs/OpenImageLayouts.h"
#include "dialogs/OpenImageServices.h"
#include "fields/BaseField.h"
#include "platform/gui/MessageBox.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "interface/KQInterface.h"
#include "net/ImageClientRequestMessage.h"
#include "net/ImageUpdateMessage.h"
#include "peers/FieldIOPeerList.h"
#include "peers/FieldInterfaceIOPeerList.h"
#include "peers/FieldViewActionPeerList.h"
#include "peers/InterfaceIOPeerCreator.h"
#include "peers/NetworkIOPeerCreator.h"
#include "peers/ViewActionPeerCreator.h"
#include "platform/gui/DC.h"
#include "session/ActiveImages.h"
#include "session/AsyncCommandState.h"
#include "session/CommandNotificationAdaptor.h"
#include "session/ServerImages.h"
#include "session/SimpleImageCommand.h"
#include "session/UsedImages.h"
#include "util/KQException.h"
#include "util/MemberwiseUnpack.h"

#include <cstdio>

namespace TheTovrik {

namespace {

using B = LayoutBuilder;

// The status list's FT_LISTROOT element is added under this id before its captions, rows and
// button.
constexpr int32_t kRootId = 0;
// The element of a request status list at its place.
void AddElement(KQInterface& iface, int32_t id, int32_t type, int left, int top, int width, int height,
                const char* title) {
    // The field has to be added before its properties are set under the same id.
    iface.AddField(id);
    iface.SetInt(id, B::kType, type);
    iface.SetInt(id, B::kLeft, left);
    iface.SetInt(id, B::kTop, top);
    iface.SetInt(id, B::kWidth, width);
    iface.SetInt(id, B::kHeight, height);
    // A null title leaves the property unset; the request and status cells use this because their
    // content comes later through SetRequestName and SetRequestStatus.
    if (title)
        iface.SetString(id, B::kTitle, title);
}

} // namespace

// The layout is registered first because LoadFieldList looks it up by name. A failed load ends the
// dialog as cancelled.
ImagePreviewDlg::ImagePreviewDlg(int32_t screenId, int32_t version, const GuidString& imageKey,
                                 OpenImageServices& services, platform::Window* parent)
    : BaseDialog(parent), screenId_(screenId), version_(version), imageKey_(imageKey), services_(services) {
    ImagePreviewLayout::Register();
    if (!LoadFieldList(ImagePreviewLayout::kName, nullptr))
        EndDialog(platform::IDCANCEL);
}

// A request in flight can outlive the dialog, so its owner and notification are cleared first;
// otherwise its completion would call into a destroyed object. Release then takes this view back
// from the image host while the object is still whole, and the peers go before the fields and the
// definition they were built from.
ImagePreviewDlg::~ImagePreviewDlg() {
    if (pendingCommand_) {
        pendingCommand_->SetOwner(nullptr);
        pendingCommand_->SetNotification(nullptr);
    }
    Release();
    actionPeers_.reset();
    networkPeers_.reset();
}

// Gives null while no list is loaded as well as for an unknown id, so callers test the result.
BaseField* ImagePreviewDlg::Field(int32_t id) const {
    FieldList* list = GetFieldList();
    return list ? list->FindField(id) : nullptr;
}

// Gives -1 as well when there is no active list. A row of 0 or more therefore proves that
// GetActiveImages returned a list, which GetTitleText relies on.
int ImagePreviewDlg::ActiveRow() const {
    ActiveImages* active = services_.GetActiveImages();
    if (!active || imageKey_ == GuidString(0))
        return -1;
    return active->FindRowByGuid(imageKey_);
}

// The preview is set up before the base class initialises the dialog, so the fields are already in
// place by then.
bool ImagePreviewDlg::OnInitDialog() {
    Setup();
    return BaseDialog::OnInitDialog();
}

// Can run again: the old attachment, peers and preview are dropped first, in that order, so that
// no peer list is left over fields that are gone.
void ImagePreviewDlg::Setup() {
    Release();
    actionPeers_.reset();
    networkPeers_.reset();
    imageFields_ = nullptr;
    preview_.reset();
    BaseField* area = Field(ImagePreviewLayout::kPreview);
    if (!area)
        return;
    area->SetVisible(true);
    preview_ = std::make_unique<ImagePreview>(*area, screenId_, version_);
    if (FieldList* fields = preview_->GetFieldList()) {
        // Live values are loaded into this copy, so the preview's own definition stays as it was
        // built. A preview with a field list must also have a definition, since it is dereferenced
        // here without a test.
        liveDefinition_ = std::make_unique<KQInterface>(*preview_->GetDefinition());
        ShowFields(fields);
        BuildPeers();
        // Attaching comes after BuildPeers because the full update it requests is loaded through
        // those peers.
        if (ActiveRow() >= 0)
            Attach();
        LayoutPreview();
        return;
    }
    ServerImages* host = services_.GetImageHost();
    if (!host)
        return;
    using Adaptor = CommandNotificationAdaptor<ImageUI>;
    // The command is held by a plain pointer and a guarded one, neither of which owns it. Its
    // completion comes back to OnInterfaceFileRequestDone through the adaptor.
    auto* request = new SimpleImageCommand(this, ImageRequestCode::RequestInterfaceFile, imageKey_, screenId_, version_,
                                           std::make_unique<Adaptor>(this, &ImageUI::OnInterfaceFileRequestDone),
                                           host->GetCommandKey());
    // Stored before Execute so that a completion arriving inside that call finds the command and
    // clears it. The test after the call then compares pointers only and does not touch a command
    // that may be gone.
    pendingCommand_ = request;
    if (!request->Execute() && pendingCommand_ == request) {
        // A command that could not be sent has completed already or is left to its sender.
        pendingCommand_ = nullptr;
    }
}

// Success builds no fields here; they arrive through SetScreenDefinition, and this only attaches
// to a running image that is not attached yet. Any other state builds a status list of one row,
// fills row 0 with the command's name and state, and closes it with the error text.
void ImagePreviewDlg::OnInterfaceFileRequestDone(AsyncCommand* command) {
    if (command == pendingCommand_)
        pendingCommand_ = nullptr;
    if (!command)
        return;
    if (command->GetState() == AsyncCommandState::Succeeded) {
        if (ActiveRow() >= 0 && !attached_)
            Attach();
        return;
    }
    ShowRequestStatus(1);
    SetRequestName(0, command->GetName().c_str());
    const int state = static_cast<int>(command->GetState());
    SetRequestStatus(0, state, command->GetErrorText().c_str());
    EndRequestStatus(state, command->GetErrorText().c_str());
}

// Changes only which list is shown. The caller keeps the list in one of the owning members, and a
// null argument leaves nothing to paint.
void ImagePreviewDlg::ShowFields(FieldList* fields) {
    imageFields_ = fields;
    if (fields)
        fields->SetContainer(this);
}

// Old peers go before the test for fields, so without a shown list none remain. It must run again
// whenever imageFields_ or liveDefinition_ is replaced, because the peers are made from both.
void ImagePreviewDlg::BuildPeers() {
    actionPeers_.reset();
    networkPeers_.reset();
    if (!imageFields_)
        return;
    NetworkIOPeerCreator network;
    networkPeers_ = network.CreatePeerList(imageFields_.Get());
    actionPeers_ = ViewActionPeerCreator().CreatePeerList(liveDefinition_.get(), imageFields_.Get());
}

// Does nothing when already attached or when the host refuses the view. attached_ is set before
// the update is requested, so an update delivered within that call could already be followed by
// Release.
void ImagePreviewDlg::Attach() {
    ServerImages* host = services_.GetImageHost();
    if (!host || attached_)
        return;
    if (!host->AddImageUI(this))
        return;
    host->GetUsedImages().SetImageState(this, UsedImages::kActive);
    attached_ = true;
    host->RequestFullUpdate(this, imageKey_);
}

void ImagePreviewDlg::Release() {
    if (!attached_)
        return;
    // Cleared before the host is called, so a nested call to Release returns at once and the image
    // is given back a single time.
    attached_ = false;
    if (ServerImages* host = services_.GetImageHost()) {
        // The preview only looked: giving it back must not close the image the user runs.
        host->GetUsedImages().SetImageState(this, UsedImages::kRegistered);
        host->ReleaseImage(this);
    }
}

// Gives the stock name alone, or the name, host text and instance number for a running image:
// "Pump", "AB" and 3 give "Pump AB:3". A missing instance column counts as 0, and text beyond 511
// characters is cut off.
std::string ImagePreviewDlg::GetTitleText() const {
    OpenImageServices::StockList* stock = services_.GetStockImages();
    std::string name;
    if (stock) {
        const int sid = stock->FindColumnStorageIndex("Screen ID");
        const int version = stock->FindColumnStorageIndex("Version");
        const int nameColumn = stock->FindColumnStorageIndex("Screen Name");
        // The column indexes are part of the loop condition, so a stock list lacking one of the
        // three columns is not read and the name stays empty.
        for (int row = 0; sid >= 0 && version >= 0 && nameColumn >= 0 && row < stock->GetRowCount(); ++row)
            if (stock->GetInt(row, sid) == screenId_ && stock->GetInt(row, version) == version_) {
                name = stock->GetString(row, nameColumn);
                break;
            }
    }
    const int row = ActiveRow();
    if (row < 0)
        return name;
    ActiveImages& active = *services_.GetActiveImages();
    const int instance = active.FindColumnStorageIndex("Instance ID");
    char text[512];
    std::snprintf(text, sizeof text, "%s %s:%d", name.c_str(),
                  active.GetString(row, active.HostAbbreviationColumn()).c_str(),
                  instance >= 0 ? active.GetInt(row, instance) : 0);
    return text;
}

void ImagePreviewDlg::LayoutPreview() {
    BaseField* area = Field(ImagePreviewLayout::kPreview);
    if (!area)
        return;
    // The request status list has fixed coordinates and is not fitted into the preview area.
    if (imageFields_ && !showingRequests_)
        ImagePreview::Fit(*area, *imageFields_);
    // Read after Fit, which changes the host field's rectangle; the title, button and caption are
    // all placed from its edges.
    const platform::RECT box = area->GetRect();
    if (BaseField* title = Field(ImagePreviewLayout::kTitle)) {
        title->SetVisible(true);
        title->SetTitle(GetTitleText().c_str());
        title->SetRect(box.left, box.top - kTitleGap, box.Width(), title->GetHeight());
    }
    if (BaseField* close = Field(ImagePreviewLayout::kClose))
        close->SetRect(box.right / 2, box.bottom + kButtonGap, close->GetWidth(), close->GetHeight());
    if (BaseField* caption = Field(ImagePreviewLayout::kCaption1))
        caption->SetRect(box.right, box.bottom + kButtonGap, caption->GetWidth(), caption->GetHeight());
    // Setup also comes here before the base initialisation, so the window is placed only once it
    // has a handle.
    if (GetSafeHwnd())
        PlaceWindow();
    InvalidateArea(nullptr);
}

void ImagePreviewDlg::OnFieldEvent(BaseField* field) {
    if (field && field->GetId() == ImagePreviewLayout::kClose)
        EndDialog(platform::IDOK);
}

// Both the definition and the fields are copied or built before anything is replaced, so a null
// definition or a failed build leaves the present display untouched. The caller keeps its own
// objects.
void ImagePreviewDlg::SetScreenDefinition(const KQInterface* definition, const FieldList* fields) {
    if (!definition)
        return;
    auto live = std::make_unique<KQInterface>(*definition);
    // A cache without a builder hands over no fields: they are built here.
    std::unique_ptr<FieldList> delivered =
        fields ? std::make_unique<FieldList>(*fields) : InterfaceIOPeerCreator().BuildImage(live.get(), false);
    if (!delivered)
        return;
    requestFields_.reset();
    liveDefinition_ = std::move(live);
    deliveredFields_ = std::move(delivered);
    if (!showingRequests_)
        ShowFields(deliveredFields_.get());
    else
        imageFields_ = deliveredFields_.get();
    // Must be cleared before LayoutPreview, which skips fitting the screen while the request list
    // counts as shown.
    showingRequests_ = false;
    BuildPeers();
    LayoutPreview();
}

void ImagePreviewDlg::SetImage(int screenId, const platform::GUID* imageGuid) {
    screenId_ = screenId;
    SetImageGuid(imageGuid);
}

// A null GUID keeps the present key instead of clearing it.
void ImagePreviewDlg::SetImageGuid(const platform::GUID* imageGuid) {
    if (imageGuid)
        imageKey_ = GuidString(*imageGuid);
}

// Ignored until a screen and its definition are there, and while the status list is showing, since
// the values belong to the screen's fields.
void ImagePreviewDlg::OnFullUpdate(ImageUpdateMessage* update) {
    if (!update || !imageFields_ || !liveDefinition_ || showingRequests_)
        return;
    try {
        // Two integers stand at the start of the body and are read past, so the load below
        // continues behind them. A message that throws here is dropped before any field is
        // touched.
        update->SeekToBody();
        MemberwiseUnpack header(update);
        header.ReadInt();
        header.ReadInt();
    } catch (const KQException&) {
        return;
    }
    InterfaceIOPeerCreator creator;
    std::unique_ptr<FieldInterfaceIOPeerList> interfacePeers = creator.CreateInterfacePeerList(imageFields_.Get(), false);
    // Masking is given the same network peers that the load uses next, so it comes before the
    // load.
    if (actionPeers_ && networkPeers_)
        actionPeers_->MaskActionProperties(networkPeers_.get());
    creator.LoadImageFromInterface(imageFields_.Get(), liveDefinition_.get(), update, networkPeers_.get(),
                                   interfacePeers.get());
    // The layout is redone only when the action peers report true; otherwise repainting is enough.
    if (actionPeers_ && actionPeers_->UpdateAll(true))
        LayoutPreview();
    updated_ = true;
    InvalidateArea(nullptr);
    Release();
}

// Row i takes the ids 100 + i and 200 + i and lies at 10 + 20 * i, so count must stay below 100 or
// the request ids would run into the status ids. With three rows they lie at 30, 50 and 70, and
// the message and button at 20 * 4 + 20 = 100.
void ImagePreviewDlg::ShowRequestStatus(int count) {
    KQInterface layout(ImagePreview::kScreenKind, 0);
    layout.AddField(kRootId);
    layout.SetInt(kRootId, B::kType, FT_LISTROOT);
    AddElement(layout, kRequestCaption, FT_CAPTION, 10, 10, 305, 16, "Request");
    AddElement(layout, kStatusCaption, FT_CAPTION, 320, 10, 100, 16, "Status");
    for (int i = 1; i <= count; ++i) {
        AddElement(layout, kRequestCaption + i, FT_STRING, 10, 10 + 20 * i, 305, 16, nullptr);
        layout.SetInt(kRequestCaption + i, B::kEnabled, 0);
        // The status cell is a list over kRequestStates, which lets SetRequestStatus set a number
        // instead of text.
        AddElement(layout, kStatusCaption + i, FT_LIST, 320, 10 + 20 * i, 100, 16, nullptr);
        layout.SetString(kStatusCaption + i, B::kListData, kRequestStates);
        layout.SetInt(kStatusCaption + i, B::kEnabled, 0);
    }
    const int bottom = 20 * (count + 1) + 20;
    AddElement(layout, kMessageCaption, FT_CAPTION, 10, bottom, 305, 22, "");
    AddElement(layout, kCancelButton, FT_PUSHBUTTON, 320, bottom, 100, 22, "Cancel");
    InterfaceIOPeerCreator creator;
    requestFields_ = creator.BuildImage(&layout, false);
    // The preview's own list stays with the preview; only the shown list changes.
    ShowFields(requestFields_.get());
    // If the build gave no list, the flag stays false and the three methods that fill the list
    // return early.
    showingRequests_ = requestFields_ != nullptr;
    InvalidateArea(nullptr);
}

// Rows count from 0 but the cells from 1: row 0 is field 101 here and field 201 in
// SetRequestStatus.
void ImagePreviewDlg::SetRequestName(int row, const char* name) {
    if (!showingRequests_ || !requestFields_)
        return;
    if (BaseField* field = requestFields_->FindField(kRequestCaption + 1 + row))
        field->SetStringValue(name ? name : "");
}

void ImagePreviewDlg::SetRequestStatus(int row, int status, const char* message) {
    if (!showingRequests_ || !requestFields_)
        return;
    if (BaseField* field = requestFields_->FindField(kStatusCaption + 1 + row))
        field->SetIntValue(status);
    if (message)
        if (BaseField* caption = requestFields_->FindField(kMessageCaption))
            caption->SetTitle(message);
}

// Success changes nothing here; the list stays until SetScreenDefinition replaces it. Any other
// result shows the message and turns the button's title to "Close".
void ImagePreviewDlg::EndRequestStatus(int result, const char* message) {
    if (!showingRequests_ || !requestFields_ || result == static_cast<int>(AsyncCommandState::Succeeded))
        return;
    if (BaseField* caption = requestFields_->FindField(kMessageCaption))
        caption->SetTitle(message ? message : "");
    if (BaseField* button = requestFields_->FindField(kCancelButton))
        button->SetTitle("Close");
}

// The shown list is separate from the dialog's own, so it is painted here, after the base class
// and therefore on top.
void ImagePreviewDlg::OnPaint(platform::DC& dc) {
    BaseDialog::OnPaint(dc);
    if (imageFields_)
        imageFields_->Paint(dc);
}

} // namespace TheTovrik

/*
 * Builds an image's field list, network peers and view actions from a definition, and passes list
 * and actions back and forth between the displaying view and the parked members while a status
 * list takes their place. Updates go through the network peers into the fields; the sequence
 * number decides whether an increment may be applied, and a gap or a refused increment leads to a
 * full update request that a timer repeats. In the other direction, a field event runs local
 * actions, executes a command or sends values with the last stamp. BuildImage has to succeed
 * before updates can reach any field.
 */
#include "views/BaseImageView.h"

#include "fields/BaseField.h"
#include "fields/DynamicPopupButtonField.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "fields/ListField.h"
#include "interface/KQInterface.h"
#include "net/ImageUpdateMessage.h"
#include "peers/FieldInterfaceIOPeerList.h"
#include "peers/FieldNetworkIOPeerList.h"
#include "peers/FieldViewActionPeerList.h"
#include "peers/IOPeerCreator.h"
#include "peers/InterfaceIOPeerCreator.h"
#include "peers/NetworkIOPeerCreator.h"
#include "peers/ViewActionPeerCreator.h"
#include "platform/gui/DC.h"
#include "platform/gui/FrameWnd.h"
#include "util/KQException.h"
#include "util/Logger.h"
#include "util/MemberwisePack.h"
#include "util/MemberwiseUnpack.h"
#include "util/NetworkStream.h"
#include "views/ImageViewFrame.h"
#include "views/ImageViewServices.h"
#include "views/ViewActionPeerAdapter.h"

namespace TheTovrik {

namespace {

// Create is given the list, so the returned pointer only serves to set text or a value afterwards.
// It is null when no field could be made, and callers that use it test for that.
BaseField* AddStatusField(FieldList& list, int32_t type, int32_t id, int x, int y, int width, int height,
                          int justify) {
    BaseField* field = BaseField::Create(type, id, &list);
    if (!field)
        return nullptr;
    field->SetRect(x, y, width, height);
    field->SetJustify(justify);
    return field;
}

// The value is an index into the items separated by bars, so the 0 set here selects the first one,
// "Pending".
BaseField* AddStatusList(FieldList& list, int32_t id, int y, const char* items) {
    BaseField* field = AddStatusField(list, FT_LIST, id, BaseImageView::kStatusValueX, y,
                                      BaseImageView::kStatusValueWidth, BaseImageView::kStatusRowHeight, 0);
    if (auto* listField = dynamic_cast<ListField*>(field))
        listField->SetListText(items);
    if (field)
        field->SetIntValue(0);
    return field;
}

} // namespace

BaseImageView::BaseImageView() = default;

BaseImageView::~BaseImageView() {
    // Ends an open editor on whichever list is displayed, image or status, while that list still
    // exists.
    if (FieldList* shown = GetDisplayFieldList())
        shown->CloseActiveWidget(false);
    // The peers refer to the fields, which the base may still hold.
    DropImage();
}

// May be null; the callers here then skip the host's part of their work.
ImageViewServices* BaseImageView::Services() {
    return ImageViewServices::Get();
}

ImageViewFrame* BaseImageView::GetImageFrame() const {
    return dynamic_cast<ImageViewFrame*>(platform::FrameWnd::GetParentFrame(*this));
}

// ---- Building and showing the fields ----

bool BaseImageView::BuildImage(const KQInterface& definition, const FieldList* fields) {
    // The copy comes first because the builders below are given its address, so nothing built here
    // depends on how long the caller's definition lives.
    definition_ = std::make_unique<KQInterface>(definition);
    // Without a cached list the fields are built from the definition itself.
    parkedFields_ = fields ? std::make_unique<FieldList>(*fields)
                           : InterfaceIOPeerCreator().BuildImage(definition_.get(), false);
    // Clearing the definition as well leaves the same state as before the first definition, so the
    // null tests in the other methods hold.
    if (!parkedFields_) {
        definition_.reset();
        return false;
    }
    // The guarded handle stays on the list while its ownership moves between parkedFields_ and the
    // view, and reads empty once the list is deleted.
    fields_ = parkedFields_.get();
    NetworkIOPeerCreator networkCreator;
    networkPeers_.reset(static_cast<FieldNetworkIOPeerList*>(networkCreator.CreatePeerList(fields_.Get()).release()));
    auto actions = ViewActionPeerCreator().CreatePeerList(definition_.get(), fields_.Get());
    // Borrowed: taken before the list is moved into the adapter below, and valid only as long as
    // that adapter lives, whether it is parked or with the view.
    actionPeers_ = actions.get();
    if (actionPeers_) {
        // Masked once per build, since these network peers last as long as the image;
        // LoadFullImage has to mask again for the interface peers it makes on each call.
        actionPeers_->MaskActionProperties(networkPeers_.get());
        actionPeers_->UpdateAll(false);
    }
    // The adapter is made even when no action list came back; actionPeers_ is null then, and its
    // users test for that.
    parkedActions_ = std::make_unique<ViewActionPeerAdapter>(std::move(actions));
    return true;
}

void BaseImageView::DropImage() {
    networkPeers_.reset();
    std::unique_ptr<ViewActionList> actions;
    std::unique_ptr<FieldList> list;
    // A displayed image belongs to the view, so its list and actions are taken back to be deleted
    // here. A status list on display is left alone, and the parked members are cleared instead.
    if (IsImageDisplayed())
        list = TakeDisplayFieldList(&actions);
    // One of the two owners holds the image and the other is empty, so both are reset. In each
    // pair the actions go before the fields they work on, and the borrowed actionPeers_ is cleared
    // along with them.
    actions.reset();
    parkedActions_.reset();
    actionPeers_ = nullptr;
    list.reset();
    parkedFields_.reset();
    fields_ = nullptr;
    definition_.reset();
}

bool BaseImageView::IsImageDisplayed() const {
    // Without the first test, no image and no displayed list would compare as two equal nulls and
    // count as displayed.
    return fields_ && GetDisplayFieldList() == fields_.Get();
}

void BaseImageView::DisplayImage() {
    // When the image is displayed already, parkedFields_ is empty, and going on would replace the
    // image with nothing.
    if (!fields_ || IsImageDisplayed())
        return;
    SetDisplayFieldList(std::move(parkedFields_), std::move(parkedActions_));
}

void BaseImageView::ParkImage() {
    // With a status list on display the image is parked already. Taking the list then would put
    // the status list into parkedFields_ and delete the image.
    if (!IsImageDisplayed())
        return;
    parkedFields_ = TakeDisplayFieldList(&parkedActions_);
}

void BaseImageView::ShowStatusList(std::unique_ptr<FieldList> list) {
    // The image waits behind the list; a status list shown before gives way to this one.
    ParkImage();
    SetDisplayFieldList(std::move(list), nullptr);
    FitFrameToImage(0);
    Invalidate(true);
    // While this is set, SetScreenDefinition leaves a newly built image parked behind the list.
    statusShown_ = true;
}

void BaseImageView::CreateControls() {
    if (!fields_)
        return;
    for (int i = 0; i < fields_->GetFieldCount(); ++i)
        fields_->GetFieldAt(i)->CreateControl(false);
    // A workspace's zoom is laid on the list as the definition arrives, before its windows exist.
    KeepControlsAtZoom();
}

void BaseImageView::KeepControlsAtZoom() {
    if (fields_ && fields_->GetZoom() != 1.0)
        fields_->MoveControls();
}

std::vector<platform::RECT> BaseImageView::ZoomedControlFieldRects() const {
    std::vector<platform::RECT> rects;
    if (!fields_ || fields_->GetZoom() == 1.0)
        return rects;
    // The rectangles are collected in field order, so two snapshots can be compared position by
    // position.
    for (int i = 0; i < fields_->GetFieldCount(); ++i) {
        const BaseField* field = fields_->GetFieldAt(i);
        if (field->HasControl())
            rects.push_back(field->GetRect());
    }
    return rects;
}

void BaseImageView::KeepMovedControlsAtZoom(const std::vector<platform::RECT>& before) {
    // At 100 % both snapshots are empty and nothing is moved. When zoomed, a changed rectangle
    // counts as a difference, and so does a control gained or lost, because the lengths then
    // differ.
    if (ZoomedControlFieldRects() != before)
        KeepControlsAtZoom();
}

void BaseImageView::SetAllFieldsState(int32_t state) {
    if (!fields_)
        return;
    for (int i = 0; i < fields_->GetFieldCount(); ++i)
        fields_->GetFieldAt(i)->SetState(state);
}

std::unique_ptr<FieldList> BaseImageView::BuildInterfaceLoadList() {
    auto list = std::make_unique<FieldList>(0);
    if (BaseField* title = AddStatusField(*list, FT_CAPTION, kStatusTitleField, kStatusNameX, 10, kStatusNameWidth,
                                          kStatusRowHeight, -1))
        title->SetTitle(kInterfaceLoadTitle);
    // EndInterfaceLoadStatus finds this list by its id and sets it to 1 for "Succeeded" or 2 for
    // "Failed", so the order of the items matters.
    AddStatusList(*list, kStatusListField, 10, kInterfaceLoadItems);
    if (BaseField* button = AddStatusField(*list, FT_PUSHBUTTON, kStatusButtonField, kStatusValueX, 40,
                                           kStatusValueWidth, kStatusFooterHeight, 0))
        button->SetTitle(kCancelText);
    return list;
}

std::unique_ptr<FieldList> BaseImageView::BuildRequestStatusList(int count) {
    auto list = std::make_unique<FieldList>(0);
    if (BaseField* request = AddStatusField(*list, FT_CAPTION, kStatusTitleField, kStatusNameX, 10, kStatusNameWidth,
                                            kStatusRowHeight, -1))
        request->SetTitle("Request");
    if (BaseField* status = AddStatusField(*list, FT_CAPTION, kStatusListField, kStatusValueX, 10, kStatusValueWidth,
                                           kStatusRowHeight, 0))
        status->SetTitle("Status");
    for (int row = 1; row <= count; ++row) {
        // Row 2, for example, lies at 10 + 20 * 2 = 50 and gets the ids 102 for its name and 202
        // for its status. The ids stay distinct for up to 99 rows, as 100 + 100 is the id of the
        // status heading.
        const int y = 10 + kStatusRowStep * row;
        if (BaseField* name = AddStatusField(*list, FT_STRING, kStatusTitleField + row, kStatusNameX, y,
                                             kStatusNameWidth, kStatusRowHeight, -1))
            name->SetIntValue(0);
        AddStatusList(*list, kStatusListField + row, y, kRequestItems);
    }
    // Leaves a gap below the last row: with 3 rows, the last spans 70 to 86 and the footer starts
    // at 20 * 5 = 100. With no rows it starts at 40.
    const int footer = kStatusRowStep * (count + 2);
    // Starts without text; EndRequestStatus writes its message here.
    AddStatusField(*list, FT_CAPTION, kStatusMessageField, kStatusNameX, footer, kStatusNameWidth, kStatusFooterHeight,
                   -1);
    if (BaseField* button = AddStatusField(*list, FT_PUSHBUTTON, kStatusButtonField, kStatusValueX, footer,
                                           kStatusValueWidth, kStatusFooterHeight, 0))
        button->SetTitle(kCancelText);
    return list;
}

// ---- ImageUI defaults ----

void BaseImageView::SetScreenDefinition(const KQInterface* definition, const FieldList* fields) {
    // A null definition keeps the present image, whereas one that cannot be built leaves none,
    // since the old image is dropped before the build.
    if (!definition)
        return;
    DropImage();
    if (!BuildImage(*definition, fields))
        return;
    // Behind a status list the new image stays parked, yet its controls, states and later updates
    // are handled all the same, because they go through fields_.
    if (!statusShown_)
        DisplayImage();
    CreateControls();
    // Comes after the build, so it also replaces states copied from a cached list.
    SetAllFieldsState(BaseField::kStateBlank);
    FitFrameToImage(0);
}

void BaseImageView::SetImage(int screenId, const platform::GUID* imageGuid) {
    screenId_ = screenId;
    SetImageGuid(imageGuid);
    RefreshCaption();
}

// A null GUID keeps the one set before.
void BaseImageView::SetImageGuid(const platform::GUID* imageGuid) {
    if (imageGuid)
        imageGuid_ = GuidString(*imageGuid);
}

std::string BaseImageView::GetImageName() {
    // The instance number of the host's row for this image; without a host or a matching row, the
    // GUID's text serves as the name.
    ImageViewServices::ActiveImageRow row;
    if (ImageViewServices* services = Services(); services && services->FindActiveImage(imageGuid_, row))
        return std::to_string(row.instanceId);
    return imageGuid_.GetText();
}

bool BaseImageView::WriteChangedFields(NetworkStream& values) {
    if (!fields_ || !definition_)
        return false;
    try {
        // Uses peers made for this one call, unlike SendManualUpdate, which stores through the
        // image's lasting network peers. A KQException ends here and becomes false.
        InterfaceIOPeerCreator creator;
        std::unique_ptr<FieldInterfaceIOPeerList> peers = creator.CreateInterfacePeerList(fields_.Get(), false);
        return creator.OpenImageFromInterface(fields_.Get(), definition_.get(), &values, peers.get());
    } catch (const KQException&) {
        return false;
    }
}

// Seeks to the body itself, so an earlier read of the message does not matter. When the body ends
// early, sequence may already be written while stamp is not; both callers give up on false and use
// neither.
bool BaseImageView::ReadSequence(ImageUpdateMessage* update, int32_t& sequence, int32_t& stamp) {
    if (!update)
        return false;
    try {
        update->SeekToBody();
        MemberwiseUnpack unpack(update);
        sequence = unpack.ReadInt();
        stamp = unpack.ReadInt();
        return true;
    } catch (const KQException&) {
        return false;
    }
}

bool BaseImageView::LoadFullImage(ImageUpdateMessage* update) {
    // False here keeps OnFullUpdate from running actions when there is no image. A fault during
    // the load gives true instead, so the actions can still follow the values that did arrive.
    if (!networkPeers_ || !fields_)
        return false;
    InterfaceIOPeerCreator creator;
    // The actions find the peers they mask by their fields' ids: without them the definition
    // would put back what the actions moved or switched.
    std::unique_ptr<FieldInterfaceIOPeerList> interfacePeers = creator.CreateInterfacePeerList(fields_.Get(), true);
    if (actionPeers_)
        actionPeers_->MaskActionProperties(interfacePeers.get());
    try {
        // What did not move since the last full update still holds what the definition gives.
        return creator.ReloadImageFromInterface(fields_.Get(), definition_.get(), update, networkPeers_.get(),
                                                interfacePeers.get());
    } catch (const KQException&) {
        // What loaded before the fault stays shown.
        return true;
    }
}

void BaseImageView::OnFullUpdate(ImageUpdateMessage* update) {
    int32_t sequence = 0;
    int32_t stamp = 0;
    if (!ReadSequence(update, sequence, stamp))
        return;
    // Cleared before the load, so marks set while loading would remain; OnIncrementalUpdate clears
    // them after it.
    if (fields_)
        for (int i = 0; i < fields_->GetFieldCount(); ++i)
            fields_->GetFieldAt(i)->SetMarked(false);
    const bool loaded = LoadFullImage(update);
    const bool refused = networkPeers_ && networkPeers_->LastLoadFailed();
    // A full update takes over whatever number it carries, unless nothing of it was applied.
    // Holding 7 and receiving 12, a whole or partly refused update gives 12, and increment 13
    // fits; one refused entirely leaves 7, and 13 counts as a gap. refused implies network peers,
    // so the later uses need no null test.
    if (!refused || !networkPeers_->FaultAppliedNothing()) {
        updateSequence_ = sequence;
        updateStamp_ = stamp;
    }
    if (refused) {
        LogRefusedUpdate("full");
        MarkRefusedUpdate();
        // No field changed, so there is nothing new for the actions to work on.
        if (networkPeers_->FaultAppliedNothing())
            return;
    }
    if (loaded && actionPeers_)
        actionPeers_->UpdateAll(true);
}

void BaseImageView::RequestFullUpdateOnce() {
    // The flag covers a request still unanswered; the running timer covers the wait after a
    // refused answer, when OnFullUpdateArrived has cleared the flag.
    if (fullUpdateRequested_ || fullUpdateRetry_.IsRunning())
        return;
    SendFullUpdateRequest();
    fullUpdateRetry_.Start(fullUpdateRetryTicks_, false);
}

void BaseImageView::SendFullUpdateRequest() {
    // A request the host cannot send (the image not active yet) is tried again like one that
    // found no answer.
    if (ImageViewServices* services = Services())
        services->RequestFullUpdate(this, imageGuid_);
    fullUpdateRequested_ = true;
}

// The first wait is 10 ticks, or 1 second; the next are 2, 4, 8, 16 and 32 seconds, and from 640
// ticks on it stays at 64 seconds.
void BaseImageView::OnFullUpdateRetry() {
    // The timer runs on until a full update applies whole, each round at the new interval.
    fullUpdateRetryTicks_ = std::min(fullUpdateRetryTicks_ * 2, kMaxFullUpdateRetryTicks);
    fullUpdateRetry_.SetInterval(fullUpdateRetryTicks_);
    SendFullUpdateRequest();
}

void BaseImageView::OnFullUpdateArrived(bool whole) {
    fullUpdateRequested_ = false;
    if (whole) {
        ResetFullUpdateRequests();
        return;
    }
    // A timer already running is not restarted, so a series of refused answers cannot keep pushing
    // the next request back.
    if (!fullUpdateRetry_.IsRunning())
        fullUpdateRetry_.Start(fullUpdateRetryTicks_, false);
}

void BaseImageView::ResetFullUpdateRequests() {
    fullUpdateRequested_ = false;
    fullUpdateRetry_.Stop();
    fullUpdateRetryTicks_ = kFirstFullUpdateRetryTicks;
}

bool BaseImageView::ApplyIncrementalUpdate(ImageUpdateMessage* update) {
    int32_t sequence = 0;
    int32_t stamp = 0;
    if (!ReadSequence(update, sequence, stamp))
        return false;
    // After 7 only 8 is accepted: 9 means a lost update, and a repeated 7 is turned away as well.
    // Both ask for a full update and leave fields, sequence and stamp untouched.
    if (sequence != updateSequence_ + 1) {
        RequestFullUpdateOnce();
        return false;
    }
    if (!LoadChangedValues(update)) {
        // Partly means that some records were left out and the others are already in the fields.
        // Keeping the old number would then make the next increment look like a gap; when nothing
        // was applied, the old number is still the right one.
        const bool partly = networkPeers_ && networkPeers_->LastLoadFailed() && !networkPeers_->FaultAppliedNothing();
        // What was applied follows the server; a full update asked for brings the rest back.
        if (partly) {
            updateSequence_ = sequence;
            updateStamp_ = stamp;
        }
        LogRefusedUpdate("incremental");
        MarkRefusedUpdate();
        RequestFullUpdateOnce();
        // True for a partly applied update, so the caller treats the fields as changed.
        return partly;
    }
    updateSequence_ = sequence;
    updateStamp_ = stamp;
    return true;
}

bool BaseImageView::LoadChangedValues(ImageUpdateMessage* update) {
    if (!networkPeers_ || !fields_)
        return false;
    // The flag has to be cleared again on every way out, which is why a KQException is caught here
    // and turned into false instead of passing to the caller.
    fields_->SetApplyingUpdate(true);
    bool loaded = false;
    try {
        loaded = networkPeers_->LoadAll(update, nullptr);
    } catch (const KQException&) {
        loaded = false;
    }
    fields_->SetApplyingUpdate(false);
    return loaded;
}

// Call it after the sequence has been settled, since the text reports updateSequence_ as it then
// stands.
void BaseImageView::LogRefusedUpdate(const char* kind) {
    // Without network peers the fault counts as one of the record framing, and the text says that
    // nothing was applied.
    const int32_t record =
        networkPeers_ ? networkPeers_->GetFaultRecordId() : FieldNetworkIOPeerList::kEndOfRecords;
    std::string where = record == FieldNetworkIOPeerList::kEndOfRecords   ? std::string("its record framing")
                        : record == FieldNetworkIOPeerList::kRootRecordId ? std::string("the image record")
                                                                          : "field " + std::to_string(record);
    const bool partly = networkPeers_ && !networkPeers_->FaultAppliedNothing();
    const int refused = networkPeers_ ? networkPeers_->GetRefusedRecordCount() : 0;
    // With one refused record and the sequence now at 8, this gives "; 1 record was left out and
    // the others applied, the sequence is " followed by 8.
    const std::string applied =
        !partly ? "; nothing was applied, the sequence stays at "
                : "; " + std::to_string(refused) + (refused == 1 ? " record was" : " records were") +
                      " left out and the others applied, the sequence is ";
    KQ_LOG(LogId::Error, std::string("Image update refused: a malformed ") + kind + " update of image " +
                             imageGuid_.GetText() + " at " + where + applied + std::to_string(updateSequence_) +
                             " and a full update is asked for");
}

void BaseImageView::OnIncrementalUpdate(ImageUpdateMessage* update) {
    if (!ApplyIncrementalUpdate(update))
        return;
    for (int i = 0; i < fields_->GetFieldCount(); ++i)
        fields_->GetFieldAt(i)->SetMarked(false);
}

// While a request to take ownership is in flight, a report of being owned is ignored, and likewise
// a report of not being owned during a release. The opposite value still passes. The counters come
// from CountOwnershipRequest and CountReleaseRequest; ForceOwned goes around them.
void BaseImageView::SetOwned(bool owned) {
    if (owned && ownershipRequests_ > 0)
        return;
    if (!owned && releaseRequests_ > 0)
        return;
    BaseView::SetOwned(owned);
}

void BaseImageView::ShowRequestStatus(int count) {
    ShowStatusList(BuildRequestStatusList(count));
}

void BaseImageView::EndRequestStatus(int result, const char* message) {
    // After success the list's texts stay as they are. Otherwise the button changes from "Cancel"
    // to "Close", and the message line is filled only if there is a message.
    if (statusShown_ && result != kStatusSucceeded) {
        if (BaseField* line = GetFieldById(kStatusMessageField); line && message)
            line->SetTitle(message);
        if (BaseField* button = GetFieldById(kStatusButtonField))
            button->SetTitle(kCloseText);
    }
    // Only the flag is cleared. The list stays on display with its result until the image or
    // another list replaces it, but a definition arriving from now on is displayed at once.
    statusShown_ = false;
}

void BaseImageView::ShowInterfaceLoadStatus() {
    ShowStatusList(BuildInterfaceLoadList());
}

void BaseImageView::EndInterfaceLoadStatus(bool succeeded) {
    if (!statusShown_)
        return;
    if (BaseField* list = GetFieldById(kStatusListField))
        list->SetIntValue(succeeded ? 1 : 2);
    statusShown_ = false;
}

void BaseImageView::SetTitleText(std::string title) {
    // Stored first, so GetTitle returns it even when the view has no image frame.
    title_ = std::move(title);
    if (ImageViewFrame* frame = GetImageFrame())
        frame->SetImageTitle(title_);
}

void BaseImageView::OnInitialUpdate() {
    SetScrollSizes(platform::MM_ANISOTROPIC, GetImageSize());
}

// ---- Field events ----

bool BaseImageView::SendManualUpdate() {
    if (!networkPeers_)
        return false;
    NetworkStream values;
    {
        // The last applied stamp leads the message. The block ends the packer's life before
        // StoreAll writes to the same stream.
        MemberwisePack pack(&values);
        pack.WriteInt(updateStamp_);
    }
    bool written = false;
    try {
        written = networkPeers_->StoreAll(&values, nullptr);
    } catch (const KQException&) {
        return false;
    }
    // Nothing was stored, so the stream holding just the stamp is dropped and not sent.
    if (!written)
        return false;
    if (ImageViewServices* services = Services())
        services->ManualUpdate(this, values);
    return true;
}

void BaseImageView::FireViewActions(int32_t sourceFieldId) {
    // Has to be taken before the base runs the actions; afterwards both snapshots would match and
    // moved controls would stay at their unzoomed places.
    const std::vector<platform::RECT> controls = ZoomedControlFieldRects();
    BaseView::FireViewActions(sourceFieldId);
    KeepMovedControlsAtZoom(controls);
}

void BaseImageView::OnFieldEvent(BaseField* field) {
    // A caller may pass null to mean the field pressed in the displayed list. Events from a status
    // list end at the next test, as the image is not on display then.
    if (!field && GetDisplayFieldList())
        field = GetDisplayFieldList()->GetPressedField();
    if (!field || !IsImageDisplayed())
        return;
    const std::vector<platform::RECT> controls = ZoomedControlFieldRects();
    // Actions come first and end the event: a field whose actions fired neither runs a command nor
    // goes to the server.
    if (actionPeers_ && actionPeers_->FireActions(field->GetId(), false)) {
        if (actionPeers_->HasLayoutChanged())
            FitFrameToImage(0);
        KeepMovedControlsAtZoom(controls);
        return;
    }
    // Tested before the lock, so command buttons and view actions also work in a locked view. A
    // button without a string mapping does nothing, and its value is not sent.
    if (field->GetType() == FT_COMMANDBUTTON) {
        if (const auto* list = dynamic_cast<ListField*>(field); list && list->GetStringMapping())
            ExecuteCommand(*list->GetStringMapping());
        return;
    }
    if (BaseView::IsLocked())
        return;
    // Noted before the send, so the id is in place whenever the answer comes.
    if (const auto* popup = dynamic_cast<const DynamicPopupButtonField*>(field);
        popup && popup->GetPopupState() == DynamicPopupButtonField::kRequested)
        pendingPopupId_ = popup->GetId();
    // Set before the send, so StoreAll runs with the field already in its local manual state.
    field->SetManual(BaseField::kManualLocal);
    SendManualUpdate();
}

} // namespace TheTovrik

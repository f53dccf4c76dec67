/*
 * Lists, loads, saves, renames and deletes stored workspaces through persistent-object requests to
 * the default server. A command's constructor fills the request, Execute sends it, and the reply
 * arrives through OnResponse, OnSucceeded or OnFailed. WorkspaceSite::Get links the commands to
 * the main frame and can give null, so it is checked before use. Loading takes the longest path:
 * parse the reply, open the images, close unkept windows, then complete after a settle time. Save,
 * rename and delete update the site's list and rebuild its name mapping together, because the
 * mapping holds row indexes.
 */
#include "app/WorkspaceCommands.h"

#include "app/BaseApp.h"
#include "app/PersistentWorkspace.h"
#include "app/PersistentWorkspaceLinks.h"
#include "app/WorkspaceImageOpener.h"
#include "app/WorkspaceManager.h"
#include "app/WorkspaceSite.h"
#include "app/clsWorkspaceConfiguration.h"
#include "lists/ListTransportSink.h"
#include "lists/QueryResultList.h"
#include "platform/WallClock.h"
#include "session/CommandNotificationAdaptor.h"
#include "session/ActiveImages.h"
#include "session/UsedImages.h"
#include "util/BufferStream.h"
#include "util/KQStream.h"
#include "util/Logger.h"
#include "util/NetworkStream.h"
#include "util/Profile.h"
#include "util/TextCase.h"

#include <cctype>
#include <vector>

namespace TheTovrik {

namespace {

// The server flag of a running image that may be taken over by another window.
constexpr int32_t kReattachableFlag = 0x2;

// Copies the whole stream from its start, wherever its position stands, and then puts that
// position back so that the stream's owner sees no change.
std::vector<uint8_t> BytesOf(KQStream& stream) {
    std::vector<uint8_t> bytes(static_cast<size_t>(stream.GetSize()));
    const int32_t position = stream.Tell();
    stream.Seek(0);
    // An empty vector's data pointer may be null, so an empty stream is not read at all.
    if (!bytes.empty())
        stream.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
    stream.Seek(position);
    return bytes;
}

// The links of a load: the workspace manager lays the tabs out; nothing is saved.
class LoadLinks final : public PersistentWorkspaceLinks {
public:
    explicit LoadLinks(WorkspaceSite& site) : site_(site) {}
    // Loading has nothing to store, so a request to save is refused with false.
    bool ExecuteSaveChain(clsWorkspaceConfiguration&, const GuidString&, std::unique_ptr<NetworkStream>) override {
        return false;
    }
    bool ApplyConfiguration(clsWorkspaceConfiguration& configuration) override {
        return site_.GetWorkspaceManager().ApplyConfiguration(configuration);
    }
    void MarkSharedImageUsed() override {
        // The opener is optional; without one the mark is dropped.
        if (WorkspaceImageOpener* opener = site_.GetImageOpener())
            opener->MarkSharedImageUsed();
    }

private:
    WorkspaceSite& site_;
};

// The first row whose "ID" names the object; -1.
int FindRowById(const QueryResultList& list, const GuidString& object) {
    for (int row = 0; row < list.GetRowCount(); ++row) {
        // The row's text is parsed first, so that ids are compared as GuidString values and not as
        // strings.
        GuidString id;
        id.SetFromString(list.GetId(row));
        if (id == object)
            return row;
    }
    return -1;
}

// Gives null for a null reply as well as for a message of another type, so one test in the callers
// covers both.
PersistentObjectRequestMessage* AsObjectReply(MessageObject* reply) {
    return dynamic_cast<PersistentObjectRequestMessage*>(reply);
}

} // namespace

std::string TrimWorkspaceName(const std::string& name) {
    size_t start = 0;
    // The cast matters: isspace is undefined for a negative char, which a non-ASCII byte can be.
    // Trailing white space stays, so "  Desk " becomes "Desk ", and a name of blanks only becomes
    // empty.
    while (start < name.size() && std::isspace(static_cast<unsigned char>(name[start])))
        ++start;
    return name.substr(start);
}

std::string BuildWorkspaceMapping(const QueryResultList& list) {
    std::string mapping;
    // Skipped rows still count in the index. Rows "A", " " and "B" give "A=0|B=2", so a value can
    // be used directly as a row of this list.
    for (int row = 0; row < list.GetRowCount(); ++row) {
        const std::string name = TrimWorkspaceName(list.GetName(row));
        if (name.empty())
            continue;
        if (!mapping.empty())
            mapping += '|';
        mapping += name + "=" + std::to_string(row);
    }
    return mapping;
}

int FindWorkspaceRow(const QueryResultList& list, const std::string& name) {
    for (int row = 0; row < list.GetRowCount(); ++row) {
        const std::string trimmed = TrimWorkspaceName(list.GetName(row));
        // Only the row's name is trimmed. A searched name with leading white space can never
        // match, so callers trim it beforehand.
        if (!trimmed.empty() && EqualsIgnoringCase(trimmed, name))
            return row;
    }
    return -1;
}

// The mode travels unsigned: kListMode, -1, goes out as 0xFFFFFFFF, while kObjectMode stays 1.
WorkspaceCommand::WorkspaceCommand(const GuidString& id, int32_t operation, int32_t mode)
    : AsyncCommandType(nullptr),
      request_(std::make_unique<PersistentObjectRequestMessage>(id, WorkspaceObject::kObjectType, operation,
                                                                static_cast<uint32_t>(mode))) {
    SetServerKey(BaseApp::kDefaultServer);
}

// The request is addressed before it is sent. It is a member, so it lives as long as the command
// and not just for this call.
bool WorkspaceCommand::Execute() {
    AddressToServer(*request_);
    return Send(*request_);
}

void WorkspaceCommand::TakeFailure(MessageObject& reply) {
    AsyncCommandType::TakeFailure(reply);
    if (GetErrorText().empty())
        SetErrorText(kNoErrorDetails);
}

GetWorkspaceListCommand::GetWorkspaceListCommand(QueryResultList& list, std::string& mapping)
    : WorkspaceCommand(GuidString(0), PersistentObjectOp::RetrieveObject, WorkspaceObject::kListMode),
      list_(list), mapping_(mapping) {}

// Two kinds of reply are told apart here. A result list is unpacked by TakeList; anything else,
// null included, takes the base class's route. Either way the site hears last that the wait for
// the list is over, when the list and mapping have been dealt with.
void GetWorkspaceListCommand::OnResponse(MessageObject* reply) {
    // The command may be gone after its reply: the site is taken first.
    WorkspaceSite* site = WorkspaceSite::Get();
    PersistentObjectRequestMessage* object = AsObjectReply(reply);
    if (object && object->GetCmd() == PersistentObjectOp::ResultIsList) {
        SetState(AsyncCommandState::TakingList);
        TakeList(*object);
    } else {
        WorkspaceCommand::OnResponse(reply);
    }
    if (site)
        site->OnWorkspaceListReceived();
}

void GetWorkspaceListCommand::OnSucceeded(MessageObject* reply) {
    // A reply holding a single object becomes row 0, with the reply's error code stored as the
    // row's user id. Its mapping entry is therefore "name=0", left out when the trimmed name is
    // empty.
    if (PersistentObjectRequestMessage* object = AsObjectReply(reply)) {
        const std::string name = object->GetText();
        list_.InsertRow(0, object->GetObjectGuid().GetText(), name,
                        static_cast<int32_t>(object->GetErrorCode()));
        if (!TrimWorkspaceName(name).empty())
            mapping_ = TrimWorkspaceName(name) + "=0";
    }
    AsyncCommand::OnSucceeded(reply);
}

void GetWorkspaceListCommand::OnFailed(MessageObject* reply) {
    // A reply that failed it ends the wait for the list as every reply does (OnResponse).
    if (WorkspaceSite* site = WorkspaceSite::Get(); site && !reply)
        site->OnWorkspaceListFailed(*this);
    AsyncCommand::OnFailed(reply);
}

// Reads into a local list first, so a reply that cannot be read leaves the rows of list_ as they
// were.
void GetWorkspaceListCommand::TakeList(PersistentObjectRequestMessage& reply) {
    QueryResultList received;
    const bool read = reply.ReadResultList([&received](ListTransportMessage& list) {
        ListTransportSink sink(&received, &received);
        sink.ReadUpdate(&list, false);
    });
    if (!read) {
        SetState(AsyncCommandState::Failed);
        SetErrorText("The workspace list could not be read");
        // The reply passed on is not null, so OnFailed does not call OnWorkspaceListFailed; the
        // caller, OnResponse, still tells the site that the wait has ended.
        OnFailed(&reply);
        return;
    }
    list_.ClearRows();
    const int count = received.GetRowCount();
    for (int i = 0; i < count; ++i) {
        // Rows are stored in reverse order of arrival: with three received, row 0 comes from 2,
        // row 1 from 1 and row 2 from 0.
        const int from = count - 1 - i;
        list_.InsertRow(i, received.GetId(from), received.GetName(from), received.GetUserId(from));
    }
    // Built from list_ and not from received, since the indexes must follow the reversed order.
    const std::string mapping = BuildWorkspaceMapping(list_);
    if (!mapping.empty())
        mapping_ += (mapping_.empty() ? "" : "|") + mapping;
    SetState(AsyncCommandState::Succeeded);
    // Calls the base version directly. This class's own OnSucceeded would treat the reply as a
    // single object and insert another row.
    AsyncCommand::OnSucceeded(&reply);
}

LoadWorkspaceCommand::LoadWorkspaceCommand(const GuidString& id, bool shared)
    : WorkspaceCommand(id, PersistentObjectOp::RetrieveObject, WorkspaceObject::kObjectMode), shared_(shared) {}

namespace {

// Loads whose settle time runs. GUI thread only.
std::vector<LoadWorkspaceCommand*>& SettlingLoads() {
    static std::vector<LoadWorkspaceCommand*> loads;
    return loads;
}

} // namespace

LoadWorkspaceCommand::~LoadWorkspaceCommand() {
    // Erasing is harmless when the load is not listed, as for one that failed before its settle
    // time.
    std::erase(SettlingLoads(), this);
}

void LoadWorkspaceCommand::EndSettlingLoads() {
    std::vector<LoadWorkspaceCommand*>& loads = SettlingLoads();
    // Each load is taken off the list before it is deleted, so the loop does not depend on the
    // destructor to make progress. Stopping the timer and clearing the notification keep OnSettled
    // and OnCompleted from running for it.
    while (!loads.empty()) {
        LoadWorkspaceCommand* load = loads.back();
        loads.pop_back();
        load->timer_.Stop();
        load->SetNotification(nullptr);
        load->DeleteOutermost();
    }
}

bool LoadWorkspaceCommand::WaitForActiveImages(WorkspaceSite& site) {
    if (GetProfileInt("", kCheckActiveListEntry, 0) == 0)
        return true;
    // The list is fetched anew on every pass because pumping messages can change it. A null list
    // ends the wait at once; an empty one keeps it going until a row arrives or the pump reports
    // that the frame is closing.
    while (site.GetActiveImages() && site.GetActiveImages()->GetRowCount() == 0) {
        if (!site.PumpMessages(true))
            return false;
    }
    return true;
}

bool LoadWorkspaceCommand::Execute() {
    WorkspaceSite* site = WorkspaceSite::Get();
    if (site && !WaitForActiveImages(*site)) {
        // The command deletes itself here, so a caller that gets false must not touch it again.
        // Nothing has been sent or disabled yet, so there is nothing to undo.
        delete this;
        return false;
    }
    if (site)
        site->EnableWorkspaceCommands(false);
    // Completion, good or bad, comes back to OnCompleted. The notification is set before sending
    // so that it is in place for any outcome.
    SetNotification(std::make_unique<CommandNotificationAdaptor<LoadWorkspaceCommand>>(
        this, &LoadWorkspaceCommand::OnCompleted));
    return WorkspaceCommand::Execute();
}

void LoadWorkspaceCommand::OnResponse(MessageObject* reply) {
    PersistentObjectRequestMessage* object = AsObjectReply(reply);
    // A load asks for one object, so a list in reply counts as a failure. It goes through this
    // class's OnFailed, which enables the workspace commands again.
    if (object && object->GetCmd() == PersistentObjectOp::ResultIsList) {
        SetState(AsyncCommandState::Failed);
        SetErrorText(kUnexpectedText);
        OnFailed(reply);
        return;
    }
    WorkspaceCommand::OnResponse(reply);
}

void LoadWorkspaceCommand::TakeFailure(MessageObject& reply) {
    AsyncCommandType::TakeFailure(reply);
    if (GetErrorText().empty())
        SetErrorText(kNoErrorDetails);
    else if (GetErrorText() == kNoRowsText)
        SetErrorText(kNoWorkspaceText);
}

// Undoes the disabling done in Execute. The site is dealt with first, because the command may be
// gone once the base class has completed it.
void LoadWorkspaceCommand::OnFailed(MessageObject* reply) {
    if (WorkspaceSite* site = WorkspaceSite::Get())
        site->EnableWorkspaceCommands(true);
    AsyncCommand::OnFailed(reply);
}

// Turns the reply into open windows in a fixed order: parse, clear the kept marks, open or
// reattach images, start the settle timer, close what was not kept. The command is not completed
// here on the normal path; OnSettled does that later.
void LoadWorkspaceCommand::OnSucceeded(MessageObject* reply) {
    WorkspaceSite* site = WorkspaceSite::Get();
    PersistentObjectRequestMessage* object = AsObjectReply(reply);
    if (!site || !object) {
        AsyncCommand::OnSucceeded(reply);
        return;
    }
    NetworkStream& data = object->GetData();
    // The stream reads from this buffer, so the buffer has to stay alive until Load has returned.
    std::vector<uint8_t> bytes = BytesOf(data);
    BufferStream stream(bytes.data(), static_cast<int32_t>(bytes.size()), true, false);
    configuration_ = KQRef_Ptr<clsWorkspaceConfiguration>(new clsWorkspaceConfiguration(object->GetText()));
    LoadLinks links(*site);
    PersistentWorkspace reader(links);
    reader.Load(*configuration_, stream);
    if (reader.GetErrorTextId() != 0) {
        // Nothing of the tabs or windows has been touched; the command ends here as failed, and
        // its completion opens the start-up images as after any failed load.
        SetState(AsyncCommandState::Failed);
        SetErrorText(reader.GetErrorText());
        // Skips this class's OnFailed, so the workspace commands are enabled again by OnCompleted
        // instead.
        AsyncCommand::OnFailed(reply);
        return;
    }
    // Marks from an earlier load must go before any window is reused, or CloseUnkeptWindows would
    // spare windows that this workspace does not name.
    site->GetWorkspaceManager().ClearKeptMarks();
    if (!OpenImages()) {
        // The main frame is closing: the load ends after the image in hand.
        SetNotification(nullptr);
        DeleteOutermost();
        return;
    }
    // Twenty ticks of 100 ms give two seconds before OnSettled runs. Listing the load right after
    // lets EndSettlingLoads find it if the frame goes away in between.
    timer_.Start(kSettleTicks, true);
    SettlingLoads().push_back(this);
    // Must follow OpenImages: windows reused for this workspace are only known by then, and
    // closing earlier would lose them.
    site->GetWorkspaceManager().CloseUnkeptWindows(*configuration_);
    site->EnableWorkspaceCommands(true);
}

// Walks the sheets in order. An image without a document name is reattached to an existing window
// if possible and opened otherwise; one with a document name is placed at its stored position and
// size.
bool LoadWorkspaceCommand::OpenImages() {
    for (const auto& sheet : configuration_->Sheets) {
        for (const auto& image : sheet->Images) {
            // Looked up again for each image, because the messages pumped after the previous one
            // may have ended the main frame.
            WorkspaceSite* site = WorkspaceSite::Get();
            if (!site)
                return false;
            WorkspaceImageOpener* opener = site->GetImageOpener();
            if (image->DocumentName.empty()) {
                if (!ReattachImage(*image, sheet->TabIndex) && opener)
                    opener->OpenConfiguredImage(*image, sheet->TabIndex, shared_);
            } else if (opener) {
                opener->PlaceActiveImage(image->DocumentName, platform::POINT{image->Left, image->Top},
                                         platform::SIZE{image->Width, image->Height});
            }
            // Keeps the window responsive between images. False means the frame is closing, and
            // the site is looked up once more since it may have gone during the pump.
            if (!site->PumpMessages(false)) {
                if (WorkspaceSite* still = WorkspaceSite::Get())
                    still->EnableWorkspaceCommands(true);
                return false;
            }
        }
    }
    return true;
}

// Finds the running image by its id, or failing that by screen id and information text, and asks
// the workspace manager to reuse its window. The image may be changed even when the result is
// false: the ids written here are then what OpenConfiguredImage receives.
bool LoadWorkspaceCommand::ReattachImage(clsWorkspaceImageConfiguration& image, int tabIndex) {
    WorkspaceSite* site = WorkspaceSite::Get();
    ActiveImages* active = site ? site->GetActiveImages() : nullptr;
    UsedImages* used = site ? site->GetUsedImages() : nullptr;
    if (!active || !used)
        return false;
    const int row = active->FindRowByGuid(image.ImageId);
    if (row >= 0) {
        // The id matched, so the stored screen id is brought up to date with the running image's.
        image.ScreenId = active->GetInt(row, active->ScreenIdColumn());
    } else {
        const int flags = active->FindColumnStorageIndex("Server Flags");
        int match = -1;
        // The first row that fits both screen id and text decides. If that row lacks the flag,
        // later rows are not tried.
        for (int r = 0; r < active->GetRowCount() && match < 0; ++r) {
            if (active->GetInt(r, active->ScreenIdColumn()) == image.ScreenId &&
                EqualsIgnoringCase(active->GetString(r, active->InformationColumn()), image.Information))
                match = r;
        }
        // Tests a single bit: flags of 3 pass, since 3 & 2 is 2, while flags of 1 do not. A match
        // by id above skips this test.
        if (match < 0 || (active->GetInt(match, flags) & kReattachableFlag) == 0)
            return false;
        image.ImageId = active->GetRowGuid(match);
    }
    // A window still opening the image is its window too (the restore after a reconnection
    // re-attaching it): a second one opened beside it would leave it unkept, and its close would
    // take the image from both.
    if (!used->IsImageShownOrOpening(image.ImageId))
        return false;
    return site->GetWorkspaceManager().ReuseWindow(image, tabIndex);
}

// Stopping the timer and leaving the list come first, as completing the command may delete it.
// Failures are reported only now, which gives the opened images the settle time to come up.
void LoadWorkspaceCommand::OnSettled() {
    timer_.Stop();
    std::erase(SettlingLoads(), this);
    if (WorkspaceSite* site = WorkspaceSite::Get()) {
        if (WorkspaceImageOpener* opener = site->GetImageOpener())
            opener->ReportRestoreFailures();
    }
    // The base version is called because this class's OnSucceeded would look for workspace data in
    // the reply, and there is none.
    AsyncCommand::OnSucceeded(nullptr);
}

void LoadWorkspaceCommand::OnCompleted(AsyncCommand*) {
    WorkspaceSite* site = WorkspaceSite::Get();
    if (!site)
        return;
    // Enabling again is needed for a workspace that could not be parsed, whose failure bypassed
    // OnFailed. For other failures it merely repeats the call.
    if (GetState() == AsyncCommandState::Failed) {
        site->EnableWorkspaceCommands(true);
        ShowFailure();
    }
    // Reached after success and failure alike, so start-up images do not depend on a workspace
    // having loaded.
    site->OpenStartUpImages();
}

void LoadWorkspaceCommand::ShowFailure() {
    WorkspaceSite* site = WorkspaceSite::Get();
    if (site && !site->IsQuietLoad())
        site->PostWorkspaceBox(GetErrorText(), kFailedCaption);
}

// The data is read during construction and no reference to the stream is kept, so the stream may
// go away afterwards.
SaveWorkspaceCommand::SaveWorkspaceCommand(const GuidString& id, KQStream& data, const std::string& name)
    : WorkspaceCommand(id, PersistentObjectOp::UpdateObject, WorkspaceObject::kObjectMode) {
    PersistentObjectRequestMessage& request = GetRequest();
    request.SetText(name);
    const std::vector<uint8_t> bytes = BytesOf(data);
    if (!bytes.empty())
        request.GetData().Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    // Milliseconds become whole seconds to fit 32 bits: 1700000000123 is sent as 1700000000.
    request.SetValue3(static_cast<uint32_t>(platform::GetWallClock().NowUtcMs() / 1000));
}

// Moves the saved workspace to the top of the list. Saving "B" in a list of A, B, C gives B, A, C
// and the mapping "B=0|A=1|C=2".
void SaveWorkspaceCommand::OnSucceeded(MessageObject* reply) {
    WorkspaceSite* site = WorkspaceSite::Get();
    PersistentObjectRequestMessage* object = AsObjectReply(reply);
    if (site && object) {
        QueryResultList list(site->GetWorkspaceList());
        int32_t userId = WorkspaceObject::kNewWorkspaceUserId;
        for (int row = 0; row < list.GetRowCount(); ++row) {
            // This comparison respects case, unlike FindWorkspaceRow. A replaced row hands its
            // user id on; without a match the new-workspace id 100 is used.
            if (TrimWorkspaceName(list.GetName(row)) == object->GetText()) {
                userId = list.GetUserId(row);
                list.DeleteRows(row, 1);
                break;
            }
        }
        list.InsertRow(0, object->GetObjectGuid().GetText(), object->GetText(), userId);
        site->SetWorkspaceList(list, BuildWorkspaceMapping(list));
    }
    AsyncCommand::OnSucceeded(reply);
}

RenameWorkspaceCommand::RenameWorkspaceCommand(const GuidString& id, const std::string& newName)
    : WorkspaceCommand(id, PersistentObjectOp::UpdateObject, WorkspaceObject::kObjectMode) {
    GetRequest().SetText(newName);
}

void RenameWorkspaceCommand::OnSucceeded(MessageObject* reply) {
    WorkspaceSite* site = WorkspaceSite::Get();
    PersistentObjectRequestMessage* object = AsObjectReply(reply);
    if (site && object) {
        QueryResultList list(site->GetWorkspaceList());
        // Looked up by id, since the name is the very thing that changed. The row keeps its place,
        // but the mapping contains names and is rebuilt.
        if (const int row = FindRowById(list, object->GetObjectGuid()); row >= 0)
            list.SetName(row, object->GetText());
        site->SetWorkspaceList(list, BuildWorkspaceMapping(list));
    }
    AsyncCommand::OnSucceeded(reply);
}

DeleteWorkspaceCommand::DeleteWorkspaceCommand(const GuidString& id)
    : WorkspaceCommand(id, PersistentObjectOp::RemoveObject, WorkspaceObject::kObjectMode) {}

void DeleteWorkspaceCommand::OnSucceeded(MessageObject* reply) {
    WorkspaceSite* site = WorkspaceSite::Get();
    PersistentObjectRequestMessage* object = AsObjectReply(reply);
    if (site && object) {
        QueryResultList list(site->GetWorkspaceList());
        // Rows below the deleted one move up, so their indexes change: "A=0|B=1|C=2" without B
        // becomes "A=0|C=1". An id that is not listed leaves the rows alone.
        if (const int row = FindRowById(list, object->GetObjectGuid()); row >= 0)
            list.DeleteRows(row, 1);
        site->SetWorkspaceList(list, BuildWorkspaceMapping(list));
    }
    AsyncCommand::OnSucceeded(reply);
}

// The name is kept for the log line in OnFailed.
SaveWorkspaceCommandChain::SaveWorkspaceCommandChain(clsWorkspaceConfiguration& configuration,
                                                     const GuidString& id, KQStream& data)
    : AsyncCommandChain(nullptr, BaseApp::kDefaultServer), name_(configuration.Name) {
    AddCommand(std::make_unique<SaveWorkspaceCommand>(id, data, configuration.Name));
}

// The commands stay disabled until OnSucceeded or OnFailed enables them, which keeps the user from
// starting another one during the save.
bool SaveWorkspaceCommandChain::Execute() {
    if (WorkspaceSite* site = WorkspaceSite::Get()) {
        site->SetStatusText(kSavingText);
        site->EnableWorkspaceCommands(false);
    }
    return AsyncCommandChain::Execute();
}

// The site is taken before the base call and only the site is used after it, because completing
// the chain may delete it. The close is posted last, once the save has completed.
void SaveWorkspaceCommandChain::OnSucceeded(MessageObject* reply) {
    WorkspaceSite* site = WorkspaceSite::Get();
    if (site) {
        site->SetStatusText(kSavedText);
        site->EnableWorkspaceCommands(true);
    }
    AsyncCommandChain::OnSucceeded(reply);
    if (site && site->IsCloseAfterSave())
        site->PostCloseAtOnce();
}

void SaveWorkspaceCommandChain::OnFailed(MessageObject* reply) {
    // The error text and name_ belong to the chain, so they are read before the base class
    // completes it. A quiet save shows no box, and a failed save does not stop a requested close.
    WorkspaceSite* site = WorkspaceSite::Get();
    if (site) {
        site->SetStatusText("");
        site->EnableWorkspaceCommands(true);
        // The user is leaving: a box would hold the program up for a save they did not ask for.
        if (site->IsCloseAfterSave())
            KQ_LOG(LogId::Error, "Quit: the workspace \"" + name_ + "\" was not saved: " + GetErrorText());
        else if (!site->IsQuietSave())
            site->PostWorkspaceBox(GetErrorText(), kFailedCaption);
    }
    AsyncCommandChain::OnFailed(reply);
    if (site && site->IsCloseAfterSave())
        site->PostCloseAtOnce();
}

} // namespace TheTovrik

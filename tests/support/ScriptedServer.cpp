/*
 * Runs a server whose answers a test scripts. The endpoint hands each message to OnMessage, which
 * has Handle carry it out under lock_ and then writes it to the transcript. Handle first asks
 * TakeStep for a queued one-time step that refuses, pends, holds, drops, ignores or stalls the
 * message; otherwise the request changes the served images, lists or objects and is answered
 * through Reply and Send. The test's own calls change the same state under the same lock, which
 * must be recursive because these methods call one another while holding it. A second lock,
 * stallLock_, guards only the flags that keep the dispatcher thread waiting.
 */
#include "support/ScriptedServer.h"

#include "controls/GridField.h"
#include "fields/BaseField.h"
#include "fields/FieldFlags.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "net/BasicServer.h"
#include "net/ChangePasswordMessage.h"
#include "net/ImageClientRequestMessage.h"
#include "net/ImageStatusMessage.h"
#include "net/ImageUpdateMessage.h"
#include "net/ListTransportMessage.h"
#include "net/LogonMessage.h"
#include "net/MessageTypeRegistry.h"
#include "net/MessageTypes.h"
#include "net/PersistentObjectRequestMessage.h"
#include "net/RegularDispatchEntry.h"
#include "peers/FieldNetworkIOPeerList.h"
#include "platform/Sockets.h"
#include "support/FixtureScreens.h"
#include "support/QueuedSender.h"
#include "util/BufferStream.h"
#include "util/KQException.h"
#include "util/MemberwisePack.h"
#include "util/MemberwiseUnpack.h"
#include "util/PasswordDigest.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sys/socket.h>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <utility>

namespace TheTovrik::testing {

namespace {

// A step queued with this command matches whatever command the message carries.
constexpr int32_t kAnyCommand = -1;
// The view's request flag that asks for the screen's interface file with the reply.
constexpr uint32_t kInterfaceWanted = 0x8;

// Copies the bytes out of the temporary digest, so the result outlives it. Logons and password
// changes are compared with these bytes.
std::vector<uint8_t> DigestOf(std::string password) {
    PasswordDigest digest(password, 0);
    return std::vector<uint8_t>(digest.GetDigest(), digest.GetDigest() + digest.GetLength());
}

// The stamp at the start of a manual update's body; the values follow it. Empty when short.
std::optional<int32_t> ReadManualUpdateStamp(ImageClientRequestMessage& request) {
    // Goes back to the start of the body, because Describe reads the stamp for the transcript
    // before the handler reads it again. After the read the stream stands at the values, where
    // ApplyFieldValues goes on.
    request.SeekToBody();
    try {
        MemberwiseUnpack unpack(&request);
        return unpack.ReadInt();
    } catch (const KQException&) {
        return std::nullopt;
    }
}

// The selector of a retrieve that asks for the list of a class's objects.
constexpr uint32_t kListSelector = 0xFFFFFFFF;

// Whole seconds, so messages made within the same second carry the same time.
uint32_t ServerTime() {
    return static_cast<uint32_t>(std::time(nullptr));
}

// Upper-case digits without leading zeros: 8 gives "0x8" and 255 gives "0xFF". The longest result
// has ten characters, so the buffer has room for it and its terminator.
std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

// Gives "<guid>#<number>", or an empty string for a message that has no transaction id or is of a
// class that cannot have one.
std::string TransactionText(MessageObject& message) {
    auto* transactional = dynamic_cast<TransactionalMessageBase*>(&message);
    if (!transactional || !transactional->HasTransactionId())
        return {};
    const ObjectId& id = transactional->GetTransactionId();
    return id.GetGuid().GetText() + "#" + std::to_string(id.GetNumber());
}

// The screen id and version of a request record: the record's two 32-bit values.
struct RecordScreen {
    int32_t screenId;
    int32_t version;
};

// Takes value1 as the screen and value2 as the version, the same order in which
// SendImageCreateRequest fills them.
RecordScreen ScreenOf(const ImageRecord& record) {
    return {static_cast<int32_t>(record.value1), static_cast<int32_t>(record.value2)};
}

// StockRows fills its cells by position in this order, and the row searches read cells 0 and 1 as
// screen and version. A column added or moved here has to be added or moved there too.
const std::vector<ListColumn>& StockColumns() {
    static const std::vector<ListColumn> columns = {
        {"Screen ID", ListColumnType::kInt},      {"Version", ListColumnType::kInt},
        {"Server Flags", ListColumnType::kInt},   {"Life Cycle Flags", ListColumnType::kInt},
        {"Screen Name", ListColumnType::kString}, {"Category", ListColumnType::kInt},
        {"Instance Limit", ListColumnType::kInt}, {"Load Factor", ListColumnType::kInt},
        {"User Rights", ListColumnType::kInt},
    };
    return columns;
}

// Column indexes of the active-image rows that change while an image runs.
constexpr size_t kOwnerIdColumn = 10;
// Both positions count from 0 in ActiveColumns, where "Owner ID" is the eleventh entry. They have
// to move along when a column is put in before them.
constexpr size_t kOwnerNameColumn = 11;

// ActiveRow fills a row by position in this order. The lists sent after a logon and the later
// changes of single rows both use these columns.
const std::vector<ListColumn>& ActiveColumns() {
    static const std::vector<ListColumn> columns = {
        {"Screen ID", ListColumnType::kInt},        {"Version", ListColumnType::kInt},
        {"Server Flags", ListColumnType::kInt},     {"Life Cycle Flags", ListColumnType::kInt},
        {"Instance ID", ListColumnType::kInt},      {"Information", ListColumnType::kString},
        {"Host Machine", ListColumnType::kString},  {"Global ID", ListColumnType::kString},
        {"Market", ListColumnType::kInt},           {"InRecovery", ListColumnType::kInt},
        {"Owner ID", ListColumnType::kInt},         {"Owner Name", ListColumnType::kString},
        {"Creator ID", ListColumnType::kInt},       {"CreatorUserName", ListColumnType::kString},
        {"Process ID", ListColumnType::kInt},
    };
    return columns;
}

} // namespace

// The listening endpoint: hands connections, losses, heartbeats and every application message to
// the server.
class ScriptedServer::Endpoint final : public BasicServer {
public:
    Endpoint(ScriptedServer& owner, const std::string& url) : BasicServer(url.c_str(), true), owner_(owner) {
        // Handle and Describe tell requests apart by dynamic_cast, so incoming messages have to
        // arrive as objects of these classes.
        registry_.Register(std::make_unique<LogonMessage>(3));
        registry_.Register(std::make_unique<ImageClientRequestMessage>(0, GuidString(0)));
        registry_.Register(std::make_unique<PersistentObjectRequestMessage>(GuidString(0), 0, 0, 0));
        registry_.Register(std::make_unique<ChangePasswordMessage>(0));
        GetRegistryList().Add(&registry_);
        // Unknown types still reach the transcript.
        SetPlainMessageFallback(true);
        // Messages without a handler of their own go to OnMessage. The stall notice gets one
        // below, which keeps it out of the transcript.
        GetDispatcher().SetDefaultEntry(
            std::make_unique<RegularDispatchEntry<ScriptedServer, MessageObject*>>(&owner_, &ScriptedServer::OnMessage));
        GetDispatcher().RegisterHandler(kStallType, 0,
                                        std::make_unique<RegularDispatchEntry<Endpoint, MessageObject*>>(
                                            this, &Endpoint::OnStall));
    }
    // The handler entry points at this object, so it is taken out before the members and the base
    // class are destroyed.
    ~Endpoint() override { GetDispatcher().UnregisterHandler(kStallType, 0); }

    // A local notice that holds the dispatcher thread while the server is stalled.
    static constexpr int32_t kStallType = 20002;
    bool PostStall() {
        auto notice = std::make_unique<MessageObject>(kStallType, 0, 0, true);
        // The dispatcher owns the notice only once the post has succeeded. Hence the release after
        // it, while on failure the unique_ptr still frees the notice.
        if (!PostToDispatcher(notice.get()))
            return false;
        notice.release();
        return true;
    }

    bool HandleConnect(MessageObject* notice) override {
        owner_.OnConnected(notice->GetConnectionId());
        return false;
    }
    // The session is forgotten first, then the base class does its own work on the loss.
    bool HandleDisconnect(MessageObject* notice) override {
        owner_.OnDisconnected(notice->GetConnectionId());
        return BasicServer::HandleDisconnect(notice);
    }
    // The base class is not called here: ScriptedServer::OnHeartbeat sends the answer itself.
    bool OnHeartbeatMessage(MessageObject* message) override {
        owner_.OnHeartbeat(message);
        return false;
    }

    QueuedSender& Sender() { return sender_; }

private:
    // Returns at once when the hold is already over by the time the notice comes up.
    bool OnStall(MessageObject*) {
        owner_.WaitWhileStalled();
        return false;
    }

    ScriptedServer& owner_;
    MessageTypeRegistry registry_;
    QueuedSender sender_{*this};
};

namespace {

// The connections take the receive buffer of the socket that accepted them. The endpoint keeps its
// listening socket to itself: it is the one of this process listening on the port.
bool SetListenerReceiveBuffer(uint16_t port, int bytes) {
    // When the directory cannot be opened, the error goes in here instead of being thrown. The
    // loop then has nothing to visit, the function returns false and Start fails.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        const int fd = std::atoi(entry.path().filename().c_str());
        int listening = 0;
        socklen_t size = sizeof listening;
        // The call fails for descriptors that are not sockets, so files and pipes drop out here.
        // Of the sockets, only a listening one on the wanted port passes.
        if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) == 0 && listening &&
            platform::LocalPort(fd) == port)
            return ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes) == 0;
    }
    return false;
}

} // namespace

// The digest is made from options_, which therefore has to be declared before passwordDigest_. It
// is a separate copy: a password change replaces the digest and leaves the options as they were.
ScriptedServer::ScriptedServer(ScriptedServerOptions options)
    : options_(std::move(options)), passwordDigest_(DigestOf(options_.password)) {}

// Ends the dispatcher thread while the members it works on still exist.
ScriptedServer::~ScriptedServer() {
    Stop();
}

// Sets the endpoint up in a local variable and puts it into endpoint_ only when every step has
// succeeded. A step that fails shuts the endpoint down and leaves the server stopped, so Start may
// be called again. On a running server it returns false and changes nothing.
bool ScriptedServer::Start() {
    if (endpoint_)
        return false;
    // The listening address has the port before the host, while ClientUrl has the host before the
    // port. The suffixes for encryption and compression are the same in both.
    std::string url = "TCP:" + std::to_string(options_.port) + ":" + kListenHost;
    if (options_.encrypt)
        url += "|S_SECURE_C";
    if (options_.compress)
        url += "|S_COMPRESS";
    auto endpoint = std::make_unique<Endpoint>(*this, url);
    if (!endpoint->Listen(nullptr)) {
        endpoint->Shutdown(false);
        return false;
    }
    // Zero or less leaves the endpoint's interval as it is.
    if (options_.heartbeatSeconds > 0)
        endpoint->SetHeartbeatInterval(options_.heartbeatSeconds);
    // Has to come after Listen, since there is no listening socket to find before it.
    if (options_.receiveBufferBytes > 0 &&
        !SetListenerReceiveBuffer(endpoint->GetListenPort(), options_.receiveBufferBytes)) {
        endpoint->Shutdown(false);
        return false;
    }
    Lock guard(lock_);
    endpoint_ = std::move(endpoint);
    return true;
}

void ScriptedServer::Stop() {
    // A stalled dispatcher thread would hold the shutdown up.
    SetStalled(false);
    SetDeaf(false);
    // Taken out under the lock, so that any Send from now on finds no endpoint and returns. A
    // second Stop finds none either and only clears the sessions.
    std::unique_ptr<Endpoint> endpoint;
    {
        Lock guard(lock_);
        endpoint = std::move(endpoint_);
    }
    // Without the lock: the dispatcher thread may be waiting for it.
    if (endpoint) {
        endpoint->CloseConnections(true);
        endpoint->Shutdown(false);
    }
    // The shutdown may stop the dispatcher before it hands on every loss: a stopped server has
    // no connections.
    Lock guard(lock_);
    sessions_.clear();
}

uint16_t ScriptedServer::GetPort() const {
    Lock guard(lock_);
    return endpoint_ ? endpoint_->GetListenPort() : 0;
}

// While the server is stopped GetPort gives 0, so the address is of use only between Start and
// Stop.
std::string ScriptedServer::ClientUrl() const {
    std::string url = std::string("TCP:") + kListenHost + ":" + std::to_string(GetPort());
    if (options_.encrypt)
        url += "|S_SECURE_C";
    if (options_.compress)
        url += "|S_COMPRESS";
    return url;
}

GuidString ScriptedServer::GetSessionGuid() const {
    Lock guard(lock_);
    return sessionGuid_;
}

int32_t ScriptedServer::GetConnectionCount() const {
    Lock guard(lock_);
    return static_cast<int32_t>(sessions_.size());
}

// Counts up over the whole life of the server: lost connections and Restart do not lower it.
int32_t ScriptedServer::GetConnectionsAccepted() const {
    Lock guard(lock_);
    return connectionsAccepted_;
}

int32_t ScriptedServer::GetLoggedOnCount() const {
    Lock guard(lock_);
    return static_cast<int32_t>(
        std::count_if(sessions_.begin(), sessions_.end(), [](const auto& s) { return s.second.loggedOn; }));
}

// A silent server still accepts connections but sends them no prompt. The prompt goes out only in
// OnConnected, so a connection made during the silence does not get one when the silence ends.
void ScriptedServer::SetSilent(bool silent) {
    Lock guard(lock_);
    silent_ = silent;
}

// Holds for every logon until AcceptLogons is called, unlike RefuseNext, which is used up by one
// message.
void ScriptedServer::RefuseLogons(uint32_t reason, std::string text) {
    Lock guard(lock_);
    logonRefusal_.emplace(reason, std::move(text));
}

void ScriptedServer::AcceptLogons() {
    Lock guard(lock_);
    logonRefusal_.reset();
}

// The count replaces what was left of an earlier one and is not added to it: a call with 3
// followed by a call with 1 leaves one logon unanswered.
void ScriptedServer::LeaveLogonsUnanswered(int count) {
    Lock guard(lock_);
    unansweredLogons_ = count;
}

// Steps wait in one queue, and each is used up by the first message it matches. With held set, the
// refusal itself is kept back until ReleaseHeld.
void ScriptedServer::RefuseNext(int32_t type, int32_t command, uint32_t status, std::string text, bool held) {
    Lock guard(lock_);
    steps_.push_back({held ? StepKind::RefuseAndHold : StepKind::Refuse, type, command, status, std::move(text)});
}

// The client gets a pending answer with this text first, and the ordinary answer follows without a
// further call.
void ScriptedServer::PendNext(int32_t command, std::string text) {
    Lock guard(lock_);
    steps_.push_back({StepKind::Pend, MessageType::kImageClientRequest, command, 0, std::move(text)});
}

// Only the pending answer goes out. The ordinary answer, and whatever else the request causes to
// be sent, waits for ReleaseHeld.
void ScriptedServer::PendAndHoldNext(int32_t command, std::string text) {
    Lock guard(lock_);
    steps_.push_back({StepKind::PendAndHold, MessageType::kImageClientRequest, command, 0, std::move(text)});
}

// The request is carried out as usual, but everything sent while it is handled is kept back. That
// includes updates and list changes meant for other connections, not just the answer.
void ScriptedServer::HoldNext(int32_t type, int32_t command) {
    Lock guard(lock_);
    steps_.push_back({StepKind::Hold, type, command, 0, {}});
}

// The connection is dropped before the request is handled, so the request changes nothing on the
// server.
void ScriptedServer::DropOnNext(int32_t type, int32_t command) {
    Lock guard(lock_);
    steps_.push_back({StepKind::Drop, type, command, 0, {}});
}

void ScriptedServer::DropOnNextObjectRequest(uint32_t objectClass) {
    Lock guard(lock_);
    steps_.push_back({StepKind::Drop, MessageType::kPersistentObjectRequest, kAnyCommand, 0, {}, objectClass});
}

// The logon is answered first, whether accepted or refused, and then the connection is dropped.
void ScriptedServer::DropAfterNextLogon() {
    Lock guard(lock_);
    steps_.push_back({StepKind::DropAfter, MessageType::kLogon, kAnyCommand, 0, {}});
}

// With releasingHeld set, the arrival of this request sends out what earlier steps held back,
// while the request itself stays without an answer.
void ScriptedServer::LeaveNextUnanswered(int32_t type, int32_t command, std::optional<uint32_t> objectClass,
                                         bool releasingHeld) {
    Lock guard(lock_);
    steps_.push_back({StepKind::Ignore, type, command, 0, {}, objectClass, releasingHeld});
}

// The matching request only starts the stall. It is not handled, neither then nor after the stall
// has ended.
void ScriptedServer::StallOnNext(int32_t type, int32_t command) {
    Lock guard(lock_);
    steps_.push_back({StepKind::Stall, type, command, 0, {}});
}

void ScriptedServer::DropAfterNextRequest() {
    Lock guard(lock_);
    steps_.push_back({StepKind::DropAfter, kAnyRequestType, kAnyCommand, 0, {}});
}

// Goes through the queue in order and takes the first step that fits, leaving earlier ones that do
// not fit in place. With a refusal for CloseImage queued ahead of a hold for OpenImage, an
// OpenImage takes the hold and the refusal waits on. A step with an object class fits object
// requests of that class only. The caller holds lock_.
std::optional<ScriptedServer::Step> ScriptedServer::TakeStep(MessageObject& message) {
    const int32_t type = message.GetType();
    const int32_t command = message.GetCmd();
    const auto* object = dynamic_cast<PersistentObjectRequestMessage*>(&message);
    const bool request = dynamic_cast<TransactionalMessageBase*>(&message) != nullptr;
    for (auto step = steps_.begin(); step != steps_.end(); ++step) {
        const bool ofClass = !step->objectClass || (object && object->GetObjectClass() == *step->objectClass);
        // kAnyRequestType stands for transactional messages only, so a plain message does not use
        // up a step meant for the next request.
        const bool ofType = step->type == type || (step->type == kAnyRequestType && request);
        if (ofType && (step->command == kAnyCommand || step->command == command) && ofClass) {
            // Moved out first, because the erase destroys the element.
            Step taken = std::move(*step);
            steps_.erase(step);
            return taken;
        }
    }
    return std::nullopt;
}

// Without a type everything held goes out, in the order it was held. With one, only messages of
// that type go, and the others stay held in their old order.
int ScriptedServer::ReleaseHeld(std::optional<int32_t> type) {
    Lock guard(lock_);
    // Released, they go out; what follows them is no longer held.
    holding_ = false;
    // The loop works on a list moved out of held_, since it puts the messages of other types back
    // into held_ as it goes.
    auto held = std::move(held_);
    // A container that was moved from may still hold something, so it is emptied before it is
    // filled again.
    held_.clear();
    int sent = 0;
    for (auto& [id, message] : held) {
        if (type && message->GetType() != *type) {
            held_.emplace_back(id, std::move(message));
            continue;
        }
        Send(id, *message);
        ++sent;
    }
    return sent;
}

// Only asks for the losses. The entries leave sessions_ in OnDisconnected, so this loop does not
// take any out itself.
void ScriptedServer::DropAll() {
    Lock guard(lock_);
    if (!endpoint_)
        return;
    for (const auto& [id, session] : sessions_)
        endpoint_->DisconnectClient(id);
}

// Acts out a restart while the endpoint goes on listening: connections and held messages are lost,
// and later prompts carry a new session GUID. The mode decides whether the images are forgotten,
// get new GUIDs or stay as they are. Stored objects, withdrawn screens and queued steps are kept.
void ScriptedServer::Restart(RestartMode mode) {
    Lock guard(lock_);
    DropAll();
    // Cleared at once rather than as the losses come in, so that Handle ignores requests from the
    // old connections that are still waiting.
    sessions_.clear();
    held_.clear();
    sessionGuid_ = GuidString();
    if (mode == RestartMode::ForgetImages)
        images_.clear();
    if (mode == RestartMode::NewGuids)
        for (auto& image : images_)
            image->SetGuid(GuidString());
}

bool ScriptedServer::RemoveStockScreen(int32_t screenId, int32_t version) {
    Lock guard(lock_);
    // Read before the screen is withdrawn, because the index sent must be the row's place in the
    // list the clients still have.
    const std::vector<ListRow> before = StockRows();
    const auto row = std::find_if(before.begin(), before.end(), [&](const ListRow& r) {
        return std::get<int32_t>(r[0]) == screenId && std::get<int32_t>(r[1]) == version;
    });
    if (row == before.end())
        return false;
    // The screen stays in screens_: images of it run on and its interface file can still be
    // fetched. It is gone from the stock list, and CreateImage makes no new image of it.
    withdrawnScreens_.emplace_back(screenId, version);
    const auto index = static_cast<int32_t>(row - before.begin());
    SendListChange(kStockImagesListId, [&](ListUpdateWriter& writer) { writer.Delete(index, 1); });
    return true;
}

// Looks at the stock list, so withdrawn versions do not count. Gives 0 when the list has no
// version of the screen.
int32_t ScriptedServer::GetLatestVersion(int32_t screenId) const {
    Lock guard(lock_);
    int32_t latest = 0;
    for (const ListRow& row : StockRows())
        if (std::get<int32_t>(row[0]) == screenId)
            latest = std::max(latest, std::get<int32_t>(row[1]));
    return latest;
}

// Saves the fields of the latest version again under the next number and puts that version in the
// old one's place. Returns the new number, or 0 when the screen is not in stock or its copy cannot
// be built, saved or added.
int32_t ScriptedServer::PublishNewVersion(int32_t screenId) {
    Lock guard(lock_);
    const int32_t latest = GetLatestVersion(screenId);
    const ServedScreen* screen = latest > 0 ? screens_.Find(screenId, latest) : nullptr;
    if (!screen)
        return 0;
    std::unique_ptr<FieldList> fields = screen->BuildFields();
    const int32_t version = latest + 1;
    if (!fields || !screens_.AddFile(FixtureScreens::SaveInterfaceFile(*fields, screenId, version)))
        return 0;
    // The new version is already in this list, right behind the old one, so it does not shift the
    // old one's index. With rows (5,1) (7,1) (7,2) (9,1), replacing version 1 of screen 7 gives
    // index 1. Once (7,1) is withdrawn, index 1 holds (7,2), the row to insert.
    const std::vector<ListRow> before = StockRows();
    const auto row = std::find_if(before.begin(), before.end(), [&](const ListRow& r) {
        return std::get<int32_t>(r[0]) == screenId && std::get<int32_t>(r[1]) == latest;
    });
    withdrawnScreens_.emplace_back(screenId, latest);
    // The catalogue orders by screen and version: the new row stands where the old one stood.
    const auto index = static_cast<int32_t>(row - before.begin());
    const std::vector<ListRow> after = StockRows();
    SendListChange(kStockImagesListId, [&](ListUpdateWriter& writer) {
        writer.Delete(index, 1);
        writer.Insert(index, {after[static_cast<size_t>(index)]});
    });
    return version;
}

// Starts an image from the server's side, without a client's request. It does not look at the
// withdrawn screens, and gives GuidString(0) when the screen is not known at all.
GuidString ScriptedServer::StartImage(int32_t screenId, int32_t version, const std::string& information,
                                      int32_t serverFlags) {
    Lock guard(lock_);
    const ServedScreen* screen = screens_.Find(screenId, version);
    if (!screen)
        return GuidString(0);
    // Default construction makes a new GUID, whereas GuidString(0) is used as the null one.
    const GuidString guid;
    images_.push_back(std::make_unique<ServedImage>(guid, *screen, information, nextInstanceId_++));
    images_.back()->SetMistypedField(mistypedField_);
    // Stored before the row is built, because ActiveRow looks the flags up here. Images that
    // clients create have no entry and show 0.
    serverFlags_[guid.GetText()] = serverFlags;
    const ListRow row = ActiveRow(*images_.back());
    // The order of images_ is the order of rows in the active list, so a third image is inserted
    // as row 2. The other row changes rely on this too.
    const auto position = static_cast<int32_t>(images_.size() - 1);
    SendListChange(kActiveImagesListId, [&](ListUpdateWriter& writer) { writer.Insert(position, {row}); });
    return guid;
}

// Clients learn of the end only from the row deleted in the active list. A status message has to
// be sent separately.
bool ScriptedServer::KillImage(const GuidString& guid) {
    Lock guard(lock_);
    if (!FindImage(guid))
        return false;
    EndImage(guid);
    return true;
}

// All rows change in one list message, and an empty user clears the owner. The owner is not
// stored: ActiveRow gives every image no owner, so only connections logged on at this moment see
// the change.
bool ScriptedServer::SetOwnerOfAll(const std::string& user) {
    Lock guard(lock_);
    if (images_.empty())
        return false;
    SendListChange(kActiveImagesListId, [&](ListUpdateWriter& writer) {
        for (size_t row = 0; row < images_.size(); ++row) {
            writer.Set(static_cast<int32_t>(row), kOwnerIdColumn, user.empty() ? 0 : 1);
            writer.Set(static_cast<int32_t>(row), kOwnerNameColumn, user);
        }
    });
    return true;
}

bool ScriptedServer::SendImageCreateRequest(int32_t screenId, int32_t version, const std::string& name,
                                            const std::string& values) {
    // The record comes first and the values as a string behind it. The record gets a new GUID with
    // each call, and no image is added to images_ here.
    ImageClientRequestMessage request(ImageRequestCode::ImageCreateRequest, GuidString(0));
    ImageRecord record;
    record.value1 = static_cast<uint32_t>(screenId);
    record.value2 = static_cast<uint32_t>(version);
    record.text = name;
    record.imageGuid = GuidString();
    request.WriteImageRecord(record);
    request.WriteNetString(values);
    return SendToClients(request);
}

// True means that the server is running, even when no connection is logged on to get the message.
bool ScriptedServer::SendToClients(MessageObject& message) {
    Lock guard(lock_);
    if (!endpoint_)
        return false;
    SendToLoggedOn(message);
    return true;
}

// Everything the server sends passes through here. The caller holds lock_, which also guards
// holding_ and held_.
void ScriptedServer::Send(ConnectionId id, MessageObject& message) {
    message.Pack();
    if (holding_) {
        // A copy is kept, because the callers' messages are mostly locals that are gone by the
        // time ReleaseHeld runs.
        held_.emplace_back(id, std::make_unique<MessageObject>(message));
        return;
    }
    if (!endpoint_)
        return;
    endpoint_->Sender().Send(id, message);
    // A deaf server's held thread sends it.
    {
        // Taken while lock_ is held, so the order is lock_ first and stallLock_ second. Code that
        // holds stallLock_ must let go of it before it takes lock_.
        std::lock_guard guard(stallLock_);
        if (!deaf_)
            return;
        deafSendWanted_ = true;
    }
    stallChanged_.notify_all();
}

// The observer belongs to the running endpoint: it can be set only after Start and has to be set
// again after a Stop and a new Start.
bool ScriptedServer::SetWriteObserver(std::function<void(const MessageObject&)> observer) {
    Lock guard(lock_);
    if (!endpoint_)
        return false;
    endpoint_->Sender().SetWriteObserver(std::move(observer));
    return true;
}

// Connections that have not logged on get nothing. The same message object passes through Send,
// and so is packed, once for each receiver.
void ScriptedServer::SendToLoggedOn(MessageObject& message) {
    for (const auto& [id, session] : sessions_)
        if (session.loggedOn)
            Send(id, message);
}

// The answer takes over the request's transaction id, which ties the two together for the client.
void ScriptedServer::Reply(ConnectionId id, TransactionalMessageBase& request, TransactionalMessageBase& reply) {
    reply.SetTransactionId(request.GetTransactionId());
    Send(id, reply);
}

// Answers with the request's own message class, marked as failed, and repeats the image or object
// it was about. The casts rely on the type number matching the class. A request of any other type
// gets no answer.
void ScriptedServer::Refuse(ConnectionId id, TransactionalMessageBase& request, uint32_t status,
                            const std::string& text) {
    std::unique_ptr<TransactionalMessageBase> reply;
    switch (request.GetType()) {
    case MessageType::kLogon:
        reply = std::make_unique<LogonMessage>(TransactionResult::Failed);
        break;
    case MessageType::kImageClientRequest:
        reply = std::make_unique<ImageClientRequestMessage>(
            TransactionResult::Failed, static_cast<ImageClientRequestMessage&>(request).GetImageGuid());
        break;
    case MessageType::kPersistentObjectRequest: {
        auto& object = static_cast<PersistentObjectRequestMessage&>(request);
        reply = std::make_unique<PersistentObjectRequestMessage>(object.GetObjectGuid(), object.GetObjectClass(),
                                                                 TransactionResult::Failed, object.GetSelector());
        break;
    }
    case MessageType::kChangePassword:
        reply = std::make_unique<ChangePasswordMessage>(TransactionResult::Failed);
        break;
    default:
        return;
    }
    reply->SetErrorCode(status);
    reply->SetText1(text);
    Reply(id, request, *reply);
}

// --- connections and logon -------------------------------------------------------------------

void ScriptedServer::SetStalled(bool stalled) {
    {
        std::lock_guard guard(stallLock_);
        // Without a change there is nothing to do. Otherwise repeated calls would post one stall
        // notice after another.
        if (stalled_ == stalled)
            return;
        stalled_ = stalled;
    }
    // Called after stallLock_ is released, because it takes lock_.
    OnHoldChanged(stalled);
}

// A deaf server handles no requests, just like a stalled one, but its held thread goes on sending
// queued messages and heartbeats. When both are set, the stall wins and nothing is sent by that
// thread.
void ScriptedServer::SetDeaf(bool deaf) {
    {
        std::lock_guard guard(stallLock_);
        if (deaf_ == deaf)
            return;
        deaf_ = deaf;
    }
    OnHoldChanged(deaf);
}

// Wakes a thread that is already held, so that it looks at the flags again. The end of a hold
// starts the heartbeats again; the start of one stops them and sends the dispatcher thread into
// WaitWhileStalled.
void ScriptedServer::OnHoldChanged(bool held) {
    stallChanged_.notify_all();
    Lock guard(lock_);
    if (!endpoint_)
        return;
    if (!held) {
        if (options_.heartbeatSeconds > 0)
            endpoint_->SetHeartbeatInterval(options_.heartbeatSeconds);
        return;
    }
    // The generator posts its heartbeats to the held thread: they would pile up there.
    endpoint_->StopHeartbeatGenerator();
    // The dispatcher thread may already be on its way into the wait from OnMessage. The notice
    // then comes up after the hold and returns at once, unless a new hold has begun.
    endpoint_->PostStall();
}

void ScriptedServer::WaitWhileStalled() {
    using Clock = std::chrono::steady_clock;
    // Without an interval in the options a deaf server still needs one, so it takes
    // kDeafHeartbeatSeconds.
    const auto interval =
        std::chrono::seconds(options_.heartbeatSeconds > 0 ? options_.heartbeatSeconds : kDeafHeartbeatSeconds);
    auto nextBeat = Clock::now() + interval;
    std::unique_lock guard(stallLock_);
    while (stalled_ || deaf_) {
        if (stalled_) {
            // No condition is needed here, as the loop tests both flags again after every wake-up.
            stallChanged_.wait(guard);
            continue;
        }
        // Ends when a beat is due, when Send has queued a message or when the kind of hold has
        // changed.
        stallChanged_.wait_until(guard, nextBeat, [this] { return stalled_ || !deaf_ || deafSendWanted_; });
        if (stalled_ || !deaf_)
            continue;
        // Reset before the lock is released: a message queued during the flush sets it again and
        // gets a round of its own.
        deafSendWanted_ = false;
        // Goes by the clock and not by what woke the thread, so messages do not put the beat off.
        // With an interval of 5 seconds, a message after 3 is flushed without a beat, and the beat
        // stays due at 5.
        const bool beat = Clock::now() >= nextBeat;
        if (beat)
            nextBeat = Clock::now() + interval;
        // Not under the stall's lock: sending takes lock_, which the test thread may hold as it
        // changes the stall.
        guard.unlock();
        // Each heartbeat passes through Send, which asks for a flush again, so another round
        // follows this one.
        if (beat)
            SendDeafHeartbeats();
        Endpoint* endpoint = nullptr;
        {
            Lock serverGuard(lock_);
            endpoint = endpoint_.get();
        }
        // The endpoint outlives its dispatcher thread, this one.
        if (endpoint)
            endpoint->Sender().Flush();
        guard.lock();
    }
}

// Goes to every connection, including those not logged on yet, unlike the image updates.
void ScriptedServer::SendDeafHeartbeats() {
    Lock guard(lock_);
    for (const auto& [id, session] : sessions_) {
        MessageObject heartbeat(MessageType::kHeartbeat, 0, 0, true);
        heartbeat.WriteU32(ServerTime());
        Send(id, heartbeat);
    }
}

void ScriptedServer::OnConnected(ConnectionId id) {
    Lock guard(lock_);
    ++connectionsAccepted_;
    // The entry has to exist before requests come in, because Handle ignores a connection it does
    // not find here.
    sessions_[id] = Session{};
    if (!silent_)
        SendPrompt(id);
}

void ScriptedServer::OnDisconnected(ConnectionId id) {
    Lock guard(lock_);
    // Does nothing for a connection that Restart has already cleared.
    sessions_.erase(id);
}

// Answers with the server's time, whether or not the server is silent. The transcript entry is
// added after the answer has been passed to Send, in the same order as OnMessage does it.
void ScriptedServer::OnHeartbeat(MessageObject* message) {
    {
        Lock guard(lock_);
        MessageObject answer(MessageType::kHeartbeat, 0, 0, true);
        answer.WriteU32(ServerTime());
        Send(message->GetConnectionId(), answer);
    }
    transcript_.Add({message->GetConnectionId().Value(), message->GetType(), message->GetCmd(), {}, "Heartbeat"});
}

// Sent with 2, while OnLogon takes only logon messages whose command is 3. All connections are
// given the same session GUID until Restart makes a new one.
void ScriptedServer::SendPrompt(ConnectionId id) {
    LogonMessage prompt(2);
    prompt.SetGuid(sessionGuid_);
    prompt.SetTextA(options_.environment);
    prompt.SetTextB(options_.promptTextB);
    prompt.SetTextC(options_.promptTextC);
    Send(id, prompt);
}

void ScriptedServer::OnLogon(ConnectionId id, LogonMessage& request) {
    if (request.GetCmd() != 3)
        return;
    // The checks run in this order: unanswered, refused, then name and password. With two logons
    // to leave unanswered and a refusal set, the first two get nothing and the third is refused.
    if (unansweredLogons_ > 0) {
        --unansweredLogons_;
        return;
    }
    if (logonRefusal_) {
        Refuse(id, request, logonRefusal_->first, logonRefusal_->second);
        return;
    }
    const std::string user = request.ApplyToText(request.GetText1());
    // A wrong name and a wrong password get the same answer.
    if (user != options_.user || request.GetPasswordData() != passwordDigest_) {
        Refuse(id, request, LogonReason::kFailed, ServerText::kBadLogon);
        return;
    }
    // From here on the connection gets what SendToLoggedOn sends, and its requests pass the logon
    // check in Handle.
    sessions_[id].loggedOn = true;
    LogonMessage accepted(TransactionResult::Succeeded);
    Reply(id, request, accepted);
    // Follows the acceptance, so the client has its answer before the lists.
    SendImageLists(id);
}

void ScriptedServer::OnChangePassword(ConnectionId id, ChangePasswordMessage& request) {
    if (request.GetPasswordData1() != passwordDigest_) {
        Refuse(id, request, LogonReason::kFailed, ServerText::kWrongOldPassword);
        return;
    }
    // Later logons must use the new password. Connections already logged on stay so, and Restart
    // does not bring the old password back.
    passwordDigest_ = request.GetPasswordData2();
    ChangePasswordMessage changed(TransactionResult::Succeeded);
    Reply(id, request, changed);
}

// --- dispatch ----------------------------------------------------------------------------------

bool ScriptedServer::OnMessage(MessageObject* message) {
    const ConnectionId id = message->GetConnectionId();
    // Built before lock_ is taken, as both texts come from the message alone.
    TranscriptEntry entry{id.Value(), message->GetType(), message->GetCmd(), TransactionText(*message),
                          Describe(*message)};
    bool stall = false;
    {
        Lock guard(lock_);
        // Emptied for each message, so that a note left by an earlier one is not added to this
        // entry.
        handledNote_.clear();
        Handle(id, message);
        entry.body += handledNote_;
        // Handle only asks for the stall. It begins once lock_ is released, since the test needs
        // that lock while this thread waits.
        stall = std::exchange(stallAfterHandling_, false);
    }
    // Written once handled, so that a test waiting for the entry sees what the request did.
    transcript_.Add(std::move(entry));
    if (stall) {
        SetStalled(true);
        // At once, on this thread, rather than behind the requests already read.
        WaitWhileStalled();
    }
    return false;
}

void ScriptedServer::Handle(ConnectionId id, MessageObject* message) {
    // After Restart the requests of the old connections may still come in, and they have no
    // session any more.
    if (!sessions_.count(id))
        return;
    auto* request = dynamic_cast<TransactionalMessageBase*>(message);
    // Taken ahead of the logon check, so steps work on logons and on requests that come before
    // one. The step is used up whatever its kind then does with the message.
    std::optional<Step> step = TakeStep(*message);
    if (step && step->kind == StepKind::Drop) {
        endpoint_->DisconnectClient(id);
        return;
    }
    if (step && step->kind == StepKind::Ignore) {
        if (step->releasesHeld)
            ReleaseHeld();
        return;
    }
    if (step && step->kind == StepKind::Stall) {
        stallAfterHandling_ = true;
        return;
    }
    // A message that is not transactional cannot be refused and goes on to the ordinary handling.
    if (step && (step->kind == StepKind::Refuse || step->kind == StepKind::RefuseAndHold) && request) {
        // Set only around the refusal, so nothing else is held.
        holding_ = step->kind == StepKind::RefuseAndHold;
        Refuse(id, *request, step->status, step->text);
        holding_ = false;
        return;
    }
    holding_ = step && step->kind == StepKind::Hold;
    const bool pend = step && (step->kind == StepKind::Pend || step->kind == StepKind::PendAndHold);
    if (pend) {
        if (auto* image = dynamic_cast<ImageClientRequestMessage*>(message)) {
            ImageClientRequestMessage pending(ImageRequestCode::ResultPending, image->GetImageGuid());
            // The request's id again in the body, then the text to show meanwhile.
            image->GetTransactionId().Write(pending);
            pending.WriteNetString(step->text);
            Reply(id, *image, pending);
        }
        // Set after the pending answer has gone out, otherwise that answer would be held as well.
        holding_ = step->kind == StepKind::PendAndHold;
    }
    try {
        // The logon comes first, because it is the one request allowed before the connection is
        // logged on.
        if (auto* logon = dynamic_cast<LogonMessage*>(message))
            OnLogon(id, *logon);
        else if (request && !sessions_[id].loggedOn)
            Refuse(id, *request, 1, ServerText::kNotLoggedOn);
        else if (auto* image = dynamic_cast<ImageClientRequestMessage*>(message))
            OnImageRequest(id, *image);
        else if (auto* object = dynamic_cast<PersistentObjectRequestMessage*>(message))
            OnObjectRequest(id, *object);
        else if (auto* change = dynamic_cast<ChangePasswordMessage*>(message))
            OnChangePassword(id, *change);
    } catch (const KQException&) {
        // A request whose record cannot be read gets no answer, as from a server that dropped it.
    }
    // Also reached after an unreadable request. If it stayed set, all later messages would be kept
    // back.
    holding_ = false;
    // Queued behind the answer on the endpoint's thread: the answer goes out first.
    if (step && step->kind == StepKind::DropAfter)
        endpoint_->DisconnectClient(id);
}

std::string ScriptedServer::Describe(MessageObject& message) const {
    if (auto* logon = dynamic_cast<LogonMessage*>(&message))
        return "Logon user " + logon->ApplyToText(logon->GetText1());
    if (auto* change = dynamic_cast<ChangePasswordMessage*>(&message))
        return "ChangePassword user " + change->GetText1();
    // The selector is written as a signed number, so the one that asks for a list shows as -1.
    if (auto* object = dynamic_cast<PersistentObjectRequestMessage*>(&message))
        return std::string(object->GetOperationName()) + " class " +
               std::to_string(object->GetObjectClass()) + " object " + object->GetObjectGuid().GetText() +
               " selector " + std::to_string(static_cast<int32_t>(object->GetSelector())) + " data " +
               std::to_string(object->GetData().GetSize()) + " bytes name " + object->GetText();
    if (auto* image = dynamic_cast<ImageClientRequestMessage*>(&message)) {
        std::string text = image->GetCommandName() + " image " + image->GetImageGuid().GetText() + " flags " +
                           Hex(image->GetFlags());
        const int32_t code = image->GetCmd();
        if (code == ImageRequestCode::CreateImage || code == ImageRequestCode::RestoreImage) {
            ImageRecord record;
            // When the record cannot be read, the text ends with the flags and the message is
            // still logged.
            if (image->ReadImageRecord(record)) {
                const RecordScreen screen = ScreenOf(record);
                text += " sid " + std::to_string(screen.screenId) + " version " + std::to_string(screen.version) +
                        " name " + record.text + " guid " + record.imageGuid.GetText();
            }
        } else if (code == ImageRequestCode::RequestInterfaceFile) {
            image->SeekToBody();
            // Screen and version take two 32-bit words. A shorter body is logged without them
            // rather than read past its end.
            if (image->GetBodyLength() >= 8) {
                const uint32_t screenId = image->ReadU32();
                text += " sid " + std::to_string(screenId) + " version " + std::to_string(image->ReadU32());
            }
        } else if (code == ImageRequestCode::ManualUpdate) {
            if (const std::optional<int32_t> stamp = ReadManualUpdateStamp(*image))
                text += " stamp " + std::to_string(*stamp);
        } else if (code == ImageRequestCode::ListRequest) {
            // Replaces the text built so far. The number of the list travels in the first part of
            // the image GUID, where OnImageRequest looks for it too.
            text = "List Request list " + std::to_string(image->GetImageGuid().GetGuid().Data1);
        }
        return text;
    }
    return "Message " + std::to_string(message.GetSize()) + " bytes";
}

// --- images ------------------------------------------------------------------------------------

ServedImage* ScriptedServer::FindImage(const GuidString& guid) const {
    // The result points into images_ and holds until that image is erased. Adding images does not
    // move it, because the vector stores pointers.
    for (const auto& image : images_)
        if (image->GetGuid() == guid)
            return image.get();
    return nullptr;
}

void ScriptedServer::OnImageRequest(ConnectionId id, ImageClientRequestMessage& request) {
    const int32_t code = request.GetCmd();
    const bool withInterface = (request.GetFlags() & kInterfaceWanted) != 0;
    // These requests are answered without looking up the image in the request's GUID. All others
    // need a served image, which is found between the two switches.
    switch (code) {
    case ImageRequestCode::CreateImage:
        CreateImage(id, request, false);
        return;
    case ImageRequestCode::RestoreImage:
        CreateImage(id, request, true);
        return;
    case ImageRequestCode::ListRequest: {
        const int32_t listId = static_cast<int32_t>(request.GetImageGuid().GetGuid().Data1);
        auto list = requestLists_.find(listId);
        if (list == requestLists_.end()) {
            Refuse(id, request, 1, ServerText::kUnknownRequest);
            return;
        }
        ImageClientRequestMessage accepted(TransactionResult::Succeeded, request.GetImageGuid());
        Reply(id, request, accepted);
        // The rows go out in a notice of their own behind the acceptance. It carries the number of
        // the request's transaction, by which it can be matched to the request.
        ListTransportMessage notice(listId, MessageType::kListRequestNotice);
        ListUpdateWriter writer(notice, list->second.columns);
        writer.RequestId(static_cast<int32_t>(request.GetTransactionId().GetNumber()));
        writer.Schema();
        writer.Reload(list->second.rows);
        writer.End();
        Send(id, notice);
        return;
    }
    case ImageRequestCode::RequestInterfaceFile: {
        // Describe has already read these two words for the transcript, so the reading starts
        // over.
        request.SeekToBody();
        const auto screenId = static_cast<int32_t>(request.ReadU32());
        const auto version = static_cast<int32_t>(request.ReadU32());
        const ServedScreen* screen = screens_.Find(screenId, version);
        if (!screen) {
            Refuse(id, request, 1, ServerText::kUnknownScreen);
            return;
        }
        ImageClientRequestMessage accepted(TransactionResult::Succeeded, request.GetImageGuid());
        accepted.Write(screen->file.data(), static_cast<int32_t>(screen->file.size()));
        Reply(id, request, accepted);
        return;
    }
    default:
        break;
    }
    ServedImage* image = FindImage(request.GetImageGuid());
    if (!image) {
        // SaveAllImages is not served: it is refused as an unknown request here, and in the same
        // way by the default case below when an image is found.
        Refuse(id, request, 1, code == ImageRequestCode::SaveAllImages ? ServerText::kUnknownRequest
                                                                       : ServerText::kUnknownImage);
        return;
    }
    switch (code) {
    case ImageRequestCode::OpenImage:
        // The acceptance, with the interface file if asked for, goes ahead of the first values.
        AcceptImageRequest(id, request, *image, withInterface);
        if (options_.fullUpdateAfterOpen)
            SendFullUpdateLocked(*image);
        return;
    case ImageRequestCode::CloseImage:
    case ImageRequestCode::DeleteImage:
    case ImageRequestCode::KillImage: {
        // A copy, because EndImage destroys the image. The acceptance reads the image too and must
        // therefore come before it.
        const GuidString guid = image->GetGuid();
        AcceptImageRequest(id, request, *image, false);
        EndImage(guid);
        return;
    }
    case ImageRequestCode::ManualUpdate: {
        // The values follow the stamp of the last update the client had applied.
        if (!ReadManualUpdateStamp(request) || !image->ApplyFieldValues(request)) {
            Refuse(id, request, 1, "Field values could not be read");
            return;
        }
        // OnMessage adds this to the transcript entry, so a test can see which values arrived.
        handledNote_ = " values" + image->DescribeChangedValues();
        AcceptImageRequest(id, request, *image, false);
        // Goes to all connections logged on, the one that sent the values included.
        SendIncrementalUpdateLocked(*image);
        return;
    }
    case ImageRequestCode::RequestFullUpdate:
        AcceptImageRequest(id, request, *image, false);
        SendFullUpdateLocked(*image);
        return;
    case ImageRequestCode::TakeOwnership:
    case ImageRequestCode::ReleaseOwnership: {
        const bool take = code == ImageRequestCode::TakeOwnership;
        AcceptImageRequest(id, request, *image, false);
        // The image's place in images_ is its row in the active list.
        const auto row = static_cast<int32_t>(
            std::find_if(images_.begin(), images_.end(), [&](const auto& i) { return i.get() == image; }) -
            images_.begin());
        SendListChange(kActiveImagesListId, [&](ListUpdateWriter& writer) {
            // The owner gets id 1, the id ActiveRow gives the creator, who carries the same user
            // name.
            writer.Set(row, kOwnerIdColumn, take ? 1 : 0);
            writer.Set(row, kOwnerNameColumn, take ? options_.user : std::string());
        });
        return;
    }
    case ImageRequestCode::SaveImage:
    case ImageRequestCode::RequestSaveInfo:
    case ImageRequestCode::AddReference:
    case ImageRequestCode::ReviveImage:
        // Accepted without any effect on the served image.
        AcceptImageRequest(id, request, *image, false);
        return;
    default:
        Refuse(id, request, 1, ServerText::kUnknownRequest);
        return;
    }
}

void ScriptedServer::AcceptImageRequest(ConnectionId id, ImageClientRequestMessage& request, ServedImage& image,
                                        bool withInterface) {
    // The GUID is the image's own and not the request's. For an image just created, this is where
    // the client gets it.
    ImageClientRequestMessage accepted(TransactionResult::Succeeded, image.GetGuid());
    accepted.SetFlags(request.GetFlags());
    if (withInterface) {
        // Images are made only from screens found here, and withdrawing a screen leaves it in
        // place, so the lookup finds it again.
        const ServedScreen* screen = screens_.Find(image.GetScreenId(), image.GetVersion());
        accepted.Write(screen->file.data(), static_cast<int32_t>(screen->file.size()));
    }
    Reply(id, request, accepted);
}

void ScriptedServer::CreateImage(ConnectionId id, ImageClientRequestMessage& request, bool restore) {
    ImageRecord record;
    if (!request.ReadImageRecord(record)) {
        Refuse(id, request, 1, ServerText::kUnknownRequest);
        return;
    }
    const RecordScreen wanted = ScreenOf(record);
    // A restore whose image still runs joins it: no image is made, no row is added and the values
    // in the request are not read.
    ServedImage* image = restore ? FindImage(record.imageGuid) : nullptr;
    if (!image) {
        const ServedScreen* screen = screens_.Find(wanted.screenId, wanted.version);
        // A withdrawn screen is still in screens_, so finding it there is not enough to make an
        // image of it.
        const bool withdrawn = std::count(withdrawnScreens_.begin(), withdrawnScreens_.end(),
                                          std::make_pair(wanted.screenId, wanted.version)) > 0;
        if (!screen || withdrawn) {
            Refuse(id, request, 1, ServerText::kUnknownScreen);
            return;
        }
        // A restored image comes back under its own GUID; a new one gets a GUID of the server's.
        const GuidString guid = restore ? record.imageGuid : GuidString();
        images_.push_back(std::make_unique<ServedImage>(guid, *screen, record.text, nextInstanceId_++));
        images_.back()->SetMistypedField(mistypedField_);
        image = images_.back().get();
        if (restore) {
            // Behind the record: four words, the view's field values with their length, two words.
            for (int i = 0; i < 4; ++i)
                request.ReadU32();
            const uint32_t length = request.ReadU32();
            // No values, or a length greater than what is left, leaves the image with the values
            // it started with. The comparison is in 64 bits, so a length such as 0xFFFFFFFF does
            // not turn negative and pass.
            if (length > 0 && static_cast<int64_t>(length) <= request.Remaining()) {
                std::vector<uint8_t> values(length);
                request.Read(values.data(), static_cast<int32_t>(length));
                BufferStream stream(values.data(), static_cast<int32_t>(length), true, false);
                image->ApplyFieldValues(stream);
            }
        }
        // The row is built and sent ahead of the acceptance, so the image is in the clients'
        // active list by then.
        const ListRow row = ActiveRow(*image);
        const auto position = static_cast<int32_t>(images_.size() - 1);
        SendListChange(kActiveImagesListId, [&](ListUpdateWriter& writer) { writer.Insert(position, {row}); });
    }
    AcceptImageRequest(id, request, *image, (request.GetFlags() & kInterfaceWanted) != 0);
    if (options_.fullUpdateAfterOpen)
        SendFullUpdateLocked(*image);
}

void ScriptedServer::EndImage(const GuidString& guid) {
    auto found = std::find_if(images_.begin(), images_.end(), [&](const auto& i) { return i->GetGuid() == guid; });
    if (found == images_.end())
        return;
    // Worked out before the erase, which moves the later images up and makes the iterator invalid.
    const auto row = static_cast<int32_t>(found - images_.begin());
    // Cursors are kept by the image's address and the script line. One left behind could be taken
    // up by a later image at the same address.
    std::erase_if(gridCursors_, [&](const auto& cursor) { return cursor.first.first == found->get(); });
    images_.erase(found);
    SendListChange(kActiveImagesListId, [&](ListUpdateWriter& writer) { writer.Delete(row, 1); });
}

// Goes to every connection logged on, not only to those that opened the image. The caller holds
// lock_.
void ScriptedServer::SendFullUpdateLocked(ServedImage& image) {
    std::unique_ptr<ImageUpdateMessage> update = image.MakeFullUpdate(ServerTime());
    SendToLoggedOn(*update);
}

// The field is remembered for images started later and set on those running now. A full update
// goes out for each image that has the field, and the result is their number. With 0 the setting
// is taken back and nothing is sent.
int ScriptedServer::MistypeInFullUpdates(int32_t fieldId) {
    Lock guard(lock_);
    mistypedField_ = fieldId;
    int sent = 0;
    for (auto& image : images_) {
        image->SetMistypedField(fieldId);
        if (fieldId != 0 && image->GetFields().FindField(fieldId)) {
            SendFullUpdateLocked(*image);
            ++sent;
        }
    }
    return sent;
}

void ScriptedServer::SendIncrementalUpdateLocked(ServedImage& image) {
    std::unique_ptr<ImageUpdateMessage> update = image.MakeIncrementalUpdate(ServerTime());
    SendToLoggedOn(*update);
}

// The order is that of the rows in the active list.
std::vector<GuidString> ScriptedServer::GetImageGuids() const {
    Lock guard(lock_);
    std::vector<GuidString> guids;
    for (const auto& image : images_)
        guids.push_back(image->GetGuid());
    return guids;
}

bool ScriptedServer::HasImage(const GuidString& guid) const {
    Lock guard(lock_);
    return FindImage(guid) != nullptr;
}

// Finds the image and runs the action under one hold of the lock, so the image cannot end in
// between. The result is false when there is no such image or the action itself returns false.
template <class Action> bool ScriptedServer::WithImage(const GuidString& guid, Action action) {
    Lock guard(lock_);
    ServedImage* image = FindImage(guid);
    return image && action(*image);
}

// Changes only the server's copy, as do the setters that follow. Clients see the change with the
// next update sent for the image.
bool ScriptedServer::SetFieldValue(const GuidString& guid, int32_t fieldId, const FieldValue& value) {
    return WithImage(guid, [&](ServedImage& image) { return image.SetValue(fieldId, value); });
}

bool ScriptedServer::SetGridCell(const GuidString& guid, int32_t fieldId, int col, long row,
                                 const FieldValue& value) {
    return WithImage(guid, [&](ServedImage& image) { return image.SetGridCell(fieldId, col, row, value); });
}

bool ScriptedServer::SetFieldState(const GuidString& guid, int32_t fieldId, int32_t state) {
    return WithImage(guid, [&](ServedImage& image) { return image.SetState(fieldId, state); });
}

bool ScriptedServer::SetFieldTitle(const GuidString& guid, int32_t fieldId, const std::string& title) {
    return WithImage(guid, [&](ServedImage& image) { return image.SetTitle(fieldId, title); });
}

bool ScriptedServer::SetFieldListText(const GuidString& guid, int32_t fieldId, const std::string& text) {
    return WithImage(guid, [&](ServedImage& image) { return image.SetListText(fieldId, text); });
}

bool ScriptedServer::SendFullUpdate(const GuidString& guid) {
    return WithImage(guid, [&](ServedImage& image) {
        SendFullUpdateLocked(image);
        return true;
    });
}

bool ScriptedServer::SendIncrementalUpdate(const GuidString& guid) {
    return WithImage(guid, [&](ServedImage& image) {
        SendIncrementalUpdateLocked(image);
        return true;
    });
}

bool ScriptedServer::SkipSequence(const GuidString& guid) {
    return WithImage(guid, [](ServedImage& image) {
        image.SkipSequence();
        return true;
    });
}

// The GUID is not looked up, so a status can also be sent for an image that has ended or never
// existed. The result says only whether the server is running.
bool ScriptedServer::SendImageStatus(const GuidString& guid, int32_t statusCode) {
    Lock guard(lock_);
    ImageStatusMessage status(statusCode, guid);
    SendToLoggedOn(status);
    return endpoint_ != nullptr;
}

bool ScriptedServer::SendHostile(const std::string& kind) {
    if (kind == "create-flood") {
        for (int i = 0; i < 200; ++i)
            SendImageCreateRequest(FixtureScreens::kQuoteScreen, FixtureScreens::kVersion,
                                   "Flood " + std::to_string(i), "");
        return true;
    }
    // An unknown kind is turned down before anything is sent.
    if (kind != "huge-grid" && kind != "unended")
        return false;
    Lock guard(lock_);
    for (auto& image : images_) {
        // Each record is the field's id, the length of its block and the block. The block gets a
        // stream of its own, because its length has to be written ahead of it.
        BufferStream records(0, true);
        MemberwisePack pack(&records);
        for (int i = 0; i < image->GetFields().GetFieldCount(); ++i) {
            const BaseField* field = image->GetFields().GetFieldAt(i);
            BufferStream block(0, true);
            MemberwisePack blockPack(&block);
            if (kind == "huge-grid") {
                if (field->GetType() != FT_GRIDCONTROL)
                    continue;
                // The flags say which values follow. Two small numbers then claim a grid of 1000
                // columns and 1,000,000 rows, a thousand million cells. Fields that are not grids
                // are left out.
                FieldFlags((uint64_t{1} << GridField::F_GRIDCOLCOUNT) |
                           (uint64_t{1} << GridField::F_GRIDROWCOUNT))
                    .WriteTo(blockPack);
                blockPack.WriteInt(1000);
                blockPack.WriteInt(1000000);
            } else {
                // Puts every field of the image into the error state with one short record each.
                FieldFlags(uint64_t{1} << FieldFlags::F_STATE).WriteTo(blockPack);
                blockPack.WriteInt(BaseField::kStateError);
            }
            pack.WriteInt(field->GetId());
            pack.WriteInt(block.GetSize());
            // pack writes to this same stream, so the block lands right behind the length.
            records.Write(block.GetBuffer(), block.GetSize());
        }
        // Only the grid records are closed with the end mark. The "unended" kind leaves it off on
        // purpose.
        if (kind == "huge-grid")
            pack.WriteInt(FieldNetworkIOPeerList::kEndOfRecords);
        const std::vector<uint8_t> bytes(records.GetBuffer(), records.GetBuffer() + records.GetSize());
        std::unique_ptr<ImageUpdateMessage> update = image->MakeRawIncrementalUpdate(ServerTime(), bytes);
        SendToLoggedOn(*update);
    }
    return true;
}

// The count is for each image: with 3 images and a count of 2 the result is 6, even when nobody is
// logged on.
int ScriptedServer::SendMalformedUpdates(int count) {
    Lock guard(lock_);
    int sent = 0;
    for (auto& image : images_) {
        for (int i = 0; i < count; ++i, ++sent)
            SendToLoggedOn(*image->MakeMalformedUpdate(ServerTime()));
    }
    return sent;
}

// Carries out one step of the script on every image, with the lines meant for its screen. However
// many lines change an image, it gets one incremental update, and the result is the number of
// images updated. ScriptPacer calls this from its own thread, and lock_ is held throughout, so
// others do not see half a step.
int ScriptedServer::RunUpdateStep(const std::vector<ScriptStep>& steps) {
    Lock guard(lock_);
    int sent = 0;
    for (auto& image : images_) {
        bool changed = false;
        for (size_t line = 0; line < steps.size(); ++line) {
            const ScriptStep& step = steps[line];
            if (step.screenId != image->GetScreenId())
                continue;
            if (step.grid.cells > 0) {
                // The cursor is made on first use and belongs to this image and this line, so two
                // lines stepping one grid keep separate places. The |= runs the step even when an
                // earlier line has already changed the image.
                changed |= StepGridCells(*image, step.fieldId, step.delta, step.grid,
                                         gridCursors_[{image.get(), line}]);
                continue;
            }
            const BaseField* field = image->GetFields().FindField(step.fieldId);
            if (!field)
                continue;
            // The change adds up from step to step: with a value of 100.5 and a delta of 0.25 the
            // field goes to 100.75 and then to 101.
            changed |= image->SetValue(step.fieldId, field->GetDoubleValue() + step.delta);
        }
        if (changed) {
            SendIncrementalUpdateLocked(*image);
            ++sent;
        }
    }
    return sent;
}

// --- lists ---------------------------------------------------------------------------------------

std::vector<ListRow> ScriptedServer::StockRows() const {
    // The indexes sent with stock list changes are positions in this result, so its order must be
    // the one the clients have.
    std::vector<ListRow> rows;
    for (const ServedScreen* screen : screens_.All()) {
        if (std::count(withdrawnScreens_.begin(), withdrawnScreens_.end(),
                       std::make_pair(screen->screenId, screen->version)) > 0)
            continue;
        // By column: no flags, category 1, at most 10 instances and load factor 1 for every
        // screen. Only the id, version, name and user rights differ.
        rows.push_back({screen->screenId, screen->version, 0, 0, screen->name, 1, 10, 1, screen->userRights});
    }
    return rows;
}

ListRow ScriptedServer::ActiveRow(const ServedImage& image) const {
    // Only StartImage stores flags, under the GUID's text. Without an entry the column shows 0.
    const auto flags = serverFlags_.find(image.GetGuid().GetText());
    return {image.GetScreenId(), image.GetVersion(), flags == serverFlags_.end() ? 0 : flags->second, 0, image.GetInstanceId(), image.GetName(),
            options_.hostName, image.GetGuid().GetText(), 0, 0, 0, std::string(), 1, options_.user,
            image.GetInstanceId()};
}

void ScriptedServer::SendImageLists(ConnectionId id) {
    // Goes to this connection alone, columns first and then all rows. Later changes come through
    // SendListChange and edit single rows without the columns.
    ListTransportMessage stock(kStockImagesListId);
    ListUpdateWriter stockWriter(stock, StockColumns());
    stockWriter.Schema();
    stockWriter.Reload(StockRows());
    stockWriter.End();
    Send(id, stock);

    std::vector<ListRow> rows;
    for (const auto& image : images_)
        rows.push_back(ActiveRow(*image));
    ListTransportMessage active(kActiveImagesListId);
    ListUpdateWriter activeWriter(active, ActiveColumns());
    activeWriter.Schema();
    activeWriter.Reload(rows);
    activeWriter.End();
    Send(id, active);
}

// The edits are meant for the list as the clients have it at that moment, so the caller works out
// indexes to match and sends the changes in the order they happen. Any list other than the stock
// list is taken for the active one.
void ScriptedServer::SendListChange(int32_t listId, const std::function<void(ListUpdateWriter&)>& write) {
    ListTransportMessage message(listId);
    ListUpdateWriter writer(message, listId == kStockImagesListId ? StockColumns() : ActiveColumns());
    write(writer);
    writer.End();
    SendToLoggedOn(message);
}

// Takes the place of an earlier list of the same number. Nothing is sent now: a client gets it
// when it asks with a ListRequest.
void ScriptedServer::SetRequestList(int32_t listId, std::vector<ListColumn> columns, std::vector<ListRow> rows) {
    Lock guard(lock_);
    requestLists_[listId] = {std::move(columns), std::move(rows)};
}

// --- persistent objects --------------------------------------------------------------------------

void ScriptedServer::PutObject(uint32_t objectClass, const GuidString& guid, std::vector<uint8_t> data,
                               const std::string& name, int32_t userId) {
    Lock guard(lock_);
    // An object is known by its class and GUID together, so the same GUID may be used in two
    // classes. An object already there is replaced as a whole, with a new timestamp.
    objects_[{objectClass, guid.GetText()}] = {std::move(data), name, userId, ServerTime()};
}

std::optional<std::vector<uint8_t>> ScriptedServer::GetObject(uint32_t objectClass, const GuidString& guid) const {
    Lock guard(lock_);
    auto found = objects_.find({objectClass, guid.GetText()});
    if (found == objects_.end())
        return std::nullopt;
    return found->second.data;
}

std::optional<GuidString> ScriptedServer::FindObjectByName(uint32_t objectClass, const std::string& name) const {
    Lock guard(lock_);
    for (const auto& [key, object] : objects_) {
        // Names need not be unique, and the first match in the order of objects_ is taken. The key
        // keeps the GUID as text, so it is turned back into one.
        if (key.first == objectClass && object.name == name) {
            GuidString guid;
            guid.SetFromString(key.second);
            return guid;
        }
    }
    return std::nullopt;
}

namespace {

// The lowest byte goes first: 0x01020304 is added as 04 03 02 01.
void AppendLittleEndian(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<uint8_t>(value >> shift));
}

} // namespace

// Stores a 32-bit length, the versions joined by bars and a closing zero byte that the length does
// not count. The versions "a" and "b" give the text "a|b", length 3 and 8 bytes in all.
void ScriptedServer::PutClientVersions(const GuidString& application, const std::vector<std::string>& versions) {
    std::string text;
    for (const std::string& version : versions)
        text += (text.empty() ? "" : "|") + version;
    std::vector<uint8_t> data;
    AppendLittleEndian(data, static_cast<uint32_t>(text.size()));
    data.insert(data.end(), text.begin(), text.end());
    data.push_back(0);
    PutObject(kClientObjectClass, application, std::move(data));
}

// The object under the installer's own GUID holds only the number of parts. The parts themselves
// are objects of the same class under GUIDs derived from it.
void ScriptedServer::PutInstaller(const GuidString& installer, const std::vector<std::vector<uint8_t>>& parts) {
    std::vector<uint8_t> header;
    AppendLittleEndian(header, static_cast<uint32_t>(parts.size()));
    PutObject(kClientObjectClass, installer, std::move(header));
    for (size_t k = 1; k <= parts.size(); ++k) {
        platform::GUID part = installer.GetGuid();
        // Parts count from 1, since the GUID without an addition is the header's. When the first
        // GUID field is 0x10, three parts lie under 0x11, 0x12 and 0x13.
        part.Data1 += static_cast<uint32_t>(k);
        PutObject(kClientObjectClass, GuidString(part), parts[k - 1]);
    }
}

void ScriptedServer::WriteObjectList(uint32_t objectClass, PersistentObjectRequestMessage& reply) const {
    static const std::vector<ListColumn> columns = {
        {"ID", ListColumnType::kString},  {"TYPE", ListColumnType::kInt},    {"TIMESTAMP", ListColumnType::kInt},
        {"VERSION", ListColumnType::kInt}, {"NAME", ListColumnType::kString}, {"USERID", ListColumnType::kInt},
    };
    std::vector<ListRow> rows;
    for (const auto& [key, object] : objects_) {
        // The cells follow the columns above by position. The version is 1 for every object.
        if (key.first == objectClass)
            rows.push_back({key.second, static_cast<int32_t>(objectClass), static_cast<int32_t>(object.timestamp), 1,
                            object.name, object.userId});
    }
    ListTransportMessage list(kObjectListId);
    ListUpdateWriter writer(list, columns);
    writer.Schema();
    writer.Reload(rows);
    writer.End();
    // This message does not pass through Send, so it is packed here, before its size and bytes are
    // taken.
    list.Pack();
    // The list message follows the record behind its length, least significant byte first.
    const auto length = static_cast<uint32_t>(list.GetSize());
    // A length of 300, which is 0x12C, becomes 2C 01 00 00.
    const uint8_t head[4] = {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
                             static_cast<uint8_t>(length >> 16), static_cast<uint8_t>(length >> 24)};
    auto extra = std::make_unique<NetworkStream>();
    extra->Write(head, sizeof head);
    extra->Write(list.GetBuffer(), list.GetSize());
    reply.SetExtra(std::move(extra));
}

void ScriptedServer::OnObjectRequest(ConnectionId id, PersistentObjectRequestMessage& request) {
    const std::pair<uint32_t, std::string> key{request.GetObjectClass(), request.GetObjectGuid().GetText()};
    // Prepared as a success and filled in by the cases that break out of the switch. Refusals and
    // the object list return early and do not use it.
    PersistentObjectRequestMessage reply(request.GetObjectGuid(), request.GetObjectClass(),
                                         TransactionResult::Succeeded, request.GetSelector());
    switch (request.GetCmd()) {
    case PersistentObjectOp::StoreObject:
    case PersistentObjectOp::UpdateObject: {
        NetworkStream& data = request.GetData();
        const uint8_t* bytes = data.GetBuffer();
        auto found = objects_.find(key);
        // Only an update without data for an object already stored counts as a rename. A store
        // without data makes the object empty, and an update for an unknown object creates it.
        if (found != objects_.end() && data.GetSize() == 0 && request.GetCmd() == PersistentObjectOp::UpdateObject) {
            // A rename: the object keeps what it holds.
            found->second.name = request.GetText();
        } else {
            // The timestamp is the one the request brings, whereas PutObject takes the server's
            // time.
            objects_[key] = {std::vector<uint8_t>(bytes, bytes + data.GetSize()), request.GetText(),
                             kOwnObjectsUserId, request.GetValue3()};
        }
        reply.SetText(request.GetText());
        break;
    }
    case PersistentObjectOp::RetrieveObject: {
        // Both are needed, the null GUID and the selector. Otherwise the request is for a single
        // object.
        if (request.GetObjectGuid() == GuidString(0) && request.GetSelector() == kListSelector) {
            PersistentObjectRequestMessage list(request.GetObjectGuid(), request.GetObjectClass(),
                                                PersistentObjectOp::ResultIsList, request.GetSelector());
            WriteObjectList(request.GetObjectClass(), list);
            Reply(id, request, list);
            return;
        }
        auto found = objects_.find(key);
        if (found == objects_.end()) {
            Refuse(id, request, 1, ServerText::kUnknownObject);
            return;
        }
        reply.GetData().Write(found->second.data.data(), static_cast<int32_t>(found->second.data.size()));
        reply.SetText(found->second.name);
        break;
    }
    case PersistentObjectOp::RemoveObject:
        // Nothing erased means that there was no such object, so removing one twice is refused the
        // second time.
        if (objects_.erase(key) == 0) {
            Refuse(id, request, 1, ServerText::kUnknownObject);
            return;
        }
        break;
    default:
        Refuse(id, request, 1, ServerText::kUnknownRequest);
        return;
    }
    Reply(id, request, reply);
}

} // namespace TheTovrik::testing

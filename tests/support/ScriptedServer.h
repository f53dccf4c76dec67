#pragma once

#include "net/ConnectionId.h"
#include "net/GuidString.h"
#include "support/GridScriptStep.h"
#include "support/ListUpdateWriter.h"
#include "support/ScreenCatalogue.h"
#include "support/ServedImage.h"
#include "support/Transcript.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace TheTovrik {
class ImageClientRequestMessage;
class LogonMessage;
class MessageObject;
class PersistentObjectRequestMessage;
class ChangePasswordMessage;
class TransactionalMessageBase;
} // namespace TheTovrik

namespace TheTovrik::testing {

// Reasons of a refused logon, as the workstation tells them apart.
namespace LogonReason {
inline constexpr uint32_t kLastAttempt = 0;
inline constexpr uint32_t kLockedOut = 1;
inline constexpr uint32_t kMustChangePassword = 2;
inline constexpr uint32_t kMaxLogins = 3;
inline constexpr uint32_t kEndOfTradingDay = 4;
inline constexpr uint32_t kFailed = 5;
inline constexpr uint32_t kAccountExpired = 6;
inline constexpr uint32_t kGeoIpRejected = 7;
} // namespace LogonReason

// The server's own texts.
namespace ServerText {
inline constexpr const char* kBadLogon = "Invalid user name or password";
inline constexpr const char* kNotLoggedOn = "Not logged on";
inline constexpr const char* kUnknownScreen = "Screen not available";
inline constexpr const char* kUnknownImage = "Image not found";
inline constexpr const char* kUnknownObject = "Object not found";
inline constexpr const char* kUnknownRequest = "Request not supported";
inline constexpr const char* kWrongOldPassword = "Old password does not match";
} // namespace ServerText

// A scripted step's type that any request takes (a transactional message of the client).
inline constexpr int32_t kAnyRequestType = -1;

// The object class of client versions and installers.
inline constexpr uint32_t kClientObjectClass = 200;

// The user id of the logged-on user's own persistent objects; shared ones carry 0.
inline constexpr int32_t kOwnObjectsUserId = 100;
// The list id of the object list a retrieve of the zero GUID with selector -1 answers with.
inline constexpr int32_t kObjectListId = 100;

// List ids of the two image lists every logged-on client receives.
inline constexpr int32_t kStockImagesListId = 1;
inline constexpr int32_t kActiveImagesListId = 2;

struct ScriptedServerOptions {
    // 0: a free port of the system's choice.
    uint16_t port = 0;
    bool compress = false;
    bool encrypt = false;
    std::string user = "trader";
    std::string password = "secret";
    // The logon prompt's three texts; the first is the server's environment name.
    std::string environment = "Test";
    std::string promptTextB = "TovrikTestServer";
    std::string promptTextC = "1";
    // "Host Machine" of the active-image rows.
    std::string hostName = "testhost";
    // Seconds between the server's own heartbeats; 0: none.
    int32_t heartbeatSeconds = 0;
    // The receive buffer of each connection's socket, in bytes; 0: the system's. A small one
    // backs a client's writes up into its own socket soon once the server stops reading.
    int32_t receiveBufferBytes = 0;
    // A full update follows every created, opened or restored image.
    bool fullUpdateAfterOpen = true;
};

// What a restart leaves of the images.
enum class RestartMode {
    KeepImages,
    ForgetImages,
    NewGuids,
};

// The server side of the workstation's protocol for end-to-end tests: listens on 127.0.0.1 with
// the net layer's own listening endpoint and stacks, prompts for and checks logons, keeps the
// image lists, serves image requests from a catalogue of screens, pushes updates, stores
// persistent objects and changes passwords. Every message it receives goes into a transcript.
// Tests script refusals, pending replies, held replies, dropped connections and restarts.
//
// Thread-safe: the server's dispatcher thread handles the clients, the test calls the rest.
//
//   ScriptedServer server;                       // port 0: a free port
//   server.Screens().AddFixtureScreens();
//   server.Start();                              // then connect to server.ClientUrl()
//   server.PendNext(ImageRequestCode::CreateImage, "Starting");
//   server.GetTranscript().WaitForMessages(MessageType::kImageClientRequest, -1, 2);
//   server.SetFieldValue(guid, FixtureScreens::kBidField, 99.5);
//   server.SendIncrementalUpdate(guid);
//   server.Restart(RestartMode::ForgetImages);   // every client dropped, new session GUID
class ScriptedServer {
public:
    static constexpr const char* kListenHost = "127.0.0.1";

    explicit ScriptedServer(ScriptedServerOptions options = {});
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    // Add screens before Start.
    ScreenCatalogue& Screens() { return screens_; }

    bool Start();
    void Stop();
    uint16_t GetPort() const;
    // The URL a client connects with, naming the same filters as the server.
    std::string ClientUrl() const;
    GuidString GetSessionGuid() const;
    Transcript& GetTranscript() { return transcript_; }
    int32_t GetConnectionCount() const;
    // Every connection taken since the start, closed ones included.
    int32_t GetConnectionsAccepted() const;
    int32_t GetLoggedOnCount() const;

    // Logon: no prompt at all (the client's time-out path), or every logon refused.
    void SetSilent(bool silent);
    void RefuseLogons(uint32_t reason, std::string text);
    void AcceptLogons();
    // The next `count` logon requests get no answer at all (written down, then ignored).
    void LeaveLogonsUnanswered(int count);

    // Scripted replies, each used by the next request of the type and command (-1: any).
    // held: the refusal is kept as HoldNext keeps a reply, until ReleaseHeld.
    void RefuseNext(int32_t type, int32_t command, uint32_t status, std::string text, bool held = false);
    // Answers with "Result Pending" and the text first, then as usual.
    void PendNext(int32_t command, std::string text);
    // Answers with "Result Pending" and the text, then keeps the answer as HoldNext does: the
    // request stays pending at the client until ReleaseHeld.
    void PendAndHoldNext(int32_t command, std::string text);
    // Keeps the reply and what follows it until ReleaseHeld.
    void HoldNext(int32_t type, int32_t command);
    // Drops the client's connection when the request arrives, before any answer.
    void DropOnNext(int32_t type, int32_t command);
    // The same for the next request about an object of the class (e.g. the client versions).
    void DropOnNextObjectRequest(uint32_t objectClass);
    // Answers the next logon request as usual, then drops the client's connection at once.
    void DropAfterNextLogon();
    // The same for the next request of any kind.
    void DropAfterNextRequest();
    // The next request of the type (kAnyRequestType: any) and command (-1: any), and of the object
    // class when given, gets no answer at all (written down, then ignored); the line stays up.
    // releasingHeld: as it arrives, what was held goes out, at the moment the client made it.
    void LeaveNextUnanswered(int32_t type, int32_t command, std::optional<uint32_t> objectClass = std::nullopt,
                             bool releasingHeld = false);
    // The next request of the type and command (-1: any) stalls the server as it arrives, as
    // SetStalled(true) does: it is written down and never answered, and whatever follows waits
    // until SetStalled(false).
    void StallOnNext(int32_t type, int32_t command);
    // Sends what was held, in order, or only the held messages of the type, the others staying
    // held; the number of messages sent.
    int ReleaseHeld(std::optional<int32_t> type = std::nullopt);

    // Faults.
    void DropAll();
    // A server that has stopped (on) and goes on again (off): while stopped it reads nothing of
    // its connections, answers nothing and sends nothing, its own heartbeats included; the
    // connections stay open, and what a client writes fills the socket buffers. What the test
    // asks the server to send meanwhile goes out, in order, once it goes on.
    void SetStalled(bool stalled);
    // A server that stops reading its connections (on), the connections kept open, but goes on
    // sending: the screens' updates, what the test asks for, and a heartbeat to each connection at
    // its heartbeat interval (every kDeafHeartbeatSeconds without one), in place of the answers
    // to the client's heartbeats it no longer reads. What a client writes fills the socket
    // buffers; once it hears again (off) it reads and answers it in order. A stall overrides it.
    void SetDeaf(bool deaf);
    static constexpr int32_t kDeafHeartbeatSeconds = 2;
    // Every client is dropped and the session GUID changes; the images are kept, forgotten or
    // kept under new GUIDs.
    void Restart(RestartMode mode);
    // The screen leaves the stock list (rows deleted at the clients); its images keep running.
    bool RemoveStockScreen(int32_t screenId, int32_t version);
    // A new definition of the screen: a version above its latest, with the same fields, takes the
    // latest's place in the stock list (the row changed at the clients); images keep running on the
    // version they were made of. The new version, 0 for a screen it does not know.
    int32_t PublishNewVersion(int32_t screenId);
    // The screen's latest version in the stock list, 0 for none.
    int32_t GetLatestVersion(int32_t screenId) const;
    // An image the server starts of itself, with its information text and "Server Flags"; its
    // GUID, the zero GUID for a screen it does not know.
    GuidString StartImage(int32_t screenId, int32_t version, const std::string& information, int32_t serverFlags);
    // The server ends the image; false for an unknown one.
    bool KillImage(const GuidString& guid);
    // Every running image owned by the named user, or by nobody with an empty name, as the clients'
    // active-image lists show; a client whose user is another finds its images locked. False when
    // no image runs.
    bool SetOwnerOfAll(const std::string& user);
    // Asks every logged-on client to show a new image of the screen ("Image Create Request").
    bool SendImageCreateRequest(int32_t screenId, int32_t version, const std::string& name,
                                const std::string& values);
    // Any message to every logged-on client, e.g. an unknown command code.
    bool SendToClients(MessageObject& message);
    // Told of each message as it is handed to the transport, on the server's own thread (see
    // QueuedSender); false when the server is not started.
    bool SetWriteObserver(std::function<void(const MessageObject&)> observer);

    // Images.
    std::vector<GuidString> GetImageGuids() const;
    bool HasImage(const GuidString& guid) const;
    bool SetFieldValue(const GuidString& guid, int32_t fieldId, const FieldValue& value);
    bool SetFieldState(const GuidString& guid, int32_t fieldId, int32_t state);
    bool SetGridCell(const GuidString& guid, int32_t fieldId, int col, long row, const FieldValue& value);
    bool SetFieldTitle(const GuidString& guid, int32_t fieldId, const std::string& title);
    bool SetFieldListText(const GuidString& guid, int32_t fieldId, const std::string& text);
    bool SendFullUpdate(const GuidString& guid);
    // From now on the full updates of every image carry the field's value as a double, whatever
    // the field's type, as a server whose definition of the field differs sends it (for a field
    // that is not a double field, a value of the wrong type); each image that has the field is sent
    // one at once. 0 ends it. The number of images sent one.
    int MistypeInFullUpdates(int32_t fieldId);
    bool SendIncrementalUpdate(const GuidString& guid);
    bool SkipSequence(const GuidString& guid);
    bool SendImageStatus(const GuidString& guid, int32_t statusCode);
    // One step of an update script: adds each delta to a numeric field of every image of the
    // screen, or to the next cells of a grid field (see GridCellSteps), and sends the incremental
    // updates.
    struct ScriptStep {
        int32_t screenId;
        int32_t fieldId;
        double delta;
        GridCellSteps grid = {};
    };
    int RunUpdateStep(const std::vector<ScriptStep>& steps);
    // Bad or oversized input as a hostile server sends it: "create-flood" (200 image create
    // requests for the quote screen), "huge-grid" (every grid of every image set to 1,000 columns
    // by 1,000,000 rows), "unended" (an update of every image without its end mark). False for
    // an unknown kind.
    bool SendHostile(const std::string& kind);
    // Sends count malformed incremental updates of every image (ServedImage::MakeMalformedUpdate);
    // how many were sent.
    int SendMalformedUpdates(int count);

    // Persistent objects by class and GUID, each with a name and the id of the user it belongs to.
    // A retrieve of the zero GUID with selector -1 lists the class's objects (ResultIsList); an
    // update without data renames an existing object.
    void PutObject(uint32_t objectClass, const GuidString& guid, std::vector<uint8_t> data,
                   const std::string& name = {}, int32_t userId = kOwnObjectsUserId);
    std::optional<std::vector<uint8_t>> GetObject(uint32_t objectClass, const GuidString& guid) const;
    // The GUID of the first object of the class with that name.
    std::optional<GuidString> FindObjectByName(uint32_t objectClass, const std::string& name) const;
    // The client versions the server accepts for an application: its object of class 200 holds a
    // 4-byte prefix (the text's length, little-endian) and the versions in the string-mapping
    // text form "a|b|c", NUL-terminated.
    void PutClientVersions(const GuidString& application, const std::vector<std::string>& versions);
    // An installer cut into parts: the header object holds the part count (32-bit, little-endian);
    // part k is the object whose GUID's first field is the header's plus k.
    void PutInstaller(const GuidString& installer, const std::vector<std::vector<uint8_t>>& parts);
    // The rows a list request (115) for the list id is answered with.
    void SetRequestList(int32_t listId, std::vector<ListColumn> columns, std::vector<ListRow> rows);

private:
    class Endpoint;
    enum class StepKind { Refuse, RefuseAndHold, Pend, PendAndHold, Hold, Drop, DropAfter, Ignore, Stall };
    struct Step {
        StepKind kind;
        int32_t type;
        int32_t command;
        uint32_t status = 0;
        std::string text;
        // Only a persistent-object request of this class takes the step.
        std::optional<uint32_t> objectClass = std::nullopt;
        // An Ignore step that sends what was held.
        bool releasesHeld = false;
    };
    struct Session {
        bool loggedOn = false;
    };
    struct RequestList {
        std::vector<ListColumn> columns;
        std::vector<ListRow> rows;
    };
    using Lock = std::unique_lock<std::recursive_mutex>;

    // Called by the endpoint on its dispatcher thread.
    // Holds the thread, the home of every connection's reads and the sender of every message,
    // until the stall (or the deafness) ends; while only deaf, it sends what is queued and the
    // heartbeats as they fall due.
    void WaitWhileStalled();
    void SendDeafHeartbeats();
    // A stall or the deafness began (held) or ended.
    void OnHoldChanged(bool held);
    void OnConnected(ConnectionId id);
    void OnDisconnected(ConnectionId id);
    void OnHeartbeat(MessageObject* message);
    bool OnMessage(MessageObject* message);
    void Handle(ConnectionId id, MessageObject* message);

    std::optional<Step> TakeStep(MessageObject& message);
    void Send(ConnectionId id, MessageObject& message);
    void SendToLoggedOn(MessageObject& message);
    void Reply(ConnectionId id, TransactionalMessageBase& request, TransactionalMessageBase& reply);
    void Refuse(ConnectionId id, TransactionalMessageBase& request, uint32_t status, const std::string& text);

    void SendPrompt(ConnectionId id);
    void OnLogon(ConnectionId id, LogonMessage& request);
    void OnImageRequest(ConnectionId id, ImageClientRequestMessage& request);
    // The ResultIsList reply's list message: every object of the class, in GUID order.
    void WriteObjectList(uint32_t objectClass, PersistentObjectRequestMessage& reply) const;
    void OnObjectRequest(ConnectionId id, PersistentObjectRequestMessage& request);
    void OnChangePassword(ConnectionId id, ChangePasswordMessage& request);

    void CreateImage(ConnectionId id, ImageClientRequestMessage& request, bool restore);
    void AcceptImageRequest(ConnectionId id, ImageClientRequestMessage& request, ServedImage& image,
                            bool withInterface);
    void EndImage(const GuidString& guid);
    ServedImage* FindImage(const GuidString& guid) const;
    // Runs the action on the image under the lock; false for an unknown image.
    template <class Action> bool WithImage(const GuidString& guid, Action action);
    void SendFullUpdateLocked(ServedImage& image);
    void SendIncrementalUpdateLocked(ServedImage& image);

    void SendImageLists(ConnectionId id);
    std::vector<ListRow> StockRows() const;
    ListRow ActiveRow(const ServedImage& image) const;
    void SendListChange(int32_t listId, const std::function<void(ListUpdateWriter&)>& write);

    std::string Describe(MessageObject& message) const;

    const ScriptedServerOptions options_;
    ScreenCatalogue screens_;
    Transcript transcript_;
    // What handling the current message adds to its transcript entry (the values a manual update
    // applied), under lock_.
    std::string handledNote_;
    // The current message took a Stall step, under lock_.
    bool stallAfterHandling_ = false;
    mutable std::recursive_mutex lock_;
    // The stall has a lock of its own: the dispatcher thread waits under it, and the test thread
    // ends the stall while it may hold lock_.
    std::mutex stallLock_;
    std::condition_variable stallChanged_;
    bool stalled_ = false;
    bool deaf_ = false;
    // Something was queued for sending while deaf.
    bool deafSendWanted_ = false;
    std::unique_ptr<Endpoint> endpoint_;
    int32_t connectionsAccepted_ = 0;
    std::vector<uint8_t> passwordDigest_;
    GuidString sessionGuid_;
    std::map<ConnectionId, Session> sessions_;
    bool silent_ = false;
    std::optional<std::pair<uint32_t, std::string>> logonRefusal_;
    int unansweredLogons_ = 0;
    std::deque<Step> steps_;
    bool holding_ = false;
    std::vector<std::pair<ConnectionId, std::unique_ptr<MessageObject>>> held_;
    std::vector<std::unique_ptr<ServedImage>> images_;
    // The field whose value the full updates carry as a text; 0: none.
    int32_t mistypedField_ = 0;
    std::vector<std::pair<int32_t, int32_t>> withdrawnScreens_;
    // "Server Flags" of the images started with flags, by GUID text.
    std::map<std::string, int32_t> serverFlags_;
    int32_t nextInstanceId_ = 1;
    struct StoredObject {
        std::vector<uint8_t> data;
        std::string name;
        int32_t userId = kOwnObjectsUserId;
        uint32_t timestamp = 0;
    };
    std::map<std::pair<uint32_t, std::string>, StoredObject> objects_;
    std::map<int32_t, RequestList> requestLists_;
    // Where each image's walk over a grid's cells stands, by image and update script line.
    std::map<std::pair<const ServedImage*, size_t>, long> gridCursors_;
};

} // namespace TheTovrik::testing

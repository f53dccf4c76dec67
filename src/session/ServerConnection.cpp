/*
 * Runs the connecting side of a session: Connect reads a bank into a list of servers, prepares the
 * tunnel relay if the bank wants one, names the connection and hands over to the base class.
 * OnConnectAttempt then tries the entry at serverIndex_, counts the attempt against it and steps
 * on to the next. The list, the index and the current address are shared under sessionLock_.
 * Notices go to the window if the session was made with one, otherwise to the sink.
 */
#include "session/ServerConnection.h"

#include "fields/DynamicListField.h"
#include "fields/RequestListNotify.h"
#include "lists/ListDefinition.h"
#include "lists/ListTransportSink.h"
#include "net/ChangePasswordMessage.h"
#include "net/ImageClientRequestMessage.h"
#include "net/ImageStatusMessage.h"
#include "net/ImageUpdateMessage.h"
#include "net/ListTransportMessage.h"
#include "net/LogonMessage.h"
#include "net/MessageTypes.h"
#include "net/PersistentObjectRequestMessage.h"
#include "net/RegularDispatchEntry.h"
#include "platform/gui/GuiTimerQueue.h"
#include "session/AsyncCommand.h"
#include "session/ClientDownload.h"
#include "session/HTTPTRelay.h"
#include "session/LogonCommand.h"
#include "session/ServerBankKeys.h"
#include "session/SessionWindow.h"
#include "session/TunnelSettings.h"
#include "util/Logger.h"
#include "util/Profile.h"
#include "util/ProfileSecret.h"
#include "util/TextCase.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>

namespace TheTovrik {

namespace {

// The profile's own key.
constexpr const char* kApplicationSection = "";
constexpr const char* kDefaultServerName = "SS1";
constexpr const char* kDefaultPortText = "8200";
// A server without a stored retry count: each attempt ends a cycle (1 would do the same).
constexpr const char* kDefaultRetryText = "0";
// ReadServers strips leading blanks, so a server without a stored value ends up with no extra
// specification.
constexpr const char* kDefaultUrlString = " ";

// The session of the application's server: what its list provider addresses.
constexpr ServerKey kDefaultServerKey{1, 0};

// Formats twice: the first pass only measures, the second writes. "TCP:%s:%d" with "SS1" and 8200
// measures 12, so the second pass gets 13 bytes, the last for the terminator that the string
// already has room for. A format error gives a negative length and an empty text. The arguments go
// through C varargs, so a std::string must be passed as c_str().
template <class... Args> std::string Format(const char* format, Args... args) {
    const int length = std::snprintf(nullptr, 0, format, args...);
    std::string text(static_cast<size_t>(std::max(length, 0)), '\0');
    std::snprintf(text.data(), text.size() + 1, format, args...);
    return text;
}

// Draws from the C runtime's generator, as the rotation always has.
struct RandGenerator {
    using result_type = unsigned int;
    // std::shuffle scales its draws by these bounds, so they must match what std::rand can return.
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return RAND_MAX; }
    result_type operator()() const { return static_cast<result_type>(std::rand()); }
};

} // namespace

// The connected bit is tested first, so a logged-on bit without it still reads as not connected:
// flags 3 give logged on, 1 negotiating, and both 0 and 2 not connected.
int LinkStatus::GetState() const {
    if (!(flags & kConnected))
        return kStateNotConnected;
    return (flags & kLoggedOn) ? kStateLoggedOn : kStateNegotiating;
}

ServerConnection::ServerConnection(SessionWindow* window, ConnectionNotifySink* sink)
    : BasicClient(window, nullptr, true), notifyWindow_(window), notifySink_(sink),
      sessionLock_("ServerConnection::sessionLock"), requestListNotifier_(kDefaultServerKey) {
    PublishLinkStatus();
    SetReconnectDelay(1);
    RegisterHandlers();
    registry_.Register(std::make_unique<ImageUpdateMessage>(0, GuidString(0)));
    registry_.Register(std::make_unique<ImageClientRequestMessage>(0, GuidString(0)));
    registry_.Register(std::make_unique<ImageStatusMessage>(0, GuidString(0)));
    registry_.Register(std::make_unique<LogonMessage>(LogonCommand::kLogon));
    registry_.Register(std::make_unique<ListTransportMessage>(0));
    // The same message class is registered a second time because list request notices travel under
    // a type of their own.
    registry_.Register(std::make_unique<ListTransportMessage>(0, MessageType::kListRequestNotice));
    registry_.Register(std::make_unique<PersistentObjectRequestMessage>(GuidString(0), 0, 0, 0));
    registry_.Register(std::make_unique<ChangePasswordMessage>(0));
    GetRegistryList().Add(&registry_);
    ReadSettings();
    // The provider is a pointer to a member of this session, which is why the destructor has to
    // take it back.
    RequestListNotify::SetListProvider(&requestListNotifier_);
}

ServerConnection::~ServerConnection() {
    // Another provider may have been installed since; only this session's own is removed, as it
    // would dangle.
    if (RequestListNotify::GetListProvider() == &requestListNotifier_)
        RequestListNotify::SetListProvider(nullptr);
    KillTimer(logonPromptTimer_);
    KillTimer(reconnectDelayTimer_);
    // No routine of the endpoint may run on what is taken down below.
    StopAndShutdown(false);
    StopActivity();
    // The relay's error sink captures this session and delivers messages through it, so the relay
    // goes while the handlers and the remaining members still exist.
    relay_.reset();
    GetDispatcher().ExpireTransactions(0, false);
    // The commands are walked in a list already taken off the table, so deleting one cannot
    // disturb the iteration.
    for (AsyncCommand* command : TakePendingCommands())
        command->DeleteOutermost();
    UnregisterHandlers();
    ClearLogon();
    // The server's lists end with the session that fed them.
    DynamicListField::ClearRegistry();
}

void ServerConnection::ReadSettings() {
    // A stored interval of zero or less leaves the base class's own interval in force; the same
    // holds for the server's heartbeat below.
    const int heartbeat = GetProfileInt(kApplicationSection, kHeartBeatInterval, 10);
    if (heartbeat > 0)
        SetHeartbeatMonitorInterval(heartbeat);
    const int serverHeartbeat = GetProfileInt(kApplicationSection, kServerHeartBeatInterval, 5);
    if (serverHeartbeat > 0)
        SetHeartbeatInterval(serverHeartbeat);
    writeHeartBeatMessages_ = GetProfileInt(kApplicationSection, kWriteHeartBeatMessages, 0) != 0;
    writeImageUpdateMessages_ = GetProfileInt(kApplicationSection, kWriteImageUpdateMessages, 0) != 0;
    initialReconnectDelay_ = GetProfileInt(kApplicationSection, kInitialReconnectDelay, 1);
    SetReconnectDelay(initialReconnectDelay_);
    maxConnectionRetry_ = GetProfileInt(kApplicationSection, kMaxConnectionRetry, 8);
    int requestTimeOut = GetProfileInt(kApplicationSection, kRequestTimeOut, 0);
    // Only an exact 0, stored or missing, is replaced. The 60 seconds are written back, so later
    // readings find them in the profile.
    if (requestTimeOut == 0) {
        requestTimeOut = kDefaultRequestTimeOut;
        WriteProfileInt(kApplicationSection, kRequestTimeOut, requestTimeOut);
    }
    requestTimeOut_ = requestTimeOut;
    SetConnectionTimeout(GetProfileInt(kApplicationSection, kConnectionTimeOut, kDefaultConnectionTimeoutMs));
}

// Each entry holds a raw pointer to this session, so whatever is registered here must also be
// taken out in UnregisterHandlers.
void ServerConnection::RegisterHandlers() {
    using Entry = RegularDispatchEntry<ServerConnection, MessageObject*>;
    MessageDispatcher& d = GetDispatcher();
    d.RegisterAnyCommand(MessageType::kImageUpdate,
                         std::make_unique<Entry>(this, &ServerConnection::OnImageUpdate));
    d.RegisterAnyCommand(MessageType::kImageClientRequest,
                         std::make_unique<Entry>(this, &ServerConnection::OnCommandReply));
    // This type has both an any-command handler and one for this single command, and each needs
    // its own removal.
    d.RegisterHandler(MessageType::kImageClientRequest, ImageRequestCode::ImageCreateRequest,
                      std::make_unique<Entry>(this, &ServerConnection::OnImageCreateRequest));
    d.RegisterAnyCommand(MessageType::kPersistentObjectRequest,
                         std::make_unique<Entry>(this, &ServerConnection::OnCommandReply));
    d.RegisterAnyCommand(MessageType::kListTransport,
                         std::make_unique<Entry>(this, &ServerConnection::OnListTransport));
    d.RegisterAnyCommand(MessageType::kListRequestNotice,
                         std::make_unique<Entry>(this, &ServerConnection::OnListRequestNotice));
    d.RegisterAnyCommand(MessageType::kImageStatus,
                         std::make_unique<Entry>(this, &ServerConnection::OnImageStatus));
    d.RegisterAnyCommand(MessageType::kLogon, std::make_unique<Entry>(this, &ServerConnection::OnLogonReply));
    d.RegisterHandler(MessageType::kConnectFailed, 0,
                      std::make_unique<Entry>(this, &ServerConnection::OnConnectionFailed));
    d.RegisterAnyCommand(MessageType::kChangePassword,
                         std::make_unique<Entry>(this, &ServerConnection::OnChangePasswordReply));
    // Messages of this type are made locally, by the error sink that SetUpHttpTunnel gives the
    // relay.
    d.RegisterHandler(HTTPTRelay::kErrorNoticeType, 0,
                      std::make_unique<Entry>(this, &ServerConnection::OnTunnelError));
}

void ServerConnection::UnregisterHandlers() {
    MessageDispatcher& d = GetDispatcher();
    for (int32_t type :
         {MessageType::kImageUpdate, MessageType::kImageClientRequest, MessageType::kPersistentObjectRequest,
          MessageType::kListTransport, MessageType::kListRequestNotice, MessageType::kImageStatus,
          MessageType::kLogon, MessageType::kChangePassword})
        d.UnregisterAnyCommand(static_cast<uint32_t>(type));
    d.UnregisterHandler(MessageType::kImageClientRequest, ImageRequestCode::ImageCreateRequest);
    d.UnregisterHandler(MessageType::kConnectFailed, 0);
    d.UnregisterHandler(HTTPTRelay::kErrorNoticeType, 0);
}

bool ServerConnection::ReadServerConfig(int, int bankIndex) {
    const std::optional<platform::RegKey> root = ServerBankKeys::FindBankRoot(bankIndex);
    // The box is shown before the lock is taken, since waiting for its answer under the lock would
    // block everyone who asks for the session's state. The previously read bank stays as it was.
    if (!root) {
        std::string text = kRegistryErrorText;
        NotifyBox(text, 0);
        Notify(SessionNotice::kClose, 0, 1);
        return false;
    }
    const std::string section = ServerBankKeys::BankSection(bankIndex);
    // Held until the new list, index and address agree, so the getters never see a half-read bank.
    KQLock_Guard guard(sessionLock_);
    bankIndex_ = bankIndex;
    bankName_ = GetProfileString(section, ServerBankKeys::kName);
    useTunnel_ = GetProfileInt(section, ServerBankKeys::kUseHttpTunnel, 0) != 0;
    // Saved now because reading the first server overwrites host_.
    const std::string previousHost = host_;
    ReadServers(bankIndex, *root);
    ChooseServer();
    // Connecting again prefers the server used last, if the bank still lists it, over the random
    // choice. The search runs after ChooseServer because a shuffle moves the entries.
    if (!previousHost.empty() && !servers_.empty()) {
        const auto found = std::find_if(servers_.begin(), servers_.end(),
                                        [&](const ServerEntry& entry) { return entry.name == previousHost; });
        if (found != servers_.end())
            serverIndex_ = static_cast<int>(found - servers_.begin());
    }
    // ChooseServer can overshoot in a bank of one server: a draw of 3 less the count of 1 leaves
    // index 2, which becomes 0 here.
    if (serverIndex_ < 0 || serverIndex_ >= static_cast<int>(servers_.size()))
        serverIndex_ = 0;
    if (!servers_.empty())
        MakeCurrent(servers_[static_cast<size_t>(serverIndex_)]);
    return true;
}

void ServerConnection::ReadServers(int bankIndex, platform::RegKey root) {
    servers_.clear();
    serverIndex_ = 0;
    // What was read goes back only into the user's own bank, the first server even when the bank
    // lacks its key, so that Connection Settings shows the server the session uses. Writing under
    // the user root for a bank of the machine would hide the machine's further servers from every
    // later reading.
    const bool writeBack = root == platform::kHKeyCurrentUser;
    for (int number = 0;; ++number) {
        const std::string section = ServerBankKeys::ServerSection(bankIndex, number);
        // Servers must be numbered without gaps: with Server0, Server1 and Server3 stored, reading
        // stops at the missing 2 and the last is never seen. Number 0 is read without this test,
        // so the list gets at least one entry, built from defaults if need be.
        if (number > 0 && !ServerBankKeys::SectionExists(root, section))
            break;
        ServerEntry entry;
        entry.name = GetProfileString(section, ServerBankKeys::kName, kDefaultServerName);
        const std::string port = GetProfileString(section, ServerBankKeys::kPort, kDefaultPortText);
        entry.port = std::atoi(port.c_str());
        const std::string retry = GetProfileString(section, ServerBankKeys::kRetry, kDefaultRetryText);
        entry.retry = std::atoi(retry.c_str());
        const std::string retryDelay = GetProfileString(section, ServerBankKeys::kRetryDelay);
        // Without a stored delay the entry keeps its default of 10 seconds, and the delay is not
        // among the values written back.
        if (!retryDelay.empty())
            entry.retryDelay = std::atoi(retryDelay.c_str());
        const std::string urlString =
            GetProfileString(section, ServerBankKeys::kUrlString, kDefaultUrlString);
        // Cuts leading blanks: " |x" becomes "|x". A text of blanks alone finds no position, and
        // the minimum turns that into the text's size, which gives an empty result instead of an
        // exception. The uncut text is what gets written back.
        entry.urlString = urlString.substr(std::min(urlString.find_first_not_of(' '), urlString.size()));
        if (writeBack) {
            WriteProfileString(section, ServerBankKeys::kName, entry.name.c_str());
            WriteProfileString(section, ServerBankKeys::kPort, std::to_string(entry.port).c_str());
            WriteProfileString(section, ServerBankKeys::kRetry, std::to_string(entry.retry).c_str());
            WriteProfileString(section, ServerBankKeys::kUrlString, urlString.c_str());
        }
        AppendEntry(std::move(entry), number == 0);
    }
}

// Adds one entry or, for the online service's host, its numbered hosts. As server 0 that host
// yields three entries, itself and numbers 1 and 2; at a later place it yields just the two
// numbered ones. The copies share the port, the retry values and the extra specification.
void ServerConnection::AppendEntry(ServerEntry entry, bool first) {
    // Done before the entry is moved into the list, after which its texts could no longer be read.
    if (first)
        MakeCurrent(entry);
    if (!EqualsIgnoringCase(entry.name, kOnlineServiceHost)) {
        servers_.push_back(std::move(entry));
        return;
    }
    if (first)
        servers_.push_back(entry);
    for (int number : {1, 2}) {
        ServerEntry numbered = entry;
        numbered.name = Format(kOnlineServiceNumberedHost, number);
        servers_.push_back(std::move(numbered));
    }
}

// Picks where the rotation starts. It relies on ReadServers having set serverIndex_ to 0, and its
// callers must check the range afterwards.
void ServerConnection::ChooseServer() {
    const int count = static_cast<int>(servers_.size());
    // A larger bank gets a random order instead of a random start, and the index stays at 0.
    if (count >= 5) {
        std::shuffle(servers_.begin(), servers_.end(), RandGenerator());
        return;
    }
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    // Draws 0 to 3 and folds once: with three servers a 3 becomes 0, so the first is twice as
    // likely as the others; with two, 2 and 3 become 0 and 1.
    serverIndex_ = std::rand() % 4;
    if (serverIndex_ >= count)
        serverIndex_ -= count;
}

// Copies the entry's address, so GetServerAddress still has an answer after the entry has been
// retired from the list.
void ServerConnection::MakeCurrent(const ServerEntry& entry) {
    host_ = entry.name;
    urlString_ = entry.urlString;
    port_ = entry.port;
    SetRetrySeconds(entry.retryDelay);
}

// Makes one attempt and then moves the rotation on, whatever the result. The lock is held
// throughout, so a new reading of the bank by another thread waits until the index and the
// counters are settled.
bool ServerConnection::OnConnectAttempt(MessageObject* notice) {
    if (!GetDispatcher().IsRunning())
        return false;
    KQLock_Guard guard(sessionLock_);
    connecting_ = true;
    // This attempt connects to nothing: it refills the list, schedules the next attempt and
    // leaves.
    if (servers_.empty()) {
        Notify(SessionNotice::kConnectionState, ConnectionState::kNoServers, 0);
        // Every entry was retired by a long outage: a fresh rotation of the bank is tried at the
        // next attempt instead of none ever again.
        if (const std::optional<platform::RegKey> root = ServerBankKeys::FindBankRoot(bankIndex_)) {
            ReadServers(bankIndex_, *root);
            ChooseServer();
            if (serverIndex_ < 0 || serverIndex_ >= static_cast<int>(servers_.size()))
                serverIndex_ = 0;
        }
        ScheduleRetry(-1);
        connecting_ = false;
        return false;
    }
    Notify(SessionNotice::kLogonStatus, LogonStatus::kAttempting, 0);
    ServerEntry* entry = &servers_[static_cast<size_t>(serverIndex_)];
    if (entry->attempts == 0)
        MakeCurrent(*entry);
    // With a tunnel the connect string names only the local relay, so the relay itself has to be
    // told which server is now meant.
    if (relay_)
        relay_->SetTarget(host_ + ":" + std::to_string(port_));
    NotifyText(SessionNotice::kStatusText, SessionNotice::kTextAttempt,
               Format(kAttemptFormat, entry->name.c_str(), attemptCount_));
    // Built anew for each attempt because the rotation may have changed the address since the last
    // one.
    SetName(BuildConnectString().c_str());
    const bool result = BasicClient::OnConnectAttempt(notice);
    // Looked up again instead of kept across the base class's call, since a pointer into the list
    // would dangle if the list had been refilled meanwhile.
    entry = &servers_[static_cast<size_t>(serverIndex_)];
    // Attempts on an entry with retry -1 are not counted at all, so they do not bring the
    // retries-made notice nearer either.
    if (entry->retry != -1) {
        // Counts over all servers, not per entry: with the default of 8, every eighth counted
        // attempt tells the window and starts the count again.
        if (++attemptCount_ == maxConnectionRetry_) {
            attemptCount_ = 0;
            Notify(SessionNotice::kConnectionState, ConnectionState::kRetriesMade, 0);
        }
        // With retry 2 and 4 cycles, the second attempt ends the first cycle and clears the
        // attempts, and the eighth ends the fourth cycle and removes the entry. With retry 0 or 1
        // every attempt ends a cycle, so the entry goes after four.
        if (++entry->attempts >= entry->retry) {
            if (++entry->cycleCount >= entry->cycles)
                servers_.erase(servers_.begin() + serverIndex_);
            else
                entry->attempts = 0;
        }
    }
    // Servers take turns attempt by attempt, wrapping to the first after the last; an entry's
    // retries are therefore spread over several rounds.
    if (!servers_.empty() && ++serverIndex_ >= static_cast<int>(servers_.size()))
        serverIndex_ = 0;
    connecting_ = false;
    return result;
}

// Joins the parts with bars: host SS1, port 8200, the secure setting on and the specification
// "x=1" give "TCP:SS1:8200|s_secure_c|x=1". Until the relay's port is known, a tunnelled bank
// names port 5400 on the local machine.
std::string ServerConnection::BuildConnectString() {
    // OnConnectAttempt calls this with the lock already held, so the lock must allow the same
    // thread to take it twice.
    KQLock_Guard guard(sessionLock_);
    std::string text = useTunnel_
                           ? Format("TCP:%s:%d", "localhost", relayPort_ ? relayPort_ : kTunnelDefaultPort)
                           : Format("TCP:%s:%d", host_.c_str(), port_);
    // Read from the application section, so the choice applies to every bank, and read at each
    // call, so a change takes effect at the next attempt.
    if (GetProfileInt(kApplicationSection, ServerBankKeys::kUseSecureConnection, 0) != 0)
        text += "|s_secure_c";
    if (!urlString_.empty()) {
        // A specification that brings its own leading bar does not get a second one.
        if (urlString_.front() != '|')
            text += "|";
        text += urlString_;
    }
    return text;
}

bool ServerConnection::Connect(int reserved, int bankIndex) {
    if (IsConnected(GetConnectionId()))
        return false;
    checkClientVersion_ = true;
    if (!ReadServerConfig(reserved, bankIndex))
        return false;
    // Needs the tunnel flag, host and port that ReadServerConfig has just stored.
    SetUpHttpTunnel();
    SetName(BuildConnectString().c_str());
    // The relay's port is known only once it is open, so the name set above, with the default
    // port, is replaced.
    if (relay_) {
        relay_->Open();
        SetTunnelRelayPort(relay_->GetRelayPort());
        SetName(BuildConnectString().c_str());
    }
    return BasicClient::Connect(nullptr);
}

bool ServerConnection::Disconnect() {
    // Not under the session lock: the image lists' subscribers ask the session for its user while
    // they hold a list's lock, and resetting the lists takes those locks.
    SetFlags(0);
    // With no open connection the list sinks and the pending commands are left alone, and only the
    // base class is told.
    if (!IsConnected(GetConnectionId())) {
        BasicClient::Disconnect(false);
        return false;
    }
    ResetListSinks();
    for (AsyncCommand* command : TakePendingCommands())
        command->DeleteOutermost();
    BasicClient::Disconnect(false);
    return true;
}

bool ServerConnection::IsTimedOut(const AsyncCommand& command) {
    return command.GetState() == AsyncCommandState::Failed && command.HasTimedOut();
}

// Outages are recognised by the exact error text, so code that fails a command for a lost link
// must use these same constants.
bool ServerConnection::IsLostToOutage(const AsyncCommand& command) {
    if (command.GetState() != AsyncCommandState::Failed)
        return false;
    if (command.GetErrorText() == kConnectionClosedText)
        return true;
    // A send fails also for a message that cannot be packed: only with the link down, or not
    // logged on yet, is it an outage that a logon will follow.
    return command.GetErrorText() == AsyncCommand::kSendFailedText &&
           (!IsConnected(GetConnectionId()) || GetLinkStatus().GetState() != LinkStatus::kStateLoggedOn);
}

void ServerConnection::SetLogon(std::string userName, const PasswordDigest& password) {
    KQLock_Guard guard(sessionLock_);
    userName_ = std::move(userName);
    password_ = password;
}

void ServerConnection::ClearLogon() {
    KQLock_Guard guard(sessionLock_);
    userName_.clear();
    password_.Wipe();
}

std::string ServerConnection::GetUserName() {
    KQLock_Guard guard(sessionLock_);
    return userName_;
}

bool ServerConnection::HasPassword() {
    KQLock_Guard guard(sessionLock_);
    return password_.GetLength() > 0;
}

// The three values are copied under one lock, so they belong to the same server even while the
// rotation is changing it.
bool ServerConnection::GetServerAddress(std::string& host, std::string& urlString, int& port) {
    KQLock_Guard guard(sessionLock_);
    host = host_;
    urlString = urlString_;
    port = port_;
    return true;
}

LinkStatus ServerConnection::GetLinkStatus() {
    KQLock_Guard guard(sessionLock_);
    return linkStatus_;
}

// Returns a copy, which the caller can walk while attempts retire entries from the real list.
std::vector<ServerEntry> ServerConnection::GetServers() {
    KQLock_Guard guard(sessionLock_);
    return servers_;
}

// Fits the list only at the moment of the call: an attempt between this and GetServers may shift
// or shorten it, so check the range before indexing.
int ServerConnection::GetServerIndex() {
    KQLock_Guard guard(sessionLock_);
    return serverIndex_;
}

int ServerConnection::GetBankIndex() {
    KQLock_Guard guard(sessionLock_);
    return bankIndex_;
}

std::string ServerConnection::GetBankName() {
    KQLock_Guard guard(sessionLock_);
    return bankName_;
}

// A port of 0 means not known yet and makes BuildConnectString fall back to the default tunnel
// port.
void ServerConnection::SetTunnelRelayPort(int port) {
    KQLock_Guard guard(sessionLock_);
    relayPort_ = port;
}

bool ServerConnection::LoadClient(const GuidString& installer) {
    clientLoadRequested_ = true;
    return ClientDownload::Start(std::make_shared<ClientDownload>(notifyWindow_.Get(), installer), kDefaultServerKey);
}

// The text is whatever lies between the read position and the end of the message. The sender
// writes bare bytes without length or terminator and seeks to the body, so nothing may be read
// from the message before this.
bool ServerConnection::OnTunnelError(MessageObject* message) {
    std::string text(reinterpret_cast<const char*>(message->GetBuffer()) + message->Tell(),
                     static_cast<size_t>(message->GetSize() - message->Tell()));
    NotifyBox(text, 0);
    return false;
}

// Kept in the session as well, because the relay may not exist yet; SetUpHttpTunnel passes it on
// when it makes one.
void ServerConnection::SetTunnelCredentialPrompt(std::function<bool(bool, std::string&, std::string&)> prompt) {
    tunnelPrompt_ = std::move(prompt);
    if (relay_)
        relay_->SetCredentialPrompt(tunnelPrompt_);
}

void ServerConnection::SetUpHttpTunnel() {
    KQLock_Guard guard(sessionLock_);
    if (!useTunnel_) {
        relay_.reset();
        relayPort_ = 0;
        return;
    }
    // A port from an earlier connection must not end up in the connect string before Connect has
    // opened the relay.
    relayPort_ = 0;
    // A relay from an earlier Connect is reused. The callbacks are set only when it is made, while
    // the settings below are applied every time.
    if (!relay_) {
        relay_ = std::make_unique<HTTPTRelay>();
        relay_->SetCredentialPrompt(tunnelPrompt_);
        // The relay's threads may not show a box: the text goes the way of a received message,
        // to the window thread when there is a window.
        relay_->SetErrorSink([this](const std::string& text) {
            auto notice = std::make_unique<MessageObject>(HTTPTRelay::kErrorNoticeType, 0, 0, true);
            notice->Write(text.data(), static_cast<int32_t>(text.size()));
            notice->SeekToBody();
            // Successful delivery takes over the message; otherwise the pointer keeps it and
            // deletes it on return.
            if (DeliverMessage(notice.get()))
                notice.release();
        });
    }
    TunnelSettings settings = TunnelSettings::Read();
    if (!relay_->SetUrl(settings.Url))
        relay_->SetUrl(TunnelSettings::kDefaultUrl);
    // A password written into the URL moves to the secret store, out of the settings file.
    if (relay_->MoveUrlPassword(settings.Url))
        settings.Write();
    else if (std::optional<std::string> password =
                 GetProfileSecret(kApplicationSection, TunnelSettings::kTunnelPassword))
        relay_->SetServerPassword(*password);
    // The default here is 0, not the 10 of ReadSettings, so the relay keeps its own poll time-out
    // unless an interval is stored.
    const int heartBeat = GetProfileInt(kApplicationSection, kHeartBeatInterval, 0);
    if (heartBeat != 0)
        relay_->SetPollTimeOut(heartBeat * HTTPTRelay::kPollTimeOutPerHeartBeat);
    if (!settings.ProxyServerName.empty())
        relay_->SetProxyFields(settings.ProxyServerName + ":" + std::to_string(settings.ProxyServerPort),
                               settings.ProxyUserName, settings.ProxyPassword);
    // The first server to reach; OnConnectAttempt updates it as the rotation moves on.
    relay_->SetTarget(host_ + ":" + std::to_string(port_));
}

void ServerConnection::Notify(uint32_t message, uintptr_t wParam, intptr_t lParam, bool windowOnly) {
    // A session made with a window never falls back to the sink, even after the window has gone:
    // the notice is then logged and dropped.
    if (HasWindow())
        PostToWindow({message, wParam, lParam, {}});
    else if (notifySink_ && !windowOnly)
        notifySink_->Notify(message, wParam, lParam, 0);
}

// Unlike Notify, this is window-only by default, so the sink hears of a text only when the caller
// passes false.
void ServerConnection::NotifyText(uint32_t message, uintptr_t wParam, const std::string& text,
                                  bool windowOnly) {
    if (HasWindow())
        PostToWindow({message, wParam, 0, text});
    else if (notifySink_ && !windowOnly)
        notifySink_->Notify(message, wParam, reinterpret_cast<intptr_t>(new std::string(text)), 0);
}

intptr_t ServerConnection::NotifySend(uint32_t message, uintptr_t wParam, intptr_t lParam, intptr_t sinkExtra) {
    if (HasWindow())
        return SendToWindow({message, wParam, lParam, {}});
    // The sink's reaction is not passed back, so the caller gets 0 on this path too.
    if (notifySink_)
        notifySink_->Notify(message, wParam, lParam, sinkExtra);
    return 0;
}

intptr_t ServerConnection::NotifyBox(const std::string& text, intptr_t style, intptr_t sinkExtra) {
    // A box shown while the pending commands fail for a lost connection would hold its handling
    // in the box's own loop, the link not yet closed nor the reconnection scheduled: a box that
    // asks nothing is told once the handling has ended.
    constexpr intptr_t kOkOnly = 0;
    // Handed back for a box that is only posted, as nobody has answered it yet.
    constexpr intptr_t kOkAnswer = 1;
    if (HasWindow() && failingPending_ && style == kOkOnly) {
        PostToWindow({SessionNotice::kMessageBox, 0, style, text});
        return kOkAnswer;
    }
    if (HasWindow())
        return SendToWindow({SessionNotice::kMessageBox, 0, style, text});
    // The sink gets the address of the caller's own string, not a heap copy as in NotifyText, so
    // it must not keep it or delete it.
    if (notifySink_)
        notifySink_->Notify(SessionNotice::kMessageBox, reinterpret_cast<uintptr_t>(&text), style, sinkExtra);
    return 0;
}

bool ServerConnection::PostToWindow(SessionNote note) {
    if (SessionWindow* window = notifyWindow_.Get())
        return window->PostNotice(std::move(note));
    LogDroppedNotice(note.message);
    return false;
}

// When the window is gone the answer is 0, which differs from the 1 given for a postponed box.
intptr_t ServerConnection::SendToWindow(const SessionNote& note) {
    if (SessionWindow* window = notifyWindow_.Get())
        return window->SendNotice(note);
    LogDroppedNotice(note.message);
    return 0;
}

void ServerConnection::LogDroppedNotice(uint32_t message) {
    KQ_LOG(LogId::MessagingTrace, "SESSION: notice " + std::to_string(message) + " dropped: the window is gone");
}

// Resets the caller's id through the reference, with 0 meaning no timer, so a second call does
// nothing.
void ServerConnection::KillTimer(int& id) {
    if (id != 0)
        platform::GuiTimerQueue::Instance().Remove(id);
    id = 0;
}

} // namespace TheTovrik

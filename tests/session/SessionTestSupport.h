#pragma once

#include "../dialogs/ServerBankTestFolder.h"
#include "../net/SharedClock.h"
#include "net/BasicServer.h"
#include "net/ChangePasswordMessage.h"
#include "net/ImageClientRequestMessage.h"
#include "net/ImageUpdateMessage.h"
#include "net/LogonMessage.h"
#include "net/MessageTypeRegistry.h"
#include "net/RegularDispatchEntry.h"
#include "session/ServerConnection.h"
#include "session/ServerConnectionDirectory.h"
#include "session/ServerImageSink.h"
#include "session/SessionWindow.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace TheTovrik::testing {

inline std::string AppKey() {
    return "\n[Software\\TheTOVRIK\\MorvelantDesktop]\n";
}
inline std::string BankKey(int bank) {
    return "\n[Software\\TheTOVRIK\\MorvelantDesktop\\Server Bank" + std::to_string(bank) + "]\n";
}
inline std::string ServerKeyOf(int bank, int server) {
    return "\n[Software\\TheTOVRIK\\MorvelantDesktop\\Server Bank" + std::to_string(bank) + "\\Server" +
           std::to_string(server) + "]\n";
}
// Bank 0 with one server on the loopback interface at the port, retried every second without end;
// bankValues go into the bank's key.
inline std::string LoopbackBank(const std::string& name, uint16_t port, const std::string& bankValues = {}) {
    return BankKey(0) + "\"Name\"=\"" + name + "\"\n" + bankValues + ServerKeyOf(0, 0) +
           "\"Name\"=\"127.0.0.1\"\n\"Port\"=\"" + std::to_string(port) + "\"\n\"Retry\"=\"-1\"\n\"RetryDelay\"=\"1\"\n";
}
// Application values that keep the framework's own timers out of a test.
inline std::string QuietApplication(const std::string& more = {}) {
    return AppKey() + "\"HeartBeatInterval\"=dword:00000000\n\"ServerHeartBeatInterval\"=dword:00000000\n" +
           more;
}

// One notice the window received, its text taken over.
struct Notice {
    uint32_t message = 0;
    uintptr_t wParam = 0;
    std::string text;
    bool operator==(const Notice&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Notice& notice) {
    return out << std::hex << "0x" << notice.message << std::dec << " " << notice.wParam << " \""
               << notice.text << "\"";
}

// The main window of the tests: collects what the session posts from any thread; the test
// thread plays the window thread and pumps, handing received messages back to the session.
class FakeSessionWindow final : public SessionWindow {
public:
    ~FakeSessionWindow() override {
        for (MessageObject* message : held_)
            delete message;
    }

    bool PostReceived(std::unique_ptr<MessageObject>& message) override {
        Posted posted;
        posted.note.message = kReceivedMessage;
        posted.received = std::move(message);
        return Post(std::move(posted));
    }
    bool PostNotice(SessionNote note) override {
        if (onPost)
            onPost(note);
        Posted posted;
        posted.note = std::move(note);
        return Post(std::move(posted));
    }
    intptr_t SendNotice(const SessionNote& note) override {
        sent.push_back({note.message, note.message == SessionNotice::kMessageBox ? 0 : note.wParam, note.text});
        if (onSend)
            onSend(note.message, note.wParam);
        return answer ? answer(note.message, note.wParam) : 6;
    }

    // Handles everything posted so far; received messages of a held type wait in `held_`.
    void Pump() {
        for (;;) {
            Posted posted;
            {
                std::lock_guard guard(lock_);
                if (queue_.empty())
                    return;
                posted = std::move(queue_.front());
                queue_.pop_front();
            }
            Handle(std::move(posted));
        }
    }

    // Pumps until the predicate holds; false when nothing more came for a minute.
    bool PumpUntil(const std::function<bool()>& done) {
        for (;;) {
            Pump();
            if (done())
                return true;
            std::unique_lock guard(lock_);
            if (!changed_.wait_for(guard, std::chrono::seconds(60), [&] { return !queue_.empty(); }))
                return false;
        }
    }
    bool PumpUntilNotice(uint32_t message, uintptr_t wParam) {
        return PumpUntil([&] { return Has(message, wParam); });
    }
    bool Has(uint32_t message, uintptr_t wParam) const {
        for (const Notice& notice : notices)
            if (notice.message == message && notice.wParam == wParam)
                return true;
        return false;
    }
    // The notices of the given numbers, in order.
    std::vector<Notice> Only(std::initializer_list<uint32_t> messages) const {
        std::vector<Notice> kept;
        for (const Notice& notice : notices)
            if (std::find(messages.begin(), messages.end(), notice.message) != messages.end())
                kept.push_back(notice);
        return kept;
    }

    ServerConnection* session = nullptr;
    std::vector<int32_t> holdTypes;
    std::vector<MessageObject*> held_;
    std::vector<Notice> notices;
    std::vector<Notice> sent;
    std::vector<int32_t> dispatchedTypes;
    std::function<void(uint32_t, uintptr_t)> onSend;
    // Called on the posting thread with each notice as it is posted; set before the session runs.
    std::function<void(const SessionNote&)> onPost;
    // What a sent message is answered with; 6 without it.
    std::function<intptr_t(uint32_t, uintptr_t)> answer;

private:
    struct Posted {
        SessionNote note;
        std::unique_ptr<MessageObject> received;
    };

    bool Post(Posted posted) {
        {
            std::lock_guard guard(lock_);
            queue_.push_back(std::move(posted));
        }
        // Told after the lock is let go: a pump woken under it would only wait for it again.
        changed_.notify_all();
        return true;
    }

    void Handle(Posted posted) {
        if (posted.received) {
            const int32_t type = posted.received->GetType();
            if (std::find(holdTypes.begin(), holdTypes.end(), type) != holdTypes.end()) {
                held_.push_back(posted.received.release());
                return;
            }
            dispatchedTypes.push_back(type);
            session->DispatchPosted(posted.received.get());
            return;
        }
        notices.push_back({posted.note.message, posted.note.wParam, posted.note.text});
    }

    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::deque<Posted> queue_;
};

// Logs the window's session on as "trader" with the password "secret"; false when that fails.
inline bool LogOnAsTrader(FakeSessionWindow& window) {
    std::string password = "secret";
    window.session->SetLogon("trader", PasswordDigest(password, 0));
    return window.session->Connect(-1, 0) && window.PumpUntilNotice(SessionNotice::kLoggedOn, 0);
}

// Files the session under every server key, as the application does in single-server mode.
class SessionDirectory final : public ServerConnectionDirectory {
public:
    explicit SessionDirectory(ServerConnection& session) : session_(session) { Install(this); }
    ~SessionDirectory() override { Install(nullptr); }
    CommandConnection* GetServerConnection(const ServerKey&) override { return &session_; }

private:
    ServerConnection& session_;
};

// What the image side of the session was told.
class RecordingImageSink final : public ServerImageSink {
public:
    void OnImageUpdate(MessageObject& message) override {
        journal.push_back("update " + std::to_string(message.GetCmd()));
    }
    void OnImageStatus(MessageObject& message) override {
        journal.push_back("status " + std::to_string(message.GetCmd()));
    }
    void OnImageCreateRequest(const ImageCreateRecord& record) override {
        journal.push_back("create " + std::to_string(record.value1) + " " + record.text);
    }
    void OnConnectionLost() override { journal.push_back("lost"); }
    void SetConnectionId(ConnectionId id) override { connectionId = id; }

    std::vector<std::string> journal;
    ConnectionId connectionId;
};

// A logon server on the loopback interface, scripted by the test: it prompts each new
// connection with the next GUID of its list and answers logon, password and image requests as
// told, recording every request.
class LoopbackLogonServer final : public BasicServer {
public:
    struct LogonRequest {
        std::string userName;
        std::vector<uint8_t> password;
        GuidString guid{0};
        ObjectId transactionId;
    };

    LoopbackLogonServer() : BasicServer(nullptr, true) {
        registry_.Register(std::make_unique<LogonMessage>(3));
        registry_.Register(std::make_unique<ImageClientRequestMessage>(0, GuidString(0)));
        registry_.Register(std::make_unique<ChangePasswordMessage>(0));
        GetRegistryList().Add(&registry_);
        GetDispatcher().SetDefaultEntry(
            std::make_unique<RegularDispatchEntry<LoopbackLogonServer, MessageObject*>>(
                this, &LoopbackLogonServer::OnRequest));
        Listen("TCP:0:127.0.0.1");
    }
    ~LoopbackLogonServer() override {
        Shutdown(false);
        StopActivity();
    }

    bool HandleConnect(MessageObject* notice) override {
        std::lock_guard guard(lock_);
        connections_.push_back(notice->GetConnectionId());
        if (prompt_) {
            LogonMessage prompt(LogonMessage::kCommandWithoutRecord);
            prompt.SetGuid(promptGuids_[std::min(connections_.size(), promptGuids_.size()) - 1]);
            prompt.SetTextA(environment_);
            SendMessage(&prompt, notice->GetConnectionId(), 0);
        }
        changed_.notify_all();
        return false;
    }

    bool OnRequest(MessageObject* message) {
        std::lock_guard guard(lock_);
        if (auto* logon = dynamic_cast<LogonMessage*>(message)) {
            logons_.push_back({logon->ApplyToText(logon->GetText1()), logon->GetPasswordData(),
                               logon->GetGuid(), logon->GetTransactionId()});
            changed_.notify_all();
            if (!answerLogons_)
                return false;
            LogonMessage reply(refuseReason_ < 0 ? 0 : 1);
            reply.SetTransactionId(logon->GetTransactionId());
            if (refuseReason_ >= 0) {
                reply.SetErrorCode(static_cast<uint32_t>(refuseReason_));
                reply.SetText1(refuseText_);
            }
            SendMessage(&reply, message->GetConnectionId(), 0);
        } else if (auto* change = dynamic_cast<ChangePasswordMessage*>(message)) {
            changes_.push_back(change->GetPasswordData2());
            ChangePasswordMessage reply(acceptPasswordChange_ ? 0 : 1);
            reply.SetTransactionId(change->GetTransactionId());
            if (!acceptPasswordChange_) {
                reply.SetErrorCode(12);
                reply.SetText1("Password used before");
            }
            SendMessage(&reply, message->GetConnectionId(), 0);
        } else if (auto* request = dynamic_cast<ImageClientRequestMessage*>(message)) {
            requests_.push_back(request->GetTransactionId());
            requestConnections_.push_back(message->GetConnectionId());
        }
        changed_.notify_all();
        return false;
    }

    void SetPrompt(bool prompt, std::vector<GuidString> guids, std::string environment = "Production") {
        std::lock_guard guard(lock_);
        prompt_ = prompt;
        promptGuids_ = std::move(guids);
        environment_ = std::move(environment);
    }
    void SetRefusal(int reason, std::string text = {}) {
        std::lock_guard guard(lock_);
        refuseReason_ = reason;
        refuseText_ = std::move(text);
    }
    // Off: logon requests are written down and never answered.
    void SetAnswerLogons(bool answer) {
        std::lock_guard guard(lock_);
        answerLogons_ = answer;
    }
    void SetAcceptPasswordChange(bool accept) {
        std::lock_guard guard(lock_);
        acceptPasswordChange_ = accept;
    }

    // Each waits until the count is reached, at most a minute.
    bool WaitFor(const std::function<bool()>& done) {
        std::unique_lock guard(lock_);
        return changed_.wait_for(guard, std::chrono::seconds(60), done);
    }
    ConnectionId WaitForConnection(size_t count) {
        WaitFor([&] { return connections_.size() >= count; });
        std::lock_guard guard(lock_);
        return connections_.size() >= count ? connections_[count - 1] : ConnectionId();
    }
    std::vector<LogonRequest> WaitForLogons(size_t count) {
        WaitFor([&] { return logons_.size() >= count; });
        std::lock_guard guard(lock_);
        return logons_;
    }
    std::vector<ObjectId> WaitForRequests(size_t count) {
        WaitFor([&] { return requests_.size() >= count; });
        std::lock_guard guard(lock_);
        return requests_;
    }
    std::vector<std::vector<uint8_t>> WaitForChanges(size_t count) {
        WaitFor([&] { return changes_.size() >= count; });
        std::lock_guard guard(lock_);
        return changes_;
    }
    // Answers the request with the given index; a pending result names it in its body.
    void Reply(size_t index, int32_t cmd, uint32_t status = 0, std::string text = {}) {
        std::lock_guard guard(lock_);
        ImageClientRequestMessage reply(cmd, GuidString(0));
        if (cmd == ImageRequestCode::ResultPending) {
            ObjectId other;
            other.NewTransactionId();
            reply.SetTransactionId(other);
            reply.Pack();
            reply.SeekToBody();
            requests_[index].Write(reply);
        } else {
            reply.SetTransactionId(requests_[index]);
            reply.SetErrorCode(status);
            reply.SetText1(std::move(text));
        }
        SendMessage(&reply, requestConnections_[index], 0);
    }
    size_t ConnectionCount() {
        std::lock_guard guard(lock_);
        return connections_.size();
    }

private:
    MessageTypeRegistry registry_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<ConnectionId> connections_;
    std::vector<LogonRequest> logons_;
    std::vector<ObjectId> requests_;
    std::vector<ConnectionId> requestConnections_;
    std::vector<std::vector<uint8_t>> changes_;
    bool prompt_ = true;
    std::vector<GuidString> promptGuids_{GuidString(0x5E55)};
    std::string environment_ = "Production";
    int refuseReason_ = -1;
    std::string refuseText_;
    bool acceptPasswordChange_ = true;
    bool answerLogons_ = true;
};

} // namespace TheTovrik::testing

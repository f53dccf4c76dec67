#pragma once

#include "../net/WireBytes.h"
#include "RecordingImageUI.h"
#include "net/ImageClientRequestMessage.h"
#include "net/MessageTypes.h"
#include "net/PersistentObjectRequestMessage.h"
#include "net/TransactionalMessageBase.h"
#include "session/AsyncCommandChain.h"
#include "session/AsyncCommandType.h"
#include "session/CommandConnection.h"
#include "session/ServerConnectionDirectory.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace TheTovrik::testing {

// A session that keeps transactions as the dispatcher would and sends nothing.
class FakeServerConnection final : public CommandConnection {
public:
    struct Filed {
        std::unique_ptr<DispatchEntry> entry;
        int32_t timeout = 0;
    };

    void LogMessage(MessageObject& message, bool outgoing) override {
        logged.push_back({message.GetType(), outgoing});
    }
    int32_t GetRequestTimeOut() const override { return requestTimeOut; }
    ConnectionId GetConnectionId() override { return connectionId; }
    bool SendTransaction(MessageObject* message, ConnectionId id, std::unique_ptr<DispatchEntry>&& entry,
                         int32_t timeoutSeconds) override {
        if (id.IsNone() || !sendSucceeds) {
            return false;
        }
        sentTypes.push_back(message->GetType());
        if (auto* request = dynamic_cast<ImageClientRequestMessage*>(message)) {
            sentImageGuids.push_back(request->GetImageGuid().GetText());
            request->Pack();
            const std::vector<uint8_t> frame = Bytes(*request);
            // What follows the transaction header: the same in every run.
            const size_t offset = MessageObject::kHeaderSize + request->GetTransactionHeaderLength();
            sentBodies.emplace_back(frame.begin() + static_cast<std::ptrdiff_t>(offset), frame.end());
            sentCommands.push_back(request->GetCmd());
            sentTexts.push_back(request->GetText1() + "|" + request->GetText2());
        }
        if (auto* request = dynamic_cast<PersistentObjectRequestMessage*>(message))
            sentObjectGuids.push_back(request->GetObjectGuid().GetText());
        sentOn.push_back(id);
        transactions[message->GetTransactionId()] = {std::move(entry), timeoutSeconds};
        return true;
    }
    bool AddTransaction(const ObjectId& id, std::unique_ptr<DispatchEntry>&& entry,
                        int32_t timeoutSeconds) override {
        ++refiled;
        transactions[id] = {std::move(entry), timeoutSeconds};
        return true;
    }
    void RegisterCommand(uint32_t transactionNumber, AsyncCommand* command) override {
        pending[transactionNumber] = command;
    }
    void FailTimedOut(uint32_t transactionNumber) override { timedOut.push_back(transactionNumber); }

    // The dispatcher's lapse: the transaction is removed, then its entry called without a message.
    bool Lapse(const ObjectId& id) {
        auto found = transactions.find(id);
        std::unique_ptr<DispatchEntry> entry = std::move(found->second.entry);
        transactions.erase(found);
        return entry->Invoke(nullptr);
    }

    int32_t requestTimeOut = 45;
    ConnectionId connectionId{7, 0};
    bool sendSucceeds = true;
    int refiled = 0;
    std::vector<uint32_t> timedOut;
    std::vector<std::pair<int32_t, bool>> logged;
    std::vector<int32_t> sentTypes;
    std::vector<std::string> sentImageGuids;
    std::vector<std::vector<uint8_t>> sentBodies;
    std::vector<int32_t> sentCommands;
    std::vector<std::string> sentTexts;
    std::vector<std::string> sentObjectGuids;
    std::vector<ConnectionId> sentOn;
    std::map<ObjectId, Filed> transactions;
    std::map<uint32_t, AsyncCommand*> pending;
};

class FakeDirectory final : public ServerConnectionDirectory {
public:
    FakeDirectory() { Install(this); }
    ~FakeDirectory() override { Install(nullptr); }

    CommandConnection* GetServerConnection(const ServerKey& key) override {
        requested.push_back(key);
        return available ? &connection : nullptr;
    }

    FakeServerConnection connection;
    bool available = true;
    std::vector<ServerKey> requested;
};

// An owning image that reports the request rows and the chain's result.
using RecordingImage = RecordingImageUI;

class RecordingNotification final : public CommandNotification {
public:
    RecordingNotification(Journal& journal, std::string name) : journal_(journal), name_(std::move(name)) {}
    void Notify(AsyncCommand* command) override {
        journal_.Add("notify " + name_ + " " + std::to_string(static_cast<int>(command->GetState())) + " " +
                     std::to_string(command->GetErrorCode()) + " " + command->GetErrorText());
    }

private:
    Journal& journal_;
    std::string name_;
};

// An image request of request code 100 to the server (1, 0).
class TestCommand final : public AsyncCommandType<ImageClientRequestMessage> {
public:
    TestCommand(ImageUI* owner, Journal& journal, std::string name, bool* deleted = nullptr)
        : AsyncCommandType(owner), journal_(journal), name_(std::move(name)), deleted_(deleted) {
        SetServerKey(ServerKey(1, 0));
        SetNotification(std::make_unique<RecordingNotification>(journal, name_));
    }
    ~TestCommand() override {
        if (deleted_) {
            *deleted_ = true;
        }
    }

    bool Execute() override {
        journal_.Add("execute " + name_);
        TransactionalMessageBase request(MessageType::kImageClientRequest, 100, 0, 1);
        request.SetConnectionId(static_cast<uint32_t>(GetServerKey().GetHostId()),
                                static_cast<uint32_t>(GetServerKey().GetIndex()));
        return Send(request);
    }
    std::string GetName() override { return name_; }

private:
    Journal& journal_;
    std::string name_;
    bool* deleted_;
};

class TestChain final : public AsyncCommandChain {
public:
    TestChain(ImageUI* owner, Journal& journal, bool* deleted = nullptr)
        : AsyncCommandChain(owner, ServerKey(1, 0)), deleted_(deleted) {
        SetNotification(std::make_unique<RecordingNotification>(journal, "chain"));
    }
    ~TestChain() override {
        if (deleted_) {
            *deleted_ = true;
        }
    }
    std::string GetName() override { return "Test Chain"; }

private:
    bool* deleted_;
};

inline std::unique_ptr<TransactionalMessageBase> MakeReply(int32_t type, int32_t cmd, uint32_t status = 0,
                                                           std::string text = {}) {
    auto reply = std::make_unique<TransactionalMessageBase>(type, cmd, status, 1);
    reply->SetText1(std::move(text));
    return reply;
}

} // namespace TheTovrik::testing

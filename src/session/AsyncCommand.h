#pragma once

#include "net/Dispatcher.h"
#include "net/ObjectId.h"
#include "net/ServerKey.h"
#include "platform/Guarded.h"
#include "session/AsyncCommandState.h"
#include "session/CommandNotification.h"

#include <cstdint>
#include <memory>
#include <string>

namespace TheTovrik {

class ImageUI;
class MessageObject;
class TransactionalMessageBase;

// One request to a server: builds its message, sends it with a transaction id and a time-out,
// waits on the window thread for the reply and records the outcome. A stand-alone command owns
// itself and deletes itself when it has finished; a step of a chain is owned by the chain.
// Outcomes are reported through the state, the error code and text and the notification. A
// command may be dropped without telling anyone (a disconnect, a cancel): whoever keeps one it
// does not own holds it through a guarded handle.
class AsyncCommand : public virtual platform::GuardedTarget {
public:
    static constexpr int32_t kSendFailedCode = -1;
    static constexpr const char* kSendFailedText = "Unable to send message to server";
    static constexpr const char* kNoErrorDetails = "no error details";

    // owner: the image the command serves, or null; the key under which an owner's pending
    // commands are cancelled.
    explicit AsyncCommand(ImageUI* owner);
    virtual ~AsyncCommand();
    AsyncCommand(const AsyncCommand&) = delete;
    AsyncCommand& operator=(const AsyncCommand&) = delete;

    // Builds the request and sends it; true when it went out. A false return has already
    // completed the command through OnFailed, also when no session was found for its server.
    virtual bool Execute() = 0;
    virtual std::string GetName() = 0;
    // Tells the notification, then moves the owning chain on or deletes the command.
    virtual void OnSucceeded(MessageObject* reply);
    // Tells the notification, then lets the owning chain evaluate or deletes the command.
    virtual void OnFailed(MessageObject* reply);
    // Whether the command is being tried again; no command of ours retries.
    virtual bool IsRetrying() const;
    virtual void OnResponse(MessageObject* reply);

    // Files and sends the request; the message stays the caller's. The connection key of the
    // message names the server. Not sent, or no session for the server: failed with
    // kSendFailedText.
    bool Send(TransactionalMessageBase& request);
    // The dispatcher's callback: a reply (left to the handlers of its type) or, without one, the
    // local lapse of the transaction, which (after any refiling) has the session fail the command
    // as timed out on its own thread: nobody waits for ever on a request the server never answers.
    bool OnTransactionEvent(MessageObject* message);
    std::unique_ptr<DispatchEntry> NewDispatchEntry();
    // Gives the message the connection key of the command's server.
    void AddressToServer(MessageObject& message) const;
    // Deletes the outermost chain above this command, or the command itself when it stands alone.
    void DeleteOutermost();

    const ServerKey& GetServerKey() const { return serverKey_; }
    void SetServerKey(const ServerKey& key) { serverKey_ = key; }
    // The chain a step runs in (AsyncCommandChain): a step that ends moves it on.
    class Chain {
    public:
        // Starts the next step or, after the last one, evaluates the chain.
        virtual bool NextStep() = 0;
        // True when every step succeeded; reports to the owner and completes the chain.
        virtual bool Evaluate() = 0;
        // The chain itself, a command that may be a step of another chain.
        virtual AsyncCommand& GetCommand() = 0;

    protected:
        ~Chain() = default;
    };
    Chain* GetChain() const { return chain_; }
    void SetChain(Chain* chain) { chain_ = chain; }
    CommandNotification* GetNotification() const { return notification_.get(); }
    void SetNotification(std::unique_ptr<CommandNotification> notification) {
        notification_ = std::move(notification);
    }
    // Null once the owner has gone.
    ImageUI* GetOwner() const { return owner_.Get(); }
    // The owner's identity, kept after it has gone: the key of its pending commands and of the
    // released-while-opening set. Never dereferenced.
    const ImageUI* GetOwnerKey() const { return ownerKey_; }
    // A chain forgets an owner that went away while it ran.
    void SetOwner(ImageUI* owner);
    AsyncCommandState GetState() const { return state_; }
    void SetState(AsyncCommandState state) { state_ = state; }
    int32_t GetErrorCode() const { return errorCode_; }
    void SetErrorCode(int32_t code) { errorCode_ = code; }
    const std::string& GetErrorText() const { return errorText_; }
    void SetErrorText(std::string text) { errorText_ = std::move(text); }
    // Set by the session as it fails the command because the server never answered it in time:
    // a refusal that happens to read the same is no time-out.
    bool HasTimedOut() const { return timedOut_; }
    void SetTimedOut() { timedOut_ = true; }
    bool GetRefile() const { return refile_; }
    // Set: the first lapse of the transaction files it once more instead of letting it lapse.
    void SetRefile(bool refile) { refile_ = refile; }
    const ObjectId& GetTransactionId() const { return transactionId_; }
    uint32_t GetTransactionNumber() const { return transactionNumber_; }
    // Process clock in milliseconds when the request was handed to the connection.
    int64_t GetSendTime() const { return sendTime_; }
    int32_t GetTimeout() const { return timeout_; }
    // Seconds; 0 takes the session's "RequestTimeOut".
    void SetTimeout(int32_t seconds) { timeout_ = seconds; }

private:
    ServerKey serverKey_;
    Chain* chain_ = nullptr;
    std::unique_ptr<CommandNotification> notification_;
    platform::Guarded<ImageUI> owner_;
    const ImageUI* ownerKey_ = nullptr;
    AsyncCommandState state_ = AsyncCommandState::Pending;
    int32_t errorCode_ = 0;
    bool refile_ = false;
    bool timedOut_ = false;
    ObjectId transactionId_;
    std::string errorText_;
    uint32_t transactionNumber_ = 0;
    int64_t sendTime_ = 0;
    int32_t timeout_ = 0;
};

} // namespace TheTovrik

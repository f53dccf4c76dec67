#pragma once

#include "net/ConnectionId.h"
#include "net/Dispatcher.h"

#include <cstdint>
#include <memory>

namespace TheTovrik {

class AsyncCommand;
class MessageObject;
class ObjectId;

// What a command needs of the session that sends it to its server; ServerConnection is the real one.
class CommandConnection {
public:
    CommandConnection() = default;
    virtual ~CommandConnection() = default;
    CommandConnection(const CommandConnection&) = delete;
    CommandConnection& operator=(const CommandConnection&) = delete;

    // Counts the message's bytes and logs it as outgoing or incoming.
    virtual void LogMessage(MessageObject& message, bool outgoing) = 0;
    // "RequestTimeOut", seconds.
    virtual int32_t GetRequestTimeOut() const = 0;
    // The current transport connection; 0 when there is none.
    virtual ConnectionId GetConnectionId() = 0;
    // Files the transaction with the dispatcher, then sends the request on that connection;
    // false when the id is 0 or the send fails. Takes the entry only when filed.
    virtual bool SendTransaction(MessageObject* message, ConnectionId id,
                                 std::unique_ptr<DispatchEntry>&& entry, int32_t timeoutSeconds) = 0;
    // Files a transaction with the connection's dispatcher again, without sending.
    virtual bool AddTransaction(const ObjectId& id, std::unique_ptr<DispatchEntry>&& entry,
                                int32_t timeoutSeconds) = 0;
    // Keeps the command pending under its transaction number until its reply, a close or a cancel.
    virtual void RegisterCommand(uint32_t transactionNumber, AsyncCommand* command) = 0;
    // From any thread: the command pending under the number is failed as timed out, on the thread
    // that runs the commands.
    virtual void FailTimedOut(uint32_t transactionNumber) = 0;
};

} // namespace TheTovrik

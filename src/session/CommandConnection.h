#pragma once

#include "net/ConnectionId.h"
#include "net/Dispatcher.h"

#include <cstdint>
#include <memory>
#include <string>

namespace TheTovrik {

class AsyncCommand;
class MessageObject;
class ObjectId;

// What a command, a view manager or the restore needs of the session that sends to its server;
// ServerConnection is the real one. What tells or asks the user does nothing where no one
// listens, as in a session without a window.
class CommandConnection {
public:
    // The error text of a command whose connection closed under it.
    static constexpr const char* kConnectionClosedText = "Server Connection Closed";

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
    // Drops the owner's pending commands, with their chains, without telling anyone.
    virtual void CancelCommandsOf(const void*) {}

    // The user of the logon; empty without one.
    virtual std::string GetUserName() { return {}; }
    // The current server's host, extra specification and port; false without one.
    virtual bool GetServerAddress(std::string&, std::string&, int&) { return false; }
    // Posts the notice with the text to whoever hears the session.
    virtual void NotifyText(uint32_t, uintptr_t, const std::string&, [[maybe_unused]] bool windowOnly = true) {}
    // The main window's message box with the text and style, and its answer; 0 when no one is
    // asked.
    virtual intptr_t NotifyBox(const std::string&, intptr_t, [[maybe_unused]] intptr_t sinkExtra = 0) { return 0; }
};

} // namespace TheTovrik

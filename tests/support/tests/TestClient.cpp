/*
 * Collects what the net layer delivers and lets a test wait for it. OnMessage and HandleDisconnect
 * record each event under lock_ and signal changed_; Take and WaitForDisconnects sleep on that
 * signal for at most kWait. Messages stay in order of arrival until they are taken or discarded.
 */
#include "TestClient.h"

#include "net/ChangePasswordMessage.h"
#include "net/ImageClientRequestMessage.h"
#include "net/ImageStatusMessage.h"
#include "net/ImageUpdateMessage.h"
#include "net/ListTransportMessage.h"
#include "net/LogonMessage.h"
#include "net/MessageTypes.h"
#include "net/PersistentObjectRequestMessage.h"
#include "net/RegularDispatchEntry.h"

#include <algorithm>

namespace TheTovrik::testing {

TestClient::TestClient(const std::string& url) : BasicClient(nullptr, url.c_str(), true) {
    registry_.Register(std::make_unique<ImageUpdateMessage>(0, GuidString(0)));
    registry_.Register(std::make_unique<ImageStatusMessage>(0, GuidString(0)));
    registry_.Register(std::make_unique<ImageClientRequestMessage>(0, GuidString(0)));
    registry_.Register(std::make_unique<LogonMessage>(3));
    registry_.Register(std::make_unique<ListTransportMessage>(0));
    // The same class serves a second message type, so it is registered again under that type.
    registry_.Register(std::make_unique<ListTransportMessage>(0, MessageType::kListRequestNotice));
    registry_.Register(std::make_unique<PersistentObjectRequestMessage>(GuidString(0), 0, 0, 0));
    registry_.Register(std::make_unique<ChangePasswordMessage>(0));
    GetRegistryList().Add(&registry_);
    SetPlainMessageFallback(true);
    SetReconnectDelay(0);
    GetDispatcher().SetDefaultEntry(
        std::make_unique<RegularDispatchEntry<TestClient, MessageObject*>>(this, &TestClient::OnMessage));
}

TestClient::~TestClient() {
    // Stops the client while received_, lock_ and changed_ still exist; the base destructor runs
    // only after they are gone, too late for a callback into OnMessage.
    StopAndShutdown(false);
}

bool TestClient::OnMessage(MessageObject* message) {
    {
        std::lock_guard guard(lock_);
        // The queue owns the message from here on, until Take moves it to the caller.
        received_.emplace_back(message);
    }
    // Waiters may want different messages or a disconnect count, so all of them wake and check
    // their own condition.
    changed_.notify_all();
    return true;
}

bool TestClient::HandleDisconnect(MessageObject* notice) {
    const bool result = BasicClient::HandleDisconnect(notice);
    {
        std::lock_guard guard(lock_);
        ++disconnects_;
    }
    changed_.notify_all();
    return result;
}

bool TestClient::WaitForDisconnects(int count) {
    std::unique_lock guard(lock_);
    // The count runs from construction and Discard doesn't reset it: a test that has seen one
    // disconnect waits for the next with 2.
    return changed_.wait_for(guard, kWait, [&] { return disconnects_ >= count; });
}

bool TestClient::Has(int32_t type, int32_t command) {
    std::lock_guard guard(lock_);
    return std::any_of(received_.begin(), received_.end(), [&](const std::unique_ptr<MessageObject>& m) {
        return m->GetType() == type && (command == -1 || m->GetCmd() == command);
    });
}

std::unique_ptr<MessageObject> TestClient::Take(int32_t type, int32_t command) {
    std::unique_lock guard(lock_);
    auto matches = [&](const std::unique_ptr<MessageObject>& m) {
        return m->GetType() == type && (command == -1 || m->GetCmd() == command);
    };
    // The condition is tested before sleeping, so a message already queued is returned at once.
    if (!changed_.wait_for(guard, kWait,
                           [&] { return std::any_of(received_.begin(), received_.end(), matches); }))
        return nullptr;
    // The lock is held again after the wait, so the match that ended it is still in the queue.
    auto found = std::find_if(received_.begin(), received_.end(), matches);
    std::unique_ptr<MessageObject> message = std::move(*found);
    received_.erase(found);
    return message;
}

void TestClient::Discard() {
    std::lock_guard guard(lock_);
    received_.clear();
}

bool TestClient::Send(MessageObject& message) {
    const ConnectionId id = GetConnectionId();
    return !id.IsNone() && sender_.Send(id, message);
}

} // namespace TheTovrik::testing

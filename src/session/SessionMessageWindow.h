#pragma once

#include "platform/Guarded.h"
#include "platform/gui/PostedQueue.h"
#include "platform/gui/Window.h"
#include "session/SessionWindow.h"

#include <atomic>
#include <functional>
#include <memory>

namespace TheTovrik {

class ServerConnection;

namespace platform {
class MessageBatch;
}

// The session's own window: a message-only window of the GUI thread. What the session's threads
// post to it (received messages and notices) waits here, owned, and is handed on there in the
// order posted, in batches: a received message to the session's DispatchPosted, a notice to the
// main window's listener. What other threads send (a message box, the tunnel's question for a
// login) they wait for until the listener has answered on the GUI thread. Made and destroyed on
// the GUI thread, after the session's threads have stopped posting.
class SessionMessageWindow final : public platform::Window, public SessionWindow {
public:
    // Announces a posted notice; received messages are announced as kReceivedMessage.
    static constexpr platform::UINT kNoticePosted = 0x2B11;
    // Carries what another thread waits for.
    static constexpr platform::UINT kWorkSent = 0x2B12;

    explicit SessionMessageWindow(SessionNoticeListener& listener);
    ~SessionMessageWindow() override;

    bool Create();
    // The session whose received messages it dispatches; the tunnel's questions come here too.
    void Attach(ServerConnection& session);
    // Takes nothing more and hands nothing more on: the session is about to go.
    void Close();
    // Inside the session's handling of a received message, which may run a loop of its own.
    bool IsDispatching() const { return dispatchDepth_ > 0; }
    // Runs once the handling in progress has returned; it may destroy this window.
    void AfterDispatch(std::function<void()> work) { afterDispatch_ = std::move(work); }
    // Any thread: the listener's answer to the tunnel's question.
    bool AskTunnelCredentials(bool proxy, std::string& user, std::string& password);

    // SessionWindow, from any thread.
    bool PostReceived(std::unique_ptr<MessageObject>& message) override;
    bool PostNotice(SessionNote note) override;
    intptr_t SendNotice(const SessionNote& note) override;

    platform::LRESULT WindowProc(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) override;

private:
    struct Posted {
        std::unique_ptr<MessageObject> received;
        SessionNote note;
    };
    class SentWork;

    bool Post(Posted& posted, platform::UINT announcement);
    // Through the window of hwnd, which may be gone.
    static bool Ask(SentWork& sent, platform::HWND hwnd, bool proxy, std::string& user, std::string& password);
    void HandOn(Posted posted);
    void DispatchReceived(MessageObject& message);
    // The listener's answer to what another thread sent; 0 once closed.
    intptr_t RunWork(const std::function<intptr_t(SessionNoticeListener&)>& work);

    platform::Guarded<SessionNoticeListener> listener_;
    platform::Guarded<ServerConnection> session_;
    platform::PostedQueue<Posted> posted_;
    std::unique_ptr<platform::MessageBatch> batch_;
    // Shared with the tunnel's prompt, which may outlive the window.
    std::shared_ptr<SentWork> sent_;
    std::atomic<bool> closed_{false};
    int dispatchDepth_ = 0;
    std::function<void()> afterDispatch_;
    // Reads false once the window is gone, for a handling that destroyed it.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace TheTovrik

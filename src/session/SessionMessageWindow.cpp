/*
 * Carries what a session's threads produce over to the GUI thread. Received messages and notices
 * wait in one queue, each announced by a window message, and WindowProc takes them out and passes
 * them to the session or the listener. Work whose answer the caller needs goes through SentWork
 * instead: it is parked in a slot, a window message is sent, and RunWork's result comes back as
 * the answer. Create must come before Attach and before posting, and after Close queued items are
 * dropped and sent work answers 0.
 */
#include "session/SessionMessageWindow.h"

#include "net/MessageObject.h"
#include "platform/gui/GuiApplication.h"
#include "platform/gui/MessageBatch.h"
#include "platform/gui/TestControl.h"
#include "session/ServerConnection.h"

#include <mutex>
#include <utility>

namespace TheTovrik {

// What a thread other than the GUI thread waits for: kept here while the window's procedure runs
// it, so the message that carries it over holds no pointer. One at a time.
class SessionMessageWindow::SentWork {
public:
    using Work = std::function<intptr_t(SessionNoticeListener&)>;

    // The work's answer; 0 when the window is gone before it ran.
    intptr_t Send(platform::HWND hwnd, Work work) {
        // The GUI thread runs the work directly: waiting for sending_ here could deadlock with a
        // thread that holds it until this one answers.
        if (platform::GuiApplication::IsGuiThread()) {
            auto* window = dynamic_cast<SessionMessageWindow*>(platform::Window::FromHandle(hwnd));
            return window ? window->RunWork(work) : 0;
        }
        // Held until the answer is in, so a second sender cannot overwrite the slot. lock_ is
        // released before the send because Take needs it on the GUI thread.
        std::lock_guard one(sending_);
        {
            std::lock_guard guard(lock_);
            work_ = std::move(work);
        }
        const intptr_t answer = platform::SendMessage(hwnd, kWorkSent);
        std::lock_guard guard(lock_);
        // If the window never took the work, it must not stay: it may refer to the caller's
        // locals.
        work_ = nullptr;
        return answer;
    }
    Work Take() {
        std::lock_guard guard(lock_);
        return std::exchange(work_, nullptr);
    }

private:
    std::mutex sending_;
    std::mutex lock_;
    Work work_;
};

SessionMessageWindow::SessionMessageWindow(SessionNoticeListener& listener)
    : listener_(listener), sent_(std::make_shared<SentWork>()) {}

SessionMessageWindow::~SessionMessageWindow() {
    *alive_ = false;
    closed_ = true;
    batch_.reset();
    DestroyWindow();
}

bool SessionMessageWindow::Create() {
    if (!CreateMessageOnly("Session"))
        return false;
    batch_ = std::make_unique<platform::MessageBatch>(GetSafeHwnd());
    return true;
}

void SessionMessageWindow::Attach(ServerConnection& session) {
    // The prompt captures the shared slot and the handle, not this window, so the handle must
    // exist by now.
    session_ = &session;
    // The relay asks from its own thread; the user answers on this one.
    session.SetTunnelCredentialPrompt(
        [sent = sent_, hwnd = GetSafeHwnd()](bool proxy, std::string& user, std::string& password) {
            return Ask(*sent, hwnd, proxy, user, password);
        });
}

void SessionMessageWindow::Close() {
    // Set before the queue is cleared, so that later posts are refused.
    closed_ = true;
    session_ = nullptr;
    posted_.Clear();
}

bool SessionMessageWindow::AskTunnelCredentials(bool proxy, std::string& user, std::string& password) {
    return Ask(*sent_, GetSafeHwnd(), proxy, user, password);
}

bool SessionMessageWindow::Ask(SentWork& sent, platform::HWND hwnd, bool proxy, std::string& user,
                               std::string& password) {
    return sent.Send(hwnd, [&](SessionNoticeListener& listener) {
        return listener.AskTunnelCredentials(proxy, user, password) ? 1 : 0;
    }) != 0;
}

bool SessionMessageWindow::PostReceived(std::unique_ptr<MessageObject>& message) {
    if (closed_)
        platform::TestControlServer::HoldAt("received-after-window-closed");
    Posted posted{std::move(message), {}};
    const bool taken = Post(posted, kReceivedMessage);
    // A refused message goes back to the caller, who still owns it.
    if (!taken)
        message = std::move(posted.received);
    return taken;
}

bool SessionMessageWindow::PostNotice(SessionNote note) {
    Posted posted{nullptr, std::move(note)};
    return Post(posted, kNoticePosted);
}

intptr_t SessionMessageWindow::SendNotice(const SessionNote& note) {
    if (closed_)
        return 0;
    return sent_->Send(GetSafeHwnd(),
                       [&note](SessionNoticeListener& listener) { return listener.OnSessionNotice(note); });
}

bool SessionMessageWindow::Post(Posted& posted, platform::UINT announcement) {
    if (closed_ || !batch_)
        return false;
    // Close may have run since the check above, so closed_ is read again when announcing.
    return posted_.Post(posted, [&] { return !closed_ && batch_->Post(announcement, 0, 0); });
}

intptr_t SessionMessageWindow::RunWork(const SentWork::Work& work) {
    SessionNoticeListener* listener = closed_ ? nullptr : listener_.Get();
    return work && listener ? work(*listener) : 0;
}

platform::LRESULT SessionMessageWindow::WindowProc(platform::UINT message, platform::WPARAM wParam,
                                                   platform::LPARAM lParam) {
    switch (message) {
    case kReceivedMessage:
    case kNoticePosted:
        // An announcement can outlive its item, as Close empties the queue.
        if (std::optional<Posted> posted = posted_.Take())
            HandOn(std::move(*posted));
        return 0;
    case kWorkSent:
        return RunWork(sent_->Take());
    default:
        return platform::Window::WindowProc(message, wParam, lParam);
    }
}

void SessionMessageWindow::HandOn(Posted posted) {
    if (closed_)
        return;
    if (posted.received) {
        DispatchReceived(*posted.received);
        return;
    }
    if (SessionNoticeListener* listener = listener_.Get())
        listener->OnSessionNotice(posted.note);
}

void SessionMessageWindow::DispatchReceived(MessageObject& message) {
    ServerConnection* session = session_.Get();
    if (!session)
        return;
    // This copy stays readable if the handling destroys the window.
    const std::shared_ptr<bool> alive = alive_;
    ++dispatchDepth_;
    session->DispatchPosted(&message);
    // The flag is tested before any member is touched. With a nested dispatch the depth goes from
    // 2 to 1 and the work waits; the outer one reaches 0 and runs it.
    if (!*alive || --dispatchDepth_ > 0 || !afterDispatch_)
        return;
    // The last thing this window does: the work may destroy it.
    std::exchange(afterDispatch_, nullptr)();
}

} // namespace TheTovrik

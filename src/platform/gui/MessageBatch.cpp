#include "platform/gui/MessageBatch.h"

#include "platform/Clock.h"
#include "platform/gui/Window.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <algorithm>
#include <deque>
#include <mutex>

namespace TheTovrik::platform {

struct MessageBatch::State : std::enable_shared_from_this<MessageBatch::State> {
    struct Posted {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };

    explicit State(HWND window) : hwnd(window) {}

    // Hands what waits to the window, oldest first, until none is left or the budget is spent;
    // what is left then waits for a wake-up of its own, behind the loop's input and paints.
    void Deliver();
    // Posts the wake-up unless one is on its way; under the lock.
    bool NeedsWake();

    const HWND hwnd;
    mutable std::mutex lock;
    std::deque<Posted> waiting;
    bool wakePending = false;
    int64_t batches = 0;
    // When the last batch gave the loop its turn with messages left, -1 after one that took all;
    // GUI thread only.
    int64_t yieldedAt = -1;
};

namespace {

const QEvent::Type wakeEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

class WakeEvent final : public QEvent {
public:
    explicit WakeEvent(std::weak_ptr<MessageBatch::State> state) : QEvent(wakeEventType), state_(std::move(state)) {}
    std::shared_ptr<MessageBatch::State> State() const { return state_.lock(); }

private:
    std::weak_ptr<MessageBatch::State> state_;
};

class WakeReceiver final : public QObject {
public:
    bool event(QEvent* event) override {
        if (event->type() != wakeEventType)
            return QObject::event(event);
        if (std::shared_ptr<MessageBatch::State> state = static_cast<WakeEvent*>(event)->State())
            state->Deliver();
        return true;
    }
};

// Made on first use by whichever thread posts first, then handed to the GUI thread.
QObject* Receiver() {
    static std::once_flag once;
    static WakeReceiver* receiver = nullptr;
    std::call_once(once, [] {
        receiver = new WakeReceiver();
        receiver->moveToThread(QCoreApplication::instance()->thread());
    });
    return receiver;
}

void PostWake(const std::shared_ptr<MessageBatch::State>& state) {
    QCoreApplication::postEvent(Receiver(), new WakeEvent(state));
}

} // namespace

bool MessageBatch::State::NeedsWake() {
    if (wakePending || waiting.empty())
        return false;
    wakePending = true;
    return true;
}

void MessageBatch::State::Deliver() {
    const int64_t start = GetClock().NowMs();
    const int64_t budget = yieldedAt < 0 ? kBudgetMs : std::clamp(start - yieldedAt, kBudgetMs, kMaxBudgetMs);
    yieldedAt = -1;
    {
        std::lock_guard guard(lock);
        wakePending = false;
        ++batches;
    }
    // A handler may run a loop of its own (a box): what is posted meanwhile is woken for and
    // taken there, from the same queue, so the order holds.
    for (;;) {
        Posted next{};
        {
            std::lock_guard guard(lock);
            if (waiting.empty())
                return;
            if (const int64_t now = GetClock().NowMs(); now - start >= budget) {
                yieldedAt = now;
                if (NeedsWake())
                    PostWake(shared_from_this());
                return;
            }
            next = waiting.front();
            waiting.pop_front();
        }
        try {
            if (Window* window = Window::FromHandle(hwnd))
                window->WindowProc(next.message, next.wParam, next.lParam);
        } catch (...) {
            // The rest still comes, after the loop's guard has seen the exception.
            std::lock_guard guard(lock);
            if (NeedsWake())
                PostWake(shared_from_this());
            throw;
        }
    }
}

MessageBatch::MessageBatch(HWND hwnd) : state_(std::make_shared<State>(hwnd)) {}

MessageBatch::~MessageBatch() {
    std::lock_guard guard(state_->lock);
    state_->waiting.clear();
}

bool MessageBatch::Post(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!Window::IsWindow(state_->hwnd))
        return false;
    bool wake = false;
    {
        std::lock_guard guard(state_->lock);
        state_->waiting.push_back({message, wParam, lParam});
        wake = state_->NeedsWake();
    }
    if (wake)
        PostWake(state_);
    return true;
}

int64_t MessageBatch::GetBatchCount() const {
    std::lock_guard guard(state_->lock);
    return state_->batches;
}

} // namespace TheTovrik::platform

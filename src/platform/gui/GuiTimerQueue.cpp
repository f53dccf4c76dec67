/*
 * Keeps timers in a map by id and fires those whose due time has come. Changes to the map lead to
 * Rearm, which starts one single-shot Qt timer for the earliest due time; its timeout calls
 * RunDue, which rearms in turn. The map has no lock.
 */
#include "platform/gui/GuiTimerQueue.h"
#include "platform/Clock.h"
#include "platform/gui/GuiThread.h"

#include <QTimer>

#include <algorithm>
#include <limits>
#include <vector>

namespace TheTovrik::platform {

GuiTimerQueue& GuiTimerQueue::Instance() {
    static GuiTimerQueue* queue = new GuiTimerQueue();
    return *queue;
}

GuiTimerQueue::GuiTimerQueue() = default;

int GuiTimerQueue::Add(int64_t periodMs, bool oneShot, Callback callback) {
    const int64_t period = std::max<int64_t>(periodMs, 1);
    const int id = nextId_++;
    entries_.emplace(id, Entry{GetClock().NowMs() + period, period, oneShot, std::move(callback)});
    Rearm();
    return id;
}

bool GuiTimerQueue::Remove(int id) {
    const bool removed = entries_.erase(id) > 0;
    if (removed)
        Rearm();
    return removed;
}

bool GuiTimerQueue::Contains(int id) const {
    return entries_.contains(id);
}

void GuiTimerQueue::RunDue() {
    if (running_)
        return;
    running_ = true;
    const int64_t now = GetClock().NowMs();
    // Ids are collected first because a callback may add or remove timers while the loop below
    // runs; one removed meanwhile is skipped. Sorting the pairs fires the earliest due first,
    // equal times by lower id.
    std::vector<std::pair<int64_t, int>> due;
    for (const auto& [id, entry] : entries_) {
        if (entry.due <= now)
            due.emplace_back(entry.due, id);
    }
    std::sort(due.begin(), due.end());
    for (const auto& [when, id] : due) {
        auto it = entries_.find(id);
        if (it == entries_.end())
            continue;
        // The copy keeps the function alive when the entry is erased, here or by the callback
        // itself.
        Callback callback = it->second.callback;
        if (it->second.oneShot) {
            entries_.erase(it);
        } else {
            Entry& entry = it->second;
            // With due 100 and period 30, a run at 120 gives 130 and keeps the rhythm; a run at
            // 145 finds 130 already past and gives 175.
            entry.due += entry.period;
            if (entry.due <= now)
                entry.due = now + entry.period;
        }
        callback();
    }
    running_ = false;
    Rearm();
}

void GuiTimerQueue::Rearm() {
    if (!GuiThread::IsCurrent())
        return;
    if (!wake_) {
        wake_ = std::make_unique<QTimer>();
        wake_->setSingleShot(true);
        wake_->setTimerType(Qt::PreciseTimer);
        QObject::connect(wake_.get(), &QTimer::timeout, [this] { RunDue(); });
    }
    if (entries_.empty()) {
        wake_->stop();
        return;
    }
    int64_t next = std::numeric_limits<int64_t>::max();
    for (const auto& [id, entry] : entries_)
        next = std::min(next, entry.due);
    if (wake_->isActive() && next == armedDue_)
        return;
    armedDue_ = next;
    // An overdue timer waits 0 ms. A wait cut to the int limit wakes early, finds nothing due and
    // is armed again.
    const int64_t wait = std::clamp<int64_t>(next - GetClock().NowMs(), 0, std::numeric_limits<int>::max());
    wake_->start(static_cast<int>(wait));
}

} // namespace TheTovrik::platform

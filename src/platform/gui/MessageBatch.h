#pragma once

#include "platform/gui/GuiTypes.h"

#include <cstdint>
#include <memory>

namespace TheTovrik::platform {

// Messages posted from any thread to one window, handed to its window procedure on the GUI thread
// in the order they were posted, in batches: one wake-up stands for all that wait, and the GUI
// thread takes what has arrived for at most kBudgetMs before the loop gets its turn for input and
// painting, so a flood of messages neither holds the loop nor reorders or loses one. While a flood
// lasts, a batch takes as long as the loop's turn before it took (a paint that is slow, as in a
// sanitizer build), up to kMaxBudgetMs, so that the messages still get half the thread. A message
// that finds its window gone, or is still waiting when the batch goes, is dropped.
class MessageBatch {
public:
    static constexpr int64_t kBudgetMs = 8;
    static constexpr int64_t kMaxBudgetMs = 50;

    explicit MessageBatch(HWND hwnd);
    ~MessageBatch();
    MessageBatch(const MessageBatch&) = delete;
    MessageBatch& operator=(const MessageBatch&) = delete;

    // Never blocks. False when the window does not exist.
    bool Post(UINT message, WPARAM wParam, LPARAM lParam);
    // The wake-ups the GUI thread has taken so far; each handed over one batch.
    int64_t GetBatchCount() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace TheTovrik::platform

#pragma once

#include "util/TimerThreadInterface.h"

#include <memory>

namespace TheTovrik {

class TimerThreadImpl;

// The process-wide timer thread, made on first use and kept until the process ends.
class TimerThread final : public TimerThreadInterface {
public:
    static TimerThread* Instance();

    TimerThread();
    ~TimerThread() override;

    bool Schedule(Timer* timer, uint32_t seconds, uint16_t milliseconds, uint32_t ownerThread) override;
    bool Cancel(Timer* timer, int64_t waitMs) override;
    uint32_t GetThreadId() const override;
    void Reset() override;

private:
    std::unique_ptr<TimerThreadImpl> impl_;
};

} // namespace TheTovrik

#include "util/Timer.h"

#include "util/TimerThreadImpl.h"

namespace TheTovrik {

Timer::~Timer() {
    Disarm();
}

void Timer::Disarm() {
    if (TimerThreadImpl* scheduler = scheduler_.load())
        scheduler->Disarm(this);
}

} // namespace TheTovrik

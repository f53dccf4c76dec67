/*
 * Destruction cancels through the last scheduler; a null one needs nothing.
 */
#include "util/Timer.h"

namespace TheTovrik {

Timer::~Timer() {
    Disarm();
}

void Timer::Disarm() {
    if (Scheduler* scheduler = scheduler_.load())
        scheduler->Disarm(this);
}

} // namespace TheTovrik

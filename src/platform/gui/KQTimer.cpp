/*
 * Registers timers with the shared TimerManagerWindow; Restart removes a running one before adding
 * it, so an interval below 1 simply leaves it stopped.
 */
#include "platform/gui/KQTimer.h"

namespace TheTovrik {

KQTimer::~KQTimer() {
    Stop();
}

void KQTimer::Start(int interval, bool oneShot) {
    interval_ = interval;
    oneShot_ = oneShot;
    Restart();
}

void KQTimer::Restart() {
    if (IsRunning())
        TimerManagerWindow::Instance().Remove(this);
    if (interval_ >= 1)
        TimerManagerWindow::Instance().Add(this);
}

int KQTimer::Stop() {
    return IsRunning() ? TimerManagerWindow::Instance().Remove(this) : -1;
}

} // namespace TheTovrik

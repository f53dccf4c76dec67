#include "platform/gui/GuiApplication.h"
#include "platform/gui/GuiTimerQueue.h"

#include <QApplication>

#include <atomic>
#include <thread>

namespace TheTovrik::platform {

namespace {
std::atomic<bool> haveGuiThread{false};
std::thread::id guiThread;
} // namespace

void GuiApplication::Initialise(int& argc, char** argv) {
    if (QCoreApplication::instance())
        return;
    // The application lives until the process ends: windows, fonts and the timer manager are
    // process-lifetime objects that may still be torn down by static destructors.
    new QApplication(argc, argv);
    guiThread = std::this_thread::get_id();
    haveGuiThread.store(true, std::memory_order_release);
}

bool GuiApplication::IsInitialised() {
    return haveGuiThread.load(std::memory_order_acquire);
}

bool GuiApplication::IsGuiThread() {
    return IsInitialised() && std::this_thread::get_id() == guiThread;
}

int GuiApplication::Run() {
    return QApplication::exec();
}

void GuiApplication::Quit(int exitCode) {
    QCoreApplication::exit(exitCode);
}

void GuiApplication::ProcessPendingMessages() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    GuiTimerQueue::Instance().RunDue();
}

void GuiApplication::WaitAndProcessMessages() {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    GuiTimerQueue::Instance().RunDue();
}

} // namespace TheTovrik::platform

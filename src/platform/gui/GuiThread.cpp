/*
 * Keeps one thread's id and compares callers with it; the id is written before the flag's release
 * store, so whoever sees the flag set reads a complete id.
 */
#include "platform/gui/GuiThread.h"

#include <atomic>
#include <thread>

namespace TheTovrik::platform::GuiThread {

namespace {
std::atomic<bool> haveGuiThread{false};
std::thread::id guiThread;
} // namespace

void Adopt() {
    guiThread = std::this_thread::get_id();
    haveGuiThread.store(true, std::memory_order_release);
}

bool Exists() {
    return haveGuiThread.load(std::memory_order_acquire);
}

bool IsCurrent() {
    return Exists() && std::this_thread::get_id() == guiThread;
}

} // namespace TheTovrik::platform::GuiThread

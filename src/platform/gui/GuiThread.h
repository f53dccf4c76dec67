#pragma once

namespace TheTovrik::platform {

// Which thread is the GUI thread: the one that made the application. Apart from the application,
// so that what its loop runs (the timer queue) can ask without knowing the loop.
namespace GuiThread {

// The calling thread becomes the GUI thread.
void Adopt();
bool Exists();
bool IsCurrent();

} // namespace GuiThread

} // namespace TheTovrik::platform

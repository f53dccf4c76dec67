#pragma once

#include <vector>

namespace TheTovrik {

class BaseImageView;
class WorkstationSettings;
namespace platform {
class Window;
}

// The image views of the current workspace view: the visible, not minimised image frames of the
// main frame, in their stacking order.
std::vector<BaseImageView*> CurrentImageViews(const platform::Window& mainFrame);

// The toolbar's Send, Email and Print commands.
void SendScreens(const platform::Window& mainFrame, const WorkstationSettings& settings);
void OpenMailProgram(const WorkstationSettings& settings);
void PrintScreens(const platform::Window& mainFrame);

} // namespace TheTovrik

#pragma once

#include <string>
#include <vector>

namespace TheTovrik {

class BaseImageView;
class BaseViewManager;
class WorkspaceManager;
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

// The image view of the active image frame; null without one.
BaseImageView* ActiveImageView();
// Puts a picture of the active image view on the clipboard; false when there is none to take.
bool CopyActiveImage();

// The screens bound to keys of their own (F3, F7, F8, '+' and Alt+X).
namespace FixedScreens {
inline constexpr int kScreen1301 = 1301;
inline constexpr int kScreen1302 = 1302;
inline constexpr int kScreen1304 = 1304;
inline constexpr int kScreen2005 = 2005;
// The field of screen 1301 whose text screens 1302 and 2005 are opened for.
inline constexpr int kValueField = 100;
// Where screens 2005 and 1302 take that text.
inline constexpr int kScreen2005Target = 150;
inline constexpr int kScreen1302Target = 100;
// The field of screen 1301 that Alt+X acts on, as Enter on it would.
inline constexpr int kActionField = 5352;
} // namespace FixedScreens

// Brings up the window of the current workspace tab that shows the screen, or else opens the
// screen; with a start text, the new image is opened for it.
void OpenFixedScreen(BaseViewManager& views, const WorkspaceManager& workspaces, int screenId, bool withText,
                     const std::string& text);
// Hands the text of the instrument screen's source field to the screen: to the target field of a
// running image of it, which sends it, or as the start text of a new one. False when nothing
// could be done; value receives the text taken.
bool OpenScreenWithValue(BaseViewManager& views, int screenId, int sourceField, int targetField, std::string& value);
// Runs the command of one of those keys.
void RunFixedScreenCommand(BaseViewManager& views, const WorkspaceManager& workspaces, int command);

} // namespace TheTovrik

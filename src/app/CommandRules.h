#pragma once

#include "platform/gui/GuiTypes.h"

namespace TheTovrik {

// What the enable rules of the frame's and the application's commands look at, taken together
// at the moment of asking.
struct CommandConditions {
    // The workspace command flags: off while a workspace load or save runs.
    bool loadWorkspaceAllowed = false;
    bool saveWorkspaceAllowed = false;
    // A session exists and its link is logged on.
    bool sessionLoggedOn = false;
    // The same, and the session is not in the middle of a connection attempt.
    bool sessionReady = false;
    bool currentTabHasWindows = false;
    bool hasOpenDocuments = false;
    // A mail manager, mail enabled in the settings and a mail program installed.
    bool mailAvailable = false;
    // The image in use is in edit mode: the layout designer's commands work on it.
    bool designing = false;
};

// Whether a command has an enable rule at all; the others are always enabled.
bool HasEnableRule(platform::UINT command);
// Whether the command may run now. A disabled command's toolbar button is greyed, its menu item
// too, and its key does nothing.
bool IsCommandEnabled(platform::UINT command, const CommandConditions& conditions);

} // namespace TheTovrik

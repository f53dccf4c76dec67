#pragma once

#include "platform/gui/GuiTypes.h"
#include "platform/gui/Menu.h"

#include <vector>

namespace TheTovrik {

// The main frame's commands: of its menus, its toolbar, its keys and its tray menu.
struct FrameCommands {
    // The accelerator table of the program's resources.
    static const std::vector<platform::Accelerator>& Accelerators();

    enum Command : platform::UINT {
        ID_FILE_OPEN = 57600,
        ID_FILE_OPEN_SECOND = 57601,
        ID_FILE_CLOSE = 57602,
        ID_APP_EXIT = 57665,
        ID_HELP_INDEX = 57667,
        ID_CONTEXT_HELP = 57669,
        ID_HELP = 57670,
        ID_DEFAULT_HELP = 57671,
        ID_TRAY_OPEN = 32940,
        ID_TRAY_SHOW_TOOLBAR = 32941,
        ID_TRAY_HIDE_TOOLBAR = 32942,
        ID_TRAY_EXIT = 32943,
        ID_TILE_IMAGES = 32790,
        ID_LOAD_WORKSPACE = 32777,
        ID_VIEW_MANAGER = 32802,
        ID_SAVE_WORKSPACE = 32804,
        ID_OPTIONS = 32797,
        ID_SEND = 32782,
        ID_PRINT = 32787,
        ID_EMAIL = 32795,
        ID_APP_ABOUT = 57664,
        ID_COPY_IMAGE = 32803,
        ID_SCREEN_1304 = 59160,
        ID_SCREEN_2005 = 59161,
        ID_SCREEN_1302 = 59162,
        ID_SCREEN_1301 = 59163,
        ID_ACT_ON_SCREEN_1301 = 59164,
        ID_WEB_PAGE = 59165,
        ID_FILE_PRINT_SETUP = 57606,
    };
};

} // namespace TheTovrik

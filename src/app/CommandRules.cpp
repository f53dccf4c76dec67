#include "app/CommandRules.h"

#include "app/MainFrame.h"

#include <optional>

namespace TheTovrik {

namespace {

std::optional<bool> Rule(platform::UINT command, const CommandConditions& c) {
    switch (command) {
    case MainFrame::ID_LOAD_WORKSPACE:
        return c.loadWorkspaceAllowed && c.sessionLoggedOn;
    case MainFrame::ID_SAVE_WORKSPACE:
        return c.saveWorkspaceAllowed && c.hasOpenDocuments;
    case MainFrame::ID_SEND:
    case MainFrame::ID_PRINT:
    case MainFrame::ID_TILE_IMAGES:
    case MainFrame::ID_FILE_CLOSE:
    case MainFrame::ID_MOVE_IMAGES:
    case MainFrame::ID_SIZE_IMAGES:
        return c.currentTabHasWindows;
    case MainFrame::ID_EMAIL:
        return c.mailAvailable;
    case MainFrame::ID_FILE_OPEN:
    case MainFrame::ID_FILE_OPEN_SECOND:
    case MainFrame::ID_TRAY_OPEN:
        return c.sessionReady;
    default:
        return std::nullopt;
    }
}

} // namespace

bool HasEnableRule(platform::UINT command) {
    return Rule(command, CommandConditions{}).has_value();
}

bool IsCommandEnabled(platform::UINT command, const CommandConditions& conditions) {
    return Rule(command, conditions).value_or(true);
}

} // namespace TheTovrik

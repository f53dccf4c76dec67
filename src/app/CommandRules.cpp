/*
 * Decides from a snapshot of conditions whether a command may run now. One switch holds the rules,
 * and both public functions ask it. Its empty answer means that the command has no rule, which
 * HasEnableRule reports as false and IsCommandEnabled turns into enabled.
 */
#include "app/CommandRules.h"

#include "app/FrameCommands.h"
#include "views/BaseFrame.h"
#include "views/DesignerCommand.h"

#include <optional>

namespace TheTovrik {

namespace {

std::optional<bool> Rule(platform::UINT command, const CommandConditions& c) {
    switch (command) {
    case FrameCommands::ID_LOAD_WORKSPACE:
        return c.loadWorkspaceAllowed && c.sessionLoggedOn;
    case FrameCommands::ID_SAVE_WORKSPACE:
        return c.saveWorkspaceAllowed && c.hasOpenDocuments;
    case FrameCommands::ID_SEND:
    case FrameCommands::ID_PRINT:
    case FrameCommands::ID_TILE_IMAGES:
    case FrameCommands::ID_FILE_CLOSE:
    case BaseFrame::ID_MOVE_IMAGES:
    case BaseFrame::ID_SIZE_IMAGES:
        return c.currentTabHasWindows;
    case FrameCommands::ID_EMAIL:
        return c.mailAvailable;
    case FrameCommands::ID_FILE_OPEN:
    case FrameCommands::ID_FILE_OPEN_SECOND:
    case FrameCommands::ID_TRAY_OPEN:
        return c.sessionReady;
    default:
        if (DesignerCommand::IsDesignerCommand(static_cast<int>(command)))
            return c.designing;
        return std::nullopt;
    }
}

} // namespace

bool HasEnableRule(platform::UINT command) {
    // Whether a rule exists depends on the command alone, so default conditions, with every flag
    // false, will do for asking.
    return Rule(command, CommandConditions{}).has_value();
}

bool IsCommandEnabled(platform::UINT command, const CommandConditions& conditions) {
    return Rule(command, conditions).value_or(true);
}

} // namespace TheTovrik

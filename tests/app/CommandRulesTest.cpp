/*
 * Checks a table of commands against the enable rules, one condition at a time. Each row pairs a
 * command with the labels of the conditions it needs, and those labels are looked up by text among
 * the labelled member pointers above. The test starts from a set with the listed conditions on,
 * switches each off in a copy, and compares the command's state with the row. A new condition has
 * to join the labelled list, or it is neither switched on nor tried off.
 */
#include "app/CommandRules.h"
#include "app/MainFrame.h"
#include "views/DesignerCommand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TheTovrik {
namespace {

using Field = bool CommandConditions::*;

// Every condition on, then each one off in turn: a command is enabled exactly when none of the
// conditions it needs is off.
const std::vector<std::pair<const char*, Field>> kConditions{
    {"load allowed", &CommandConditions::loadWorkspaceAllowed},
    {"save allowed", &CommandConditions::saveWorkspaceAllowed},
    {"logged on", &CommandConditions::sessionLoggedOn},
    {"ready", &CommandConditions::sessionReady},
    {"tab windows", &CommandConditions::currentTabHasWindows},
    {"documents", &CommandConditions::hasOpenDocuments},
    {"mail", &CommandConditions::mailAvailable},
    {"designing", &CommandConditions::designing},
};

struct RuleCase {
    platform::UINT command;
    const char* name;
    // Labels spelled exactly as in kConditions; empty means the command has no enable rule and
    // stays enabled whatever is off.
    std::vector<std::string> needs;
};

// The designer rows probe the edges of a command range: the first and last need "designing", while
// the id one past the last must have no rule.
const RuleCase kRules[] = {
    {MainFrame::ID_LOAD_WORKSPACE, "Load Workspace", {"load allowed", "logged on"}},
    {MainFrame::ID_SAVE_WORKSPACE, "Save Workspace", {"save allowed", "documents"}},
    {MainFrame::ID_SEND, "Send", {"tab windows"}},
    {MainFrame::ID_PRINT, "Print", {"tab windows"}},
    {MainFrame::ID_TILE_IMAGES, "Tile Images", {"tab windows"}},
    {MainFrame::ID_FILE_CLOSE, "Close", {"tab windows"}},
    {MainFrame::ID_MOVE_IMAGES, "Move Images", {"tab windows"}},
    {MainFrame::ID_SIZE_IMAGES, "Size Images", {"tab windows"}},
    {MainFrame::ID_EMAIL, "Email", {"mail"}},
    {MainFrame::ID_FILE_OPEN, "Open", {"ready"}},
    {MainFrame::ID_FILE_OPEN_SECOND, "Open (second key)", {"ready"}},
    {MainFrame::ID_TRAY_OPEN, "tray Open", {"ready"}},
    {MainFrame::ID_OPTIONS, "Options", {}},
    {MainFrame::ID_VIEW_MANAGER, "View Manager", {}},
    {MainFrame::ID_COPY_IMAGE, "copy image", {}},
    {MainFrame::ID_HELP, "Help", {}},
    {MainFrame::ID_HELP_INDEX, "Help index", {}},
    {MainFrame::ID_CONTEXT_HELP, "context help", {}},
    {MainFrame::ID_DEFAULT_HELP, "default help", {}},
    {MainFrame::ID_SCREEN_1304, "F3", {}},
    {MainFrame::ID_SCREEN_2005, "F7", {}},
    {MainFrame::ID_SCREEN_1302, "F8", {}},
    {MainFrame::ID_SCREEN_1301, "+", {}},
    {MainFrame::ID_ACT_ON_SCREEN_1301, "Alt+X", {}},
    {MainFrame::ID_TRAY_SHOW_TOOLBAR, "tray Show ToollBar", {}},
    {MainFrame::ID_TRAY_HIDE_TOOLBAR, "tray Hide ToolBar", {}},
    {MainFrame::ID_TRAY_EXIT, "tray Exit", {}},
    {MainFrame::ID_APP_EXIT, "Exit", {}},
    {MainFrame::ID_APP_ABOUT, "About", {}},
    {DesignerCommand::ID_DEFAULT_VALUES, "Default Values", {"designing"}},
    {DesignerCommand::ID_MOVE_SELECTION_UP, "Move Selection Up", {"designing"}},
    {DesignerCommand::ID_SHIFT_SELECTION, "Shift Selection", {"designing"}},
    {DesignerCommand::ID_SAME_ALL, "first designer command", {"designing"}},
    {DesignerCommand::ID_MOVE_TO_BACK, "last designer command", {"designing"}},
    {DesignerCommand::ID_MOVE_TO_BACK + 1, "past the designer's commands", {}},
};

TEST(CommandRulesTest, EachCommandIsEnabledExactlyWhenWhatItNeedsIsThere) {
    CommandConditions all;
    for (const auto& [name, field] : kConditions)
        all.*field = true;
    for (const RuleCase& rule : kRules) {
        SCOPED_TRACE(rule.name);
        EXPECT_TRUE(IsCommandEnabled(rule.command, all));
        // A command without needs must also report no rule, which the enabled state alone could
        // not tell apart from a rule that happens to pass.
        EXPECT_EQ(HasEnableRule(rule.command), !rule.needs.empty());
        for (const auto& [name, field] : kConditions) {
            // A fresh copy each round keeps a single condition off, so a wrong result points to
            // that one.
            CommandConditions missing = all;
            missing.*field = false;
            // The label converts to a string here, so the match is by text, not by pointer.
            const bool needed = std::find(rule.needs.begin(), rule.needs.end(), name) != rule.needs.end();
            // Load Workspace without "logged on" must be disabled, but without "mail" it must stay
            // enabled.
            EXPECT_EQ(IsCommandEnabled(rule.command, missing), !needed) << "without " << name;
        }
        // Relies on default-made conditions leaving at least one need of every ruled command off.
        EXPECT_EQ(IsCommandEnabled(rule.command, CommandConditions{}), rule.needs.empty());
    }
}

} // namespace
} // namespace TheTovrik

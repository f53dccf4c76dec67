/*
 * Ties the layout designer's command numbers to the menu items and keys that give them. kMenuItems
 * describes the menu and kKeys the keyboard, so both ways end in the same command id, and
 * IsDesignerCommand tells these ids from others by range alone. Nothing links the shortcut texts
 * in kMenuItems to the rows of kKeys: a changed shortcut must be changed in both.
 */
#pragma once

#include "platform/gui/GuiTypes.h"

namespace TheTovrik {

// The commands of the layout designer's menu (menu resource 264).
namespace DesignerCommand {

inline constexpr int IDR_DESIGNER_MENU = 264;

// The ids run without a gap from here to ID_MOVE_TO_BACK, and IsDesignerCommand relies on these
// two being the lowest and the highest. An id added outside them is not recognised until that test
// changes too.
inline constexpr int ID_SAME_ALL = 32900;
inline constexpr int ID_SAME_HEIGHT = 32901;
// Reached by no menu item.
inline constexpr int ID_SAME_TITLE_WIDTH = 32902;
inline constexpr int ID_SAME_WIDTH = 32903;
inline constexpr int ID_CENTER_HORIZONTAL = 32904;
inline constexpr int ID_CENTER_VERTICAL = 32905;
inline constexpr int ID_DEFAULT_VALUES = 32906;
inline constexpr int ID_INCREASE_HORIZONTAL = 32907;
inline constexpr int ID_DECREASE_HORIZONTAL = 32908;
inline constexpr int ID_INCREASE_VERTICAL = 32909;
inline constexpr int ID_DECREASE_VERTICAL = 32910;
inline constexpr int ID_EDIT_TAB_ORDER = 32911;
inline constexpr int ID_MOVE_SELECTION_UP = 32912;
inline constexpr int ID_MOVE_SELECTION_DOWN = 32913;
inline constexpr int ID_REORDER_SELECTION = 32914;
inline constexpr int ID_GROUP_SELECTION = 32915;
inline constexpr int ID_SHIFT_SELECTION = 32916;
inline constexpr int ID_ALIGN_LEFT = 32917;
inline constexpr int ID_ALIGN_TOP = 32918;
inline constexpr int ID_ALIGN_RIGHT = 32919;
inline constexpr int ID_ALIGN_BOTTOM = 32920;
inline constexpr int ID_SPACE_ACROSS = 32921;
inline constexpr int ID_SPACE_DOWN = 32922;
inline constexpr int ID_DEFAULT_XGAP = 32923;
inline constexpr int ID_DEFAULT_YGAP = 32924;
inline constexpr int ID_MOVE_TO_FRONT = 32925;
inline constexpr int ID_MOVE_TO_BACK = 32926;

inline constexpr const char* kPopupGeneral = "&General";
inline constexpr const char* kPopupAlign = "&Align";
inline constexpr const char* kPopupSpace = "&Space ";
inline constexpr const char* kPopupSize = "Si&ze";
inline constexpr const char* kPopupTabOrder = "&Tab Order";

// One item of the menu: its popup, its text (the shortcut after the tab is only text) and its
// command.
struct MenuItem {
    const char* popup;
    const char* text;
    int commandId;
};

// The rows of one popup stand next to each other. An item needs no key: ID_SAME_ALL and
// ID_GROUP_SELECTION, for example, have no row in kKeys.
inline constexpr MenuItem kMenuItems[] = {
    {kPopupGeneral, "&Default Values...", ID_DEFAULT_VALUES},
    {kPopupGeneral, "Move Field to &Front", ID_MOVE_TO_FRONT},
    {kPopupGeneral, "Move Field to &Back", ID_MOVE_TO_BACK},
    {kPopupAlign, "&Left\tCtrl+Left Arrow  ", ID_ALIGN_LEFT},
    {kPopupAlign, "&Top\tCtrl+Up Arrow", ID_ALIGN_TOP},
    {kPopupAlign, "&Right\tCtrl+Right Arrow", ID_ALIGN_RIGHT},
    {kPopupAlign, "&Bottom\tCtrl+Down Arrow", ID_ALIGN_BOTTOM},
    {kPopupAlign, "&Horizontal Center\tShift+F9", ID_CENTER_HORIZONTAL},
    {kPopupAlign, "&Vertical Center\tShift+F10", ID_CENTER_VERTICAL},
    {kPopupSpace, "Evenly &Across\tCtrl + F9 ", ID_SPACE_ACROSS},
    {kPopupSpace, "Evenly &Down\tCtrl + F10", ID_SPACE_DOWN},
    {kPopupSpace, "Default &X-Gap\tF9", ID_DEFAULT_XGAP},
    {kPopupSpace, "Default &Y Gap\tF10", ID_DEFAULT_YGAP},
    {kPopupSpace, "Increase Horizontal\tAlt + RightArrow", ID_INCREASE_HORIZONTAL},
    {kPopupSpace, "Decrease Horizontal\tAlt + LeftArrow", ID_DECREASE_HORIZONTAL},
    {kPopupSpace, "Increase Vertical\tAlt + Down Arrow", ID_INCREASE_VERTICAL},
    {kPopupSpace, "Decrease Vertical\tAlt + UpArrow", ID_DECREASE_VERTICAL},
    {kPopupSize, "&All of the Above", ID_SAME_ALL},
    {kPopupSize, "Same &Height", ID_SAME_HEIGHT},
    {kPopupSize, "Same &Width", ID_SAME_WIDTH},
    {kPopupTabOrder, "&Edit\tAlt+O  ", ID_EDIT_TAB_ORDER},
    {kPopupTabOrder, "Move Selection &Up\tCtrl+Alt+Up", ID_MOVE_SELECTION_UP},
    {kPopupTabOrder, "&Move Selection &Down\tCtrl+Alt+Down", ID_MOVE_SELECTION_DOWN},
    {kPopupTabOrder, "&Reorder Selection", ID_REORDER_SELECTION},
    {kPopupTabOrder, "&Group Selection", ID_GROUP_SELECTION},
    {kPopupTabOrder, "&Shift Selection...", ID_SHIFT_SELECTION},
};

// Both ends count: 32900 and 32926 pass, 32899 and 32927 do not. ID_SAME_TITLE_WIDTH passes as
// well, though no menu row holds it. The 0 that CommandOfKey gives for no match fails.
inline constexpr bool IsDesignerCommand(int commandId) {
    return commandId >= ID_SAME_ALL && commandId <= ID_MOVE_TO_BACK;
}

// The keys the menu's texts name. They act in the designer only: outside it the same keys belong
// to the screen's fields.
struct Key {
    platform::UINT key;
    bool control;
    bool alt;
    bool shift;
    int commandId;
};

// Function keys have consecutive virtual-key codes, so F9 lies 8 after F1.
inline constexpr platform::UINT kF9 = platform::VK_F1 + 8;
inline constexpr platform::UINT kF10 = platform::VK_F1 + 9;

// Each combination of key and modifiers occurs once, so the order of the rows does not matter; a
// duplicate would be hidden by the row before it. One key can serve several commands: the up arrow
// gives ID_ALIGN_TOP with Ctrl, ID_DECREASE_VERTICAL with Alt and ID_MOVE_SELECTION_UP with both.
// A letter is written as a capital because that is its virtual-key code.
inline constexpr Key kKeys[] = {
    {platform::VK_LEFT, true, false, false, ID_ALIGN_LEFT},
    {platform::VK_UP, true, false, false, ID_ALIGN_TOP},
    {platform::VK_RIGHT, true, false, false, ID_ALIGN_RIGHT},
    {platform::VK_DOWN, true, false, false, ID_ALIGN_BOTTOM},
    {kF9, false, false, true, ID_CENTER_HORIZONTAL},
    {kF10, false, false, true, ID_CENTER_VERTICAL},
    {kF9, true, false, false, ID_SPACE_ACROSS},
    {kF10, true, false, false, ID_SPACE_DOWN},
    {kF9, false, false, false, ID_DEFAULT_XGAP},
    {kF10, false, false, false, ID_DEFAULT_YGAP},
    {platform::VK_RIGHT, false, true, false, ID_INCREASE_HORIZONTAL},
    {platform::VK_LEFT, false, true, false, ID_DECREASE_HORIZONTAL},
    {platform::VK_DOWN, false, true, false, ID_INCREASE_VERTICAL},
    {platform::VK_UP, false, true, false, ID_DECREASE_VERTICAL},
    {'O', false, true, false, ID_EDIT_TAB_ORDER},
    {platform::VK_UP, true, true, false, ID_MOVE_SELECTION_UP},
    {platform::VK_DOWN, true, true, false, ID_MOVE_SELECTION_DOWN},
};

// The command of a key with exactly these modifiers held; 0 for none.
inline constexpr int CommandOfKey(platform::UINT key, bool control, bool alt, bool shift) {
    // Modifiers that are not held are compared too, so an extra one spoils the match: F9 alone
    // gives 32923 and Shift+F9 gives 32904, but Ctrl+Shift+F9 gives 0.
    for (const Key& entry : kKeys)
        if (entry.key == key && entry.control == control && entry.alt == alt && entry.shift == shift)
            return entry.commandId;
    return 0;
}

} // namespace DesignerCommand

} // namespace TheTovrik

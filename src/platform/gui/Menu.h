#pragma once

#include "platform/gui/GuiTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace TheTovrik::platform {

class Window;

// A menu resource: items with a command id, separators (id 0, no text) and submenus.
struct MenuItem {
    UINT id = 0;
    std::string text;
    std::vector<MenuItem> popup;
};

// Shows the items as a popup menu at a screen point; the item the user picks reaches the owner
// as WM_COMMAND with its id. Items the predicate refuses are greyed. Returns at once; the menu
// closes itself.
void TrackPopupMenu(Window& owner, const std::vector<MenuItem>& items, POINT screen,
                    const std::function<bool(UINT)>& enabled = {});
// The popup menu shown last, while it is open: its item texts (only the enabled ones when asked),
// for tests; empty when none is open.
std::vector<std::string> OpenPopupMenuTexts(bool enabledOnly = false);
void CloseOpenPopupMenu();
// Picks the enabled item of that text in the open popup menu, as the user's click does; false
// when no popup is open or it has no such item.
bool PickOpenPopupMenuItem(const std::string& text);

// A menu bar across the top of a window's client area. Each popup greys, as it opens, the items
// the first predicate refuses and checks those the second accepts; the item the user picks
// reaches the owner as WM_COMMAND with its id.
class MenuBar {
public:
    MenuBar();
    ~MenuBar();
    MenuBar(const MenuBar&) = delete;
    MenuBar& operator=(const MenuBar&) = delete;

    bool Create(Window& owner, std::function<bool(UINT)> enabled = {}, std::function<bool(UINT)> checked = {});
    // Null takes the bar away.
    void SetItems(const std::vector<MenuItem>* items);
    // The height the bar takes from the client area; 0 without items.
    int GetHeight() const;
    // The height of a bar's row, whether or not it holds items now: a window that keeps the row
    // lets its menu come and go without moving what lies below.
    static int GetRowHeight();
    // What a bar paints behind its titles, for a row that is kept without a bar.
    static COLORREF GetRowColor();
    void MoveWindow(const RECT& rect);
    // Above the owner's other children.
    void Raise();
    // The titles along the bar, and what picking an item does (the enabled ones only), for tests.
    std::vector<std::string> GetTitles() const;
    bool PickItem(UINT id);
    // Whether the item shows its check mark when its popup opens now, for tests.
    bool IsItemChecked(UINT id);

private:
    struct Data;
    std::unique_ptr<Data> data_;
};

// A key accelerator as the platform's tables hold one.
struct Accelerator {
    // FVIRTKEY with any of FSHIFT, FCONTROL, FALT.
    uint8_t flags = 0;
    UINT key = 0;
    UINT command = 0;
};

inline constexpr uint8_t FVIRTKEY = 0x01;
inline constexpr uint8_t FSHIFT = 0x04;
inline constexpr uint8_t FCONTROL = 0x08;
inline constexpr uint8_t FALT = 0x10;

// Binds the accelerators to a top-level window: while it is active, each key sends the window
// WM_COMMAND with the command id (1 in the high word, as from an accelerator). Earlier bindings of
// the window are replaced; the first entry of a key wins.
void InstallAccelerators(Window& frame, const std::vector<Accelerator>& table);
// The same keys bound to another top-level window of the program (a floating one), the commands
// still going to the target: the keys work in whichever of the program's windows is active.
void InstallAccelerators(Window& window, const std::vector<Accelerator>& table, Window& target);
// The keys bound to the window as "Ctrl+O", "Shift+F1", "Num++", with the WM_COMMAND wParam
// each sends, in the table's order; for tests.
std::vector<std::pair<std::string, WPARAM>> InstalledAccelerators(Window& frame);

} // namespace TheTovrik::platform

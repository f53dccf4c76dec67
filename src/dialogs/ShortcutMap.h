#pragma once

#include "platform/gui/GuiTypes.h"

#include <map>
#include <string>
#include <string_view>

namespace TheTovrik {

// A keystroke bound to a screen: pressing it anywhere in the workstation opens that screen.
struct ShortcutTarget {
    int ScreenId = 0;
    int Version = 0;
    bool operator==(const ShortcutTarget&) const = default;
};

// Key text ("CTRL + F5") to screen, ordered byte by byte. GUI thread only.
using ShortcutMap = std::map<std::string, ShortcutTarget>;

ShortcutMap& GetShortcutMap();

// The key text of a key-down message: a modifier prefix ("SHIFT + ", else "CTRL + ", else "ALT + ")
// and the key's name; F1 to F12 also alone. Names come from a fixed table rather than the keyboard
// layout, so stored bindings compare the same on every machine. Empty for any other message or key.
std::string GetShortcutKeyText(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam);

// Adds or replaces the entries of a stored "Shortcut List" ("key,screen,version|" each); reading
// ends at the first incomplete entry, whose part is dropped.
void ParseShortcutList(std::string_view text);
std::string FormatShortcutList();

// The first key text bound to the screen in map order, empty when none.
std::string FindShortcutText(int screenId, int version);

// "Shortcut List" of the profile section "Keyboard Dialog": created empty when missing.
void LoadKeyboardShortcuts();
bool SaveKeyboardShortcuts();

} // namespace TheTovrik

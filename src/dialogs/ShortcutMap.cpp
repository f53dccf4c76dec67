/*
 * Turns key-down messages into key texts and keeps one process-wide map from those texts to
 * screens, stored in the profile as a single string. Loading parses that string into the map, and
 * saving formats the whole map back. Lookups by screen scan the same map, so a change made through
 * GetShortcutMap() shows at once but lasts beyond the run only after a save.
 */
#include "dialogs/ShortcutMap.h"

#include "platform/gui/KeyState.h"
#include "util/LeadingDecimal.h"
#include "util/Logger.h"
#include "util/Profile.h"

namespace TheTovrik {

using namespace platform;

namespace {

constexpr const char* kSection = "Keyboard Dialog";
constexpr const char* kShortcutListValue = "Shortcut List";
constexpr UINT kNumpad0 = 0x60;
constexpr UINT kF12 = 0x7B;

// The names the original keyboard driver gives the numeric-pad operators, fixed here.
std::string KeyName(UINT vk) {
    // The virtual-key codes of digits and capital letters equal their ASCII codes, so the code is
    // the name.
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return std::string(1, static_cast<char>(vk));
    if (vk > kNumpad0 && vk <= kNumpad0 + 9)
        return "Num " + std::to_string(vk - kNumpad0);
    switch (vk) {
    case 0x6A:
        return "Num *";
    case 0x6B:
        return "Num +";
    case 0x6C:
        return "Num Separator";
    case 0x6D:
        return "Num -";
    case 0x6E:
        return "Num Del";
    case 0x6F:
        return "Num /";
    default:
        break;
    }
    if (vk >= VK_F1 && vk <= kF12)
        return "F" + std::to_string(vk - VK_F1 + 1);
    return {};
}

} // namespace

ShortcutMap& GetShortcutMap() {
    static ShortcutMap map;
    return map;
}

std::string GetShortcutKeyText(UINT message, WPARAM wParam, LPARAM) {
    if (message != WM_KEYDOWN && message != WM_SYSKEYDOWN)
        return {};
    const UINT vk = static_cast<UINT>(wParam);
    const std::string name = KeyName(vk);
    if (name.empty())
        return {};
    // The first held modifier wins: with Shift and Ctrl both down, F5 gives "SHIFT + F5".
    if (IsKeyDown(VK_SHIFT))
        return "SHIFT + " + name;
    if (IsKeyDown(VK_CONTROL))
        return "CTRL + " + name;
    if (IsKeyDown(VK_MENU))
        return "ALT + " + name;
    return vk >= VK_F1 && vk <= kF12 ? name : std::string();
}

void ParseShortcutList(std::string_view text) {
    ShortcutMap& map = GetShortcutMap();
    size_t pos = 0;
    for (;;) {
        // For "CTRL + F5,12,3|" keyEnd is 9, idEnd 12 and versionEnd 14, giving screen 12, version
        // 3 and a next start at 15.
        const size_t keyEnd = text.find(',', pos);
        if (keyEnd == std::string_view::npos)
            return;
        const size_t idEnd = text.find(',', keyEnd + 1);
        if (idEnd == std::string_view::npos)
            return;
        const size_t versionEnd = text.find('|', idEnd + 1);
        if (versionEnd == std::string_view::npos)
            return;
        // Entries already in the map stay unless the text names their key, and a repeated key
        // keeps its last target.
        map[std::string(text.substr(pos, keyEnd - pos))] = {
            ParseLeadingDecimal(text.substr(keyEnd + 1, idEnd - keyEnd - 1)),
            ParseLeadingDecimal(text.substr(idEnd + 1, versionEnd - idEnd - 1))};
        pos = versionEnd + 1;
    }
}

std::string FormatShortcutList() {
    std::string text;
    // The last entry gets its bar too, since the parser drops an entry without one. Key names hold
    // no comma or bar, so nothing is escaped.
    for (const auto& [key, target] : GetShortcutMap())
        text += key + "," + std::to_string(target.ScreenId) + "," + std::to_string(target.Version) + "|";
    return text;
}

std::string FindShortcutText(int screenId, int version) {
    for (const auto& [key, target] : GetShortcutMap())
        if (target.ScreenId == screenId && target.Version == version)
            return key;
    return {};
}

void LoadKeyboardShortcuts() {
    ParseShortcutList(GetProfileStringCreating(kSection, kShortcutListValue));
}

bool SaveKeyboardShortcuts() {
    if (WriteProfileString(kSection, kShortcutListValue, FormatShortcutList().c_str()))
        return true;
    KQ_LOG(LogId::Error, "Could not save the keyboard shortcuts");
    return false;
}

} // namespace TheTovrik

#include "dialogs/ShortcutMap.h"

#include "../platform/SettingsTestFolder.h"
#include "platform/gui/KeyState.h"
#include "util/Profile.h"

#include <gtest/gtest.h>

#include <set>

namespace TheTovrik {
namespace {

using namespace platform;

std::set<UINT> g_held;

bool HeldKeys(UINT vk) {
    return g_held.count(vk) != 0;
}

class ShortcutMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetKeyStateReader(HeldKeys);
        GetShortcutMap().clear();
    }
    void TearDown() override {
        SetKeyStateReader(nullptr);
        g_held.clear();
        GetShortcutMap().clear();
    }
};

struct KeyCase {
    std::set<UINT> held;
    UINT message;
    UINT vk;
    const char* text;
};

TEST_F(ShortcutMapTest, KeyTexts) {
    const KeyCase cases[] = {
        {{VK_CONTROL, VK_SHIFT}, WM_KEYDOWN, 'K', "SHIFT + K"},
        {{}, WM_KEYDOWN, 'K', ""},
        {{}, WM_KEYDOWN, '7', ""},
        {{}, WM_KEYDOWN, 0x74, "F5"},
        {{}, WM_KEYDOWN, 0x7B, "F12"},
        {{VK_CONTROL}, WM_KEYDOWN, 0x60, ""},
        {{VK_CONTROL}, WM_KEYDOWN, 0x65, "CTRL + Num 5"},
        {{VK_MENU}, WM_SYSKEYDOWN, 'Q', "ALT + Q"},
        {{VK_CONTROL, VK_MENU}, WM_KEYDOWN, 0x6B, "CTRL + Num +"},
        {{VK_SHIFT}, WM_KEYDOWN, 0x70, "SHIFT + F1"},
        {{VK_CONTROL}, WM_KEYUP, 'A', ""},
        {{VK_CONTROL}, WM_KEYDOWN, VK_RETURN, ""},
        {{VK_CONTROL}, WM_KEYDOWN, 0x7C, ""},
    };
    for (const KeyCase& c : cases) {
        g_held = c.held;
        EXPECT_EQ(GetShortcutKeyText(c.message, c.vk, 0), c.text) << std::hex << c.vk;
    }
}

TEST_F(ShortcutMapTest, TheStoredListReadsBackAndAnIncompleteEntryEndsTheParse) {
    ParseShortcutList("F7,88,2|CTRL + A,1234,0|");
    EXPECT_EQ(FormatShortcutList(), "CTRL + A,1234,0|F7,88,2|");
    EXPECT_EQ(FindShortcutText(88, 2), "F7");
    EXPECT_EQ(FindShortcutText(88, 3), "");

    // Entries are added or replaced; a last entry without its bar is dropped.
    ParseShortcutList("F7,5,-1|SHIFT + B,x,3|A,1,2");
    EXPECT_EQ(FormatShortcutList(), "CTRL + A,1234,0|F7,5,-1|SHIFT + B,0,3|");
    for (const char* broken : {"Z,1", "Z", "Z,1,2", ",,|"}) {
        GetShortcutMap().clear();
        ParseShortcutList(broken);
        EXPECT_EQ(FormatShortcutList(), std::string(broken) == ",,|" ? ",0,0|" : "") << broken;
    }
}

TEST_F(ShortcutMapTest, OneScreenMayHaveSeveralKeysTheFirstInMapOrderIsFound) {
    GetShortcutMap()["F9"] = {42, 1};
    GetShortcutMap()["CTRL + B"] = {42, 1};
    EXPECT_EQ(FindShortcutText(42, 1), "CTRL + B");
}

TEST_F(ShortcutMapTest, LoadAndSaveThroughTheProfile) {
    platform::testing::SettingsTestFolder settings;
    LoadKeyboardShortcuts();
    EXPECT_EQ(GetProfileString("Keyboard Dialog", "Shortcut List", "absent"), "");
    EXPECT_TRUE(GetShortcutMap().empty());
    WriteProfileString("Keyboard Dialog", "Shortcut List", "ALT + 1,7,0|");
    LoadKeyboardShortcuts();
    EXPECT_EQ(GetShortcutMap().at("ALT + 1"), (ShortcutTarget{7, 0}));
    GetShortcutMap()["F2"] = {9, 9};
    EXPECT_TRUE(SaveKeyboardShortcuts());
    EXPECT_EQ(GetProfileString("Keyboard Dialog", "Shortcut List"), "ALT + 1,7,0|F2,9,9|");
}

} // namespace
} // namespace TheTovrik

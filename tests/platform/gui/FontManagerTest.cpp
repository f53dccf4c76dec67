/*
 * Checks a table of shared fonts that are counted per user and deleted by a timer some ticks after
 * the last release. Slots 0 and 1 hold the defaults, read from the installed profile store or else
 * built in, and the manager itself counts as one user of each. Time moves only through
 * AdvanceClock, so a test decides at which tick the clean-up comes. The later tests read real
 * settings in place of the fake store.
 */
#include "platform/gui/FontManager.h"
#include "FakeProfileStore.h"
#include "GuiTestSupport.h"
#include "platform/SettingsStore.h"
#include "platform/gui/FontStyle.h"
#include "platform/gui/SettingsProfileStore.h"
#include "platform/gui/TimerManagerWindow.h"

#include <gtest/gtest.h>

#include <cstring>

namespace TheTovrik {
namespace {

// Lets one full clean-up period pass, tick by tick.
void RunCleanupTicks() {
    for (int i = 0; i < FontManager::CleanupTicks; ++i)
        platform::AdvanceClock(TimerManagerWindow::TickMs);
}

TEST(FontManagerTest, BuiltInDefaultsWithoutAProfile) {
    FontManager fonts;
    const auto& table = fonts.GetTable();
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].face, "Arial");
    EXPECT_EQ(table[0].size, 15);
    EXPECT_EQ(table[0].style, 56);
    // The one use is the manager's own, which keeps an unrequested default from being cleaned up.
    EXPECT_EQ(table[0].useCount, 1);
    EXPECT_EQ(table[1].face, "Lucida Console");
    EXPECT_EQ(table[1].size, 16);
    EXPECT_EQ(table[1].style, 32);
    const platform::LOGFONT& bold = table[0].font->GetLogFont();
    EXPECT_EQ(bold.lfWeight, platform::FW_BOLD);
    EXPECT_FALSE(bold.lfItalic);
    EXPECT_FALSE(bold.lfUnderline);
    EXPECT_FALSE(bold.lfStrikeOut);
    EXPECT_EQ(table[0].font->GetMappedFace(), "Liberation Sans");
    EXPECT_EQ(table[1].font->GetMappedFace(), "Liberation Mono");
    // Nothing has been released yet, so there is no clean-up to wait for.
    EXPECT_FALSE(fonts.IsRunning());
}

TEST(FontManagerTest, RequestsShareByFaceSizeAndFontFlagsWithTheFaceCaseSensitive) {
    FontManager fonts;
    platform::Font* a = fonts.AcquireFont("Arial", 15, 8, 0);
    // 256 is not a font flag, so this is the same bold font as above and no slot is added.
    platform::Font* b = fonts.AcquireFont("Arial", 15, 8 + 256, 0);
    platform::Font* c = fonts.AcquireFont("arial", 15, 8, 0);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // Bold Arial 15 is the default of slot 0 (style 56 has the same font flags as 8).
    EXPECT_EQ(a, fonts.GetTable()[0].font.get());
    // The manager's own use and the two requests a and b; c went into a slot of its own.
    EXPECT_EQ(fonts.GetTable()[0].useCount, 3);
    ASSERT_EQ(fonts.GetTable().size(), 3u);
    EXPECT_EQ(fonts.GetTable()[2].face, "arial");
    platform::Font* italic = fonts.AcquireFont("Arial", 15, 8 + 4, 0);
    ASSERT_EQ(fonts.GetTable().size(), 4u);
    EXPECT_EQ(italic, fonts.GetTable()[3].font.get());
}

TEST(FontManagerTest, DefaultRequestsFallBackToTheDefaultSlot) {
    FontManager fonts;
    // An empty face, size 0 and style -1 all mean "take it from the default slot". A slot number
    // as high as 5 ends up at slot 1.
    platform::Font* slot1 = fonts.AcquireFont("", 0, -1, 5);
    EXPECT_EQ(slot1, fonts.GetTable()[1].font.get());
    EXPECT_EQ(fonts.GetTable()[1].useCount, 2);
    // Only the size is given, so face and style come from slot 0. No such font exists yet, and a
    // third entry is added.
    platform::Font* bigger = fonts.AcquireFont("", 20, -1, 0);
    ASSERT_EQ(fonts.GetTable().size(), 3u);
    EXPECT_EQ(fonts.GetTable()[2].face, "Arial");
    EXPECT_EQ(fonts.GetTable()[2].size, 20);
    EXPECT_EQ(fonts.GetTable()[2].style, 56);
    EXPECT_EQ(bigger, fonts.GetTable()[2].font.get());
    // 32 carries no font flag: the same as the default of slot 1.
    EXPECT_EQ(fonts.AcquireFont("Lucida Console", 16, 0, 0), slot1);
}

TEST(FontManagerTest, AReleasedFontIsDeletedAtTheCleanupTick) {
    FontManager fonts;
    platform::Font* font = fonts.AcquireFont("Times New Roman", 12, 4, 0);
    // The count falls to 0 but the entry stays in the table, and the release starts the timer.
    EXPECT_TRUE(fonts.ReleaseFont(font));
    ASSERT_EQ(fonts.GetTable().size(), 3u);
    EXPECT_EQ(fonts.GetTable()[2].useCount, 0);
    EXPECT_TRUE(fonts.IsRunning());
    // One tick short of the period, to show that the font is not deleted early.
    for (int i = 0; i < FontManager::CleanupTicks - 1; ++i)
        platform::AdvanceClock(TimerManagerWindow::TickMs);
    EXPECT_EQ(fonts.GetTable().size(), 3u);
    platform::AdvanceClock(TimerManagerWindow::TickMs);
    EXPECT_EQ(fonts.GetTable().size(), 2u);
    fonts.Stop();
}

TEST(FontManagerTest, ReleasingAnUnknownFontChangesNothing) {
    FontManager fonts;
    const platform::Font stranger =
        platform::Font::Create(platform::LOGFONT{12, 400, false, false, false, "Arial"});
    EXPECT_FALSE(fonts.ReleaseFont(&stranger));
    EXPECT_FALSE(fonts.ReleaseFont(nullptr));
    // A refused release must not start the clean-up timer either.
    EXPECT_FALSE(fonts.IsRunning());
    EXPECT_EQ(fonts.GetTable().size(), 2u);
}

TEST(FontManagerTest, DefaultsComeFromTheProfileAndAChangedDefaultLeavesUsersTheirFont) {
    // Has to be installed before the manager is built, because the constructor already reads the
    // defaults.
    platform::FakeProfileStore store;
    // Profile names count from 1, so Size2 belongs to slot 1. Entries that are not set keep their
    // built-in values.
    store.profile[{"Default Fonts", "Size2"}] = "18";
    FontManager fonts;
    EXPECT_EQ(fonts.GetTable()[1].size, 18);
    platform::Font* old = fonts.AcquireFont("", 0, -1, 0);
    fonts.AcquireFont("", 0, -1, 0);
    // The manager's own use plus the two requests above.
    ASSERT_EQ(fonts.GetTable()[0].useCount, 3);

    store.profile[{"Default Fonts", "Name1"}] = "Tahoma";
    // The old font still has users, so it moves to a new slot with their count, 3 - 1 = 2, and
    // their pointers stay valid. Slot 0 gets a new font with a count of 1.
    fonts.LoadDefaults();
    const auto& table = fonts.GetTable();
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0].face, "Tahoma");
    EXPECT_EQ(table[0].size, 15);
    EXPECT_EQ(table[0].useCount, 1);
    EXPECT_NE(table[0].font.get(), old);
    EXPECT_EQ(table[2].face, "Arial");
    EXPECT_EQ(table[2].font.get(), old);
    EXPECT_EQ(table[2].useCount, 2);
    // When its two users let go, the old font goes at the clean-up.
    EXPECT_TRUE(fonts.ReleaseFont(old));
    EXPECT_TRUE(fonts.ReleaseFont(old));
    RunCleanupTicks();
    EXPECT_EQ(fonts.GetTable().size(), 2u);
    fonts.Stop();
}

TEST(FontManagerTest, AnUnusedDefaultIsReplacedInPlace) {
    platform::FakeProfileStore store;
    FontManager fonts;
    // 36 is 32 + 4, and 4 is the italic flag. Nobody has requested the old default, so no slot is
    // added to keep it.
    store.profile[{"Default Fonts", "Style2"}] = "36";
    fonts.LoadDefaults();
    ASSERT_EQ(fonts.GetTable().size(), 2u);
    EXPECT_EQ(fonts.GetTable()[1].style, 36);
    EXPECT_TRUE(fonts.GetTable()[1].font->GetLogFont().lfItalic);
}

TEST(FontManagerTest, FontStyleBits) {
    // The low four bits are 0011: the bold bit (8) and the italic bit (4) are off, underline and
    // strike-out are on. The next four bits do not affect the flags, and the upper two groups are
    // 5 and 0xA.
    const FontStyle style{0xA5F3};
    bool bold = false, italic = false, underline = false, strikeOut = false;
    style.GetFlags(bold, italic, underline, strikeOut);
    EXPECT_FALSE(bold);
    EXPECT_FALSE(italic);
    EXPECT_TRUE(underline);
    EXPECT_TRUE(strikeOut);
    EXPECT_EQ(style.GetBits8To11(), 5);
    EXPECT_EQ(style.GetBits12To15(), 0xA);
    EXPECT_TRUE(FontStyle{56}.IsBold());
    EXPECT_FALSE(FontStyle{56}.IsItalic());
}

} // namespace
} // namespace TheTovrik

namespace TheTovrik {
namespace {

// A failed ASSERT ends only this helper, not the test that called it.
void WriteText(platform::RegKey root, const std::string& keyPath, const char* name, const char* text) {
    platform::SettingsStore& store = platform::SettingsStore::Instance();
    platform::RegKey key = 0;
    ASSERT_EQ(store.CreateKey(root, keyPath, platform::RegAccess::AllAccess, key),
              platform::RegStatus::Success);
    // The length includes the terminating zero, as is usual for a string value of type Sz.
    ASSERT_EQ(
        store.SetValue(key, name, platform::RegType::Sz, text, static_cast<uint32_t>(std::strlen(text) + 1)),
        platform::RegStatus::Success);
    store.CloseKey(key);
}

TEST(FontManagerSettingsTest, DefaultFontsComeFromTheApplicationsProfileSection) {
    const std::string profile = "Software\\TheTOVRIK\\FontTest";
    WriteText(platform::kHKeyCurrentUser, profile + "\\Default Fonts", "Name1", "Courier New");
    WriteText(platform::kHKeyCurrentUser, profile + "\\Default Fonts", "Size1", "12");

    // Without an application profile the built-in values are used.
    FontManager withoutProfile;
    EXPECT_EQ(withoutProfile.GetTable()[0].face, "Arial");

    platform::SettingsProfileStore store(profile);
    // Installed only while the manager is built: it keeps the defaults it has read, so the store
    // can go right afterwards.
    platform::SetProfileStore(&store);
    FontManager fonts;
    platform::SetProfileStore(nullptr);
    EXPECT_EQ(fonts.GetTable()[0].face, "Courier New");
    EXPECT_EQ(fonts.GetTable()[0].size, 12);
    // No style was written, so the built-in one is used beside the face and size from the
    // settings.
    EXPECT_EQ(fonts.GetTable()[0].style, 56);
    EXPECT_EQ(fonts.GetTable()[1].face, "Lucida Console");
}

} // namespace
} // namespace TheTovrik

namespace TheTovrik {
namespace {

// The shared manager is destroyed at exit with its clean-up timer still running: the timer
// manager outlives it, so the program ends cleanly.
TEST(FontManagerSettingsTest, TheSharedManagerMayEndTheProcessWithItsTimerRunning) {
    FontManager& fonts = FontManager::Instance();
    EXPECT_EQ(&fonts, &FontManager::Instance());
    // The font has no other user, so the release brings its count to 0 and starts the timer. Stop
    // is not called, which leaves the timer running when the process ends.
    ASSERT_TRUE(fonts.ReleaseFont(fonts.AcquireFont("Courier New", 13, 2, 1)));
    EXPECT_TRUE(fonts.IsRunning());
}

} // namespace
} // namespace TheTovrik

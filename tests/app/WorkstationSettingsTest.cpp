/*
 * Checks how WorkstationSettings reads its fields from the profile, what it falls back to when an
 * entry is absent, and what Save writes. Constructing an object does the reading, takes the status
 * bar defaults from the shared BaseStatusBar and passes colour values on to the shared
 * ColorManager. Both of these outlive a single test, so the fixture puts them back afterwards;
 * without that, the expected defaults would depend on the order of the tests.
 */
#include "app/WorkstationSettings.h"
#include "app/BaseStatusBar.h"

#include "../platform/SettingsTestFolder.h"
#include "platform/gui/ColorManager.h"
#include "util/Profile.h"

#include <gtest/gtest.h>

namespace TheTovrik {
namespace {

constexpr const char* kSection = "WorkspaceSettings";

class WorkstationSettingsTest : public ::testing::Test {
protected:
    // The snapshot is taken before the test body runs, so TearDown can undo whatever the body does
    // to the bar.
    void SetUp() override { savedBar_ = BaseStatusBar::GetInstance().GetDisplaySettings(); }
    void TearDown() override {
        // The setter is given its flags as packed words, so the saved record is converted back to
        // that form first.
        uint32_t w1 = 0, w2 = 0, w3 = 0;
        savedBar_.ToWords(w1, w2, w3);
        BaseStatusBar::GetInstance().SetDisplaySettings(savedBar_.BackColor, savedBar_.ForeColor,
                                                        savedBar_.ScrollDelay, w1, w2, w3);
        // These are fixed starting values, not saved ones. They match what the empty-profile test
        // expects.
        ColorManager::Instance().SetActiveTable(0);
        ColorManager::Instance().SetPrintMode(1);
    }

    platform::testing::SettingsTestFolder settings_;
    StatusBarDisplaySettings savedBar_;
};

TEST_F(WorkstationSettingsTest, AnEmptyProfileGivesTheDefaults) {
    const WorkstationSettings settings;
    EXPECT_EQ(settings.ZoomDefault, 1.0);
    EXPECT_EQ(settings.ZoomMax, 2.0);
    EXPECT_EQ(settings.ZoomMin, 0.5);
    EXPECT_EQ(settings.ZoomFactor1, 1.5);
    EXPECT_EQ(settings.ZoomFactor2, 0.5);
    EXPECT_EQ(settings.MailPoleDelay, 300);
    EXPECT_FALSE(settings.MaxOnViews);
    EXPECT_TRUE(settings.EnableMail);
    EXPECT_TRUE(settings.TrackMail);
    EXPECT_EQ(settings.StatusBarBackColor, 0);
    EXPECT_EQ(settings.StatusBarForeColor, 0);
    EXPECT_EQ(settings.StatusBarScrollDelay, 30);
    EXPECT_TRUE(settings.StatusBarShowDateTime);
    EXPECT_TRUE(settings.StatusBarShowCurrRate);
    EXPECT_FALSE(settings.StatusBarShowMaxRate);
    EXPECT_FALSE(settings.StatusBarShowAvgRate);
    EXPECT_FALSE(settings.StatusBarShowAvgRespTime);
    EXPECT_TRUE(settings.StatusBarShowCurRespTime);
    EXPECT_FALSE(settings.StatusBarShowMaxRespTime);
    EXPECT_FALSE(settings.StatusBarShowMinRespTime);
    EXPECT_FALSE(settings.StatusBarShowLostConn);
    EXPECT_TRUE(settings.StatusBarShowNumWindows);
    EXPECT_FALSE(settings.StatusBarScroll);
    EXPECT_TRUE(settings.StatusBarUseDefaultFont);
    EXPECT_EQ(ColorManager::Instance().GetActiveTable(), 0);
    EXPECT_EQ(ColorManager::Instance().GetPrintMode(), 1);
}

// The bar is changed before the settings object is built, because the constructor is what picks up
// the bar's values as defaults.
TEST_F(WorkstationSettingsTest, StatusBarFieldsDefaultToTheBarsOwnSettings) {
    // Font off, date on; maximum rate on; average response and maximum response on; lost
    // connection and scroll on.
    BaseStatusBar::GetInstance().SetDisplaySettings(4, 5, 12, 0x01000100u, 0x01000100u, 0x01000100u);
    const WorkstationSettings settings;
    EXPECT_EQ(settings.StatusBarBackColor, 4);
    EXPECT_EQ(settings.StatusBarForeColor, 5);
    EXPECT_EQ(settings.StatusBarScrollDelay, 12);
    EXPECT_FALSE(settings.StatusBarUseDefaultFont);
    EXPECT_TRUE(settings.StatusBarShowDateTime);
    EXPECT_FALSE(settings.StatusBarShowCurrRate);
    EXPECT_TRUE(settings.StatusBarShowMaxRate);
    EXPECT_FALSE(settings.StatusBarShowAvgRate);
    EXPECT_TRUE(settings.StatusBarShowAvgRespTime);
    EXPECT_FALSE(settings.StatusBarShowCurRespTime);
    EXPECT_TRUE(settings.StatusBarShowMaxRespTime);
    EXPECT_FALSE(settings.StatusBarShowMinRespTime);
    EXPECT_TRUE(settings.StatusBarShowLostConn);
    EXPECT_FALSE(settings.StatusBarShowNumWindows);
    EXPECT_TRUE(settings.StatusBarScroll);
}

// The flags are packed one to a byte, lowest byte first, four to a word, in the order font, date,
// current rate, maximum rate, then average rate and the response times, then lost connection,
// window count and scroll.
TEST_F(WorkstationSettingsTest, DisplayFlagWordsRoundTrip) {
    StatusBarDisplaySettings settings;
    uint32_t w1 = 0, w2 = 0, w3 = 0;
    settings.ToWords(w1, w2, w3);
    // From the lowest byte this reads 1, 1, 1, 0: default font, date and current rate on, maximum
    // rate off.
    EXPECT_EQ(w1, 0x00010101u);
    EXPECT_EQ(w2, 0x00010000u);
    EXPECT_EQ(w3, 0x00010000u);
    // The lowest byte of the first word is 0, so the font flag is off, and its highest is 0xFF, so
    // the maximum rate is on: a byte need not be exactly 1 to count as set. The second word sets
    // just its lowest byte, the average rate.
    const StatusBarDisplaySettings read =
        StatusBarDisplaySettings::FromWords(1, 2, 3, 0xFF000000u, 0x000000FFu, 0);
    EXPECT_FALSE(read.UseDefaultFont);
    EXPECT_TRUE(read.ShowMaxRate);
    EXPECT_TRUE(read.ShowAvgRate);
    EXPECT_FALSE(read.ShowNumWindows);
}

TEST_F(WorkstationSettingsTest, ZoomTextsReadAsNumbersAndWriteWithTwoDecimals) {
    // The entries cover the reading rules: leading blanks are skipped, text after the number is
    // ignored, and text without a usable number, "nan" included, gives 0. The default applies to
    // an absent entry, not to a bad one: ZoomMax becomes 0, not 2.
    WriteProfileString(kSection, "ZoomDefault", "1.234");
    WriteProfileString(kSection, "ZoomMax", "big");
    WriteProfileString(kSection, "ZoomMin", " 0.75x");
    WriteProfileString(kSection, "ZoomFactor1", "-1");
    WriteProfileString(kSection, "ZoomFactor2", "nan");
    WorkstationSettings settings;
    EXPECT_EQ(settings.ZoomDefault, 1.234);
    EXPECT_EQ(settings.ZoomMax, 0.0);
    EXPECT_EQ(settings.ZoomMin, 0.75);
    EXPECT_EQ(settings.ZoomFactor1, -1.0);
    EXPECT_EQ(settings.ZoomFactor2, 0.0);

    // Source and target are the same object here, so the copy inside Save must cope with
    // self-assignment. Saving also loses precision: 1.234 is stored as "1.23".
    settings.Save(settings);
    EXPECT_EQ(GetProfileString(kSection, "ZoomDefault"), "1.23");
    EXPECT_EQ(GetProfileString(kSection, "ZoomMax"), "0.00");
    EXPECT_EQ(GetProfileString(kSection, "ZoomFactor1"), "-1.00");
}

TEST_F(WorkstationSettingsTest, SaveCopiesTheRecordAndWritesEveryField) {
    WorkstationSettings edited;
    edited.ZoomFactor2 = -2.0;
    edited.MailPoleDelay = 50;
    edited.MaxOnViews = true;
    edited.EnableMail = false;
    edited.StatusBarForeColor = 6;
    edited.StatusBarShowLostConn = true;
    edited.StatusBarUseDefaultFont = false;

    // A separate object receives the edits, so its values show that Save copies the record as well
    // as writing it.
    WorkstationSettings kept;
    kept.Save(edited);
    EXPECT_EQ(kept.ZoomFactor2, -2.0);
    EXPECT_TRUE(kept.MaxOnViews);

    // Edited fields are mixed with untouched ones, so the table also shows that Save writes values
    // equal to their defaults.
    const std::pair<const char*, int> integers[] = {
        {"MailPoleDelay", 50},
        {"MaxOnViews", 1},
        {"EnableMail", 0},
        {"TrackMail", 1},
        {"StatusBarBackColor", 0},
        {"StatusBarForeColor", 6},
        {"StatusBarScrollDelay", 30},
        {"StatusBarShowDateTime", 1},
        {"StatusBarShowCurrRate", 1},
        {"StatusBarShowMaxRate", 0},
        {"StatusBarShowAvgRate", 0},
        {"StatusBarShowAvgRespTime", 0},
        {"StatusBarShowCurRespTime", 1},
        {"StatusBarShowMaxRespTime", 0},
        {"StatusBarShowMinRespTime", 0},
        {"StatusBarShowLostConn", 1},
        {"StatusBarShowNumWindows", 1},
        {"StatusBarScroll", 0},
        {"StatusBarUseDefaultFont", 0},
    };
    // The fallback -99 is not among the expected values, so an entry that Save left out fails even
    // where 0 is expected.
    for (const auto& [name, value] : integers)
        EXPECT_EQ(GetProfileInt(kSection, name, -99), value) << name;
    // Compared as text to pin the two decimals, trailing zeros included.
    const std::pair<const char*, const char*> doubles[] = {{"ZoomDefault", "1.00"},
                                                           {"ZoomMax", "2.00"},
                                                           {"ZoomMin", "0.50"},
                                                           {"ZoomFactor1", "1.50"},
                                                           {"ZoomFactor2", "-2.00"}};
    for (const auto& [name, text] : doubles)
        EXPECT_EQ(GetProfileString(kSection, name), text) << name;

    // Built from the profile alone, so these checks cover the full way out and back.
    const WorkstationSettings reloaded;
    EXPECT_EQ(reloaded.ZoomFactor2, -2.0);
    EXPECT_EQ(reloaded.MailPoleDelay, 50);
    EXPECT_FALSE(reloaded.EnableMail);
    EXPECT_TRUE(reloaded.StatusBarShowLostConn);
    EXPECT_FALSE(reloaded.StatusBarUseDefaultFont);
}

TEST_F(WorkstationSettingsTest, ColourValuesGoToTheColourManager) {
    // Both values differ from the 0 and 1 that TearDown sets, so the checks fail if the
    // constructor does not pass them on.
    WriteProfileInt("", "ColorStyle", 2);
    WriteProfileInt("", "UseImageTypeSpecificColors", 0);
    // A number other than 0 reads as true, not just 1.
    WriteProfileInt(kSection, "TrackMail", 7);
    const WorkstationSettings settings;
    EXPECT_TRUE(settings.TrackMail);
    EXPECT_EQ(ColorManager::Instance().GetActiveTable(), 2);
    EXPECT_EQ(ColorManager::Instance().GetPrintMode(), 0);
}

} // namespace
} // namespace TheTovrik

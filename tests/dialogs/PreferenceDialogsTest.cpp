/*
 * Drives the monitor, widget and application defaults dialogs through their fields and checks what
 * they leave in the profile. A test seeds profile entries or the shared defaults text before it
 * builds a dialog, because the dialog takes its starting state from them. It then clicks fields by
 * id and closes with OK, which gives result 1 and stores, or with Cancel, which gives 2. The last
 * test compares painted dialogs with reference pictures.
 */
#include "dialogs/ApplDefaultsDlg.h"
#include "dialogs/MonitorConfigDlg.h"
#include "dialogs/WidgetConfigDlg.h"
#include "../common/GuiTestApplication.h"
#include "../common/ReferencePicture.h"
#include "../platform/SettingsTestFolder.h"

#include "DialogFields.h"
#include "DialogPicture.h"

#include "dialogs/PreferenceLayouts.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "util/Profile.h"

#include <gtest/gtest.h>

#include <string>

namespace TheTovrik {
namespace {

class PreferenceDialogsEnvironment final : public ::testing::Environment {
public:
    void SetUp() override { ::TheTovrik::testing::StartTestGuiApplication(); }
};

// The initializer registers the environment before the tests run, and GoogleTest then owns and
// deletes it. The pointer itself is never read, hence maybe_unused.
[[maybe_unused]] ::testing::Environment* const preferenceDialogsEnvironment =
    ::testing::AddGlobalTestEnvironment(new PreferenceDialogsEnvironment());

BaseField& PreferenceField(const BaseDialog& dialog, int32_t id) {
    return ::TheTovrik::testing::FieldOf(dialog, id);
}

void ClickPreference(const BaseDialog& dialog, int32_t id) {
    ::TheTovrik::testing::ClickField(dialog, id);
}

class PreferenceDialogsTest : public ::testing::Test {
protected:
    // The defaults text is static and outlives the dialogs, so it is emptied here to keep one
    // test's text out of the next.
    void TearDown() override { ApplDefaultsDlg::SetDefaultsText(""); }

    // GoogleTest builds a new fixture for each test, so this member exists before the test body
    // and is destroyed only after TearDown.
    platform::testing::SettingsTestFolder settings_;
};

TEST_F(PreferenceDialogsTest, MonitorSideStaysStoredWhileItsTwinModeIsOff) {
    namespace L = MonitorLayout;
    // Only the horizontal entries are written, so the vertical mode starts off and its side field
    // starts disabled.
    WriteProfileInt("WorkspaceSettings", "TwinHorizontalMonitors", 1);
    WriteProfileInt("WorkspaceSettings", "HorizontalPreferredSide", 1);
    MonitorConfigDlg dialog;
    EXPECT_EQ(PreferenceField(dialog, L::kTwinHorizontal).GetIntValue(), 1);
    EXPECT_EQ(PreferenceField(dialog, L::kHorizontalSide).GetIntValue(), 1);
    EXPECT_TRUE(PreferenceField(dialog, L::kHorizontalSide).IsEnabled());
    EXPECT_FALSE(PreferenceField(dialog, L::kVerticalSide).IsEnabled());

    ClickPreference(dialog, L::kTwinHorizontal);
    EXPECT_FALSE(PreferenceField(dialog, L::kHorizontalSide).IsEnabled());
    ClickPreference(dialog, L::kTwinVertical);
    EXPECT_TRUE(PreferenceField(dialog, L::kVerticalSide).IsEnabled());
    ClickPreference(dialog, L::kVerticalSide);
    ClickPreference(dialog, L::kOk);
    EXPECT_EQ(dialog.GetResult(), 1);
    const TwinMonitorSettings stored = TwinMonitorSettings::Read();
    EXPECT_EQ(stored.twinHorizontal, 0);
    // The side is still 1 although its field was disabled when OK was clicked: turning a mode off
    // does not reset its side.
    EXPECT_EQ(stored.horizontalPreferredSide, 1);
    EXPECT_EQ(stored.twinVertical, 1);
    EXPECT_EQ(stored.verticalPreferredSide, 1);
}

TEST_F(PreferenceDialogsTest, MonitorCancelWritesNothing) {
    namespace L = MonitorLayout;
    MonitorConfigDlg dialog;
    ClickPreference(dialog, L::kTwinVertical);
    ClickPreference(dialog, L::kCancel);
    EXPECT_EQ(dialog.GetResult(), 2);
    // The default of -1 tells a missing entry from a stored 0, so this proves that nothing was
    // written.
    EXPECT_EQ(GetProfileInt("WorkspaceSettings", "TwinVerticalMonitors", -1), -1);
}

TEST_F(PreferenceDialogsTest, WidgetChoicesAreCreatedReadByFirstLetterAndWritten) {
    namespace L = WidgetLayout;
    WriteProfileString("UseSmallWidgets", "Date", "y");
    WriteProfileString("UseSmallWidgets", "Price", "Yes");
    WriteProfileString("UseSmallWidgets", "Regular", "no");
    WidgetConfigDlg dialog;
    // The two ones come from "y" and "Yes": the first letter decides, in either case. "no" and the
    // entries that were never written give 0.
    const int expected[] = {0, 1, 0, 0, 1, 0};
    for (int k = 0; k < L::kChoiceCount; ++k)
        EXPECT_EQ(PreferenceField(dialog, L::kFirstChoice + k).GetIntValue(), expected[k]) << k;
    // A first run creates the missing entries as large.
    EXPECT_EQ(GetProfileString("UseSmallWidgets", "String", ""), "N");
    EXPECT_EQ(GetProfileString("UseSmallWidgets", "Bondprice", ""), "N");
    // Creating the missing entries leaves existing ones alone, so the lower-case "y" stays until
    // OK.
    EXPECT_EQ(GetProfileString("UseSmallWidgets", "Date", ""), "y");

    PreferenceField(dialog, L::kFirstChoice).SetIntValue(1);
    ClickPreference(dialog, L::kOk);
    EXPECT_EQ(dialog.GetResult(), 1);
    // OK rewrites all entries in one form: "y" and "Yes" become "Y", and "no" becomes "N". The
    // first is "Y" because its field was set to 1 above.
    const char* written[] = {"Y", "Y", "N", "N", "Y", "N"};
    for (int k = 0; k < L::kChoiceCount; ++k)
        EXPECT_EQ(GetProfileString("UseSmallWidgets", WidgetConfigDlg::kEntries[k], ""), written[k]) << k;
}

TEST_F(PreferenceDialogsTest, ApplicationDefaultsTextIsBuiltStoredAndReadBack) {
    namespace L = ApplDefaultsLayout;
    {
        ApplDefaultsDlg dialog;
        // Every toggle starts off, its value showing only the title.
        for (int32_t toggle : {1100, 1101, 1102, 1103, 1200, 1300}) {
            EXPECT_EQ(PreferenceField(dialog, toggle).GetIntValue(), 0) << toggle;
            // A toggle and its value field are tied by a fixed id distance, as with 1100 and 100.
            BaseField& value = PreferenceField(dialog, toggle - L::kToggleOffset);
            EXPECT_FALSE(value.IsEnabled()) << toggle;
            // A title as wide as the whole field leaves no room for the value; switching the
            // toggle on brings the title width to 0.
            EXPECT_EQ(value.GetTitleWidth(), value.GetWidth()) << toggle;
        }
        EXPECT_EQ(dialog.BuildDefaultsText(), "");
        ClickPreference(dialog, 1100);
        EXPECT_TRUE(PreferenceField(dialog, 100).IsEnabled());
        EXPECT_EQ(PreferenceField(dialog, 100).GetTitleWidth(), 0);
        ClickPreference(dialog, 1300);
        PreferenceField(dialog, 300).SetStringValue("MSFT");
        // Each part has the field's value left of the equals sign and an index right of it: index
        // 0 goes with field 100 and 200 with field 300. Toggles that are off add no part.
        EXPECT_EQ(dialog.BuildDefaultsText(), "21=0|MSFT=200");
        ClickPreference(dialog, L::kOk);
        EXPECT_EQ(dialog.GetResult(), 1);
    }
    EXPECT_EQ(ApplDefaultsDlg::GetDefaultsText(), "21=0|MSFT=200");
    EXPECT_EQ(GetProfileString("", ApplDefaultsDlg::kProfileValue, ""), "21=0|MSFT=200");

    // The next start reads it back; an index without a toggle is ignored.
    WriteProfileString("", ApplDefaultsDlg::kProfileValue, "121=2|7=50|IBM=200");
    // Writing the profile does not change the text in memory. This call carries it over, and must
    // come before the constructor that reads it.
    ApplDefaultsDlg::LoadDefaultsText();
    ApplDefaultsDlg dialog;
    EXPECT_EQ(PreferenceField(dialog, 1102).GetIntValue(), 1);
    EXPECT_EQ(PreferenceField(dialog, 102).GetIntValue(), 121);
    EXPECT_EQ(PreferenceField(dialog, 1300).GetIntValue(), 1);
    EXPECT_STREQ(PreferenceField(dialog, 300).GetStringValue(), "IBM");
    EXPECT_EQ(PreferenceField(dialog, 1100).GetIntValue(), 0);
    EXPECT_EQ(dialog.BuildDefaultsText(), "121=2|IBM=200");
    ClickPreference(dialog, L::kCancel);
    EXPECT_EQ(dialog.GetResult(), 2);
    // Cancel leaves the shared text as loaded, so the part 7=50 is still there although
    // BuildDefaultsText leaves it out.
    EXPECT_EQ(ApplDefaultsDlg::GetDefaultsText(), "121=2|7=50|IBM=200");
}

TEST_F(PreferenceDialogsTest, LookAsTheyShould) {
    {
        MonitorConfigDlg dialog;
        EXPECT_TRUE(::TheTovrik::testing::MatchesReferencePicture(
            *::TheTovrik::testing::PaintedDialog(dialog, 330, 190), "gui/monitor-config-dialog.png"));
    }
    {
        WidgetConfigDlg dialog;
        EXPECT_TRUE(::TheTovrik::testing::MatchesReferencePicture(
            *::TheTovrik::testing::PaintedDialog(dialog, 540, 226), "gui/widget-config-dialog.png"));
    }
    {
        // Must precede the constructor. The text switches on two toggles, so the picture covers
        // both value fields in use and fields showing only their title.
        ApplDefaultsDlg::SetDefaultsText("121=2|IBM=200");
        ApplDefaultsDlg dialog;
        EXPECT_TRUE(::TheTovrik::testing::MatchesReferencePicture(
            *::TheTovrik::testing::PaintedDialog(dialog, 460, 250), "gui/application-defaults-dialog.png"));
    }
}

} // namespace
} // namespace TheTovrik

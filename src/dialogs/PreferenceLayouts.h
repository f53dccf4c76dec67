/*
 * Holds, in one namespace per dialog, the constants that the code building a layout and the code
 * running the dialog must agree on: the resource name, field ids, item texts and a few sizes. A
 * dialog calls its namespace's Register before it loads the layout by kName, as the
 * PreferredCurrDialog constructor does. Ids are unique only within one namespace, and even kOk and
 * kCancel differ between them, so constants must not be mixed across dialogs.
 */
#pragma once

#include <cstdint>

namespace TheTovrik {

// The embedded layouts of the preference dialogs the options hub opens, with the ids of their
// fields. Each Register adds its layout to the program's resources once; later calls do nothing.

namespace CurrencyLayout {
inline constexpr const char* kName = "CurrencyDialog";
inline constexpr int32_t kCancel = 1;
inline constexpr int32_t kOk = 2;
inline constexpr int32_t kAdd = 10;
inline constexpr int32_t kAddAll = 11;
inline constexpr int32_t kRemove = 12;
inline constexpr int32_t kRemoveAll = 13;
inline constexpr int32_t kChooseList = 14;
// The left column: twenty select buttons sharing the items held by kAvailableItems.
inline constexpr int32_t kAvailableFirst = 100;
// The holder is itself one of the column's buttons: 110 is button 10 of 100 to 119. Code that
// points the other buttons at it has to skip it.
inline constexpr int32_t kAvailableItems = 110;
inline constexpr int32_t kAvailableFrame = 130;
inline constexpr int32_t kAvailableNext = 131;
inline constexpr int32_t kAvailablePrevious = 132;
// The right column, likewise around kPreferredItems.
inline constexpr int32_t kPreferredFirst = 200;
// Here the holder is button 6 of 200 to 219, not button 10 as on the left.
inline constexpr int32_t kPreferredItems = 206;
inline constexpr int32_t kPreferredFrame = 230;
// Previous comes before Next here, the reverse of the left column's ids, so neither can be derived
// from the other column by adding 100.
inline constexpr int32_t kPreferredPrevious = 231;
inline constexpr int32_t kPreferredNext = 232;
// Sets the number of buttons, their id range and the paging step at once. Above 30, the buttons'
// ids would run into the frames' 130 and 230.
inline constexpr int kPageSize = 20;
// The values serve as indexes into the dialog's preferred lists and as the group passed to
// KQMarket::GetListText.
inline constexpr const char* kGroups = "General=0|Capital Markets=1|Fixed Income=2|FX=3";

void Register();
} // namespace CurrencyLayout

namespace ZoomLayout {
inline constexpr const char* kName = "ZOOMCONFIGDIALOG";
inline constexpr int32_t kOk = 1;
inline constexpr int32_t kCancel = 2;
inline constexpr int32_t kFactor1 = 3;
inline constexpr int32_t kFactor2 = 4;
inline constexpr int32_t kDefault = 5;
inline constexpr const char* kFactorItems =
    "Minimized|50=50|60=60|70=70|80=80|90=90|100=100|110=110|120=120|130=130|140=140|150=150|160=160|"
    "Maximized=1";
// Leaves out Minimized and Maximized, so a new window's default is one of the plain factors from
// 50 to 160.
inline constexpr const char* kDefaultItems =
    "50=50|60=60|70=70|80=80|90=90|100=100|110=110|120=120|130=130|140=140|150=150|160=160";

void Register();
} // namespace ZoomLayout

namespace MonitorLayout {
inline constexpr const char* kName = "MonitorConfigDlg";
inline constexpr int32_t kTwinHorizontal = 1;
inline constexpr int32_t kHorizontalSide = 2;
inline constexpr int32_t kTwinVertical = 3;
inline constexpr int32_t kVerticalSide = 4;
inline constexpr int32_t kOk = 10;
inline constexpr int32_t kCancel = 11;

void Register();
} // namespace MonitorLayout

namespace StatusBarLayout {
inline constexpr const char* kName = "StatusBarDlg";
inline constexpr int32_t kBackColor = 1;
inline constexpr int32_t kForeColor = 2;
inline constexpr int32_t kScrollDelay = 3;
inline constexpr int32_t kDateTime = 4;
inline constexpr int32_t kCurrRate = 5;
inline constexpr int32_t kAvgRate = 6;
inline constexpr int32_t kMaxRate = 7;
inline constexpr int32_t kAvgRespTime = 8;
inline constexpr int32_t kMaxRespTime = 9;
inline constexpr int32_t kMinRespTime = 10;
inline constexpr int32_t kLostConn = 11;
inline constexpr int32_t kNumWindows = 12;
inline constexpr int32_t kScroll = 13;
inline constexpr int32_t kFont = 14;
inline constexpr int32_t kCurRespTime = 15;
inline constexpr int32_t kOk = 150;
inline constexpr int32_t kCancel = 151;
inline constexpr const char* kColorItems = "Default|Black|White|Green|Red|Yellow|Blue";

void Register();
} // namespace StatusBarLayout

namespace WorkstationLayout {
inline constexpr const char* kName = "WorkstationConfigDlg";
inline constexpr int32_t kFloatingMode = 1;
inline constexpr int32_t kOk = 100;
inline constexpr int32_t kCancel = 101;

void Register();
} // namespace WorkstationLayout

namespace WidgetLayout {
inline constexpr const char* kName = "WidgetConfigDlg";
inline constexpr int32_t kFirstChoice = 110;
inline constexpr int32_t kChoiceCount = 6;
inline constexpr int32_t kOk = 10;
inline constexpr int32_t kCancel = 11;

void Register();
} // namespace WidgetLayout

namespace ApplDefaultsLayout {
inline constexpr const char* kName = "ApplDefaultsDlg";
inline constexpr int32_t kCancel = 1;
inline constexpr int32_t kOk = 2;
// A toggle pairs with the value field this much below its id.
inline constexpr int32_t kToggleOffset = 1000;
// The range spans exactly kToggleOffset ids, so its value fields occupy 100 to 1099 and cannot
// overlap the toggles.
inline constexpr int32_t kFirstToggle = 1100;
inline constexpr int32_t kLastToggle = 2099;

void Register();
} // namespace ApplDefaultsLayout

namespace ColorManagerLayout {
inline constexpr const char* kName = "ColorManager";
inline constexpr int32_t kScheme = 1;
inline constexpr int32_t kItem = 2;
inline constexpr int32_t kPreview = 3;
inline constexpr int32_t kOk = 4;
inline constexpr int32_t kCancel = 5;
inline constexpr int32_t kChangeScreenColor = 8;

void Register();
} // namespace ColorManagerLayout

namespace ScreenColorLayout {
inline constexpr const char* kName = "ScreenColorDlg";
inline constexpr int32_t kBackgroundFrame = 3;
inline constexpr int32_t kForegroundFrame = 4;
inline constexpr int32_t kOk = 10;
inline constexpr int32_t kCancel = 11;
// Button k of a row stands for the colour-table entry first + k.
inline constexpr int32_t kFirstBackground = 200;
inline constexpr int32_t kFirstForeground = 300;
inline constexpr int kColorCount = 8;
// The background entries 71 to 78 end right before the foreground ones at 79, so raising
// kColorCount alone would make the two ranges overlap.
inline constexpr int32_t kFirstBackgroundColor = 71;
inline constexpr int32_t kFirstForegroundColor = 79;
// Places OK and Cancel below the foreground frame, which ends at 156 + 140 = 296.
inline constexpr int kButtonTopWithColors = 312;
inline constexpr int kButtonTopWithout = 88;

void Register();
} // namespace ScreenColorLayout

} // namespace TheTovrik

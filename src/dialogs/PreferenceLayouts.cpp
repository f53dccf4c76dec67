/*
 * Builds nine preference dialog layouts in code and registers each under its kName. Every Register
 * takes the same path: a call_once body creates a LayoutBuilder, sets the dialog colours, adds
 * fields at fixed coordinates and ends by registering the result. Calls such as List, Int or Text
 * act on the field added last, so their place among the Add calls matters. Three helpers place the
 * recurring shapes: a caption with its value, the OK and Cancel pair, and a paged column of
 * currency buttons.
 */
#include "dialogs/PreferenceLayouts.h"

#include "controls/LayoutBuilder.h"
#include "fields/FieldType.h"
#include "util/KQMarket.h"

#include <mutex>

namespace TheTovrik {

namespace {

using L = LayoutBuilder;

// Property number for a list's preset value: in the zoom lists, 100 picks the item "100=100".
constexpr int32_t kIntValue = 22;
constexpr int32_t kStringValue = 8001;
constexpr int32_t kFormat = 11;
constexpr int kOkCancelWidth = 110;
constexpr int kOkCancelHeight = 50;
constexpr int kRowHeight = 22;
constexpr const char* kNoYes = "No|Yes";

// A caption on the left and its value field to the right of it, on one row.
void Labelled(L& layout, int32_t captionId, const char* caption, int32_t id, int32_t type, int top,
              int captionWidth, int width) {
    layout.Add(captionId, FT_CAPTION, 10, top, captionWidth, kRowHeight).Title(caption);
    // The value starts 5 past the caption: with captionWidth 110 the caption spans 10 to 120 and
    // the value begins at 125. It has to be added last, since callers go on to set its items or
    // preset without naming the field.
    layout.Add(id, type, 15 + captionWidth, top, width, kRowHeight);
}

// The pair is 110 + 5 + 110 = 225 wide, so a caller lines it up with a right edge by passing that
// edge minus 225. The currency dialog passes 570, and Cancel ends at 795 with the right frame.
void OkCancel(L& layout, int32_t ok, int32_t cancel, int left, int top) {
    layout.Add(ok, FT_PUSHBUTTON, left, top, kOkCancelWidth, kOkCancelHeight).Title("%OK");
    layout.Add(cancel, FT_PUSHBUTTON, left + kOkCancelWidth + 5, top, kOkCancelWidth, kOkCancelHeight)
        .Title("%Cancel");
}

void Column(L& layout, int32_t frame, const char* title, int left, int32_t first, int32_t previous,
            int32_t next) {
    // Twenty rows just fit: the last button runs from 60 + 22 * 19 = 478 to 499, above the paging
    // buttons at 504, which end at 526 within the frame's bottom of 532. A larger page or row
    // height needs these numbers moved together.
    layout.Add(frame, FT_FRAME, left, 40, 330, 492).Title(title);
    // The ids are consecutive from first, which lets the dialog turn an id back into a row by
    // subtraction.
    for (int k = 0; k < CurrencyLayout::kPageSize; ++k)
        layout.Add(first + k, FT_SELECTBUTTON, left + 7, 60 + kRowHeight * k, 316, kRowHeight - 1).Int(kFormat, k);
    layout.Add(previous, FT_PUSHBUTTON, left + 7, 504, 60, kRowHeight).Title("<<");
    layout.Add(next, FT_PUSHBUTTON, left + 263, 504, 60, kRowHeight).Title(">>");
}

} // namespace

void CurrencyLayout::Register() {
    // Callers on other threads wait until the first one has finished the body, so the layout is
    // registered once a call returns. If the body throws, the flag stays unset and the next call
    // tries again.
    static std::once_flag once;
    std::call_once(once, [] {
        L layout(L::kScreenKind, "Currency Configuration");
        layout.DialogColors();
        layout.Add(kChooseList, FT_LIST, 10, 10, 300, kRowHeight).Title("Choose List").Int(L::kTitleWidth, 100);
        layout.List(kGroups).Int(kIntValue, 0);
        Column(layout, kAvailableFrame, "Available Currencies", 5, kAvailableFirst, kAvailablePrevious,
               kAvailableNext);
        // The four buttons fill the gap between the frames, which runs from 335 to 465 and leaves
        // 10 on either side of them.
        layout.Add(kAdd, FT_PUSHBUTTON, 345, 160, 110, 30).Title("Add >>");
        layout.Add(kAddAll, FT_PUSHBUTTON, 345, 200, 110, 30).Title("Add All  >>");
        layout.Add(kRemove, FT_PUSHBUTTON, 345, 260, 110, 30).Title("<< Remove");
        layout.Add(kRemoveAll, FT_PUSHBUTTON, 345, 300, 110, 30).Title("<< Remove All");
        Column(layout, kPreferredFrame, "Preferred Currencies", 465, kPreferredFirst, kPreferredPrevious,
               kPreferredNext);
        OkCancel(layout, kOk, kCancel, 570, 540);
        layout.Register(kName);
    });
}

void ZoomLayout::Register() {
    static std::once_flag once;
    std::call_once(once, [] {
        L layout(L::kScreenKind, "Zoom Configuration");
        layout.DialogColors();
        // Captions and lines use bare ids from 10 up, which must stay clear of the named ids 1 to
        // 5.
        layout.Add(10, FT_CAPTION, 10, 8, 320, 18).Title("The zoom command of an image toggles");
        layout.Add(11, FT_CAPTION, 10, 26, 320, 18).Title("between the following factors:");
        Labelled(layout, 12, "Zoom Factor 1:", kFactor1, FT_LIST, 50, 110, 110);
        layout.List(kFactorItems).Int(kIntValue, 100);
        Labelled(layout, 13, "Zoom Factor 2:", kFactor2, FT_LIST, 76, 110, 110);
        layout.List(kFactorItems).Int(kIntValue, 100);
        layout.Add(16, FT_HORZLINE, 5, 106, 325, 2);
        layout.Add(14, FT_CAPTION, 10, 114, 320, 18).Title("New window will be zoomed at:");
        Labelled(layout, 15, "Default Factor:", kDefault, FT_LIST, 136, 110, 110);
        layout.List(kDefaultItems).Int(kIntValue, 100);
        layout.Add(18, FT_HORZLINE, 5, 166, 325, 2);
        OkCancel(layout, kOk, kCancel, 105, 176);
        layout.Register(kName);
    });
}

void MonitorLayout::Register() {
    static std::once_flag once;
    std::call_once(once, [] {
        L layout(L::kScreenKind, "Monitor Configuration");
        layout.DialogColors();
        Labelled(layout, 100, "Twin Horizontal Monitors", kTwinHorizontal, FT_CYCLEBUTTON, 10, 200, 80);
        layout.List(kNoYes);
        Labelled(layout, 101, "Preferred Side", kHorizontalSide, FT_CYCLEBUTTON, 36, 200, 80);
        layout.List("Left|Right");
        Labelled(layout, 102, "Twin Vertical Monitors", kTwinVertical, FT_CYCLEBUTTON, 72, 200, 80);
        layout.List(kNoYes);
        Labelled(layout, 103, "Preferred Side", kVerticalSide, FT_CYCLEBUTTON, 98, 200, 80);
        layout.List("Up|Down");
        OkCancel(layout, kOk, kCancel, 75, 134);
        layout.Register(kName);
    });
}

void StatusBarLayout::Register() {
    static std::once_flag once;
    std::call_once(once, [] {
        L layout(L::kScreenKind, "Status Bar Configuration");
        layout.DialogColors();
        Labelled(layout, 101, "Background Color", kBackColor, FT_CYCLEBUTTON, 10, 220, 100);
        layout.List(kColorItems);
        Labelled(layout, 102, "Foreground Color", kForeColor, FT_CYCLEBUTTON, 36, 220, 100);
        layout.List(kColorItems);
        Labelled(layout, 114, "Font", kFont, FT_CYCLEBUTTON, 62, 220, 100);
        layout.List("Bold|Default");
        Labelled(layout, 113, "Scroll", kScroll, FT_CYCLEBUTTON, 88, 220, 100);
        layout.List(kNoYes);
        Labelled(layout, 103, "Scroll Delay", kScrollDelay, FT_INTEGER, 114, 220, 100);
        layout.Add(100, FT_FRAME, 5, 144, 340, 292).Title("Display");
        // Table order is screen order and is independent of the ids: kCurRespTime is 15, yet it
        // stands fifth.
        constexpr struct {
            int32_t caption;
            const char* text;
            int32_t id;
        } kItems[] = {{104, "Date And Time", kDateTime},
                      {105, "Current Data Transfer Rate", kCurrRate},
                      {106, "Avg Data Transfer Rate", kAvgRate},
                      {107, "Max Data Transfer Rate", kMaxRate},
                      {115, "Current Response Time", kCurRespTime},
                      {108, "Avg Response Time", kAvgRespTime},
                      {109, "Max Response Time", kMaxRespTime},
                      {110, "Min Response Time", kMinRespTime},
                      {111, "Duration Of Lost Connection ", kLostConn},
                      {112, "Number Of Open Windows", kNumWindows}};
        // Ten rows 26 apart run from 166 to 400, and the last ends at 422, inside the frame's
        // bottom of 436. An eleventh would span 426 to 448, crossing the frame and the buttons at
        // 446, so a new row also needs a taller frame and lower buttons.
        int top = 166;
        for (const auto& item : kItems) {
            Labelled(layout, item.caption, item.text, item.id, FT_CYCLEBUTTON, top, 220, 100);
            layout.List(kNoYes);
            top += 26;
        }
        OkCancel(layout, kOk, kCancel, 120, 446);
        layout.Register(kName);
    });
}

void WorkstationLayout::Register() {
    static std::once_flag once;
    std::call_once(once, [] {
        L layout(L::kScreenKind, "WorkSpace Configuration");
        layout.DialogColors();
        Labelled(layout, 103, "Floating Mode", kFloatingMode, FT_CHECKBOX, 12, 120, 20);
        layout.Enabled();
        OkCancel(layout, kOk, kCancel, 10, 48);
        layout.Register(kName);
    });
}

void WidgetLayout::Register() {
    static std::once_flag once;
    std::call_once(once, [] {
        L layout(L::kScreenKind, "Interface Configuration");
        layout.DialogColors();
        // Sized by kChoiceCount: a surplus title fails to compile, while a missing one would be a
        // null pointer handed to Title.
        constexpr const char* kTitles[kChoiceCount] = {"String Widget",
                                                       "Date Widget",
                                                       "Fraction Widget",
                                                       "Bond Price Widget (32nds)",
                                                       "Price Widget (others)",
                                                       "Number Widget"};
        for (int k = 0; k < kChoiceCount; ++k) {
            // Ids run from 110 to 115 in the order of kTitles, so reordering the titles changes
            // which id stands for which widget.
            layout.Add(kFirstChoice + k, FT_LIST, 10, 10 + 26 * k, 520, kRowHeight).Title(kTitles[k]);
            layout.Int(L::kTitleWidth, 220);
            // The ~ parts an item's short text from its long one, the same form
            // PreferredCurrDialog::ItemText builds.
            layout.List("Large~Seperate Dialog Useable on Touchscreen|Small~Inplace Editing with Keyboard+Mouse");
        }
        OkCancel(layout, kOk, kCancel, 305, 170);
        layout.Register(kName);
    });
}

void ApplDefaultsLayout::Register() {
    static std::once_flag once;
    std::call_once(once, [] {
        L layout(L::kScreenKind, "Application Defaults");
        layout.DialogColors();
        layout.Add(10, FT_CAPTION, 10, 8, 230, 20).Title("Default Item");
        layout.Add(11, FT_CAPTION, 250, 8, 200, 20).Title("Value");
        // The currency values are lists of the group's markets, valued by market id.
        constexpr struct {
            int32_t toggle;
            const char* text;
            int32_t type;
            int32_t group;
            int32_t value;
            const char* string;
        } kRows[] = {{1100, "Currency (General)", FT_LIST, 0, 21, nullptr},
                     {1101, "Currency for Capital Markets", FT_LIST, 1, 21, nullptr},
                     {1102, "Currency for Fixed Income", FT_LIST, 2, 121, nullptr},
                     {1103, "Currency for FX", FT_LIST, 3, 21, nullptr},
                     {1200, "Page Name", FT_STRING, 0, 0, "5002"},
                     {1300, "Stock Ticker Symbol", FT_STRING, 0, 0, "IBM"}};
        int top = 32;
        for (const auto& row : kRows) {
            layout.Add(row.toggle, FT_TOGGLEBUTTON, 10, top, 230, kRowHeight).Title(row.text);
            layout.Add(row.toggle - kToggleOffset, row.type, 250, top, 200, kRowHeight).Title("None");
            if (row.string) {
                layout.Text(kStringValue, row.string);
            } else {
                layout.List(KQMarket::GetListText(row.group).c_str()).Int(kIntValue, row.value);
            }
            top += 26;
        }
        // The buttons follow the table: six rows from 32 leave top at 188, which puts them at 196,
        // and each further row pushes them down by 26.
        OkCancel(layout, kOk, kCancel, 225, top + 8);
        layout.Register(kName);
    });
}

void ColorManagerLayout::Register() {
    static std::once_flag once;
    std::call_once(once, [] {
        L layout(L::kScreenKind, "Color Manager");
        layout.DialogColors();
        layout.Add(6, FT_CAPTION, 5, 10, 70, kRowHeight).Title("Scheme :");
        layout.Add(kScheme, FT_LIST, 80, 10, 180, kRowHeight).Int(L::kJustify, L::kJustifyLeft);
        layout.Add(7, FT_CAPTION, 5, 40, 70, kRowHeight).Title("Item :");
        layout.Add(kItem, FT_LIST, 80, 40, 180, kRowHeight).Int(L::kJustify, L::kJustifyLeft);
        layout.Add(kPreview, FT_PUSHBUTTON, 10, 76, 110, 40).Title("Preview");
        layout.Add(kChangeScreenColor, FT_PUSHBUTTON, 130, 76, 243, 40).Title("Change Active Screen Color");
        OkCancel(layout, kOk, kCancel, 148, 126);
        layout.Register(kName);
    });
}

void ScreenColorLayout::Register() {
    static std::once_flag once;
    std::call_once(once, [] {
        L layout(L::kScreenKind, "Screen Color Configuration");
        layout.DialogColors();
        layout.Add(kBackgroundFrame, FT_FRAME, 5, 6, 380, 140).Title("Background for Active Screen");
        layout.Add(kForegroundFrame, FT_FRAME, 5, 156, 380, 140).Title("Foreground for Active Screen");
        // Each button shows its own colour behind a title in the matching colour of the other row.
        for (int k = 0; k < kColorCount; ++k) {
            // Four buttons to a line, two lines per frame. For k = 5, left is 15 + 90 * 1 = 105
            // and row is 30 + 52 * 1 = 82, so button 205 stands at 82 and button 305 at 232.
            const int left = 15 + 90 * (k % 4);
            const int row = 30 + 52 * (k / 4);
            layout.Add(kFirstBackground + k, FT_PUSHBUTTON, left, row, 85, 46);
            // For k = 5 this pairs background entry 76 with title entry 84. Both must be set
            // before the next Add makes another field current.
            layout.Int(L::kTitleBackColor, kFirstBackgroundColor + k).Int(L::kTitleForeColor, kFirstForegroundColor + k);
            // 150 is the distance between the two frames' tops, 6 and 156, so both sets of buttons
            // sit alike in their frames.
            layout.Add(kFirstForeground + k, FT_PUSHBUTTON, left, row + 150, 85, 46);
            layout.Int(L::kTitleBackColor, kFirstForegroundColor + k).Int(L::kTitleForeColor, kFirstBackgroundColor + k);
        }
        OkCancel(layout, kOk, kCancel, 160, kButtonTopWithColors);
        layout.Register(kName);
    });
}

} // namespace TheTovrik

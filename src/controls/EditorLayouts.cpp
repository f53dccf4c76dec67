/*
 * Describes the fields of the popup editors and of one screen: each function here names a layout,
 * adds its fields by id, type and place, and registers the result under an EditorLayouts key. A
 * setting made before the first Add belongs to the whole layout, a later one to the field added
 * last, so calls may be split over statements and loops but not moved past the next Add. The ids
 * are the contract with the editors, which find their fields by number; DateWidget and ComboWidget
 * hold the same numbers as constants. EditorLayouts::Register runs all the functions once.
 */
#include "controls/EditorLayouts.h"

#include "controls/KeyBoardKeys.h"
#include "controls/LayoutBuilder.h"
#include "fields/FieldType.h"

#include <mutex>

namespace TheTovrik {

namespace {

using L = LayoutBuilder;

// Colour-table entries of the editors.
constexpr int32_t kForeColor = 51;
constexpr int32_t kBackColor = 43;
constexpr int32_t kAmountKeyColor = 37;

// Used by the keypad and the keyboard. RegisterPrice and RegisterTerm declare a kKeyHeight of 28
// that hides this one, so a change here does not reach them.
constexpr int kKeyHeight = 50;
constexpr int kPadKeyWidth = 100;
constexpr int kPadKeyFont = 32;
// Bold and underlined.
constexpr int32_t kComboKeyFontStyle = 10;

// This pad has no keys in its layout: its one field is a disabled line that shows text.
void RegisterSimpleKeyPad() {
    L layout(L::kEditorKind, "Keypad Widget");
    layout.Int(L::kForeColor, kForeColor).Int(L::kBackColor, kBackColor);
    layout.DialogTitleColours();
    layout.Add(1, FT_STRING, -1, -1, 310, 16).Font(14).Int(L::kJustify, L::kJustifyLeft);
    layout.Int(L::kPaintFrame, L::kSunkenFrame).Disabled();
    layout.Register(EditorLayouts::kSimpleKeyPad);
}

// The ids of the number keys carry their amount plus 10: "0" is 10, "9" is 19, "25" is 35 and
// "500" is 510. A new amount has to keep clear of the other ids: 20 would land on 30, the point,
// and 90 on 100, the value line.
void RegisterKeyPad() {
    struct Key {
        int32_t id;
        int32_t type;
        const char* caption;
        int left, top;
    };
    // The amounts share the type of the digits and so get the large font as well; only the three
    // commands keep the default one.
    constexpr int32_t kDigit = FT_CYCLEBUTTON;
    constexpr int32_t kCommand = FT_PUSHBUTTON;
    // In the pad's order: the digits, the commands, then the amounts.
    constexpr Key kKeys[] = {
        {11, kDigit, "1", 9, 151},     {12, kDigit, "2", 114, 151},        {13, kDigit, "3", 219, 151},
        {14, kDigit, "4", 9, 206},     {15, kDigit, "5", 114, 206},        {16, kDigit, "6", 219, 206},
        {17, kDigit, "7", 9, 261},     {18, kDigit, "8", 114, 261},        {19, kDigit, "9", 219, 261},
        {31, kDigit, "+/-", 9, 316},   {10, kDigit, "0", 114, 316},        {30, kDigit, ".", 219, 316},
        {1, kCommand, "%ok", 11, 373}, {2, kCommand, "%Cancel", 116, 373}, {3, kCommand, "%clear", 221, 373},
        {60, kDigit, "50", 219, 42},   {35, kDigit, "25", 114, 42},        {20, kDigit, "10", 9, 42},
        {110, kDigit, "100", 9, 97},   {260, kDigit, "250", 114, 97},      {510, kDigit, "500", 219, 97},
    };
    L layout(L::kEditorKind, "Keypad Widget");
    layout.Int(L::kForeColor, kForeColor).Int(L::kBackColor, kBackColor);
    layout.Add(60000, FT_FRAME, 5, 5, 320, 366).Font(16);
    layout.Add(100, FT_STRING, 10, 11, 310, 26).Title("Value").Int(L::kTitleWidth, 60).Font(24);
    layout.Int(L::kJustify, L::kJustifyLeft).Disabled();
    for (const Key& key : kKeys) {
        layout.Add(key.id, key.type, key.left, key.top, kPadKeyWidth, kKeyHeight).List(key.caption).Enabled();
        if (key.type == kDigit)
            layout.Font(kPadKeyFont);
        // Picks out the amounts for their colour: the commands and digits lie below 20, while the
        // point (30) and the sign (31) lie among the amounts and are excluded by name.
        if (key.id >= 20 && key.id != 30 && key.id != 31)
            layout.Int(L::kTitleBackColor, kAmountKeyColor);
    }
    layout.Register(EditorLayouts::kKeyPad);
}

// The character keys get no captions here, only ids, places and fonts. Four rows are computed from
// a table; the keys that differ in width or place follow one by one.
void RegisterKeyBoard() {
    constexpr int kCharKeyWidth = 50;
    constexpr int kCharKeyFont = 32;
    constexpr int kCommandKeyFont = 24;
    constexpr int kStep = 60;
    struct Row {
        int32_t firstId;
        int count;
        int left, top;
    };
    // Key k of a row has the id firstId + k and stands 60 pixels right of the one before, which
    // leaves a gap of 10. The second row thus holds ids 200 to 212, from 40 to 760. A row must
    // stay under 100 keys, or its ids would run into those of the next.
    constexpr Row kRows[] = {{100, 12, 10, 46}, {200, 13, 40, 102}, {300, 12, 86, 159}, {400, 9, 100, 216}};
    L layout(L::kEditorKind, "Keyboard Widget");
    layout.Add(KeyBoardKeys::kEntryField, FT_STRING, 10, 10, 800, 26)
        .Title("Value")
        .Int(L::kTitleWidth, 60);
    layout.Font(24).Disabled();
    for (const Row& row : kRows) {
        for (int k = 0; k < row.count; ++k) {
            layout.Add(row.firstId + k, FT_CYCLEBUTTON, row.left + kStep * k, row.top, kCharKeyWidth,
                       kKeyHeight);
            layout.Font(kCharKeyFont).Enabled();
        }
    }
    // The tenth key of the last row stands one pixel off the place the loop would give it, 639 and
    // 215 instead of 640 and 216, so it is added apart.
    layout.Add(409, FT_CYCLEBUTTON, 639, 215, kCharKeyWidth, kKeyHeight).Font(kCharKeyFont).Enabled();
    struct Key {
        int32_t id;
        int left, top, width;
    };
    // The widths fill the room the rows leave: caps lock ends at 75 before the third row's 86, the
    // left shift at 90 before the fourth row's 100, and backspace and the right shift end at 810,
    // level with the entry line.
    constexpr Key kCommandKeys[] = {{KeyBoardKeys::kBackSpace, 730, 46, 80},
                                    {KeyBoardKeys::kCapsLock, 10, 159, 65},
                                    {KeyBoardKeys::kShiftLeft, 10, 216, 80},
                                    {KeyBoardKeys::kShiftRight, 700, 216, 110},
                                    {KeyBoardKeys::kSpace, 125, 273, 455}};
    for (const Key& key : kCommandKeys)
        layout.Add(key.id, FT_CYCLEBUTTON, key.left, key.top, key.width, kKeyHeight)
            .Font(kCommandKeyFont)
            .Enabled();
    constexpr int kPushWidth = 105;
    // The space bar covers 125 to 580, between this key, which ends at 115, and the ok key, which
    // starts at 590.
    layout.Add(KeyBoardKeys::kClear, FT_PUSHBUTTON, 10, 273, kPushWidth, kKeyHeight)
        .List("%Clear")
        .Enabled();
    layout.Add(KeyBoardKeys::kOk, FT_PUSHBUTTON, 590, 273, kPushWidth, kKeyHeight).List("%OK").Enabled();
    layout.Add(KeyBoardKeys::kCancel, FT_PUSHBUTTON, 705, 273, kPushWidth, kKeyHeight)
        .List("%Cancel")
        .Enabled();
    layout.Register(EditorLayouts::kKeyBoard);
}

void RegisterSimpleKeyBoard() {
    L layout(L::kEditorKind, "Keyboard Widget");
    layout.DialogTitleColours();
    layout.Int(L::kBackColor, kBackColor).Int(L::kForeColor, kForeColor);
    // The entry line has the same id as in the full keyboard, so it is found by one number in both
    // layouts. The key ids of the full keyboard have no fields here.
    layout.Add(KeyBoardKeys::kEntryField, FT_STRING, -1, -1, 800, 16)
        .Font(14)
        .Int(L::kJustify, L::kJustifyLeft);
    layout.Int(L::kPaintFrame, L::kSunkenFrame).Disabled();
    layout.Register(EditorLayouts::kSimpleKeyBoard);
}

// The one layout registered as a screen and not as an editor. It has two columns, captions on the
// left and values on the right, where a value's id is its caption's id less 990: 1000 goes with
// 10, and 1024 with 34.
void RegisterFieldInfo() {
    constexpr int kRows = 23;
    constexpr int kRowStep = 21;
    constexpr int kFirstRowTop = 69;
    L layout(L::kScreenKind, "Field Information");
    layout.DialogTitleColours();
    layout.Add(1000, FT_CAPTION, 7, 10, 142, 16).Title("ID:").Int(L::kTitleJustify, L::kJustifyRight);
    layout.Add(1001, FT_CAPTION, 7, 31, 142, 16).Title("Type:").Int(L::kTitleJustify, L::kJustifyRight);
    layout.Add(10, FT_CAPTION, 159, 10, 208, 16).Int(L::kTitleJustify, L::kJustifyLeft);
    layout.Add(11, FT_CAPTION, 159, 31, 208, 16).Int(L::kTitleJustify, L::kJustifyLeft);
    // Id 1025 follows directly on the last row's caption, 1024, so a 24th row would collide with
    // this line.
    layout.Add(1025, FT_HORZLINE, 2, 50, 375, 6);
    // Every row starts with the same two texts. Rows are 21 pixels apart, so row 22 stands at 69 +
    // 462 = 531.
    for (int r = 0; r < kRows; ++r) {
        const int top = kFirstRowTop + kRowStep * r;
        layout.Add(1002 + r, FT_CAPTION, 6, top, 142, 16)
            .Title("Name:")
            .Int(L::kTitleJustify, L::kJustifyRight);
        layout.Add(12 + r, FT_CAPTION, 159, top, 208, 16)
            .Title("Value")
            .Int(L::kTitleJustify, L::kJustifyLeft);
    }
    // One button serves both directions, with its two captions as the items of its list.
    layout.Add(4, FT_CYCLEBUTTON, 268, 544, 100, 29).List("Next Page|Previous Page").Enabled();
    layout.Add(2, FT_CAPTION, 5, 600, 78, 25).Title("Find Field").Int(L::kTitleJustify, L::kJustifyRight);
    layout.Add(1, FT_INTEGER, 87, 600, 98, 28).Int(L::kPaintFrame, L::kSunkenFrame).Enabled();
    layout.Add(3, FT_PUSHBUTTON, 268, 593, 100, 40).List("%OK").Enabled();
    layout.Register(EditorLayouts::kFieldInfo);
}

// Places and sizes are all zero, so this layout settles only the ids, types and captions.
// RegisterCombo uses the ids 1, 2, 3 and 10 for the same keys, which matters because ComboWidget
// derives from ListWidget.
void RegisterList() {
    L layout(L::kEditorKind, "List Widget");
    layout.Add(1, FT_SELECTBUTTON, 0, 0, 0, 0).List("CLEAR").Enabled();
    layout.Add(2, FT_CYCLEBUTTON, 0, 0, 0, 0).List("NEXT").Enabled();
    layout.Add(3, FT_CYCLEBUTTON, 0, 0, 0, 0).List("PREV").Enabled();
    layout.Add(10, FT_SELECTBUTTON, 0, 0, 0, 0).Enabled();
    layout.Register(EditorLayouts::kList);
}

// The literal ids must equal the constants of DateWidget, for example 3 for the value, 14, 31 and
// 63 for the list holders and 120 to 122 for the markets. DateWidget skips many fields it cannot
// find, so a wrong id here would mostly show as a part that does nothing.
void RegisterDate() {
    constexpr int kChooserWidth = 50;
    constexpr int kChooserHeight = 25;
    constexpr int kChooserStep = 27;
    constexpr int kCellWidth = 50;
    constexpr int kCellHeight = 35;
    constexpr int kCellLefts[] = {128, 183, 238, 293, 348, 403, 458};
    constexpr int kCellTops[] = {127, 164, 201, 238, 275, 312};
    constexpr const char* kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    constexpr int32_t kValueColor = 38;
    L layout(L::kEditorKind, "Date Widget");
    layout.Int(L::kForeColor, 16777256).Int(L::kBackColor, 16777248);
    layout.Add(64001, FT_FRAME, 118, 39, 400, 40);
    layout.Add(64003, FT_FRAME, 118, 83, 400, 271);
    layout.Add(3, FT_DATE, 123, 7, 180, 26).Title("Value").Int(L::kTitleWidth, 60).Font(24);
    layout.Int(L::kForeColor, kValueColor).Int(L::kJustify, L::kJustifyLeft).Disabled();
    layout.Add(1, FT_PUSHBUTTON, 318, 7, 90, kChooserHeight).List("Today").Enabled();
    layout.Add(2, FT_PUSHBUTTON, 418, 7, 90, kChooserHeight).List("Spot Date").Enabled();
    // From top to bottom the steps go from earlier to later: the backward ones stand above the
    // year and month columns, the forward ones below. The ids follow no order, hence the table.
    const struct {
        int32_t id;
        const char* caption;
        int left, top;
    } kSteps[] = {{110, "- 10 Y", 5, 12}, {10, "- 1 Y", 5, 39},  {21, "+ 1 Y", 5, 361},
                  {112, "+ 10 Y", 5, 388}, {111, "- 1 M", 60, 12}, {113, "+ 1 M", 60, 388}};
    for (const auto& step : kSteps)
        layout.Add(step.id, FT_PUSHBUTTON, step.left, step.top, kChooserWidth, kChooserHeight)
            .List(step.caption)
            .Enabled();
    // Just the starting text: DateWidget::RebuildYears replaces it whenever a date is shown.
    constexpr const char* kYears = "1998|1999|2000|2001|2002|2003|2004|2005|2006|2007";
    for (int i = 0; i < 10; ++i) {
        layout.Add(11 + i, FT_SELECTBUTTON, 5, 76 + kChooserStep * i, kChooserWidth, kChooserHeight).Enabled();
        if (11 + i == 14)
            layout.List(kYears);
    }
    // DateWidget does not replace the month list, so its order is binding: item 0 is January, and
    // button 30 + i stands for month i.
    for (int i = 0; i < 12; ++i) {
        layout.Add(30 + i, FT_SELECTBUTTON, 60, 49 + kChooserStep * i, kChooserWidth, kChooserHeight).Enabled();
        if (30 + i == 31)
            layout.List("Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec");
    }
    // Sunday comes first because RebuildGrid uses the weekday number, 0 for Sunday, as the column.
    for (int c = 0; c < 7; ++c)
        layout.Add(64012 + c, FT_CAPTION, kCellLefts[c], 106, kCellWidth, 16).Title(kDayNames[c]);
    layout.Add(64011, FT_CAPTION, 123, 51, 131, 16).Title("Show Holidays For:");
    // A second set of the headings is kept hidden: shown, it would cover the grid frame's title.
    layout.Add(64002, FT_CAPTION, 129, 53, 131, 16).Title("Show Holidays For:").Hidden();
    layout.Int(L::kTitleJustify, L::kJustifyRight);
    for (int c = 0; c < 7; ++c)
        layout.Add(64004 + c, FT_CAPTION, 138 + 55 * c, 85, 30, 16).Title(kDayNames[c]).Hidden();
    // Market k has the colour 34 + k, and so do its markers in the grid below; this is how a
    // marker is matched to its market.
    for (int k = 0; k < 3; ++k) {
        layout.Add(120 + k, FT_CURRENCY, 256 + 86 * k, 49, 80, 20).Int(L::kBackColor, 34 + k);
        layout.Int(L::kForeColor, kValueColor).Int(L::kJustify, 0).Enabled();
    }
    for (int r = 0; r < 6; ++r) {
        for (int c = 0; c < 7; ++c) {
            // The rows are 10 ids apart although only 7 are used, as DateWidget::CellId expects:
            // the last cell, row 5 and column 6, is 106.
            const int32_t cell = 50 + 10 * r + c;
            layout.Add(cell, FT_SELECTBUTTON, kCellLefts[c], kCellTops[r], kCellWidth, kCellHeight).Enabled();
            if (cell == 63)
                layout.List("x");
        }
    }
    for (int r = 0; r < 6; ++r) {
        for (int c = 0; c < 7; ++c) {
            for (int k = 0; k < 3; ++k) {
                // Each cell gets three markers of 10 x 5 near its right edge, one under the other.
                // For row 2, column 5 the ids are 175, 275 and 375, the sums MarkHolidays looks
                // up. They start hidden, and it shows those that apply.
                layout.Add(50 + 10 * r + c + 100 * (k + 1), FT_CAPTION, kCellLefts[c] + 34, kCellTops[r] + 7 + 8 * k,
                           10, 5);
                layout.Int(L::kTitleBackColor, 34 + k).Hidden();
            }
        }
    }
    // The closing keys have no common ids across the layouts: 4, 5 and 6 here, 1, 2 and 3 in the
    // keypad and the price editor, 2, 3 and 4 in the term editor.
    layout.Add(4, FT_PUSHBUTTON, 154, 363, 110, 50).List("%ok").Enabled();
    layout.Add(5, FT_PUSHBUTTON, 270, 363, 110, 50).List("%cancel").Enabled();
    layout.Add(6, FT_PUSHBUTTON, 386, 363, 110, 50).List("%clear").Enabled();
    layout.Register(EditorLayouts::kDate);
}

// Four columns of keys at 8, 108, 208 and 308. In the last three, the fraction keys and the
// decimal digit keys are laid out on the same places, so only one of the two sets can be seen at a
// time.
void RegisterPrice() {
    constexpr int kKeyWidth = 90;
    constexpr int kKeyHeight = 28;
    constexpr int kStep = 30;
    constexpr int32_t kStepKeyColor = 37;
    L layout(L::kEditorKind, "Price Widget");
    layout.Int(L::kForeColor, kForeColor).Int(L::kBackColor, kBackColor);
    layout.Add(4, FT_DOUBLE, 5, 7, 170, 26).Title("Value").Int(L::kTitleWidth, 60).Font(24).Disabled();
    layout.Add(5, FT_DOUBLE, 178, 7, 115, 26).Font(24).Disabled();
    layout.Add(6, FT_LIST, 296, 13, 105, 20).Title("Format").Int(L::kTitleWidth, 43).Enabled();
    layout.List("1/2|1/4|1/8|1/16|1/32|1/64|1/128|1/256|1/32+|1/4R|1/8R|1/16R|1/32R|1/64R|1/128R|1/256R|1|0.1|"
                "0.01|0.001|0.00+(1/2)|0.00+(1/4)");
    const struct {
        int32_t id;
        const char* title;
        int left;
    } kHeads[] = {{64002, "Price", 8}, {64010, "Fraction", 108}, {64011, ".01 Digit", 208}, {64012, ".001 Digit", 308}};
    for (const auto& head : kHeads)
        layout.Add(head.id, FT_CAPTION, head.left, 41, 90, 16).Title(head.title);
    layout.Add(9, FT_TOGGLEBUTTON, 8, 61, kKeyWidth, kKeyHeight).List("Negative").Enabled();
    layout.Int(L::kTitleBackColor, kStepKeyColor);
    layout.Add(7, FT_PUSHBUTTON, 8, 91, kKeyWidth, kKeyHeight).List("Less").Int(L::kTitleBackColor, kStepKeyColor);
    layout.Enabled();
    // Twelve buttons for a list of thirteen items, 0 to 12, held by button 15. They end at id 21;
    // 22 is already the "100" key, so the column cannot grow.
    for (int i = 0; i < 12; ++i) {
        layout.Add(10 + i, FT_SELECTBUTTON, 8, 121 + kStep * i, kKeyWidth, kKeyHeight).Enabled();
        if (10 + i == 15)
            layout.List("0|1|2|3|4|5|6|7|8|9|10|11|12");
    }
    layout.Add(8, FT_PUSHBUTTON, 8, 481, kKeyWidth, kKeyHeight).List("More").Int(L::kTitleBackColor, kStepKeyColor);
    layout.Enabled();
    // Each "=" in the caption has a backslash before it, since a list text also uses a plain "="
    // between a name and its number, as RegisterBasis does.
    layout.Add(22, FT_PUSHBUTTON, 8, 511, kKeyWidth, kKeyHeight).List("\\=\\=> 100");
    layout.Int(L::kTitleBackColor, kStepKeyColor).Enabled();
    for (int i = 0; i < 32; ++i) {
        // The 32 keys run down two columns of 16: i = 20 has id 50 and stands at 208 and 61 + 30 *
        // 4 = 181.
        layout.Add(30 + i, FT_SELECTBUTTON, i < 16 ? 108 : 208, 61 + kStep * (i % 16), kKeyWidth, kKeyHeight);
        layout.Enabled();
        if (i == 0)
            layout.List("0/32");
    }
    for (int i = 0; i < 8; ++i) {
        layout.Add(70 + i, FT_SELECTBUTTON, 308, 61 + kStep * i, kKeyWidth, kKeyHeight).Enabled();
        if (i == 0)
            layout.List("0|1|2|3|4|5|6|7");
    }
    constexpr int kDigitLefts[] = {108, 208, 308};
    // The id gives column and digit: 80 + 10 * column + i, so 97 is digit 7 of the second column.
    // The three columns take up 80 to 109, right up to the step keys at 110.
    for (int column = 0; column < 3; ++column) {
        for (int i = 0; i < 10; ++i) {
            layout.Add(80 + 10 * column + i, FT_SELECTBUTTON, kDigitLefts[column], 61 + kStep * i, kKeyWidth,
                       kKeyHeight);
            layout.Enabled();
            if (i == 0)
                layout.List("0|1|2|3|4|5|6|7|8|9");
            // In the third column digits 8 and 9 would stand at 301 and 331, over the step keys
            // that begin at 301, so they start hidden.
            if (column == 2 && i >= 8)
                layout.Hidden();
        }
    }
    const struct {
        int32_t id;
        const char* caption;
        int top, height;
    } kStepKeys[] = {{110, "Previous\nFractions", 301, 43}, {111, "Next\nFractions", 346, 43},
                     {112, "Up", 391, 43}, {113, "Down", 436, 43}, {114, "Keypad", 481, 57}};
    for (const auto& key : kStepKeys) {
        layout.Add(key.id, FT_PUSHBUTTON, 308, key.top, kKeyWidth, key.height).List(key.caption).Enabled();
        // The "Keypad" key steps nothing and keeps the ordinary colour.
        if (key.id != 114)
            layout.Int(L::kTitleBackColor, kStepKeyColor);
    }
    layout.Add(1, FT_PUSHBUTTON, 23, 551, 110, 50).List("%ok").Enabled();
    layout.Add(2, FT_PUSHBUTTON, 149, 551, 110, 50).List("%Cancel").Enabled();
    layout.Add(3, FT_PUSHBUTTON, 275, 551, 110, 50).List("%Clear").Enabled();
    layout.Register(EditorLayouts::kPrice);
}

// Below the two entry fields lies a table of quick choices, with frequencies as columns and day
// counts as rows.
void RegisterBasis() {
    constexpr int kChoiceWidth = 55;
    constexpr int kChoiceHeight = 25;
    constexpr int kLefts[] = {73, 131, 189, 247, 305};
    constexpr int kTops[] = {79, 107, 135, 163};
    // Column and row of each quick-choice button, by id from 10.
    constexpr int kPlaces[20][2] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 2}, {1, 3}, {2, 0}, {3, 0},
                                    {2, 1}, {3, 1}, {4, 0}, {4, 1}, {2, 2}, {3, 2}, {4, 2}, {2, 3}, {3, 3}, {4, 3}};
    L layout(L::kEditorKind, "Basis Widget");
    layout.Int(L::kForeColor, kForeColor).Int(L::kBackColor, kBackColor);
    layout.DialogTitleColours();
    layout.Add(1, FT_TERM, 3, 11, 125, 20).Title("Frequency").Int(L::kTitleWidth, 70).Enabled();
    layout.Add(2, FT_LIST, 3, 32, 125, 20).Title("Day Count").Int(L::kTitleWidth, 70).Enabled();
    layout.List("A60~Act360|A65~Act365|AJP~Act365Japan|AA~ActAct|I65~Act365ISDA|BIS~30360ISDA|BPS~303060PSA|"
                "BSI~30360SIA|B60~30360E|B65~30365E");
    layout.Add(3, FT_PUSHBUTTON, 133, 4, 111, 50).List("%ok").Enabled();
    layout.Add(4, FT_PUSHBUTTON, 249, 4, 111, 50).List("%cancel").Enabled();
    const char* kHeads[] = {"Annu", "Semi", "Quarter", "Month", "Zero"};
    // The fourth heading has id 31, outside the run of the others, so the ids are listed and not
    // computed.
    const int32_t kHeadIds[] = {40, 41, 42, 31, 44};
    for (int c = 0; c < 5; ++c)
        layout.Add(kHeadIds[c], FT_CAPTION, kLefts[c], 59, kChoiceWidth, 16).Title(kHeads[c]);
    const char* kRowHeads[] = {"ACT/360", "ACT/365", "30/360", "30E/360"};
    for (int r = 0; r < 4; ++r)
        layout.Add(50 + r, FT_CAPTION, 10, kTops[r], 60, 16).Title(kRowHeads[r]);
    // The place comes from kPlaces, because from id 18 on the buttons no longer run down the
    // columns: id 19 (i = 9) has {3, 0} and stands at 247 and 79, under "Month" and beside
    // "ACT/360". The list on button 13 does run column by column, so an item's number does not
    // tell its place.
    for (int i = 0; i < 20; ++i) {
        layout.Add(10 + i, FT_SELECTBUTTON, kLefts[kPlaces[i][0]], kTops[kPlaces[i][1]], kChoiceWidth, kChoiceHeight);
        layout.Enabled();
        if (10 + i == 13)
            layout.List("AM=12300|A5|AB=12305|AE=12308|SM=6300|S5|SB=6305|SE=6308|QM=3300|Q5|QB=3305|QE=3308|"
                        "MM=1300|M5|MB=1305|ME=1308|ZM=300|Z5|ZB=305|ZE=308");
    }
    layout.Register(EditorLayouts::kBasis);
}

// A term is put together from a unit in the top row and a count in the columns below, with the
// value line showing the result and taking no input.
void RegisterTerm() {
    constexpr int kKeyWidth = 100;
    constexpr int kKeyHeight = 28;
    constexpr int kStep = 30;
    constexpr int32_t kStepKeyColor = 37;
    L layout(L::kEditorKind, "Term Widget");
    layout.Int(L::kForeColor, kForeColor).Int(L::kBackColor, kBackColor);
    layout.Add(1, FT_TERM, 5, 7, 415, 26).Title("Value").Int(L::kTitleWidth, 60).Font(24);
    layout.Int(L::kJustify, L::kJustifyLeft).Disabled();
    layout.Add(64001, FT_FRAME, 7, 39, 415, 55).Title("Term Unit");
    // The units use the ids 100 to 104. Up and Down follow at 105 and 106, so there is no id left
    // for a sixth unit.
    for (int i = 0; i < 5; ++i) {
        layout.Add(100 + i, FT_SELECTBUTTON, 15 + 80 * i, 60, 76, kKeyHeight).Enabled();
        if (100 + i == 103)
            layout.List("Year/Mth|Months|Weeks|Days|Bus Days");
    }
    // Counts in four columns: 10 to 19, 20 to 29, 30 to 40 and 41 to 52.
    constexpr struct {
        int first, last, left;
    } kColumns[] = {{10, 19, 7}, {20, 29, 112}, {30, 40, 217}, {41, 52, 322}};
    // A button's row is its id less the first id of its column: 34 stands at 217 and 100 + 30 * 4
    // = 220. The columns differ in length because of what lies under them: Up and Down start at
    // 403, the Negative key at 430 and the closing keys at 465.
    for (const auto& column : kColumns) {
        for (int id = column.first; id <= column.last; ++id) {
            layout.Add(id, FT_SELECTBUTTON, column.left, 100 + kStep * (id - column.first), kKeyWidth, kKeyHeight);
            layout.Enabled();
            if (id == 15)
                layout.List("0 Day");
        }
    }
    // These twelve keys take exactly the places of 41 to 52 in the fourth column, so the two sets
    // are alternatives and must not be visible together. Their list, 0 to 11, is held by button
    // 90.
    for (int i = 0; i < 12; ++i) {
        layout.Add(80 + i, FT_SELECTBUTTON, 322, 100 + kStep * i, kKeyWidth, kKeyHeight).Enabled();
        if (80 + i == 90)
            layout.List("0|1|2|3|4|5|6|7|8|9|10|11");
    }
    layout.Add(105, FT_PUSHBUTTON, 7, 403, kKeyWidth, 50).List("Up").Font(28).Int(L::kTitleBackColor, kStepKeyColor);
    layout.Enabled();
    layout.Add(106, FT_PUSHBUTTON, 112, 403, kKeyWidth, 50).List("Down").Font(28);
    layout.Int(L::kTitleBackColor, kStepKeyColor).Enabled();
    layout.Add(6, FT_TOGGLEBUTTON, 217, 430, kKeyWidth, kKeyHeight).List("Negative");
    layout.Int(L::kTitleBackColor, kStepKeyColor).Enabled();
    layout.Add(2, FT_PUSHBUTTON, 7, 465, kKeyWidth, 50).List("%ok").Enabled();
    layout.Add(3, FT_PUSHBUTTON, 112, 465, kKeyWidth, 50).List("%cancel").Enabled();
    layout.Add(4, FT_PUSHBUTTON, 217, 465, kKeyWidth, 50).List("%clear").Enabled();
    layout.Add(5, FT_PUSHBUTTON, 322, 465, kKeyWidth, 50).List("Key Pad").Font(28).Enabled();
    layout.Register(EditorLayouts::kTerm);
}

// There are no fields for the data values themselves here, only the type, the size, the two paging
// keys and the closing keys.
void RegisterBinaryEditor() {
    L layout(L::kEditorKind, "Binary Data Editor");
    layout.DialogTitleColours();
    layout.Add(1, FT_LIST, 5, 5, 130, 20).Title("Type").Int(L::kTitleWidth, 50).List("Integer|Double|Date").Enabled();
    layout.Add(2, FT_INTEGER, 140, 5, 130, 20).Title("Size").Int(L::kTitleWidth, 50).Enabled();
    layout.Add(3, FT_PUSHBUTTON, 175, 108, 100, 50).List("Previous 10").Enabled();
    layout.Add(4, FT_PUSHBUTTON, 175, 174, 100, 50).List("Next 10").Enabled();
    layout.Add(5, FT_PUSHBUTTON, 26, 250, 110, 50).List("%ok").Enabled();
    layout.Add(6, FT_PUSHBUTTON, 154, 250, 110, 50).List("%Cancel").Enabled();
    layout.Register(EditorLayouts::kBinaryEditor);
}

void RegisterCombo() {
    L layout(L::kEditorKind, "Combo Widget");
    layout.DialogTitleColours();
    // The text line opens no editor of its own: the combo opens a keyboard set up like itself.
    layout.Add(4, FT_STRING, 5, 7, 200, 20)
        .Int(L::kJustify, L::kJustifyLeft)
        .Int(L::kPaintFrame, L::kSunkenFrame)
        .Disabled();
    layout.Add(10, FT_SELECTBUTTON, 3, 42, 100, 25).List("Template").Enabled();
    layout.Add(1, FT_SELECTBUTTON, 3, 69, 100, 25).List("CLEAR").Enabled().Int(L::kFontStyle, kComboKeyFontStyle);
    layout.Add(2, FT_CYCLEBUTTON, 3, 96, 100, 25).List("NEXT").Enabled().Int(L::kFontStyle, kComboKeyFontStyle);
    layout.Add(3, FT_CYCLEBUTTON, 3, 125, 100, 25).List("PREV").Enabled().Int(L::kFontStyle, kComboKeyFontStyle);
    layout.Register(EditorLayouts::kCombo);
}

// The three actions have the ids 2, 3 and 7, as 5 and 6 are the closing keys.
void RegisterFile() {
    L layout(L::kEditorKind, "File Widget");
    layout.DialogTitleColours();
    layout.Add(4, FT_STRING, 5, 7, 236, 20).Int(L::kJustify, L::kJustifyLeft).Enabled();
    layout.Add(2, FT_PUSHBUTTON, 143, 28, 100, 25).List("OPEN").Enabled();
    layout.Add(3, FT_PUSHBUTTON, 143, 56, 100, 25).List("ATTACH").Enabled();
    layout.Add(7, FT_PUSHBUTTON, 143, 84, 100, 25).List("EMAIL").Enabled();
    layout.Add(5, FT_PUSHBUTTON, 5, 113, 110, 50).List("%ok").Enabled();
    layout.Add(6, FT_PUSHBUTTON, 131, 113, 110, 50).List("%Cancel").Enabled();
    layout.Register(EditorLayouts::kFile);
}

// Only the closing keys are fixed, from id 50 on; the choices have no fields here, and the ids
// below 50 stay free.
void RegisterMultiSelectList() {
    L layout(L::kEditorKind, "MultiSelectList Widget");
    layout.Add(50, FT_PUSHBUTTON, 5, 5, 100, 50).List("%ok").Enabled();
    layout.Add(51, FT_PUSHBUTTON, 110, 5, 100, 50).List("%cancel").Enabled();
    layout.Add(52, FT_PUSHBUTTON, 215, 5, 100, 50).List("%clear").Enabled();
    layout.Register(EditorLayouts::kMultiSelectList);
}

} // namespace

// May be called repeatedly and from several threads: a caller arriving during the first run waits
// for its end, so the layouts are registered whenever this returns. If one of the functions
// throws, the flag stays unset and the next call starts again from the first. A new layout needs
// its call in this list.
void EditorLayouts::Register() {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterSimpleKeyPad();
        RegisterKeyPad();
        RegisterKeyBoard();
        RegisterSimpleKeyBoard();
        RegisterFieldInfo();
        RegisterList();
        RegisterDate();
        RegisterPrice();
        RegisterBasis();
        RegisterTerm();
        RegisterBinaryEditor();
        RegisterCombo();
        RegisterFile();
        RegisterMultiSelectList();
    });
}

} // namespace TheTovrik

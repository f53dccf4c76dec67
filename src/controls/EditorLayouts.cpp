#include "controls/EditorLayouts.h"

#include "controls/KeyBoardWidget.h"
#include "controls/LayoutBuilder.h"
#include "fields/FieldType.h"

#include <mutex>

namespace TheTovrik {

namespace {

using L = LayoutBuilder;

// Colour-table entries of the editors.
constexpr int32_t kForeColor = 51;
constexpr int32_t kBackColor = 43;
constexpr int32_t kTitleForeColor = 79;
constexpr int32_t kTitleBackColor = 71;
constexpr int32_t kAmountKeyColor = 37;

constexpr int kKeyHeight = 50;
constexpr int kPadKeyWidth = 100;
constexpr int kPadKeyFont = 32;

void RegisterSimpleKeyPad() {
    L layout(L::kEditorKind, "Keypad Widget");
    layout.Int(L::kForeColor, kForeColor).Int(L::kBackColor, kBackColor);
    layout.Int(L::kTitleForeColor, kTitleForeColor).Int(L::kTitleBackColor, kTitleBackColor);
    layout.Add(1, FT_STRING, -1, -1, 310, 16).Font(14).Int(L::kJustify, L::kJustifyLeft);
    layout.Int(L::kPaintFrame, L::kSunkenFrame).Disabled().Order(10);
    layout.Register(EditorLayouts::kSimpleKeyPad);
}

void RegisterKeyPad() {
    struct Key {
        int32_t id;
        int32_t type;
        const char* caption;
        int left, top;
        int order;
    };
    constexpr int32_t kDigit = FT_CYCLEBUTTON;
    constexpr int32_t kCommand = FT_PUSHBUTTON;
    constexpr Key kKeys[] = {
        {20, kDigit, "10", 9, 42, 200},         {35, kDigit, "25", 114, 42, 190},
        {60, kDigit, "50", 219, 42, 180},       {110, kDigit, "100", 9, 97, 210},
        {260, kDigit, "250", 114, 97, 220},     {510, kDigit, "500", 219, 97, 230},
        {11, kDigit, "1", 9, 151, 30},          {12, kDigit, "2", 114, 151, 40},
        {13, kDigit, "3", 219, 151, 50},        {14, kDigit, "4", 9, 206, 60},
        {15, kDigit, "5", 114, 206, 70},        {16, kDigit, "6", 219, 206, 80},
        {17, kDigit, "7", 9, 261, 90},          {18, kDigit, "8", 114, 261, 100},
        {19, kDigit, "9", 219, 261, 110},       {31, kDigit, "+/-", 9, 316, 120},
        {10, kDigit, "0", 114, 316, 130},       {30, kDigit, ".", 219, 316, 140},
        {1, kCommand, "%ok", 11, 373, 150},     {2, kCommand, "%Cancel", 116, 373, 160},
        {3, kCommand, "%clear", 221, 373, 170},
    };
    L layout(L::kEditorKind, "Keypad Widget");
    layout.Int(L::kForeColor, kForeColor).Int(L::kBackColor, kBackColor);
    layout.Add(60000, FT_FRAME, 5, 5, 320, 366).Font(16).Order(10);
    layout.Add(100, FT_STRING, 10, 11, 310, 26).Title("Value").Int(L::kTitleWidth, 60).Font(24);
    layout.Int(L::kJustify, L::kJustifyLeft).Disabled().Order(20);
    for (const Key& key : kKeys) {
        layout.Add(key.id, key.type, key.left, key.top, kPadKeyWidth, kKeyHeight).List(key.caption).Enabled();
        layout.Order(key.order);
        if (key.type == kDigit)
            layout.Font(kPadKeyFont);
        if (key.id >= 20 && key.id != 30 && key.id != 31)
            layout.Int(L::kTitleBackColor, kAmountKeyColor);
    }
    layout.Register(EditorLayouts::kKeyPad);
}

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
    constexpr Row kRows[] = {{100, 12, 10, 46}, {200, 13, 40, 102}, {300, 12, 86, 159}, {400, 9, 100, 216}};
    L layout(L::kEditorKind, "Keyboard Widget");
    layout.Add(KeyBoardWidget::kEntryField, FT_STRING, 10, 10, 800, 26)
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
    layout.Add(409, FT_CYCLEBUTTON, 639, 215, kCharKeyWidth, kKeyHeight).Font(kCharKeyFont).Enabled();
    struct Key {
        int32_t id;
        int left, top, width;
    };
    constexpr Key kCommandKeys[] = {{KeyBoardWidget::kBackSpace, 730, 46, 80},
                                    {KeyBoardWidget::kCapsLock, 10, 159, 65},
                                    {KeyBoardWidget::kShiftLeft, 10, 216, 80},
                                    {KeyBoardWidget::kShiftRight, 700, 216, 110},
                                    {KeyBoardWidget::kSpace, 125, 273, 455}};
    for (const Key& key : kCommandKeys)
        layout.Add(key.id, FT_CYCLEBUTTON, key.left, key.top, key.width, kKeyHeight)
            .Font(kCommandKeyFont)
            .Enabled();
    constexpr int kPushWidth = 105;
    layout.Add(KeyBoardWidget::kClear, FT_PUSHBUTTON, 10, 273, kPushWidth, kKeyHeight)
        .List("%Clear")
        .Enabled();
    layout.Add(KeyBoardWidget::kOk, FT_PUSHBUTTON, 590, 273, kPushWidth, kKeyHeight).List("%OK").Enabled();
    layout.Add(KeyBoardWidget::kCancel, FT_PUSHBUTTON, 705, 273, kPushWidth, kKeyHeight)
        .List("%Cancel")
        .Enabled();
    layout.Register(EditorLayouts::kKeyBoard);
}

void RegisterSimpleKeyBoard() {
    L layout(L::kEditorKind, "Keyboard Widget");
    layout.Int(L::kTitleForeColor, kTitleForeColor).Int(L::kTitleBackColor, kTitleBackColor);
    layout.Int(L::kBackColor, kBackColor).Int(L::kForeColor, kForeColor);
    layout.Add(KeyBoardWidget::kEntryField, FT_STRING, -1, -1, 800, 16).Font(14);
    layout.Int(L::kPaintFrame, L::kSunkenFrame).Disabled();
    layout.Register(EditorLayouts::kSimpleKeyBoard);
}

void RegisterFieldInfo() {
    constexpr int kRows = 23;
    constexpr int kRowStep = 21;
    constexpr int kFirstRowTop = 69;
    L layout(L::kScreenKind, "Field Information");
    layout.Int(L::kTitleForeColor, kTitleForeColor).Int(L::kTitleBackColor, kTitleBackColor);
    layout.Add(1000, FT_CAPTION, 7, 10, 142, 16).Title("ID:").Int(L::kTitleJustify, L::kJustifyRight);
    layout.Add(1001, FT_CAPTION, 7, 31, 142, 16).Title("Type:").Int(L::kTitleJustify, L::kJustifyRight);
    layout.Add(10, FT_CAPTION, 159, 10, 208, 16).Int(L::kTitleJustify, L::kJustifyLeft);
    layout.Add(11, FT_CAPTION, 159, 31, 208, 16).Int(L::kTitleJustify, L::kJustifyLeft);
    layout.Add(1025, FT_HORZLINE, 2, 50, 375, 6);
    for (int r = 0; r < kRows; ++r) {
        const int top = kFirstRowTop + kRowStep * r;
        layout.Add(1002 + r, FT_CAPTION, 6, top, 142, 16)
            .Title("Name:")
            .Int(L::kTitleJustify, L::kJustifyRight);
        layout.Add(12 + r, FT_CAPTION, 159, top, 208, 16)
            .Title("Value")
            .Int(L::kTitleJustify, L::kJustifyLeft);
    }
    layout.Add(4, FT_CYCLEBUTTON, 268, 544, 100, 29).List("Next Page|Previous Page").Enabled();
    layout.Add(2, FT_CAPTION, 5, 600, 78, 25).Title("Find Field").Int(L::kTitleJustify, L::kJustifyRight);
    layout.Add(1, FT_INTEGER, 87, 600, 98, 28).Int(L::kPaintFrame, L::kSunkenFrame).Enabled();
    layout.Add(3, FT_PUSHBUTTON, 268, 593, 100, 40).List("%OK").Enabled();
    layout.Register(EditorLayouts::kFieldInfo);
}

void RegisterList() {
    L layout(L::kEditorKind, "List Widget");
    layout.Add(1, FT_SELECTBUTTON, 0, 0, 0, 0).List("CLEAR").Enabled();
    layout.Add(2, FT_CYCLEBUTTON, 0, 0, 0, 0).List("NEXT").Enabled();
    layout.Add(3, FT_CYCLEBUTTON, 0, 0, 0, 0).List("PREV").Enabled();
    layout.Add(10, FT_SELECTBUTTON, 0, 0, 0, 0).Enabled();
    layout.Register(EditorLayouts::kList);
}

} // namespace

void EditorLayouts::Register() {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterSimpleKeyPad();
        RegisterKeyPad();
        RegisterKeyBoard();
        RegisterSimpleKeyBoard();
        RegisterFieldInfo();
        RegisterList();
    });
}

} // namespace TheTovrik

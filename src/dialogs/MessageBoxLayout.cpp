/*
 * Keeps the message box's fields in a table and turns it into a registered layout, once per
 * process. The buttons start hidden, so a box shows just those it switches on, while the text and
 * its border lines are visible from the start.
 */
#include "dialogs/MessageBoxLayout.h"

#include "controls/LayoutBuilder.h"
#include "fields/FieldType.h"

#include <mutex>

namespace TheTovrik {

namespace {

struct Element {
    int32_t id;
    int32_t type;
    int32_t left, top, width, height;
    const char* text; // null: none
    bool visible;
    bool titleColors;
};

// Order counts: the four lines follow the text so that they paint over its edges. The bottom line,
// for example, ends at 58 + 3 = 61, just where the text field does (11 + 50).
constexpr Element kElements[] = {
    {MessageBoxLayout::kLeftButton, FT_PUSHBUTTON, 21, 80, 107, 49, "=0", false, false},
    {MessageBoxLayout::kMiddleButton, FT_PUSHBUTTON, 144, 80, 107, 49, "%OK", false, false},
    {MessageBoxLayout::kRightButton, FT_PUSHBUTTON, 266, 80, 107, 49, "%Cancel", false, false},
    {MessageBoxLayout::kText, FT_PUSHBUTTON, 6, 11, 373, 50, "Are you sure?\n of this decision", true, true},
    {MessageBoxLayout::kTopLine, FT_CAPTION, 8, 11, 370, 3, nullptr, true, false},
    {MessageBoxLayout::kBottomLine, FT_CAPTION, 8, 58, 370, 3, nullptr, true, false},
    {MessageBoxLayout::kRightLine, FT_CAPTION, 375, 11, 5, 50, nullptr, true, false},
    {MessageBoxLayout::kLeftLine, FT_CAPTION, 4, 11, 5, 50, nullptr, true, false},
};

} // namespace

void MessageBoxLayout::Register() {
    static std::once_flag once;
    std::call_once(once, [] {
        using L = LayoutBuilder;
        L layout(L::kScreenKind, nullptr);
        layout.DialogTitleColours();
        // No field has been added yet, so these colours go to the screen itself.
        layout.Int(L::kBackColor, L::kDialogBack).Int(L::kForeColor, L::kDialogFore);
        for (const Element& element : kElements) {
            layout.Add(element.id, element.type, element.left, element.top, element.width, element.height);
            layout.Int(L::kVisible, element.visible ? 1 : 0);
            if (element.text)
                layout.Title(element.text);
            if (element.titleColors)
                layout.DialogTitleColours();
        }
        layout.Register(kName);
    });
}

} // namespace TheTovrik

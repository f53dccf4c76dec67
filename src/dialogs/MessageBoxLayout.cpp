#include "dialogs/MessageBoxLayout.h"

#include "controls/LayoutBuilder.h"

#include <mutex>

namespace TheTovrik {

namespace {

constexpr int32_t kCaptionType = 0;
constexpr int32_t kPushButtonType = 25;

constexpr int32_t kTitleBackColor = 71;
constexpr int32_t kTitleForeColor = 79;
constexpr int32_t kBackColor = 43;
constexpr int32_t kForeColor = 51;

struct Element {
    int32_t id;
    int32_t type;
    int32_t left, top, width, height;
    const char* text; // null: none
    bool visible;
    bool titleColors;
};

constexpr Element kElements[] = {
    {MessageBoxLayout::kLeftButton, kPushButtonType, 21, 80, 107, 49, "=0", false, false},
    {MessageBoxLayout::kMiddleButton, kPushButtonType, 144, 80, 107, 49, "%OK", false, false},
    {MessageBoxLayout::kRightButton, kPushButtonType, 266, 80, 107, 49, "%Cancel", false, false},
    {MessageBoxLayout::kText, kPushButtonType, 6, 11, 373, 50, "Are you sure?\n of this decision", true,
     true},
    {MessageBoxLayout::kTopLine, kCaptionType, 8, 11, 370, 3, nullptr, true, false},
    {MessageBoxLayout::kBottomLine, kCaptionType, 8, 58, 370, 3, nullptr, true, false},
    {MessageBoxLayout::kRightLine, kCaptionType, 375, 11, 5, 50, nullptr, true, false},
    {MessageBoxLayout::kLeftLine, kCaptionType, 4, 11, 5, 50, nullptr, true, false},
};

} // namespace

void MessageBoxLayout::Register() {
    static std::once_flag once;
    std::call_once(once, [] {
        using L = LayoutBuilder;
        L layout(L::kScreenKind, nullptr);
        layout.Int(L::kTitleBackColor, kTitleBackColor).Int(L::kTitleForeColor, kTitleForeColor);
        layout.Int(L::kBackColor, kBackColor).Int(L::kForeColor, kForeColor);
        for (const Element& element : kElements) {
            layout.Add(element.id, element.type, element.left, element.top, element.width, element.height);
            layout.Int(L::kVisible, element.visible ? 1 : 0);
            if (element.text)
                layout.Title(element.text);
            if (element.titleColors)
                layout.Int(L::kTitleBackColor, kTitleBackColor).Int(L::kTitleForeColor, kTitleForeColor);
        }
        layout.Register(kName);
    });
}

} // namespace TheTovrik

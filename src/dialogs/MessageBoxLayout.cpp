#include "dialogs/MessageBoxLayout.h"

#include "interface/InterfaceLoader.h"
#include "interface/KQInterface.h"
#include "platform/EmbeddedResources.h"
#include "util/BufferStream.h"

#include <mutex>
#include <vector>

namespace TheTovrik {

namespace {

// The program's own screen kind.
constexpr int32_t kScreenKind = 4;
constexpr int32_t kRootElement = 0;
constexpr int32_t kRootType = 4;
constexpr int32_t kCaptionType = 0;
constexpr int32_t kPushButtonType = 25;

constexpr int32_t kTypeProperty = 0;
constexpr int32_t kLeftProperty = 1;
constexpr int32_t kTopProperty = 2;
constexpr int32_t kWidthProperty = 3;
constexpr int32_t kHeightProperty = 4;
constexpr int32_t kVisibleProperty = 8;
constexpr int32_t kForeColorProperty = 16;
constexpr int32_t kBackColorProperty = 17;
constexpr int32_t kTitleForeColorProperty = 18;
constexpr int32_t kTitleBackColorProperty = 19;
constexpr int32_t kFieldOrderProperty = 24;
constexpr int32_t kTitleProperty = 8000;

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
    int32_t order;
};

constexpr Element kElements[] = {
    {MessageBoxLayout::kLeftButton, kPushButtonType, 21, 80, 107, 49, "=0", false, false, 10},
    {MessageBoxLayout::kMiddleButton, kPushButtonType, 144, 80, 107, 49, "%OK", false, false, 20},
    {MessageBoxLayout::kRightButton, kPushButtonType, 266, 80, 107, 49, "%Cancel", false, false, 30},
    {MessageBoxLayout::kText, kPushButtonType, 6, 11, 373, 50, "Are you sure?\n of this decision", true, true,
     40},
    {MessageBoxLayout::kTopLine, kCaptionType, 8, 11, 370, 3, nullptr, true, false, 50},
    {MessageBoxLayout::kBottomLine, kCaptionType, 8, 58, 370, 3, nullptr, true, false, 60},
    {MessageBoxLayout::kRightLine, kCaptionType, 375, 11, 5, 50, nullptr, true, false, 70},
    {MessageBoxLayout::kLeftLine, kCaptionType, 4, 11, 5, 50, nullptr, true, false, 80},
};

std::vector<uint8_t> BuildLayoutBytes() {
    KQInterface iface(kScreenKind, 0);
    iface.AddField(kRootElement);
    iface.SetInt(kRootElement, kTypeProperty, kRootType);
    iface.SetInt(kRootElement, kTitleBackColorProperty, kTitleBackColor);
    iface.SetInt(kRootElement, kTitleForeColorProperty, kTitleForeColor);
    iface.SetInt(kRootElement, kBackColorProperty, kBackColor);
    iface.SetInt(kRootElement, kForeColorProperty, kForeColor);
    for (const Element& element : kElements) {
        iface.AddField(element.id);
        iface.SetInt(element.id, kTypeProperty, element.type);
        iface.SetInt(element.id, kLeftProperty, element.left);
        iface.SetInt(element.id, kTopProperty, element.top);
        iface.SetInt(element.id, kWidthProperty, element.width);
        iface.SetInt(element.id, kHeightProperty, element.height);
        iface.SetInt(element.id, kVisibleProperty, element.visible ? 1 : 0);
        iface.SetInt(element.id, kFieldOrderProperty, element.order);
        if (element.text)
            iface.SetString(element.id, kTitleProperty, element.text);
        if (element.titleColors) {
            iface.SetInt(element.id, kTitleBackColorProperty, kTitleBackColor);
            iface.SetInt(element.id, kTitleForeColorProperty, kTitleForeColor);
        }
    }
    BufferStream stream(0, true);
    iface.SaveToStream(&stream, -1);
    const uint8_t* data = stream.GetBuffer();
    return std::vector<uint8_t>(data, data + stream.GetSize());
}

} // namespace

void MessageBoxLayout::Register() {
    static std::once_flag once;
    std::call_once(once, [] {
        static const std::vector<uint8_t> bytes = BuildLayoutBytes();
        platform::EmbeddedResources::Program().AddNamed(InterfaceLoader::InterfaceResourceType, kName, bytes);
    });
}

} // namespace TheTovrik

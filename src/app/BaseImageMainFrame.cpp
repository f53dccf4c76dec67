#include "app/BaseImageMainFrame.h"

#include "app/BaseStatusBar.h"
#include "app/MainFrameMessage.h"
#include "app/ProgramVersion.h"
#include "platform/gui/MessageBox.h"
#include "util/Profile.h"

#include <memory>

namespace TheTovrik {

namespace {

constexpr const char* kPlacementSection = "WindowPlacement";

} // namespace

bool BaseImageMainFrame::LoadFrame(int id) {
    const std::string title = FormatTitle(id, GetProfileString("", "Version", ""));
    platform::POINT position;
    platform::SIZE size;
    GetStoredPlacement(position, size);
    return Create(nullptr, platform::RECT{position.x, position.y, position.x + size.cx, position.y + size.cy},
                  title, false);
}

void BaseImageMainFrame::GetStoredPlacement(platform::POINT& position, platform::SIZE& size) {
    position.x = GetProfileInt(kPlacementSection, "WindowPosX", 0);
    position.y = GetProfileInt(kPlacementSection, "WindowPosY", 0);
    size.cx = GetProfileInt(kPlacementSection, "WindowSizeX", kDefaultSize);
    size.cy = GetProfileInt(kPlacementSection, "WindowSizeY", kDefaultSize);
}

void BaseImageMainFrame::StorePlacement(platform::POINT position, platform::SIZE size) {
    WriteProfileInt(kPlacementSection, "WindowPosX", position.x);
    WriteProfileInt(kPlacementSection, "WindowPosY", position.y);
    WriteProfileInt(kPlacementSection, "WindowSizeX", size.cx);
    WriteProfileInt(kPlacementSection, "WindowSizeY", size.cy);
}

platform::LRESULT BaseImageMainFrame::DefWindowProc(platform::UINT message, platform::WPARAM wParam,
                                                    platform::LPARAM lParam) {
    namespace M = MainFrameMessage;
    switch (message) {
    case M::StatusText: {
        std::unique_ptr<std::string> text(reinterpret_cast<std::string*>(lParam));
        if (text)
            BaseStatusBar::GetInstance().SetPaneTextAndTip(static_cast<int>(wParam), *text);
        return 0;
    }
    case M::ConnectionIndicator:
        BaseStatusBar::GetInstance().SetConnectionState(static_cast<int>(wParam));
        return 0;
    case M::ShowMessageBox: {
        const auto* text = reinterpret_cast<const std::string*>(wParam);
        return platform::MessageBox(this, text ? *text : std::string(), kApplicationName,
                                    static_cast<platform::UINT>(lParam));
    }
    case M::VersionNotice:
        delete reinterpret_cast<std::string*>(wParam);
        return 0;
    case M::StatusStatistics:
        BaseStatusBar::GetInstance().OnServerTime();
        return 0;
    case M::InstanceProbe:
        return IsQuitting() ? 1 : 0;
    default:
        return BaseFrame::DefWindowProc(message, wParam, lParam);
    }
}

} // namespace TheTovrik

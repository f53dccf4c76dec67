#pragma once

#include "platform/Guarded.h"
#include "platform/gui/GuiTypes.h"

namespace TheTovrik {

namespace platform {
class Window;
}

class InterfaceLoader;

// What a popup value editor may ask of the field that opened it. The editor keeps it through a
// Guarded handle: the field may go while its editor is still open.
class WidgetHost : public platform::GuardedTarget {
public:
    virtual ~WidgetHost() = default;

    // Null without a container window.
    virtual platform::Window* GetParentWindow() = 0;
    // The field in screen coordinates.
    virtual platform::RECT GetScreenRect() = 0;
    virtual void SetActiveWidget(platform::Window* widget) = 0;
    // takeValue is true when the editor's value was confirmed.
    virtual platform::Window* ReleaseWidget(bool takeValue) = 0;
    virtual void RestoreFocus(platform::Window* window) = 0;
    virtual InterfaceLoader* GetInterfaceLoader() = 0;
};

} // namespace TheTovrik

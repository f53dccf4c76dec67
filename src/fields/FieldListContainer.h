#pragma once

#include "platform/gui/GuiTypes.h"

#include <memory>

namespace TheTovrik {

namespace platform {
class DC;
class Window;
} // namespace platform

class BaseField;
class InterfaceLoader;
class KQInterface;

// The window that hosts a field list: views, dialogs and popup editors implement it, and a list
// reaches its window only through it. GUI thread only.
class FieldListContainer {
public:
    virtual ~FieldListContainer() = default;

    // The parent of every control window of the list's fields.
    virtual platform::Window* GetContainerWnd() = 0;
    // A device context of the window, prepared for its scroll position; give it back to
    // ReleaseClientDC.
    virtual std::unique_ptr<platform::DC> CreateClientDC() = 0;
    virtual void ReleaseClientDC(std::unique_ptr<platform::DC> dc) = 0;
    // Null invalidates the whole window.
    virtual void InvalidateArea(const platform::RECT* deviceRect) = 0;
    virtual void CaptureMouse() = 0;
    virtual bool HasMouseCapture() = 0;
    virtual void ReleaseMouse() = 0;
    // The screen position of the client origin.
    virtual platform::POINT GetScreenOrigin() = 0;
    // How far a scrolling view is scrolled, in device units; nothing for other containers.
    virtual platform::POINT GetDeviceScrollPosition() { return {}; }
    // The list's focus mode only shows where typing goes (a dialog opened with it): an editor
    // opened there is typed into, not walked with the keys.
    virtual bool IsTypingFocus() const { return false; }
    // The keyboard focus mark reached a field, by a key, a click or a change of the fields.
    virtual void OnFocusMarkMoved(BaseField&) {}
    // A field acted: a click, an accepted editor value, a changed control, a count-down that ran out.
    virtual void OnFieldEvent(BaseField* field) = 0;
    // A button-like field was pressed; false when the container handled it.
    virtual bool OnFieldButton(BaseField*) { return true; }
    // While true, closing a popup editor never takes its value.
    virtual bool IsLocked() { return false; }
    virtual void FireViewActions(int32_t /*fieldId*/) {}
    virtual void PostClientCommand(const char* /*text*/, const char* /*caption*/) {}
    // Null lets the list use its shared default loader.
    virtual InterfaceLoader* GetInterfaceLoader() { return nullptr; }
    virtual KQInterface* GetSourceInterface() { return nullptr; }
};

} // namespace TheTovrik

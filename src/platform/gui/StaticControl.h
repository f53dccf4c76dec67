#pragma once

#include "platform/gui/NativeControl.h"

#include <string>
#include <string_view>

namespace TheTovrik::platform {

// A text the user cannot change: a plain label, or the titled frame of a group box.
class StaticControl : public NativeControl {
public:
    enum class Kind { Label, GroupBox };

    ~StaticControl() override;

    bool CreateStatic(Window* parent, const RECT& rect, int controlId, Kind kind, std::string_view text);
    void SetText(std::string_view text);
    std::string GetText() const { return GetWindowText(); }
};

} // namespace TheTovrik::platform

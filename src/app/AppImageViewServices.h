#pragma once

#include "session/ImageHostViewServices.h"

namespace TheTovrik {

// The image views' services in the program: the session's, with the program's message box.
class AppImageViewServices final : public ImageHostViewServices {
public:
    void ShowMessage(const std::string& text, const std::string& caption, platform::Window* parent) override;
};

} // namespace TheTovrik

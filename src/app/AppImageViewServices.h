#pragma once

#include "session/ImageHostViewServices.h"

namespace TheTovrik {

// The image views' services in the program: the session's, with the program's message box and
// its view manager.
class AppImageViewServices final : public ImageHostViewServices {
public:
    // Both through the view manager of the application's server.
    bool OpenImageWithValues(int32_t screenId, int32_t version, const std::string& values) override;
    bool OpenStockImage(int32_t screenId, int32_t version, const std::string& values) override;
    void ShowMessage(const std::string& text, const std::string& caption, platform::Window* parent) override;
    bool AskYesNo(const std::string& text, const std::string& caption, platform::Window* parent) override;
};

} // namespace TheTovrik

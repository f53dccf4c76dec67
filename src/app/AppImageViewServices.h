#pragma once

#include "session/ImageHostViewServices.h"

namespace TheTovrik {

// The image views' services in the program: the session's, with the program's message box and
// its image frames.
class AppImageViewServices final : public ImageHostViewServices {
public:
    // A new view each time: finding a running view of matching values is the view manager's.
    bool OpenImageWithValues(int32_t screenId, int32_t version, const std::string& values) override;
    bool OpenStockImage(int32_t screenId, int32_t version, const std::string& values) override;
    void ShowMessage(const std::string& text, const std::string& caption, platform::Window* parent) override;
};

} // namespace TheTovrik

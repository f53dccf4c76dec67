#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace TheTovrik {

class ImageChildFrame;
class TovrikDocTemplate;

namespace platform {
class Window;
}

// A screen as the command line names it: "SID:VERSION", both decimal, the screen id above 0.
struct ScreenRequest {
    int32_t screenId = 0;
    int32_t version = 0;

    // Empty for any other text.
    static std::optional<ScreenRequest> Parse(std::string_view text);
};

// Opens a new image of the screen on the application's server in a new image frame, its fields
// set from the values ("Name=1|Other=2"); null when the frame cannot be made or there is no
// image host.
ImageChildFrame* OpenScreenImage(TovrikDocTemplate& imageTemplate, platform::Window* mdiParent,
                                 const ScreenRequest& screen, const std::string& values = {});

} // namespace TheTovrik

/*
 * Turns a "SID:VERSION" text into numbers and opens that screen in a new frame. The view must
 * exist before the image is requested, so OpenScreenImage makes the frame first, then sets the
 * version, registers the view with the host and asks for the image. If either host call fails, the
 * frame is destroyed again.
 */
#include "app/ScreenOpener.h"

#include "app/ImageChildFrame.h"
#include "app/TovrikDocTemplate.h"
#include "session/CreateImageCommand.h"
#include "session/ServerConnectionDirectory.h"
#include "session/ServerImages.h"
#include "views/TovrikView.h"

#include <charconv>

namespace TheTovrik {

namespace {

// Where a new image frame first stands; the view fits it to the image.
constexpr platform::SIZE kNewFrameSize{320, 200};

std::optional<int32_t> ParseNumber(std::string_view text) {
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Parsing stops at the first unusable character, so "12a" fails the end test; a leading space,
    // a plus sign or a value beyond 32 bits is refused too.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<ScreenRequest> ScreenRequest::Parse(std::string_view text) {
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    const std::optional<int32_t> screenId = ParseNumber(text.substr(0, colon));
    const std::optional<int32_t> version = ParseNumber(text.substr(colon + 1));
    // Version 0 is accepted but screen 0 is not: "1301:0" parses, "0:1" does not.
    if (!screenId || !version || *screenId <= 0 || *version < 0)
        return std::nullopt;
    return ScreenRequest{*screenId, *version};
}

ImageChildFrame* OpenScreenImage(TovrikDocTemplate& imageTemplate, platform::Window* mdiParent,
                                 const ScreenRequest& screen, const std::string& values) {
    ServerImages* host = ServerConnectionDirectory::FindImageHost(ServerImages::kApplicationServer);
    if (!host)
        return nullptr;
    ImageChildFrame* frame = imageTemplate.OpenImage(mdiParent, kNewFrameSize, "");
    auto* view = frame ? dynamic_cast<TovrikView*>(frame->GetView()) : nullptr;
    // A frame with another kind of view is returned as it is, with no image requested.
    if (!view)
        return frame;
    view->SetVersion(screen.version);
    if (!host->AddImageUI(view) ||
        !host->OpenNewImage(view, ImageParameters{screen.screenId, 0, screen.version, 0, "", values})) {
        frame->DestroyWindow();
        return nullptr;
    }
    return frame;
}

} // namespace TheTovrik

#pragma once

#include "platform/gui/GuiTypes.h"

#include <cstdint>
#include <string_view>

namespace TheTovrik {

// What an image view asks of the frame around it. A view in a plain frame skips these requests.
class ImageViewFrame {
public:
    virtual ~ImageViewFrame() = default;

    // Set: the frame scales the image to its size; clear: the view scrolls it.
    virtual bool GetDisplayFlag() const = 0;
    virtual void SetDisplayFlag(bool display) = 0;
    // The mark of an image whose values the server no longer keeps current; the caption repaints.
    virtual bool GetStaleMark() const = 0;
    virtual void SetStaleMark(bool stale) = 0;
    // The document's title, as the caption shows it.
    virtual void SetImageTitle(std::string_view title) = 0;
    // The server asks the user to look at the image: the frame is restored and activated.
    virtual void BringToAttention() = 0;
    // The caption shows a button for the image's status field, known by the key.
    virtual void CreateCaptionManager(uintptr_t buttonKey) = 0;
    virtual void SetCaptionButtonValue(uintptr_t buttonKey, int value) = 0;
    // A place for the frame stored earlier, moved to where the frame may stand now (a floating
    // frame stays below the toolbar window).
    virtual platform::RECT KeepInArea(const platform::RECT& rect) const { return rect; }
    // A workspace keeps a frame's place counted from the top-left of the area the frames live in,
    // so that it means the same in either mode: the frame's rectangle as such a place, and a place
    // as the frame's rectangle (kept in the area).
    virtual platform::RECT ToStoredPlace(const platform::RECT& rect) const { return rect; }
    virtual platform::RECT FromStoredPlace(const platform::RECT& place) const { return KeepInArea(place); }
    // A stored place for the frame's minimised form, taken when it next minimises.
    virtual void SetMinimizedPlace(platform::POINT) {}
};

} // namespace TheTovrik

#pragma once

#include "platform/gui/GuiTypes.h"

#include <cstdint>

namespace TheTovrik {

// What an image frame asks of the image view it hosts beyond a plain view. A frame whose view
// does not offer it (a plain view) simply skips these requests.
class ImageFrameView {
public:
    virtual ~ImageFrameView() = default;

    // A press and release on the caption without a drag, at that screen point.
    virtual void ForwardFrameClick(platform::POINT screen) = 0;
    virtual void ShowImageStatus(uintptr_t buttonKey, platform::POINT screen) = 0;
    // The user chose the display mode; the view no longer picks it from the image.
    virtual void MarkFrameModeChanged() = 0;
    virtual bool IsHideOnClose() const = 0;
    virtual int GetScreenId() const = 0;
    virtual bool IsEditMode() const = 0;
    virtual void SetEditMode(bool edit, bool save) = 0;
};

} // namespace TheTovrik

#pragma once

#include "platform/gui/GuiTypes.h"

#include <cstdint>

namespace TheTovrik {

class CMotionSensor;
class clsCaptionButton;

// What the image view and the workspace reach of an image frame, whichever frame class it is.
class ChildFrame {
public:
    virtual ~ChildFrame() = default;

    // The sensor of the last caption press reports the release; the frame deletes it.
    virtual void OnCaptionClickDone(CMotionSensor* sensor) = 0;
    virtual void CreateCaptionManager(uintptr_t buttonKey) = 0;
    virtual void SetCaptionButtonValue(uintptr_t buttonKey, int value) = 0;
    virtual void ShowImageStatusAt(const clsCaptionButton& button) = 0;
    virtual bool IsScaleMode() const = 0;
    // The view's zoom with the frame at its normal place: a scale-mode view zooms to its frame's
    // size, so a maximised frame's view shows another until the frame is restored, and one the
    // window manager is still sizing one of a size on the way.
    virtual double GetNormalZoom() const = 0;
    // Only the flag: the frame keeps its size.
    virtual void SetScaleMode(bool scale) = 0;
    virtual bool IsCustomCaption() const = 0;
    // Only the flag: the caller repaints the caption.
    virtual void SetCustomCaption(bool custom) = 0;
    virtual void PaintCaption() = 0;
    virtual void SetLockOptions(bool lockable, bool forceLock) = 0;
    // There are no palettes here: both do nothing and the second answers 0.
    virtual void ForwardPaletteChanged(platform::HWND focus) = 0;
    virtual int ForwardQueryNewPalette() = 0;
};

} // namespace TheTovrik

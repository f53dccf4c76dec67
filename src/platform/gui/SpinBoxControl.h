#pragma once

#include "platform/gui/NativeControl.h"

namespace TheTovrik::platform {

// A number the user steps with arrow buttons or the arrow keys and cannot type (an up-down
// control with a read-only buddy box). Held arrows step faster the longer they are held.
class SpinBoxControl : public NativeControl {
public:
    ~SpinBoxControl() override;

    bool CreateSpinBox(Window* parent, const RECT& rect, int controlId);
    void SetRange(int lower, int upper);
    // Kept within the range; not reported.
    void SetPos(int position);
    int GetPos() const;
    // As the user's steps (negative: down).
    void StepBy(int steps);

protected:
    // The user moved the number to position (UDN_DELTAPOS); false keeps the old one.
    virtual bool OnDeltaPos(int /*position*/) { return true; }

private:
    friend class NotifyingSpinBox;
};

} // namespace TheTovrik::platform

#pragma once

#include "controls/SpinButtonBuddy.h"
#include "platform/Guarded.h"
#include "platform/gui/Window.h"

#include <cstdint>

namespace TheTovrik {

// The up and down arrows beside a spin box: the upper half steps up, the lower half down, and a
// held arrow repeats, by the second acceleration once it has been held that long. It never moves
// a position of its own; its buddy decides what a step does.
class KQSpinButton : public platform::Window {
public:
    static constexpr int kControlId = 10;
    static constexpr platform::DWORD kStyle = 0x10000037;
    static constexpr int kWidth = 16;
    // A held arrow repeats after the first delay, then at the interval.
    static constexpr platform::UINT kRepeatDelayMs = 400;
    static constexpr platform::UINT kRepeatIntervalMs = 100;
    // Holding this long switches to the second acceleration.
    static constexpr int64_t kSecondAccelerationMs = 2000;

    ~KQSpinButton() override;

    bool Create(const platform::RECT& rect, platform::Window* parent);
    void SetBuddy(SpinButtonBuddy* buddy);
    SpinButtonBuddy* GetBuddy() const { return buddy_.Get(); }
    // The 32-bit range of the arrows.
    void SetRange32(int minimum, int maximum);
    void GetRange32(int& minimum, int& maximum) const;
    void SetRange(double minimum, double maximum);
    double GetMinimum() const { return minimum_; }
    double GetMaximum() const { return maximum_; }
    void SetValue(double value) { value_ = value; }
    double GetValue() const { return value_; }
    void SetStep(double step) { step_ = step; }
    double GetStep() const { return step_; }
    // The arrow steps after 0 and after 2 seconds of holding.
    void SetAcceleration(int first, int second);
    int GetAcceleration(int index) const { return index == 0 ? accelFirst_ : accelSecond_; }
    // As a click on an arrow: delta > 0 up, < 0 down.
    void Delta(int delta);
    bool IsRepeating() const { return direction_ != 0; }

protected:
    void OnPaint(platform::DC& dc) override;
    void OnLButtonDown(platform::UINT flags, platform::POINT point) override;
    void OnLButtonUp(platform::UINT flags, platform::POINT point) override;
    void OnTimer(platform::UINT id) override;

private:
    static constexpr platform::UINT kRepeatTimer = 1;

    void StopRepeating();

    // +1 or -1 while an arrow is held, else 0.
    int direction_ = 0;
    // Past the first delay: the timer runs at the interval.
    bool repeating_ = false;
    int64_t pressedAtMs_ = 0;
    double step_ = 1.0;
    double value_ = 0.0;
    double maximum_ = 1000000.0;
    double minimum_ = 0.0;
    int rangeMin_ = 0;
    int rangeMax_ = 0;
    int accelFirst_ = 1;
    int accelSecond_ = 2;
    platform::Guarded<SpinButtonBuddy> buddy_;
};

} // namespace TheTovrik

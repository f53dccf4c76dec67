#pragma once

#include "fields/BaseField.h"
#include "fields/ControlField.h"

#include <cstdint>
#include <memory>

namespace TheTovrik {

// A count-down of seconds shown by a window over the field. A window that is not inert counts
// down from every new value above 0 and tells the field once when the time is out; an inert one
// shows each value and never counts.
class TimerField : public ControlField<BaseField, TimerFieldControl> {
public:
    static constexpr int32_t kDefaultSeconds = 30;
    static constexpr int kDefaultWidth = 75;
    static constexpr int kDefaultHeight = 23;
    static constexpr platform::DWORD kCentred = 1;

    TimerField(int32_t id, FieldList* list, int32_t type);

    std::unique_ptr<BaseField> Clone() const override;
    int32_t GetValueType() const override { return kValueInteger; }
    int32_t GetIntValue() const override { return seconds_; }
    // The same value again does not restart a count-down.
    bool SetIntValue(int32_t seconds) override;
    // Shows or hides the window on every call, inert or not.
    bool SetVisible(bool visible) override;
    // Enables the window on a change, inert or not.
    bool SetEnabled(bool enabled) override;
    bool SetTitle(const char* title) override;
    void FormatText() override;
    // Prints the window on white; on the screen the window paints itself.
    void Paint(platform::DC& dc) override;

    // The count-down ran out: the value stays, the container hears of it.
    virtual void OnTimeOut(int);

protected:
    TimerField(const TimerField& other) = default;

    std::unique_ptr<TimerFieldControl> MakeControl(ControlFactory& factory) override;
    bool CreateWindow(TimerFieldControl& control, platform::Window* parent) override;
    void AfterCreate(TimerFieldControl& control) override;

private:
    int32_t seconds_ = 0;
};

} // namespace TheTovrik

#pragma once

#include "platform/gui/GuiTypes.h"

namespace TheTovrik {

// Tells a click on a frame's caption from a drag: it watches the mouse from the press and notes
// any movement beyond its thresholds. The frame feeds it the moves of its own move loop, so it
// needs no hook into the thread's input.
class CMotionSensor {
public:
    CMotionSensor(platform::POINT start, int thresholdX, int thresholdY)
        : start_(start), thresholdX_(thresholdX), thresholdY_(thresholdY) {}
    virtual ~CMotionSensor() = default;
    CMotionSensor(const CMotionSensor&) = delete;
    CMotionSensor& operator=(const CMotionSensor&) = delete;

    // A mouse move, screen coordinates.
    void OnMouseMove(platform::POINT screen);
    // The button went up; the report may delete the sensor.
    virtual void OnButtonUp() {}

    platform::POINT GetStart() const { return start_; }
    bool HasMoved() const { return moved_; }

private:
    platform::POINT start_;
    int thresholdX_;
    int thresholdY_;
    bool moved_ = false;
};

// A sensor that reports the release to its target (the frame), which then deletes it: nothing of
// the sensor is touched after the report.
template <typename T>
class CMotionSensorAuto final : public CMotionSensor {
public:
    CMotionSensorAuto(T& target, platform::POINT start, int thresholdX, int thresholdY)
        : CMotionSensor(start, thresholdX, thresholdY), target_(target) {}

    void OnButtonUp() override { target_.OnCaptionClickDone(this); }

private:
    T& target_;
};

} // namespace TheTovrik

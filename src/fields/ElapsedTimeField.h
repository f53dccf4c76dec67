#pragma once

#include "fields/ValueField.h"
#include "platform/gui/KQTimer.h"

#include <cstdint>
#include <memory>
#include <string>

namespace TheTovrik {

// A server time stamp shown as the time elapsed since it (33), refreshed once a second,
// optionally followed by a message, with a lamp that turns green, yellow and red as the elapsed
// time passes two thresholds. Its settings pack Display Mask, Red Threshold and Yellow Threshold
// into one integer of decimal digits: mask × 100000000 + red × 10000 + yellow. GUI thread only.
class ElapsedTimeField : public ValueField {
public:
    static constexpr int F_YELLOWTHRESHOLD = FieldFlags::F_CUSTOM1;
    static constexpr int F_REDTHRESHOLD = FieldFlags::F_CUSTOM2;
    static constexpr int F_MESSAGE = FieldFlags::F_CUSTOM3;
    static constexpr int F_DISPLAYMASK = FieldFlags::F_CUSTOM4;

    // Display Mask bits.
    static constexpr int kShowSignal = 1;
    static constexpr int kShowElapsedTime = 2;
    static constexpr int kShowMessage = 4;

    // Display Mask 7, Red Threshold 300 s, Yellow Threshold 60 s.
    static constexpr int32_t kDefaultSettings = 703000060;
    static constexpr int32_t kMaskFactor = 100000000;
    static constexpr int32_t kRedFactor = 10000;
    static constexpr int32_t kDefaultFormat = 3104;
    static constexpr int32_t kFallbackFormat = 1003;
    static constexpr int kLampWidth = 16;
    // Ticks of 100 ms: once a second.
    static constexpr int kTickInterval = 10;

    ElapsedTimeField(int32_t id, FieldList* list);
    ~ElapsedTimeField() override;

    std::unique_ptr<BaseField> Clone() const override;
    int32_t GetValueType() const override { return kValueDouble; }
    // The message.
    const char* GetStringValue() const override { return message_.c_str(); }
    // Resets the state to normal whether or not the message changed.
    bool SetStringValue(const char* text) override;
    void FormatText() override;
    void PaintValue(platform::DC& dc) override;

    int32_t GetSettings() const { return settings_; }
    int GetDisplayMask() const { return settings_ / kMaskFactor; }
    int GetRedThreshold() const { return settings_ % kMaskFactor / kRedFactor; }
    int16_t GetYellowThreshold() const { return static_cast<int16_t>(settings_ % kMaskFactor % kRedFactor); }
    bool HasDisplayFlag(int bit) const { return (GetDisplayMask() & bit) != 0; }
    // Days, as FormatText computed it last.
    double GetElapsedTime() const { return elapsed_; }
    // None of the settings setters starts the change flash. A value whose packed settings would
    // not fit 32 bits is refused.
    bool SetDisplayMask(int mask);
    // The low 16 bits of the argument, as a signed value, are the threshold in seconds.
    bool SetRedThreshold(int threshold);
    bool SetYellowThreshold(int threshold);
    // The lamp colour code: 0 none, 1 green, 2 yellow, 3 red.
    int GetLampCode() const;
    // The once-a-second refresh: repaints the value when its text changed.
    void OnTick();

protected:
    ElapsedTimeField(const ElapsedTimeField& other);

private:
    bool SetSettings(int64_t mask, int64_t red, int64_t yellow, int bit, bool changed);

    int32_t settings_ = kDefaultSettings;
    double elapsed_ = 0.0;
    std::string message_;
    KQTimerAdaptor<ElapsedTimeField> ticker_;
};

} // namespace TheTovrik

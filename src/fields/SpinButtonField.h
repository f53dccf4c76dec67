#pragma once

#include "fields/BaseField.h"
#include "fields/ControlField.h"

#include <cstdint>
#include <memory>

namespace TheTovrik {

// A number typed into an edit box or stepped with arrows beside it. The field is an integer field
// (data type 10) or a double field (11); value, range and step setters act only for their own
// data type. Value and range are not kept consistent beyond what the range setters do.
class SpinButtonField : public ControlField<BaseField, SpinFieldControl> {
public:
    static constexpr int32_t kInteger = 10;
    static constexpr int32_t kDouble = 11;
    // The change-mask group of the data type.
    static constexpr int kDataTypeBit = 39;
    // The groups of step and range; only a changed step marks its group.
    static constexpr int F_STEP = FieldFlags::F_CUSTOM3;
    static constexpr int F_LOWERRANGE = 34;
    static constexpr int F_UPPERRANGE = 35;
    static constexpr int kDefaultWidth = 75;
    static constexpr int kDefaultHeight = 23;
    static constexpr double kDefaultUpper = 1000.0;

    SpinButtonField(int32_t id, FieldList* list, int32_t type);

    std::unique_ptr<BaseField> Clone() const override;
    // Truncated toward zero, held within the 32-bit range.
    int32_t GetIntValue() const override;
    double GetDoubleValue() const override { return value_; }
    bool SetIntValue(int32_t value) override;
    bool SetDoubleValue(double value) override;
    // Leaves value, range, step, text and control as they are.
    bool SetDataType(int32_t type) override;
    void FormatText() override;

    // Prints the edit box and the arrows; on the screen the windows paint themselves.
    void Paint(platform::DC& dc) override;

    virtual void SetMinInt(int32_t value);
    virtual void SetMaxInt(int32_t value);
    virtual void SetMinDouble(double value);
    virtual void SetMaxDouble(double value);
    virtual double GetMinDouble() const { return lower_; }
    virtual double GetMaxDouble() const { return upper_; }
    virtual int32_t GetMinInt() const;
    virtual int32_t GetMaxInt() const;
    virtual bool SetStepInt(int32_t step);
    virtual bool SetStepDouble(double step);
    virtual int32_t GetStepInt() const;
    virtual double GetStepDouble() const { return step_; }
    virtual int32_t GetDataType() const { return dataType_; }

    // The edit box lost the focus after the user typed or stepped: stores the number and tells the
    // container.
    void OnSpinValue(double value);

    // Toward zero, clamped to the 32-bit range; NaN gives 0.
    static int32_t Truncate(double value);

protected:
    // The copy has no window.
    SpinButtonField(const SpinButtonField& other);

    std::unique_ptr<SpinFieldControl> MakeControl(ControlFactory& factory) override;
    bool CreateWindow(SpinFieldControl& control, platform::Window* parent) override;
    void AfterCreate(SpinFieldControl& control) override { control.SetStep(GetStepDouble()); }

private:
    bool StoreValue(double value);
    bool StoreStep(double step);
    void RangeToControl();
    // Copies the window's picture onto the page.
    static void PrintWindowAt(platform::DC& dc, platform::Window& window, int width, int height, int left,
                              int top);

    double lower_ = 0.0;
    double upper_ = kDefaultUpper;
    double value_ = 0.0;
    double step_ = 0.0;
    int32_t dataType_ = kInteger;
};

} // namespace TheTovrik

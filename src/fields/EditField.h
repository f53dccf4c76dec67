#pragma once

#include "fields/ControlField.h"
#include "fields/ValueField.h"

#include <cstdint>
#include <memory>

namespace TheTovrik {

// A value typed into an edit box, single-line or multi-line. Unlike the plain value fields its
// value type (integer, double, date or string) is a property of its own, and it carries the
// window style of its edit box.
class EditField : public ControlField<ValueField, EditFieldControl> {
public:
    static constexpr int F_CONTROLSTYLE = 36;
    static constexpr int F_DATATYPE = 39;
    static constexpr int32_t ES_MULTILINE = 0x0004;
    static constexpr int32_t ES_WANTRETURN = 0x1000;
    static constexpr int32_t kDefaultStyle = 0x0080; // ES_AUTOHSCROLL
    static constexpr int kDefaultWidth = 75;
    static constexpr int kDefaultHeight = 23;

    EditField(int32_t id, FieldList* list, int32_t type);

    std::unique_ptr<BaseField> Clone() const override;
    int32_t GetValueType() const override { return valueType_; }
    int32_t GetControlStyle() const override { return style_; }
    // A multi-line style also asks for Enter in the box and turns an existing window multi-line;
    // other bits reach only a window created later. Marks nothing.
    bool SetControlStyle(int32_t style) override;
    bool SetIntValue(int32_t value) override;
    bool SetDoubleValue(double value) override;
    bool SetDateValue(const KQDate& date) override;
    // Read by the value type; a text that is no date leaves a date field unchanged.
    bool SetStringValue(const char* text) override;
    void Paint(platform::DC& dc) override;
    void PaintTitle(platform::DC&) override {}
    void PaintValue(platform::DC&) override {}

    // Value and text are not converted.
    virtual bool SetValueType(int32_t type);
    virtual void OnControlDate(const KQDate& date);
    virtual void OnControlDouble(double value);
    virtual void OnControlText(const char* text);
    virtual void OnControlInt(int32_t value);

protected:
    EditField(const EditField& other) = default;

    std::unique_ptr<EditFieldControl> MakeControl(ControlFactory& factory) override;
    bool CreateWindow(EditFieldControl& control, platform::Window* parent) override;
    void AfterCreate(EditFieldControl& control) override;
    bool MovesOnEveryGeometryCall() const override { return true; }

private:
    // The edit style bits the Justify code stands for.
    platform::DWORD JustifyStyle() const;
    // Hands the display text to the box after a change.
    bool ShowChange(bool changed);

    int32_t style_ = kDefaultStyle;
    int32_t valueType_ = kValueString;
};

} // namespace TheTovrik

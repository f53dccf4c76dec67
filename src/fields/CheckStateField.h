#pragma once

#include "fields/BaseField.h"
#include "fields/ControlField.h"

#include <cstdint>
#include <memory>

namespace TheTovrik {

// What the check box and radio button fields share: an integer check state shown by a button
// window that lies over the field and draws itself. The field shows its title as caption and
// never its value as text.
class CheckStateField : public ControlField<BaseField, ButtonFieldControl> {
public:
    static constexpr int kDefaultWidth = 75;
    static constexpr int kDefaultHeight = 23;

    int32_t GetIntValue() const override { return value_; }
    bool SetIntValue(int32_t value) override;
    void FormatText() override;
    bool SetTitle(const char* title) override;
    // Prints the window on white; on the screen the window paints itself.
    void Paint(platform::DC& dc) override;

protected:
    CheckStateField(int32_t id, FieldList* list, int32_t type, const char* title);
    // The copy has no window.
    CheckStateField(const CheckStateField& other);

    bool CreateWindow(ButtonFieldControl& control, platform::Window* parent) override;
    // The button style bits the Justify code stands for.
    virtual platform::DWORD JustifyStyle() const = 0;

private:
    int32_t value_ = 0;
};

} // namespace TheTovrik

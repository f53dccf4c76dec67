#pragma once

#include "fields/BaseField.h"
#include "fields/FieldControl.h"

#include <cstdint>
#include <memory>

namespace TheTovrik {

class ControlFactory;

// What the check box and radio button fields share: an integer check state shown by a button
// window that lies over the field and draws itself. The field shows its title as caption and
// never its value as text. Without a window the field still holds its value and change mask.
class CheckStateField : public BaseField {
public:
    static constexpr int kDefaultWidth = 75;
    static constexpr int kDefaultHeight = 23;
    static constexpr platform::COLORREF kPrintBackground = 0xFFFFFF;

    int32_t GetIntValue() const override { return value_; }
    bool SetIntValue(int32_t value) override;
    void FormatText() override;
    bool SetTitle(const char* title) override;

    bool HasControl() const override { return controlCreated_; }
    bool CreateControl(bool inert) override;
    void MoveControl(int left, int top, int right, int bottom) override;
    platform::Window* GetControlWindow() const override;
    // Only focuses the window: a control field draws no focus mark.
    void SetFocusMark(bool mark, platform::DC* dc) override;
    bool SetVisible(bool visible) override;
    bool SetEnabled(bool enabled) override;
    // These always answer true; the window follows only a real change.
    bool SetRect(int left, int top, int width, int height) override;
    bool SetLeft(int left) override;
    bool SetTop(int top) override;
    bool SetWidth(int width) override;
    bool SetHeight(int height) override;
    // Prints the window on white; on the screen the window paints itself.
    void Paint(platform::DC& dc) override;
    void PaintHighlight(platform::DC&) override {}
    void PaintFocusMark(platform::DC&) override {}

    bool IsControlInert() const { return controlInert_; }
    // Null until CreateControl made the control.
    ButtonFieldControl* GetControl() const { return control_.get(); }

protected:
    CheckStateField(int32_t id, FieldList* list, int32_t type, const char* title);
    // The copy has no window.
    CheckStateField(const CheckStateField& other);

    virtual std::unique_ptr<ButtonFieldControl> MakeControl(ControlFactory& factory) = 0;
    // The button style bits the Justify code stands for.
    virtual platform::DWORD JustifyStyle() const = 0;
    // Whether a new window takes the field's Visible and Enabled flags at once.
    virtual bool AppliesFlagsOnCreate() const = 0;
    void NotifyContainer();

private:
    void FollowGeometry(bool changed);

    int32_t value_ = 0;
    bool controlCreated_ = false;
    bool controlInert_ = false;
    std::unique_ptr<ButtonFieldControl> control_;
};

} // namespace TheTovrik

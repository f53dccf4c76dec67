#pragma once

#include "fields/ControlField.h"
#include "fields/FreeTextListField.h"
#include "fields/ListField.h"

#include <cstdint>
#include <memory>
#include <string>

namespace TheTovrik {

// A combo box over the field: the user picks an item of the field's list or types a text of
// their own. A typed text that names no item becomes the free text, and the value -1 shows it.
class ComboBoxField : public ControlField<FreeTextListField<ListField>, ComboFieldControl> {
public:
    static constexpr int F_CONTROLSTYLE = 36;
    static constexpr int32_t kDefaultStyle = 3; // CBS_DROPDOWNLIST
    static constexpr int kDefaultWidth = 100;
    // The height of the opened list.
    static constexpr int kDefaultHeight = 100;

    ComboBoxField(int32_t id, FieldList* list, int32_t type);

    std::unique_ptr<BaseField> Clone() const override;
    int32_t GetControlStyle() const override { return style_; }
    // An existing window keeps its style.
    bool SetControlStyle(int32_t style) override;
    bool SetIntValue(int32_t value) override;
    bool SelectIndex(int row) override;
    void Paint(platform::DC& dc) override;
    void PaintTitle(platform::DC&) override {}
    void PaintValue(platform::DC&) override {}

    // Fills the combo box again from the field's list.
    virtual void RefreshItems();
    virtual void OnControlText(const char* text);
    virtual void OnControlInt(int32_t value);

protected:
    ComboBoxField(const ComboBoxField& other) = default;

    std::unique_ptr<ComboFieldControl> MakeControl(ControlFactory& factory) override;
    bool CreateWindow(ComboFieldControl& control, platform::Window* parent) override;
    bool MovesOnEveryGeometryCall() const override { return true; }
    void ShowFilter() override;

private:
    int32_t style_ = kDefaultStyle;
};

} // namespace TheTovrik

#pragma once

#include "fields/ListField.h"

#include <cstdint>
#include <memory>
#include <string>

namespace TheTovrik {

// A list field painted like any other that opens the combo popup when clicked: the user picks an
// item or types a text of their own, which becomes the free text shown while the value is -1.
class ComboField : public ListField {
public:
    static constexpr int32_t kNoItem = -1;

    ComboField(int32_t id, FieldList* list);

    std::unique_ptr<BaseField> Clone() const override;
    // The free text while no item is selected; none otherwise.
    const char* GetStringValue() const override;
    // An item's name selects it; any other text becomes the free text with the value -1.
    bool SetStringValue(const char* text) override;
    void FormatText() override;
    // Kept whatever the value type; the popup checks typed text against it.
    const char* GetFilterString() const override { return filter_.c_str(); }
    bool SetFilterString(const char* filter) override;
    void Click() override;
    void AcceptWidgetValue(platform::Window* widget) override;
    const std::string& GetFreeText() const { return freeText_; }

protected:
    ComboField(const ComboField& other) = default;

private:
    std::string freeText_;
    std::string filter_;
};

} // namespace TheTovrik

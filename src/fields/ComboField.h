#pragma once

#include "fields/FreeTextListField.h"
#include "fields/ListField.h"

#include <cstdint>
#include <memory>

namespace TheTovrik {

// A list field painted like any other that opens the combo popup when clicked: the user picks an
// item or types a text of their own, which must match the filter string.
class ComboField : public FreeTextListField<ListField> {
public:
    ComboField(int32_t id, FieldList* list);

    std::unique_ptr<BaseField> Clone() const override;
    void Click() override;
    void AcceptWidgetValue(platform::Window* widget) override;

protected:
    ComboField(const ComboField& other) = default;

    void ShowFreeText() override;
    void ShowFilter() override;
};

} // namespace TheTovrik

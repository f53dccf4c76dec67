#pragma once

#include "fields/ListField.h"

#include <cstdint>
#include <memory>

namespace TheTovrik {

// A list field choosing a market or currency. Its items are always the market list of its
// Format, the market filter (0 to 4): whatever list text the server or a designer gives it, the
// list is rebuilt from the filter, and it is never saved with a screen. Its popup offers only the
// user's preferred currencies of the filter when there are any. GUI thread only.
class CurrencyField : public ListField {
public:
    CurrencyField(int32_t id, FieldList* list);

    std::unique_ptr<BaseField> Clone() const override;
    bool SetFormat(int32_t filter) override;
    // The items follow the filter again afterwards; always true.
    bool SetListText(const char* text) override;
    void Click() override;

    // The list text the editor offers: the preferred currencies of the filter that the items hold,
    // in the preferred order, or every item when the user prefers none.
    std::string OfferedListText() const;

protected:
    CurrencyField(const CurrencyField& other) = default;
};

} // namespace TheTovrik

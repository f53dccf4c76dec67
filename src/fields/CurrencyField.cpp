/*
 * Keeps the items of a list field equal to the market list of its filter. SetListText and Click
 * both end up in SetFormat, which rebuilds the items when they differ, so a foreign list text does
 * not last. The popup then offers the text from OfferedListText, which may be shorter than the
 * items.
 */
#include "fields/CurrencyField.h"

#include "fields/FieldTypeCodes.h"
#include "fields/PreferredCurrencies.h"
#include "fields/ValueWidget.h"
#include "fields/WidgetFactory.h"
#include "lists/StringMapping.h"
#include "util/KQMarket.h"

#include <memory>
#include <vector>

namespace TheTovrik {

CurrencyField::CurrencyField(int32_t id, FieldList* list) : ListField(id, list) {
    SetType(FT_CURRENCY);
    SetListText(KQMarket::GetListText(GetFormat()).c_str());
    GetChangeFlags().Clear();
}

std::unique_ptr<BaseField> CurrencyField::Clone() const {
    return std::unique_ptr<BaseField>(new CurrencyField(*this));
}

bool CurrencyField::SetFormat(int32_t filter) {
    // Compared in the mapping's own text form, which the market list text is not written in.
    auto markets = std::make_unique<StringMapping>();
    // Setting the text and reading it back brings the market list into the form GetListText is
    // compared in; comparing the raw text could rebuild the list on every call.
    markets->SetText(KQMarket::GetListText(filter).c_str(), -1);
    std::string wanted;
    markets->GetText(wanted);
    std::string current;
    GetListText(current);
    StringMapping* items = GetStringMapping();
    if (!items || current != wanted) {
        markets->SetPersistent(false);
        // Ownership leaves the unique_ptr here, after the list was marked as not persistent; the
        // kept list in the other branch gets the same mark.
        SetList(markets.release());
    } else {
        items->SetPersistent(false);
    }
    return BaseField::SetFormat(filter);
}

bool CurrencyField::SetListText(const char* text) {
    ListField::SetListText(text);
    SetFormat(GetFormat());
    return true;
}

std::string CurrencyField::OfferedListText() const {
    std::string text;
    StringMapping* items = GetStringMapping();
    if (!items)
        return text;
    std::vector<int32_t> preferred;
    GetPreferredCurrencyList(GetFormat(), preferred);
    if (preferred.empty()) {
        GetListText(text);
        return text;
    }
    // With preferred 5, 9, 2 and no row for 9, the result is the row of 5, a bar and the row of 2.
    // If no preferred market has a row, the text is empty rather than the full list.
    for (const int32_t market : preferred) {
        const int row = items->FindRowByValue(market);
        if (row < 0)
            continue;
        std::string rowText;
        items->GetText(rowText, row);
        text += rowText;
        text += '|';
    }
    if (!text.empty())
        text.pop_back();
    return text;
}

void CurrencyField::Click() {
    SetFormat(GetFormat());
    if (!GetStringMapping())
        return;
    WidgetFactory* factory = GetWidgetFactory();
    ValueWidget* editor = factory ? factory->CreateListWidget(*this, false) : nullptr;
    if (!editor)
        return;
    GiveCommonParameters(*editor);
    editor->SetManualSupportMask(GetManualSupportMask());
    editor->SetList(OfferedListText().c_str(), GetIntValue());
    if (!GetTitle().empty())
        editor->SetTitle(GetTitle().c_str());
}

} // namespace TheTovrik

#pragma once

#include "dialogs/SettingsDialog.h"
#include "fields/PreferredCurrencies.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace TheTovrik {

class ButtonField;
class StringMapping;

// Edits the five preferred-currency lists: for the chosen group the group's markets on the left,
// the preferred ones on the right, twenty a page each. Works on copies and hands them back only
// on OK. GUI thread only.
class PreferredCurrDialog : public SettingsDialog {
public:
    PreferredCurrDialog();
    ~PreferredCurrDialog() override;

    void OnFieldEvent(BaseField* field) override;
    bool OnFieldButton(BaseField* field) override;
    void OnOK() override;

    const std::vector<int32_t>& GetList(int group) const { return lists_[static_cast<size_t>(group)]; }
    int GetCurrentGroup() const;
    int GetPreferredPage() const { return preferredPage_; }
    int GetAvailablePage() const { return availablePage_; }
    int GetAvailableCount() const { return availableCount_; }

private:
    ButtonField* Button(int32_t id) const;
    std::vector<int32_t>& CurrentList();
    // "short~long=value%bitmap" of an available row.
    std::string ItemText(int row) const;

    void FillAvailable(int group);
    void PageAvailable(int step);
    void ShowAvailableButtons(int count) const;
    void ShowPreferredPage() const;
    void RefreshPreferred();
    void MeasureColumns();
    void SelectAvailable(int32_t id);
    void SelectPreferred(int32_t id);
    void Add();
    void AddAll();
    void Remove();
    void RemoveAll();

    std::array<std::vector<int32_t>, kPreferredCurrencyListCount> lists_;
    std::unique_ptr<StringMapping> available_;
    std::string availableText_;
    int availableCount_ = 0;
    int32_t selectedAvailable_;
    int32_t selectedPreferred_;
    int preferredPage_ = 0;
    int availablePage_ = 0;
};

} // namespace TheTovrik

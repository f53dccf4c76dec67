#pragma once

#include "controls/BaseDialog.h"

#include <cstdint>
#include <string>
#include <vector>

namespace TheTovrik {

class SelectionItem;

// The picker of screens for sending and printing: ten toggle rows, nine items a page and a
// "More..." row when there are more than ten, "Invert Selection", "Select All" and a send mode.
// The choices go into the items (owned by the caller, outliving the dialog) only when the dialog
// ends with OK. GUI thread only.
class ItemSelectDialog : public BaseDialog {
public:
    static constexpr const char* kCaption = "Item Selection";
    static constexpr const char* kMustSelect = "Must select one or more items or CANCEL.";
    static constexpr const char* kMoreFormat = "More... (Page %d of %d Shown)";
    static constexpr int kItemsPerPage = 9;
    static constexpr int32_t kDefaultMode = 10;

    explicit ItemSelectDialog(platform::Window* parent);

    void AddItem(SelectionItem* item);
    void SortByName();
    bool OnInitDialog() override;
    void ShowPage();
    void OnFieldEvent(BaseField* field) override;
    void Accept();
    void ApplySelection();

    void SetRequireSelection(bool require) { requireSelection_ = require; }
    int32_t GetMode() const { return mode_; }
    int GetPage() const { return page_; }
    // The working flag of an entry.
    bool IsEntrySelected(size_t index) const { return entries_.at(index).selected; }

private:
    struct Entry {
        SelectionItem* item;
        bool selected;
    };

    BaseField* Field(int32_t id) const;
    bool HasMoreRow() const { return entries_.size() > static_cast<size_t>(kItemsPerPage + 1); }

    std::vector<Entry> entries_;
    int page_ = 0;
    bool requireSelection_ = true;
    int32_t mode_ = kDefaultMode;
};

} // namespace TheTovrik

/*
 * Lets the user pick items from a paged list of toggle rows. Each entry pairs a caller's item with
 * a working flag; events change the flags, and ShowPage redraws the rows from them. Accept checks
 * the choice, ends the dialog and has ApplySelection copy the flags back, so cancelling leaves the
 * items as they were. Items are added, and sorted if wanted, before the dialog runs.
 */
#include "dialogs/ItemSelectDialog.h"

#include "dialogs/KQ_MsgBox.h"
#include "dialogs/OpenImageLayouts.h"
#include "fields/BaseField.h"
#include "platform/gui/MessageBox.h"
#include "fields/FieldList.h"
#include "views/SelectionItemViewContainer.h"

#include <algorithm>
#include <cstdio>

namespace TheTovrik {

ItemSelectDialog::ItemSelectDialog(platform::Window* parent) : BaseDialog(parent) {
    ItemSelectLayout::Register();
}

BaseField* ItemSelectDialog::Field(int32_t id) const {
    FieldList* list = GetFieldList();
    return list ? list->FindField(id) : nullptr;
}

// The working flag starts from the item's present choice, and null is ignored. An item added twice
// gets two entries, and the later one decides in ApplySelection.
void ItemSelectDialog::AddItem(SelectionItem* item) {
    if (item)
        entries_.push_back({item, item->selected});
}

// The stable sort keeps items of equal name in the order they were added. Entry indexes, as used
// by IsEntrySelected, change with it.
void ItemSelectDialog::SortByName() {
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry& a, const Entry& b) { return a.item->name < b.item->name; });
}

bool ItemSelectDialog::OnInitDialog() {
    // A list that is already loaded is kept. When loading fails the dialog ends as cancelled
    // before any field is used.
    if (!GetFieldList() && !LoadFieldList(ItemSelectLayout::kName, nullptr)) {
        EndDialog(platform::IDCANCEL);
        return false;
    }
    if (BaseField* mode = Field(ItemSelectLayout::kMode))
        mode->SetIntValue(kDefaultMode);
    SetDefaultButton(ItemSelectLayout::kOk);
    const bool result = BaseDialog::OnInitDialog();
    ShowPage();
    return result;
}

// Redraws every row from page_ and the working flags, so it has to follow each change of either.
void ItemSelectDialog::ShowPage() {
    const int n = static_cast<int>(entries_.size());
    const int base = page_ * kItemsPerPage;
    for (int i = 0; i < ItemSelectLayout::kRows; ++i) {
        BaseField* button = Field(ItemSelectLayout::kFirstRow + i);
        if (!button)
            continue;
        // The last row turns pages once there are more than ten items; exactly ten still fit
        // without it. Eleven items give (11 - 1) / 9 + 1 = 2 pages, the second starting at base 9
        // with two items.
        if (HasMoreRow() && i == ItemSelectLayout::kRows - 1) {
            char text[96];
            std::snprintf(text, sizeof text, kMoreFormat, page_ + 1, (n - 1) / kItemsPerPage + 1);
            button->SetVisible(true);
            button->SetTitle(text);
            // Keeps the page row from showing as switched on after it was pressed.
            button->SetIntValue(0);
        } else if (base + i < n) {
            const Entry& entry = entries_[static_cast<size_t>(base + i)];
            button->SetVisible(true);
            button->SetTitle(entry.item->name.c_str());
            button->SetIntValue(entry.selected ? 1 : 0);
        } else {
            // Rows past the last item are hidden, and shown again when another page fills them.
            button->SetVisible(false);
        }
    }
}

void ItemSelectDialog::OnFieldEvent(BaseField* field) {
    if (!field)
        return;
    const int32_t id = field->GetId();
    if (id >= ItemSelectLayout::kFirstRow && id < ItemSelectLayout::kFirstRow + ItemSelectLayout::kRows) {
        const int n = static_cast<int>(entries_.size());
        if (HasMoreRow() && id == ItemSelectLayout::kFirstRow + ItemSelectLayout::kRows - 1) {
            ++page_;
            // Goes back to the first page after the last: with 11 items, page 1 starts at 9 and is
            // valid, while page 2 would start at 18.
            if (page_ * kItemsPerPage >= n)
                page_ = 0;
        } else if (const int index = page_ * kItemsPerPage + (id - ItemSelectLayout::kFirstRow); index < n) {
            // Changes the working flag only; the caller's item is written in ApplySelection.
            entries_[static_cast<size_t>(index)].selected = !entries_[static_cast<size_t>(index)].selected;
        }
        ShowPage();
        return;
    }
    switch (id) {
    case ItemSelectLayout::kInvert:
        // Covers the entries of all pages, not just the rows on screen.
        for (Entry& entry : entries_)
            entry.selected = !entry.selected;
        ShowPage();
        break;
    case ItemSelectLayout::kSelectAll:
        for (Entry& entry : entries_)
            entry.selected = true;
        ShowPage();
        break;
    case ItemSelectLayout::kOk:
        Accept();
        break;
    case ItemSelectLayout::kCancel:
        EndDialog(platform::IDCANCEL);
        break;
    default:
        break;
    }
}

// The mode is stored even when the choice is then refused. With a selection required and none
// made, a message appears and the dialog stays open.
void ItemSelectDialog::Accept() {
    if (BaseField* mode = Field(ItemSelectLayout::kMode))
        mode_ = mode->GetIntValue();
    const bool any = std::any_of(entries_.begin(), entries_.end(), [](const Entry& e) { return e.selected; });
    if (requireSelection_ && !any) {
        KQ_MsgBox box(kMustSelect, kCaption, this);
        box.DoModal();
        return;
    }
    EndDialog(platform::IDOK);
    // Needs only the entries and the items, not the fields, so it can follow EndDialog.
    ApplySelection();
}

// Writes every entry, so items the user switched off are cleared too.
void ItemSelectDialog::ApplySelection() {
    for (Entry& entry : entries_)
        entry.item->selected = entry.selected;
}

} // namespace TheTovrik

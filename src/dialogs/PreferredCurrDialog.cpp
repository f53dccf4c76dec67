/*
 * Runs the dialog that picks and orders preferred currencies per market group. The constructor
 * loads the layout, copies the stored lists into lists_ and fills both columns; after that,
 * OnFieldEvent and OnFieldButton route clicks to methods that change the current group's list or a
 * page number. The left column shows availableText_ cut at the current page, while the right one
 * is rebuilt from the list by looking its values up in available_. FillAvailable therefore has to
 * run before anything draws the right column, and RefreshPreferred brings page, buttons and
 * enabled states back in line after a change. OnOK hands the lists back.
 */
#include "dialogs/PreferredCurrDialog.h"

#include "dialogs/PreferenceLayouts.h"
#include "fields/ButtonField.h"
#include "fields/FieldList.h"
#include "fields/FontSelection.h"
#include "lists/StringMapping.h"
#include "platform/gui/DC.h"
#include "platform/gui/FontManager.h"
#include "util/KQMarket.h"

#include <algorithm>

namespace TheTovrik {

namespace {

constexpr int kPage = CurrencyLayout::kPageSize;
// No market has this value: select buttons holding it show nothing chosen.
constexpr int32_t kNoGroup = -1;
constexpr int kColumnPadding = 4;
// The 3D edges on both sides of a button's face.
constexpr int kButtonEdges = 6;
constexpr int kSmallestFontSize = 7;
// Measured with the long names, so that their column has room for this text as well.
constexpr const char* kSecondCaptionGap = ": ";

bool IsAvailableButton(int32_t id) {
    return id >= CurrencyLayout::kAvailableFirst && id < CurrencyLayout::kAvailableFirst + kPage;
}

bool IsPreferredButton(int32_t id) {
    return id >= CurrencyLayout::kPreferredFirst && id < CurrencyLayout::kPreferredFirst + kPage;
}

// Turns a null text into an empty one, so that a market lacking a name or bitmap can still be
// joined and measured.
std::string TextOrEmpty(const std::string* text) {
    return text ? *text : std::string();
}

} // namespace

PreferredCurrDialog::PreferredCurrDialog()
    : SettingsDialog(nullptr, CurrencyLayout::kOk, CurrencyLayout::kCancel),
      selectedAvailable_(CurrencyLayout::kAvailableFirst),
      selectedPreferred_(CurrencyLayout::kPreferredFirst) {
    // Must come before LoadLayout, which finds the layout by the name registered here.
    CurrencyLayout::Register();
    LoadLayout(CurrencyLayout::kName);
    // Each column's buttons show the rows of one shared list, held by one of them.
    if (ButtonField* holder = Button(CurrencyLayout::kAvailableItems))
        holder->SetListText("=0");
    if (ButtonField* holder = Button(CurrencyLayout::kPreferredItems))
        holder->SetListText("=0");
    // Gives "@110" and "@206", references to the holders. The loop below skips k = 10 on the left
    // and k = 6 on the right, because a holder must keep its own list instead of pointing to
    // itself.
    const std::string availableRef = "@" + std::to_string(CurrencyLayout::kAvailableItems);
    const std::string preferredRef = "@" + std::to_string(CurrencyLayout::kPreferredItems);
    for (int k = 0; k < kPage; ++k) {
        if (ButtonField* button = Button(CurrencyLayout::kAvailableFirst + k);
            button && k != CurrencyLayout::kAvailableItems - CurrencyLayout::kAvailableFirst)
            button->SetListText(availableRef.c_str());
        if (ButtonField* button = Button(CurrencyLayout::kPreferredFirst + k);
            button && k != CurrencyLayout::kPreferredItems - CurrencyLayout::kPreferredFirst)
            button->SetListText(preferredRef.c_str());
    }

    for (int i = 0; i < kPreferredCurrencyListCount; ++i)
        GetPreferredCurrencyList(i, lists_[static_cast<size_t>(i)]);
    // Sets available_ and availableCount_, which the default list, MeasureColumns and
    // RefreshPreferred all read below.
    FillAvailable(0);
    Enable(CurrencyLayout::kAdd, false);
    Enable(CurrencyLayout::kRemove, false);
    // A user without preferences starts from every market of the group.
    if (lists_[0].empty()) {
        // Provisional: RefreshPreferred below sets this state again from the final count.
        Enable(CurrencyLayout::kRemoveAll, false);
        for (int row = 0; row < availableCount_; ++row)
            lists_[0].push_back(available_->GetValue(row));
    }
    MeasureColumns();
    RefreshPreferred();
    selectedAvailable_ = CurrencyLayout::kAvailableFirst;
    selectedPreferred_ = CurrencyLayout::kPreferredFirst;
    preferredPage_ = 0;
    availablePage_ = 0;
}

// Defined here because the header only forward-declares StringMapping, and unique_ptr needs the
// complete type to delete it.
PreferredCurrDialog::~PreferredCurrDialog() = default;

// Null when the id has no field or the field is not a ButtonField, so callers test the result
// before using it.
ButtonField* PreferredCurrDialog::Button(int32_t id) const {
    return dynamic_cast<ButtonField*>(Field(id));
}

// A value outside the lists falls back to group 0, which keeps the result valid as an index into
// lists_.
int PreferredCurrDialog::GetCurrentGroup() const {
    const int group = IntValue(CurrencyLayout::kChooseList);
    return group >= 0 && group < kPreferredCurrencyListCount ? group : 0;
}

std::vector<int32_t>& PreferredCurrDialog::CurrentList() {
    return lists_[static_cast<size_t>(GetCurrentGroup())];
}

// A row with names "A" and "Long A", value 7 and bitmap "b" gives "A~Long A=7%b". Missing texts
// leave their place empty but keep the separators.
std::string PreferredCurrDialog::ItemText(int row) const {
    return TextOrEmpty(available_->GetShortName(row)) + "~" + TextOrEmpty(available_->GetLongName(row)) + "=" +
           std::to_string(available_->GetValue(row)) + "%" + TextOrEmpty(available_->GetBitmapResourceName(row));
}

// Replaces the left column only. The right column looks its values up in available_, so callers
// follow with RefreshPreferred.
void PreferredCurrDialog::FillAvailable(int group) {
    availableText_ = KQMarket::GetListText(group);
    if (ButtonField* first = Button(CurrencyLayout::kAvailableFirst))
        first->SetListText(availableText_.c_str());
    available_ = std::make_unique<StringMapping>(availableText_.c_str());
    availableCount_ = available_->GetRowCount();
    // The column shows the new group from its first item on.
    availablePage_ = 0;
    ShowAvailableButtons(availableCount_);
    // Exactly 20 markets fit on one page and show no Next button; 21 do.
    Show(CurrencyLayout::kAvailableNext, availableCount_ > kPage);
    Show(CurrencyLayout::kAvailablePrevious, false);
}

// count may exceed a page, in which case all twenty buttons show. PageAvailable passes what is
// left from the page's start: 45 markets on page 2 give 45 - 40 = 5 buttons.
void PreferredCurrDialog::ShowAvailableButtons(int count) const {
    for (int k = 0; k < kPage; ++k)
        Show(CurrencyLayout::kAvailableFirst + k, k < count);
}

void PreferredCurrDialog::PageAvailable(int step) {
    // Only the lower end is clamped; the upper end is kept by hiding Next on the last page.
    availablePage_ = std::max(0, availablePage_ + step);
    const int first = availablePage_ * kPage;
    size_t start = 0;
    // Skips one separator per item before the page. With "A|B|C" and first = 2, start goes from 0
    // to 2 to 4 and the rest is "C". Running out of separators leaves npos, which becomes an empty
    // text below.
    for (int separators = 0; separators < first && start != std::string::npos; ++separators) {
        start = availableText_.find('|', start);
        if (start != std::string::npos)
            ++start;
    }
    // The text runs on to the end of the group instead of stopping after twenty items. Button 100
    // thus always stands for the first item of the page, which Add relies on.
    const std::string pageText = start == std::string::npos ? std::string() : availableText_.substr(start);
    if (ButtonField* button = Button(CurrencyLayout::kAvailableFirst))
        button->SetListText(pageText.c_str());
    Show(CurrencyLayout::kAvailableNext, first + kPage < availableCount_);
    Show(CurrencyLayout::kAvailablePrevious, availablePage_ != 0);
    ShowAvailableButtons(availableCount_ - first);
}

// The current page of the right column: the items of the page's values that the group offers,
// on the first buttons, the other buttons hidden.
void PreferredCurrDialog::ShowPreferredPage() const {
    const std::vector<int32_t>& list = lists_[static_cast<size_t>(GetCurrentGroup())];
    const size_t first = static_cast<size_t>(preferredPage_) * kPage;
    std::string text;
    int shown = 0;
    for (size_t index = first; index < list.size() && index < first + kPage; ++index) {
        const int row = available_->FindRowByValue(list[index]);
        // A value the group does not offer is skipped but still uses up a place on the page, so a
        // page can show fewer than twenty items with more to follow.
        if (row < 0)
            continue;
        text += (shown == 0 ? "" : "|") + ItemText(row);
        ++shown;
    }
    // Without items the text falls back to the constructor's "=0" placeholder, and the loop below
    // hides every button.
    if (ButtonField* holder = Button(CurrencyLayout::kPreferredFirst))
        holder->SetListText(shown == 0 ? "=0" : text.c_str());
    for (int k = 0; k < kPage; ++k)
        Show(CurrencyLayout::kPreferredFirst + k, k < shown);
}

void PreferredCurrDialog::RefreshPreferred() {
    const int count = static_cast<int>(CurrentList().size());
    // Steps back when the last page has just lost its only item: 21 items on page 1 become 20, and
    // 1 * 20 == 20 leads to page 0. The test for 0 keeps an empty list on page 0 from reaching -1.
    if (preferredPage_ * kPage == count && count != 0)
        --preferredPage_;
    // A group with fewer items than the page shown before starts on its last page.
    while (preferredPage_ > 0 && preferredPage_ * kPage > count)
        --preferredPage_;
    ShowPreferredPage();
    const int first = preferredPage_ * kPage;
    Show(CurrencyLayout::kPreferredNext, first + kPage < count);
    Show(CurrencyLayout::kPreferredPrevious, preferredPage_ != 0);
    // Both need a fresh click in a column, since the items behind the buttons may have changed.
    Enable(CurrencyLayout::kAdd, false);
    Enable(CurrencyLayout::kRemove, false);
    Enable(CurrencyLayout::kRemoveAll, count != 0);
}

void PreferredCurrDialog::MeasureColumns() {
    std::unique_ptr<platform::DC> dc = platform::DC::CreateCompatibleDC();
    int shortWidth = 0;
    int longWidth = 0;
    int bitmapWidth = 0;
    int faceWidth = 0;
    // Recomputes the widths from zero, because it runs again after each change of font size.
    auto measure = [&] {
        shortWidth = 0;
        longWidth = 0;
        bitmapWidth = 0;
        int gapWidth = 0;
        for (int k = 0; k < kPage; ++k) {
            ButtonField* button = Button(CurrencyLayout::kAvailableFirst + k);
            if (!button)
                continue;
            // The selection marker takes half the height at the left of the face.
            faceWidth = button->GetRect().Width() - kButtonEdges - button->GetRect().Height() / 2;
            int width = 0;
            int height = 0;
            button->GetBitmapSize(width, height);
            bitmapWidth = std::max(bitmapWidth, width);
        }
        // Every market of the group, on any page, so that one size of type reads whole on all.
        if (ButtonField* button = Button(CurrencyLayout::kAvailableFirst)) {
            // Button 100 speaks for both columns, as the loop below gives all their buttons the
            // same size. The font must be put back before dc is used for anything else.
            const FontSelection font = button->SelectFont(*dc);
            gapWidth = static_cast<int>(dc->GetTextExtent(kSecondCaptionGap).cx);
            for (int k = 0; k < availableCount_; ++k) {
                shortWidth = std::max(shortWidth, static_cast<int>(dc->GetTextExtent(TextOrEmpty(available_->GetShortName(k))).cx));
                longWidth = std::max(longWidth, static_cast<int>(dc->GetTextExtent(TextOrEmpty(available_->GetLongName(k))).cx));
            }
            BaseField::RestoreFont(*dc, font);
        }
        // An empty column keeps width 0 and gets no padding.
        if (shortWidth != 0)
            shortWidth += kColumnPadding;
        if (longWidth != 0)
            longWidth += gapWidth + kColumnPadding;
    };
    measure();
    // Long market names would lose their ends to the buttons' edge or be drawn narrower than the
    // rest: the whole column takes a smaller size of its font, so every name reads whole in one
    // type and the columns stay aligned.
    ButtonField* first = Button(CurrencyLayout::kAvailableFirst);
    FieldList* list = first ? first->GetFieldList() : nullptr;
    int size = first ? first->GetFontSize() : 0;
    // A size of 0 counts as unset: the button's own size comes first, then its field list's, then
    // the default table's entry for its font type. If none is found, size stays 0 and the
    // shrinking loop does not run.
    if (size == 0 && list)
        size = list->GetFontSize();
    if (size == 0 && first) {
        const auto& defaults = FontManager::Instance().GetTable();
        const size_t slot = static_cast<size_t>(std::clamp(first->GetFontType(), 0, FontManager::DefaultFontCount - 1));
        if (slot < defaults.size())
            size = defaults[slot].size;
    }
    // Goes down one size at a time in both columns until the names fit. It stops at 7 even if they
    // still do not fit.
    while (first && size > kSmallestFontSize && shortWidth + longWidth + bitmapWidth > faceWidth) {
        --size;
        for (int k = 0; k < kPage; ++k)
            for (int32_t id : {CurrencyLayout::kAvailableFirst + k, CurrencyLayout::kPreferredFirst + k})
                if (ButtonField* button = Button(id))
                    button->SetFontSize(size);
        measure();
    }
    // Both columns get the same widths, so names line up on the left and right alike.
    for (int k = 0; k < kPage; ++k) {
        if (ButtonField* button = Button(CurrencyLayout::kAvailableFirst + k))
            button->SetColumnWidths(shortWidth, longWidth, bitmapWidth);
        if (ButtonField* button = Button(CurrencyLayout::kPreferredFirst + k))
            button->SetColumnWidths(shortWidth, longWidth, bitmapWidth);
    }
}

// Only one column holds a selection at a time: choosing here clears the right column and swaps
// which of Add and Remove is enabled. SelectPreferred mirrors this.
void PreferredCurrDialog::SelectAvailable(int32_t id) {
    selectedAvailable_ = id;
    Enable(CurrencyLayout::kAdd, true);
    Enable(CurrencyLayout::kRemove, false);
    if (ButtonField* right = Button(CurrencyLayout::kPreferredFirst))
        right->UpdateSelectGroup(kNoGroup, right->GetStringMappingRef());
}

void PreferredCurrDialog::SelectPreferred(int32_t id) {
    selectedPreferred_ = id;
    Enable(CurrencyLayout::kAdd, false);
    Enable(CurrencyLayout::kRemove, true);
    if (ButtonField* left = Button(CurrencyLayout::kAvailableFirst))
        left->UpdateSelectGroup(kNoGroup, left->GetStringMappingRef());
}

void PreferredCurrDialog::Add() {
    ButtonField* left = Button(CurrencyLayout::kAvailableFirst);
    const StringMapping* shown = left ? left->GetStringMapping() : nullptr;
    // The left mapping starts at the page's first item, so the button's offset is its row on any
    // page: button 103 is row 3. The check below catches an offset past a short page.
    const int row = selectedAvailable_ - CurrencyLayout::kAvailableFirst;
    if (!shown || row >= shown->GetRowCount())
        return;
    const int32_t value = shown->GetValue(row);
    std::vector<int32_t>& list = CurrentList();
    // A currency already preferred is left where it is, so the list gains no duplicates.
    if (std::find(list.begin(), list.end(), value) != list.end())
        return;
    list.push_back(value);
    const int index = static_cast<int>(list.size()) - 1;
    // The new item lies past the shown page: the 21st has index 20, which is not below 1 * 20, so
    // the view moves one page on.
    if (index >= (preferredPage_ + 1) * kPage) {
        ++preferredPage_;
        RefreshPreferred();
        return;
    }
    // The item fits the shown page, so the paging buttons need no change. Skipping
    // RefreshPreferred also leaves Add enabled.
    ShowPreferredPage();
    Enable(CurrencyLayout::kRemoveAll, true);
}

void PreferredCurrDialog::AddAll() {
    std::vector<int32_t>& list = CurrentList();
    // Replaces the list instead of topping it up, so an order the user had chosen gives way to the
    // group's order.
    list.clear();
    for (int row = 0; row < availableCount_; ++row)
        list.push_back(available_->GetValue(row));
    preferredPage_ = 0;
    RefreshPreferred();
}

void PreferredCurrDialog::Remove() {
    ButtonField* button = Button(selectedPreferred_);
    if (!button)
        return;
    std::vector<int32_t>& list = CurrentList();
    // Searches by value, not by button position: ShowPreferredPage skips values the group lacks,
    // so button k need not show the k-th entry of the page.
    const auto found = std::find(list.begin(), list.end(), button->GetIntValue());
    if (found != list.end())
        list.erase(found);
    RefreshPreferred();
}

void PreferredCurrDialog::RemoveAll() {
    CurrentList().clear();
    preferredPage_ = 0;
    RefreshPreferred();
}

void PreferredCurrDialog::OnFieldEvent(BaseField* field) {
    // The base class goes first, so that OK and Cancel are dealt with before the ids are matched
    // here.
    if (!field || EndsDialog(*field))
        return;
    const int32_t id = field->GetId();
    if (IsAvailableButton(id)) {
        SelectAvailable(id);
        return;
    }
    if (IsPreferredButton(id)) {
        SelectPreferred(id);
        return;
    }
    switch (id) {
    case CurrencyLayout::kAdd:
        Add();
        break;
    case CurrencyLayout::kAddAll:
        AddAll();
        break;
    case CurrencyLayout::kRemove:
        Remove();
        break;
    case CurrencyLayout::kRemoveAll:
        RemoveAll();
        break;
    case CurrencyLayout::kChooseList:
        // The order matters: the right column can only be drawn once available_ holds the new
        // group.
        FillAvailable(GetCurrentGroup());
        RefreshPreferred();
        break;
    case CurrencyLayout::kAvailableNext:
        PageAvailable(1);
        break;
    case CurrencyLayout::kAvailablePrevious:
        PageAvailable(-1);
        break;
    case CurrencyLayout::kPreferredPrevious:
        if (preferredPage_ > 0)
            --preferredPage_;
        RefreshPreferred();
        break;
    case CurrencyLayout::kPreferredNext:
        // Needs no upper check, because RefreshPreferred hides Next on the last page.
        ++preferredPage_;
        RefreshPreferred();
        break;
    default:
        break;
    }
}

// Selects and moves the currency in one step and returns false for it; other fields return true. A
// null field becomes id 0, which lies in neither column.
bool PreferredCurrDialog::OnFieldButton(BaseField* field) {
    const int32_t id = field ? field->GetId() : 0;
    if (IsAvailableButton(id)) {
        SelectAvailable(id);
        Add();
        return false;
    }
    if (IsPreferredButton(id)) {
        SelectPreferred(id);
        Remove();
        return false;
    }
    return true;
}

void PreferredCurrDialog::OnOK() {
    // Nothing is stored while the shown group still prefers exactly all its markets.
    std::vector<int32_t> all;
    for (int row = 0; row < availableCount_; ++row)
        all.push_back(available_->GetValue(row));
    // The comparison includes order, so the same markets rearranged count as a change. Once it
    // differs, the lists of all groups are stored, not just the shown one.
    if (CurrentList() != all)
        for (int i = 0; i < kPreferredCurrencyListCount; ++i)
            SetPreferredCurrencyList(lists_[static_cast<size_t>(i)], i);
    EndDialog(1);
}

} // namespace TheTovrik

#pragma once

#include "platform/gui/NativeControl.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace TheTovrik::platform {

// Column text alignment.
inline constexpr int LVCFMT_LEFT = 0;
inline constexpr int LVCFMT_RIGHT = 1;
inline constexpr int LVCFMT_CENTER = 2;

// A list of rows in columns under clickable headings (a report list), each row carrying a value.
// Rows are selected whole; a column text too wide for its column is shortened with an ellipsis.
// Every change of a row's selection, by the user or by program, is reported through
// OnItemChanged. GUI thread only.
class ListControl : public NativeControl {
public:
    ~ListControl() override;

    bool CreateList(Window* parent, const RECT& rect, int controlId, bool multipleSelection);
    int InsertColumn(int column, std::string_view heading, int width, int format = LVCFMT_LEFT);
    // A list of plain rows shows no headings.
    void SetHeadingsVisible(bool visible);
    int GetColumnCount() const;
    std::string GetColumnHeading(int column) const;
    int GetColumnWidth(int column) const;

    // Inserts before the row at index (at the end past the last); returns the row's index.
    int InsertItem(int index, std::string_view text, intptr_t data);
    bool SetItemText(int item, int column, std::string_view text);
    // Empty for a row or column that does not exist.
    std::string GetItemText(int item, int column) const;
    // 0 for a row that does not exist.
    intptr_t GetItemData(int item) const;
    int GetItemCount() const;
    // Not reported, even when the row was selected.
    bool DeleteItem(int item);
    void DeleteAllItems();

    bool IsItemSelected(int item) const;
    void SetItemSelected(int item, bool selected);
    // The row with the keyboard focus, -1 when none.
    int GetFocusedItem() const;
    void SetFocusedItem(int item);
    // The selected rows from the top.
    std::vector<int> GetSelectedItems() const;
    // -1 when none.
    int GetFirstSelectedItem() const;
    // Orders the rows by the comparison of their present indexes; selection and focus stay with
    // their rows. Nothing of it is reported.
    void SortItems(const std::function<bool(int, int)>& less);
    void EnsureVisible(int item);
    bool IsEnsuredVisible(int item) const;

    // As the user's actions.
    void ClickItem(int item);
    void ClickColumn(int column);
    void PressKey(UINT key);

protected:
    virtual void OnItemChanged(int /*item*/, bool /*selected*/) {}
    virtual void OnColumnClick(int /*column*/) {}
    // A left press on the rows, before the list acts on it; item -1 when it hits no row.
    virtual void OnItemPress(int /*item*/, UINT /*flags*/, POINT /*point*/) {}

private:
    friend class ListEvents;
    void ReportSelectionChange(const std::vector<int>& deselected, const std::vector<int>& selected);
};

} // namespace TheTovrik::platform

#pragma once

#include "platform/gui/NativeControl.h"

#include <string>
#include <string_view>

namespace TheTovrik::platform {

// A strip of tabs, one selected.
class TabControl : public NativeControl {
public:
    ~TabControl() override;

    bool CreateTabs(Window* parent, const RECT& rect, int controlId);
    void DeleteAllItems();
    void InsertItem(int index, std::string_view text);
    // Nothing for an index outside the items.
    void DeleteItem(int index);
    void SetItemText(int index, std::string_view text);
    int GetItemCount() const;
    std::string GetItemText(int index) const;
    int GetCurSel() const;
    // Never reported as the user's choice.
    void SetCurSel(int index);
    // As the user's click on a tab.
    void ClickTab(int index);

protected:
    // The user clicked the tab at index (-1: beside every tab); by default a click on another
    // tab selects it and reports OnSelChange.
    virtual void OnTabClick(int index);
    // The user selected another tab (TCN_SELCHANGE).
    virtual void OnSelChange() {}
};

} // namespace TheTovrik::platform

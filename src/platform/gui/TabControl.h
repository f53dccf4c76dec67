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
    int GetItemCount() const;
    std::string GetItemText(int index) const;
    int GetCurSel() const;
    // Never reported as the user's choice.
    void SetCurSel(int index);
    // As the user's click on a tab.
    void ClickTab(int index);

protected:
    // The user selected another tab (TCN_SELCHANGE).
    virtual void OnSelChange() {}
};

} // namespace TheTovrik::platform

#pragma once

#include <string>

namespace TheTovrik {

// The workspace tabs as the view manager dialog changes them (the workspace manager).
class ViewManagerTabs {
public:
    virtual ~ViewManagerTabs() = default;

    virtual int GetTabCount() const = 0;
    virtual int GetCurrentTabIndex() const = 0;
    virtual std::string GetTabName(int index) const = 0;
    // An index at or beyond the count appends.
    virtual bool AddTab(int index, const char* name) = 0;
    virtual void RenameTab(int index, const std::string& name) = 0;
    virtual bool DeleteTab(int index) = 0;
    virtual bool SwitchToTab(int index) = 0;
};

} // namespace TheTovrik

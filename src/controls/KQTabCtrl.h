#pragma once

#include "lists/StringMapping.h"
#include "platform/Guarded.h"
#include "platform/gui/TabControl.h"

#include <string>

namespace TheTovrik {

class BaseField;

// The tab strip of a tab field: one tab per row of a list text; the user's choice goes to the
// field.
class KQTabCtrl : public platform::TabControl {
public:
    static constexpr int kControlId = 14;
    static constexpr platform::DWORD kStyle = 0x50000000;

    KQTabCtrl();
    ~KQTabCtrl() override;

    bool Create(const platform::RECT& rect, platform::Window* parent);
    void SetOwner(BaseField* field);
    BaseField* GetOwner() const { return owner_.Get(); }
    void SetTabList(const std::string& listText);
    const StringMapping& GetTabList() const { return tabList_; }
    void Show(bool show) { ShowWindow(show); }
    void Enable(bool enable) { EnableWindow(enable); }
    void SetBounds(const platform::RECT& rect) { MoveWindow(rect); }

protected:
    void OnSelChange() override;

private:
    std::string text_;
    platform::COLORREF backColor_;
    platform::Guarded<BaseField> owner_;
    StringMapping tabList_;
};

} // namespace TheTovrik

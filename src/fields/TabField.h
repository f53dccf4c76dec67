#pragma once

#include "fields/ControlField.h"
#include "fields/ListField.h"

#include <cstdint>
#include <memory>

namespace TheTovrik {

class KQInterface;

// A strip of tabs, one per row of the field's list. Its value is the position of the selected
// tab, not the value of an item.
class TabField : public ControlField<ListField, TabFieldControl> {
public:
    static constexpr int kDefaultWidth = 175;
    static constexpr int kDefaultHeight = 23;

    TabField(int32_t id, FieldList* list, int32_t type);

    std::unique_ptr<BaseField> Clone() const override;
    // A new list rebuilds the tabs and selects the first.
    bool SetListText(const char* text) override;
    int GetSelectedIndex() const override { return GetIntValue(); }
    // No range check: an index without a tab is stored and the strip shows no selection.
    bool SelectIndex(int index) override;
    // A value from the server or a peer selects its tab as well.
    bool SetIntValue(int32_t value) override;
    // The tab strip does not take the keyboard focus.
    void SetFocusMark(bool focus, platform::DC* dc) override { BaseField::SetFocusMark(focus, dc); }
    void Paint(platform::DC& dc) override;
    void PaintTitle(platform::DC&) override {}
    void PaintValue(platform::DC&) override {}

    // The user selected a tab.
    void OnTabChanged(int index);

    // Reads the field's tabs from the definition its list was built from; the peers layer
    // installs it at start-up. True when it set a list text.
    using TabListReader = bool (*)(KQInterface& definition, TabField& field);
    static void SetTabListReader(TabListReader reader);

protected:
    TabField(const TabField& other) = default;

    std::unique_ptr<TabFieldControl> MakeControl(ControlFactory& factory) override;
    bool CreateWindow(TabFieldControl& control, platform::Window* parent) override;
    void AfterCreate(TabFieldControl& control) override;
};

} // namespace TheTovrik

/*
 * Keeps a tab strip control in step with a list field whose integer value is the selected
 * position. Changes made before the control exists stay in the field, and AfterCreate replays them
 * into the new window: first the tabs, then the selection. Later changes go to the control as they
 * are made. A tab picked by the user arrives through OnTabChanged, takes the same path as a
 * selection made in code, and is then reported to the container.
 */
#include "fields/TabField.h"

#include "fields/ControlFactory.h"
#include "fields/FieldList.h"
#include "fields/FieldListContainer.h"
#include "fields/FieldTypeCodes.h"
#include "platform/gui/DC.h"

#include <string>

namespace TheTovrik {

namespace {

TabField::TabListReader tabListReader = nullptr;

} // namespace

void TabField::SetTabListReader(TabListReader reader) {
    tabListReader = reader;
}

TabField::TabField(int32_t id, FieldList* list, int32_t) : ControlField(id, list) {
    SetType(FT_TABCTRL);
    BaseField::SetWidth(kDefaultWidth);
    BaseField::SetHeight(kDefaultHeight);
    // The defaults of the class are no changes.
    GetChangeFlags().Clear();
}

std::unique_ptr<BaseField> TabField::Clone() const {
    return std::unique_ptr<BaseField>(new TabField(*this));
}

bool TabField::SetListText(const char* text) {
    std::string current;
    GetListText(current);
    const bool changed = std::string(text ? text : "") != current;
    if (changed) {
        ListField::SetListText(text);
        if (IsControlCreated()) {
            std::string tabs;
            // Read back instead of reusing the argument, so the control gets the list text as the
            // field holds it.
            GetListText(tabs);
            GetControl()->SetTabList(tabs);
            SelectIndex(0);
        }
        Invalidate();
    }
    MarkChange(FieldFlags::F_VALUE, changed);
    SetState(kStateNormal);
    return changed;
}

bool TabField::SelectIndex(int index) {
    const bool changed = index != GetIntValue();
    if (changed) {
        // The qualified call goes past this class's SetIntValue, which would send the selection to
        // the control as well and so select the tab twice.
        ValueField::SetIntValue(index);
        if (IsControlCreated())
            GetControl()->SetCurSel(index);
        Invalidate();
    }
    MarkChange(FieldFlags::F_VALUE, changed);
    SetState(kStateNormal);
    return changed;
}

bool TabField::SetIntValue(int32_t value) {
    const bool changed = ControlField::SetIntValue(value);
    if (changed && IsControlCreated())
        GetControl()->SetCurSel(GetIntValue());
    return changed;
}

void TabField::OnTabChanged(int index) {
    SelectIndex(index);
    NotifyContainer();
}

void TabField::Paint(platform::DC& dc) {
    PrintControlWindow(dc);
}

std::unique_ptr<TabFieldControl> TabField::MakeControl(ControlFactory& factory) {
    return factory.CreateTab(*this);
}

bool TabField::CreateWindow(TabFieldControl& control, platform::Window* parent) {
    return control.Create(GetRect(), parent);
}

void TabField::AfterCreate(TabFieldControl& control) {
    // The definition may hold tabs the field did not load, as when the field was copied.
    FieldListContainer* container = GetFieldList() ? GetFieldList()->GetContainer() : nullptr;
    // The reader has to run before the list text is fetched below, or the tabs it loads would be
    // missing from the new control.
    if (KQInterface* definition = container ? container->GetSourceInterface() : nullptr; definition && tabListReader)
        tabListReader(*definition, *this);
    std::string tabs;
    GetListText(tabs);
    control.SetTabList(tabs);
    control.SetCurSel(GetIntValue());
}

} // namespace TheTovrik

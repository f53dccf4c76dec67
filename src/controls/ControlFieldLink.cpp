#include "controls/ControlFieldLink.h"

#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "fields/FieldListContainer.h"
#include "platform/gui/ColorManager.h"
#include "platform/gui/Window.h"

namespace TheTovrik {

void TellContainer(BaseField& field) {
    FieldList* list = field.GetFieldList();
    if (list && list->GetContainer())
        list->GetContainer()->OnFieldEvent(&field);
}

platform::COLORREF ListBackgroundColor(const BaseField& field) {
    const FieldList* list = field.GetFieldList();
    if (!list)
        return platform::GetSysColor(platform::COLOR_WINDOW);
    return ColorManager::Instance().GetColorOrDefault(list->GetBackgroundColorIndex());
}

void MoveFocusFromControl(BaseField& field, bool backward, bool skipOwn) {
    FieldList* list = field.GetFieldList();
    if (!list)
        return;
    if (list->IsFocusMode()) {
        // The list walks the keyboard over all its fields: Tab goes on from this one in that
        // order. Among the controls alone it would never leave a dialog's only check box.
        list->SetFocusField(&field);
        list->FocusAsTab(backward);
        const BaseField* now = list->GetFocusField();
        platform::Window* window = list->GetWindow();
        // A painted field's keys go to the window; the control would keep them otherwise. A
        // control that leaves itself (an edit box's Enter) gives the keyboard up as well.
        const bool toList =
            !now || !now->HasControl() || !now->GetControlWindow() || (skipOwn && now == &field);
        if (window && toList)
            window->SetFocus();
        return;
    }
    BaseField* next = backward ? list->GetPrevControlField(&field) : list->GetNextControlField(&field);
    if (next && next->HasControl() && next->GetControlWindow() && !(skipOwn && next == &field)) {
        next->SetFocusMark(true, nullptr);
        return;
    }
    if (platform::Window* window = list->GetWindow())
        window->SetFocus();
}

} // namespace TheTovrik

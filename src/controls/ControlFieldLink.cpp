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
    BaseField* next = backward ? list->GetPrevControlField(&field) : list->GetNextControlField(&field);
    if (next && next->HasControl() && next->GetControlWindow() && !(skipOwn && next == &field)) {
        next->SetFocusMark(true, nullptr);
        return;
    }
    if (platform::Window* window = list->GetWindow())
        window->SetFocus();
}

} // namespace TheTovrik

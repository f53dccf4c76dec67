/*
 * Reaches a field's container through its list; if either is missing, the window is null and the
 * event is dropped.
 */
#include "fields/ControlField.h"

#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "fields/FieldListContainer.h"

namespace TheTovrik {

platform::Window* ContainerWindowOf(const BaseField& field) {
    FieldList* list = field.GetFieldList();
    return list && list->GetContainer() ? list->GetContainer()->GetContainerWnd() : nullptr;
}

void NotifyContainerOf(BaseField& field) {
    FieldList* list = field.GetFieldList();
    if (list && list->GetContainer())
        list->GetContainer()->OnFieldEvent(&field);
}

} // namespace TheTovrik

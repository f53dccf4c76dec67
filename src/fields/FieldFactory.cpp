#include "fields/BaseField.h"
#include "fields/FieldType.h"

namespace TheTovrik {

BaseField* BaseField::Create(int32_t type, int32_t id, FieldList* list) {
    BaseField* field = nullptr;
    switch (type) {
    case FT_CAPTION:
        field = new BaseField(id, list, type);
        break;
    default:
        // Unknown codes, the list root, codes without a class and classes not built here.
        return nullptr;
    }
    field->FormatText();
    return field;
}

} // namespace TheTovrik

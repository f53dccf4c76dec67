#include "fields/BaseField.h"
#include "fields/FieldClassRegistry.h"
#include "fields/FieldType.h"

namespace TheTovrik {

BaseField* BaseField::Create(int32_t type, int32_t id, FieldList* list) {
    // The list root, codes without a class and classes built above the fields have no maker of
    // their own here; the last are found among the registered ones.
    const FieldKind* kind = FindFieldKind(type);
    const FieldMaker make = kind && kind->make ? kind->make : FindFieldClass(type);
    BaseField* field = make ? make(type, id, list) : nullptr;
    if (field)
        field->FormatText();
    return field;
}

} // namespace TheTovrik

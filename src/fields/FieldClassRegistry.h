#pragma once

#include <cstdint>

namespace TheTovrik {

class BaseField;
class FieldList;

// Field classes built in the layers above the fields (the grid field holds a grid control) are
// made by BaseField::Create through the maker they register here at start-up.
using FieldMaker = BaseField* (*)(int32_t type, int32_t id, FieldList* list);

// A null maker unregisters the type code.
void RegisterFieldClass(int32_t type, FieldMaker maker);
FieldMaker FindFieldClass(int32_t type);

} // namespace TheTovrik

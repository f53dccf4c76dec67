/*
 * Accepts a field only when a linear search of the added codes misses its type.
 */
#include "fields/FieldTypeFilter.h"
#include "fields/BaseField.h"

#include <algorithm>

namespace TheTovrik {

bool FieldTypeFilter::Accept(const BaseField& field) const {
    return std::find(types_.begin(), types_.end(), field.GetType()) == types_.end();
}

} // namespace TheTovrik

/*
 * Combines filters as a logical AND: the first refusal ends the search, and later members are not
 * asked.
 */
#include "fields/FieldFilterUnion.h"

namespace TheTovrik {

bool FieldFilterUnion::Accept(const BaseField& field) const {
    for (const auto& filter : filters_)
        if (!filter->Accept(field))
            return false;
    return true;
}

} // namespace TheTovrik

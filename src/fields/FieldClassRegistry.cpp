/*
 * Holds one process-wide map from type code to maker, which BaseField::Create consults for codes
 * without a maker of their own; registering a code again replaces its maker.
 */
#include "fields/FieldClassRegistry.h"

#include <map>

namespace TheTovrik {

namespace {

// GUI thread only, like the fields themselves.
std::map<int32_t, FieldMaker>& Makers() {
    // Built on first use, so registration during static initialisation works too.
    static std::map<int32_t, FieldMaker> makers;
    return makers;
}

} // namespace

void RegisterFieldClass(int32_t type, FieldMaker maker) {
    if (maker)
        Makers()[type] = maker;
    else
        Makers().erase(type);
}

FieldMaker FindFieldClass(int32_t type) {
    const auto found = Makers().find(type);
    return found == Makers().end() ? nullptr : found->second;
}

} // namespace TheTovrik

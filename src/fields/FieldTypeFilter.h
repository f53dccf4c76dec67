#pragma once

#include "fields/FieldFilter.h"

#include <cstdint>
#include <vector>

namespace TheTovrik {

// Rejects the fields of the listed type codes; an empty filter accepts every field.
class FieldTypeFilter : public FieldFilter {
public:
    void AddType(int32_t type) { types_.push_back(type); }
    bool Accept(const BaseField& field) const override;

private:
    std::vector<int32_t> types_;
};

} // namespace TheTovrik

#pragma once

#include "fields/FieldFilter.h"

#include <memory>
#include <vector>

namespace TheTovrik {

// Accepts what every member accepts, asking them in the order they were added; an empty union
// accepts every field. It owns its members.
class FieldFilterUnion : public FieldFilter {
public:
    void AddFilter(std::unique_ptr<FieldFilter> filter) { filters_.push_back(std::move(filter)); }
    bool Accept(const BaseField& field) const override;

private:
    std::vector<std::unique_ptr<FieldFilter>> filters_;
};

} // namespace TheTovrik

#pragma once

namespace TheTovrik {

class BaseField;

// A predicate over fields: the field list takes one wherever it searches.
class FieldFilter {
public:
    FieldFilter() = default;
    FieldFilter(const FieldFilter&) = delete;
    FieldFilter& operator=(const FieldFilter&) = delete;
    virtual ~FieldFilter() = default;

    virtual bool Accept(const BaseField& field) const = 0;
};

} // namespace TheTovrik

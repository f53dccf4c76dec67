#pragma once

#include "fields/BaseField.h"
#include "fields/FieldFilter.h"

namespace TheTovrik {

// Query by example: every property set on the prototype, changed or not, must have the
// prototype's value in an accepted field. A prototype on which nothing was set accepts all.
class FieldFilterGeneral : public FieldFilter {
public:
    FieldFilterGeneral();

    BaseField& GetPrototype() { return prototype_; }
    const BaseField& GetPrototype() const { return prototype_; }
    bool Accept(const BaseField& field) const override;

private:
    BaseField prototype_;
};

} // namespace TheTovrik

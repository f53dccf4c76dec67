#pragma once

#include <cstdint>

namespace TheTovrik {

// The view actions of one displayed field list: what a view needs of them to run the actions of
// a changed source field. The peers of the list implement it.
class ViewActionList {
public:
    virtual ~ViewActionList() = default;

    // Runs the action chain of the source field; true when an action handled it.
    virtual bool FireActions(int32_t sourceFieldId, int flags) = 0;
    // Set by FireActions when an action changed a target field.
    virtual bool IsChanged() const = 0;
};

} // namespace TheTovrik

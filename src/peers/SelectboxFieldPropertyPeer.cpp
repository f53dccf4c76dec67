/*
 * Builds a select box's property list from the value field's properties.
 */
#include "peers/SelectboxFieldPropertyPeer.h"

#include "fields/FieldFlags.h"

namespace TheTovrik {

SelectboxFieldPropertyPeer::SelectboxFieldPropertyPeer(BaseField* field)
    : ChoiceValuePropertyPeer(field, "Value", FieldFlags::F_VALUE, kToggleButtonValuesList, false) {
    // The base constructors have already run here, so rows they added can be removed.
    for (const char* name : {"Alignment", "Font Type", "Font Size", "Font Name", "Font Style"})
        RemovePropertyByName(name);
}

SelectboxFieldPropertyPeer::~SelectboxFieldPropertyPeer() = default;

} // namespace TheTovrik

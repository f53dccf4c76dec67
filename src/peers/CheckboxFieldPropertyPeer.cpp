/*
 * Builds the property set shared by check box and radio button fields. The base constructors run
 * first, so the entries are there when names are removed.
 */
#include "peers/CheckboxFieldPropertyPeer.h"

#include "fields/FieldFlags.h"

namespace TheTovrik {

CheckStateFieldPropertyPeer::CheckStateFieldPropertyPeer(BaseField* field)
    : ChoiceValuePropertyPeer(field, "Value", FieldFlags::F_VALUE, kToggleButtonValuesList, false) {
    for (const char* name :
         {"Alignment", "Title Fore Color", "Title Back Color", "Blink Interval", "Tool Tip"})
        RemovePropertyByName(name);
}

} // namespace TheTovrik

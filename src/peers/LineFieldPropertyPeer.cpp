/*
 * Trims the base property set down for a line and offers its extent as one entry.
 */
#include "peers/LineFieldPropertyPeer.h"

#include "fields/BaseField.h"
#include "fields/FieldFlags.h"
#include "fields/FieldType.h"

namespace TheTovrik {

LineFieldPropertyPeer::LineFieldPropertyPeer(BaseField* field) : BaseFieldPropertyPeer(field) {
    for (const char* name : {"Title", "Title Justification", "Enable", "Alignment", "Font Type", "Font Size",
                             "Font Name", "Font Style", "Width", "Height"})
        RemovePropertyByName(name);
    // A null field counts as horizontal, so its Length is tied to the width group, not the height.
    const bool vertical = field && field->GetType() == FT_VERTLINE;
    AddProperty("Length", vertical ? FieldFlags::F_HEIGHT : FieldFlags::F_WIDTH, PK_TEXT, 0);
}

LineFieldPropertyPeer::~LineFieldPropertyPeer() = default;

} // namespace TheTovrik

/*
 * Trims the property set left by the base constructor, removing two entries by name afterwards.
 */
#include "peers/FrameFieldPropertyPeer.h"

namespace TheTovrik {

FrameFieldPropertyPeer::FrameFieldPropertyPeer(BaseField* field) : BaseFieldPropertyPeer(field) {
    RemovePropertyByName("Enable");
    RemovePropertyByName("Alignment");
}

FrameFieldPropertyPeer::~FrameFieldPropertyPeer() = default;

} // namespace TheTovrik

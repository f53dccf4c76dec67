/*
 * Drops the title width entry on construction and leaves reading and writing of properties to
 * BinaryFieldPropertyPeer.
 */
#include "peers/ChartFieldPropertyPeer.h"

#include "fields/FieldFlags.h"

namespace TheTovrik {

ChartFieldPropertyPeer::ChartFieldPropertyPeer(BaseField* field) : BinaryFieldPropertyPeer(field) {
    RemovePropertyById(FieldFlags::F_TITLEWIDTH);
}

ChartFieldPropertyPeer::~ChartFieldPropertyPeer() = default;

} // namespace TheTovrik

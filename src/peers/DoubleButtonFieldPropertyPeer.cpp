/*
 * Narrows the value field's property set to what a double button offers. The entries are removed
 * by group bit in the constructor body, which runs after the base constructor, so entries the base
 * adds there can be found.
 */
#include "peers/DoubleButtonFieldPropertyPeer.h"

#include "fields/FieldFlags.h"

namespace TheTovrik {

DoubleButtonFieldPropertyPeer::DoubleButtonFieldPropertyPeer(BaseField* field) : ValueFieldPropertyPeer(field) {
    for (const int bit : {FieldFlags::F_STATE, FieldFlags::F_BLANKABLE, FieldFlags::F_MANUAL,
                          FieldFlags::F_MANUALSUPPORTMASK, FieldFlags::F_ROUNDTOFORMAT, FieldFlags::F_RESETTIME,
                          FieldFlags::F_FORECOLOR, FieldFlags::F_BACKCOLOR, FieldFlags::F_CUSTOM1,
                          FieldFlags::F_TITLE, FieldFlags::F_TITLEJUSTIFY, FieldFlags::F_TITLEWIDTH})
        RemovePropertyById(bit);
}

DoubleButtonFieldPropertyPeer::~DoubleButtonFieldPropertyPeer() = default;

} // namespace TheTovrik

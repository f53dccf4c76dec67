/*
 * Reduces the list field's property rows to those a URL button uses, all in the constructor;
 * reading and writing the remaining rows is inherited.
 */
#include "peers/URLButtonFieldPropertyPeer.h"

#include "fields/ListField.h"

#include <initializer_list>

namespace TheTovrik {

URLButtonFieldPropertyPeer::URLButtonFieldPropertyPeer(BaseField* field) : ListFieldPropertyPeer(field) {
    for (const int bit : std::initializer_list<int>{FieldFlags::F_STATE, FieldFlags::F_BLANKABLE, FieldFlags::F_MANUAL,
                          FieldFlags::F_MANUALSUPPORTMASK, FieldFlags::F_ROUNDTOFORMAT, FieldFlags::F_RESETTIME,
                          FieldFlags::F_FORECOLOR, FieldFlags::F_BACKCOLOR, ListField::F_LISTDATA,
                          FieldFlags::F_VALUE, FieldFlags::F_FORMAT, FieldFlags::F_TITLEJUSTIFY})
        RemovePropertyById(bit);
    // The loop above has removed the row that carried this bit, so the same group returns here
    // under a label that speaks of the bitmap.
    AddProperty("Bitmap Justification", FieldFlags::F_TITLEJUSTIFY, PK_CHOICE, kJustificationList);
    RemovePropertyById(FieldFlags::F_TITLEWIDTH);
}

URLButtonFieldPropertyPeer::~URLButtonFieldPropertyPeer() = default;

} // namespace TheTovrik

/*
 * Takes the list data entry back out after the list field peer's constructor has run.
 */
#include "peers/CurrencyFieldPropertyPeer.h"

#include "fields/ListField.h"

namespace TheTovrik {

ProgramListPropertyPeer::ProgramListPropertyPeer(BaseField* field) : ListFieldPropertyPeer(field) {
    RemovePropertyById(ListField::F_LISTDATA);
}

ProgramListPropertyPeer::~ProgramListPropertyPeer() = default;

} // namespace TheTovrik

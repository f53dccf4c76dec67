#pragma once

#include "fields/ArrowAndDoubleField.h"
#include "peers/ChoiceValuePropertyPeer.h"
#include "peers/ValueFieldPropertyPeer.h"

namespace TheTovrik {

// An arrow-and-double field: the value field's properties and its arrow, chosen by name or typed
// as a number.
class ArrowAndDoubleFieldPropertyPeer : public ChoiceValuePropertyPeer<ValueFieldPropertyPeer> {
public:
    static constexpr int kArrowValuesList = 17;

    explicit ArrowAndDoubleFieldPropertyPeer(BaseField* field)
        : ChoiceValuePropertyPeer(field, "Arrow Value", ArrowAndDoubleField::F_ARROW, kArrowValuesList,
                                  true) {}
};

} // namespace TheTovrik

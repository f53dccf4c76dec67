#pragma once

#include "peers/ValueFieldPropertyPeer.h"

namespace TheTovrik {

// A double button: the common properties without its title, then the value, format and
// justification of a double value field.
class DoubleButtonFieldPropertyPeer : public ValueFieldPropertyPeer {
public:
    explicit DoubleButtonFieldPropertyPeer(BaseField* field);
    ~DoubleButtonFieldPropertyPeer() override;
};

} // namespace TheTovrik

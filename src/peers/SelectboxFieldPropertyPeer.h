#pragma once

#include "peers/ChoiceValuePropertyPeer.h"
#include "peers/ValueFieldPropertyPeer.h"

namespace TheTovrik {

// The select box: an integer field's properties without alignment and font, with its value
// chosen as "On" or "Off".
class SelectboxFieldPropertyPeer : public ChoiceValuePropertyPeer<ValueFieldPropertyPeer> {
public:
    static constexpr int kToggleButtonValuesList = 19;

    explicit SelectboxFieldPropertyPeer(BaseField* field);
    ~SelectboxFieldPropertyPeer() override;
};

} // namespace TheTovrik

#pragma once

#include "peers/ValueFieldPropertyPeer.h"

namespace TheTovrik {

// The select box: an integer field's properties without alignment and font, with its value
// chosen as "On" or "Off".
class SelectboxFieldPropertyPeer : public ValueFieldPropertyPeer {
public:
    static constexpr int kToggleButtonValuesList = 19;

    explicit SelectboxFieldPropertyPeer(BaseField* field);
    ~SelectboxFieldPropertyPeer() override;

    void GetPropertyText(int index, std::string& text) override;
    bool SetPropertyText(int index, const char* text) override;
};

} // namespace TheTovrik

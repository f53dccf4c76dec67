#pragma once

#include "peers/ValueFieldPropertyPeer.h"

namespace TheTovrik {

// A string override field: the value field's properties and the list text of its overrides.
class StringOverrideFieldPropertyPeer : public ValueFieldPropertyPeer {
public:
    explicit StringOverrideFieldPropertyPeer(BaseField* field);
    ~StringOverrideFieldPropertyPeer() override;

    void GetPropertyText(int index, std::string& text) override;
    // The answer is true only when the list text changed.
    bool SetPropertyText(int index, const char* text) override;
};

} // namespace TheTovrik

#pragma once

#include "peers/ValueFieldPropertyPeer.h"

namespace TheTovrik {

// The binary and file fields: the value field's properties without the value, whose bytes the
// properties bar cannot show, and with the format as a plain number.
class BinaryFieldPropertyPeer : public ValueFieldPropertyPeer {
public:
    explicit BinaryFieldPropertyPeer(BaseField* field);
    ~BinaryFieldPropertyPeer() override;

    void GetPropertyText(int index, std::string& text) override;
    bool SetPropertyText(int index, const char* text) override;
};

} // namespace TheTovrik

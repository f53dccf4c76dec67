#pragma once

#include "peers/BaseFieldPropertyPeer.h"

namespace TheTovrik {

// The properties of a value field: value, state, manual entry, format and colours, a string
// field's length and filter, and for the plain value fields click capture, bounds and the
// validity check. Also the base of the binary and select box peers, whose fields share the
// value type's properties.
class ValueFieldPropertyPeer : public BaseFieldPropertyPeer {
public:
    // Choice lists of the value properties.
    static constexpr int kStateList = 1;
    static constexpr int kManualList = 2;
    static constexpr int kManualUpdateMaskList = 9;
    static constexpr int kCommonFormatsList = 13;
    static constexpr int kStringFormatList = 24;
    // A date value is edited in a text box like free text.
    static constexpr int kDateKind = 5;

    explicit ValueFieldPropertyPeer(BaseField* field);
    ~ValueFieldPropertyPeer() override;

    void GetPropertyText(int index, std::string& text) override;
    bool SetPropertyText(int index, const char* text) override;
};

} // namespace TheTovrik

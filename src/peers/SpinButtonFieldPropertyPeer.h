#pragma once

#include "peers/BaseFieldPropertyPeer.h"

namespace TheTovrik {

// A spin button field: value, range and step as numbers of its data type, the data type chosen
// by name, justification and colours; no title, title colours, frame, tool tip, blinking or
// alignment.
class SpinButtonFieldPropertyPeer : public BaseFieldPropertyPeer {
public:
    static constexpr int kDataTypesList = 31;

    explicit SpinButtonFieldPropertyPeer(BaseField* field);
    ~SpinButtonFieldPropertyPeer() override;

    void GetPropertyText(int index, std::string& text) override;
    bool SetPropertyText(int index, const char* text) override;
};

} // namespace TheTovrik

#pragma once

#include "peers/ValueFieldPropertyPeer.h"

namespace TheTovrik {

// An elapsed-time field: the value field's properties, its thresholds, message and display mask.
// The display mask takes the group of the tool tip, so the field offers no tool tip entry.
class ElapsedTimeFieldPropertyPeer : public ValueFieldPropertyPeer {
public:
    static constexpr int kDisplayMaskList = 25;

    explicit ElapsedTimeFieldPropertyPeer(BaseField* field);
    ~ElapsedTimeFieldPropertyPeer() override;

    void GetPropertyText(int index, std::string& text) override;
    bool SetPropertyText(int index, const char* text) override;
};

} // namespace TheTovrik

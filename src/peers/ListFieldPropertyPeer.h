#pragma once

#include "peers/ValueFieldPropertyPeer.h"

namespace TheTovrik {

// A list field: the value field's properties with the items as "List Data", the value chosen by
// an item's name or typed as a number, the Format as a plain number and the default string.
class ListFieldPropertyPeer : public ValueFieldPropertyPeer {
public:
    explicit ListFieldPropertyPeer(BaseField* field);
    ~ListFieldPropertyPeer() override;

    // The value's choices are the field's own items.
    const StringMapping* GetChoiceList(int index) const override;
    void GetPropertyText(int index, std::string& text) override;
    bool SetPropertyText(int index, const char* text) override;
};

} // namespace TheTovrik

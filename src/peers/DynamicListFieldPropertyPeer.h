#pragma once

#include "peers/ValueFieldPropertyPeer.h"

namespace TheTovrik {

// A dynamic list field: the value field's properties with the List Data ID and the default string,
// and the value chosen by name from the shared list or typed as a number.
class DynamicListFieldPropertyPeer : public ValueFieldPropertyPeer {
public:
    explicit DynamicListFieldPropertyPeer(BaseField* field);
    ~DynamicListFieldPropertyPeer() override;

    // The value's choices are the shared list, none while it is not there.
    const StringMapping* GetChoiceList(int index) const override;
    void GetPropertyText(int index, std::string& text) override;
    bool SetPropertyText(int index, const char* text) override;
};

} // namespace TheTovrik

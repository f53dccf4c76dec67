#pragma once

#include "peers/ValueFieldPropertyPeer.h"

namespace TheTovrik {

// A dynamic popup button: the common properties, its value, format and justification, the popup
// button it opens and whether it paints its arrow.
class DynamicPopupButtonFieldPropertyPeer : public ValueFieldPropertyPeer {
public:
    explicit DynamicPopupButtonFieldPropertyPeer(BaseField* field);
    ~DynamicPopupButtonFieldPropertyPeer() override;

    void GetPropertyText(int index, std::string& text) override;
    bool SetPropertyText(int index, const char* text) override;
};

} // namespace TheTovrik

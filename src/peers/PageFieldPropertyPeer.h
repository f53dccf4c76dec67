#pragma once

#include "peers/BaseFieldPropertyPeer.h"

namespace TheTovrik {

// The properties bar of a page: the common properties without alignment, justification, colours,
// font type and size, and the six page options as numbers (booleans 0 or 1).
class PageFieldPropertyPeer : public BaseFieldPropertyPeer {
public:
    explicit PageFieldPropertyPeer(BaseField* field);
    ~PageFieldPropertyPeer() override;

    void GetPropertyText(int index, std::string& text) override;
    bool SetPropertyText(int index, const char* text) override;
};

} // namespace TheTovrik

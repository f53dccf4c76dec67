#pragma once

#include "peers/BaseFieldPropertyPeer.h"

namespace TheTovrik {

// The properties bar of a tree: the common properties without those a tree does not show, and
// the Fore and Back Color as colour choices that also take a number.
class TreeFieldPropertyPeer : public BaseFieldPropertyPeer {
public:
    explicit TreeFieldPropertyPeer(BaseField* field);
    ~TreeFieldPropertyPeer() override;

    void GetPropertyText(int index, std::string& text) override;
    // True whatever the text; a text that is neither a colour name nor a number changes nothing.
    bool SetPropertyText(int index, const char* text) override;
};

} // namespace TheTovrik
